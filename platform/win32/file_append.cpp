#include "platform/file_append.h"

#include "windows_api.h"

#include <vector>

#include "handle.h"
#include "platform/win32_error.h"
#include "wide_text.h"

namespace platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

AppendResult Failed(AppendStep step, uint64_t size_before = 0) {
  return {GetLastError(), step, size_before};
}

}  // namespace

AppendResult AppendFile(std::string_view source, std::string_view target) {
  UniqueHandle in = FileHandle(CreateFileW(WideFromCp932(source).c_str(), GENERIC_READ, kShareAll,
                                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (in == nullptr) return Failed(AppendStep::kOpenSource);
  UniqueHandle out =
      FileHandle(CreateFileW(WideFromCp932(target).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (out == nullptr) return Failed(AppendStep::kOpenTarget);
  LARGE_INTEGER size{};
  LARGE_INTEGER end{};
  if (!GetFileSizeEx(out.get(), &size) || !SetFilePointerEx(out.get(), {}, &end, FILE_END)) {
    return Failed(AppendStep::kOpenTarget);
  }
  const auto size_before = static_cast<uint64_t>(size.QuadPart);
  std::vector<char> buffer(1 << 20);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(in.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      return Failed(AppendStep::kCopy, size_before);
    }
    if (got == 0) break;
    DWORD written = 0;
    if (!WriteFile(out.get(), buffer.data(), got, &written, nullptr)) {
      return Failed(AppendStep::kCopy, size_before);
    }
    if (written != got) return {kErrorDiskFull, AppendStep::kCopy, size_before};
  }
  if (!FlushFileBuffers(out.get())) return Failed(AppendStep::kCopy, size_before);
  return {kErrorSuccess, AppendStep::kNone, size_before};
}

uint32_t TruncateFile(std::string_view path, uint64_t size) {
  UniqueHandle file =
      FileHandle(CreateFileW(WideFromCp932(path).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file == nullptr) return GetLastError();
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFilePointerEx(file.get(), position, nullptr, FILE_BEGIN) || !SetEndOfFile(file.get()) ||
      !FlushFileBuffers(file.get())) {
    return GetLastError();
  }
  return kErrorSuccess;
}

}  // namespace platform
