#include "platform/named_mutex.h"

#include "windows_api.h"

#include <string>

#include "platform/win32_error.h"

namespace platform {
namespace {

class Win32NamedMutex : public NamedMutex {
 public:
  explicit Win32NamedMutex(HANDLE handle) : handle_(handle) {}
  ~Win32NamedMutex() override { CloseHandle(handle_); }

 private:
  HANDLE handle_;
};

// One name for every session of the machine: a run of the Task Scheduler (session 0) and one
// that a logged-on administrator starts see the same mutex.
std::string GlobalName(std::string_view name) { return "Global\\" + std::string(name); }

}  // namespace

uint32_t NamedMutex::Create(std::string_view name, std::unique_ptr<NamedMutex>* mutex) {
  mutex->reset();
  HANDLE handle = CreateMutexA(nullptr, FALSE, GlobalName(name).c_str());
  if (handle == nullptr) {
    // A mutex of another account that this one may not open is held all the same.
    const DWORD error = GetLastError();
    return error == ERROR_ACCESS_DENIED ? uint32_t{kErrorAlreadyExists} : uint32_t{error};
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(handle);
    return kErrorAlreadyExists;
  }
  *mutex = std::make_unique<Win32NamedMutex>(handle);
  return kErrorSuccess;
}

bool NamedMutexIsHeld(std::string_view name) {
  // Opening does not take the mutex: the holder keeps it only by keeping its handle open.
  HANDLE handle = OpenMutexA(SYNCHRONIZE, FALSE, GlobalName(name).c_str());
  if (handle == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  CloseHandle(handle);
  return true;
}

}  // namespace platform
