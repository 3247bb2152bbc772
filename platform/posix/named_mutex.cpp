#include "platform/named_mutex.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "file_lock.h"
#include "machine_root.h"
#include "platform/win32_error.h"
#include "win32_error_from_errno.h"

namespace platform {
namespace {

class FlockMutex : public NamedMutex {
 public:
  explicit FlockMutex(FileLock lock) : lock_(std::move(lock)) {}

 private:
  FileLock lock_;
};

}  // namespace

uint32_t NamedMutex::Create(std::string_view name, std::unique_ptr<NamedMutex>* mutex) {
  const std::string folder = MachineRoot() + "/run";
  if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return Win32ErrorFromErrno(errno);
  FileLock lock;
  const uint32_t error =
      lock.Acquire(folder + "/" + std::string(name) + ".lock", FileLock::Wait::kTry);
  if (error == kErrorSharingViolation) return kErrorAlreadyExists;
  if (error != kErrorSuccess) return error;
  *mutex = std::make_unique<FlockMutex>(std::move(lock));
  return kErrorSuccess;
}

}  // namespace platform
