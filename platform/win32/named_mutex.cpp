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

}  // namespace

uint32_t NamedMutex::Create(std::string_view name, std::unique_ptr<NamedMutex>* mutex) {
  mutex->reset();
  const std::string terminated(name);
  HANDLE handle = CreateMutexA(nullptr, FALSE, terminated.c_str());
  if (handle == nullptr) return GetLastError();
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(handle);
    return kErrorAlreadyExists;
  }
  *mutex = std::make_unique<Win32NamedMutex>(handle);
  return kErrorSuccess;
}

bool NamedMutexIsHeld(std::string_view name) {
  // Opening does not take the mutex: the holder keeps it only by keeping its handle open.
  const std::string terminated(name);
  HANDLE handle = OpenMutexA(SYNCHRONIZE, FALSE, terminated.c_str());
  if (handle == nullptr) return false;
  CloseHandle(handle);
  return true;
}

}  // namespace platform
