#include "platform/file_append.h"

#include "windows_api.h"

#include <vector>

#include "file_entry.h"
#include "handle.h"
#include "platform/win32_error.h"
#include "wide_text.h"

namespace platform {
namespace {

AppendResult Failed(AppendStep step, uint64_t size_before = 0) {
  return {GetLastError(), step, size_before};
}

/// Opens `path` for `access`, creating a missing file, but never through a reparse point: the
/// entry itself is opened, and refused (1921, as a link is on Linux) when it is one.
UniqueHandle OpenOwnFile(std::string_view path, DWORD access, DWORD share) {
  UniqueHandle file =
      FileHandle(CreateFileW(WideFromCp932(path).c_str(), access | FILE_READ_ATTRIBUTES, share,
                             nullptr, OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (file == nullptr) return file;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file.get(), &info)) return nullptr;
  if (KindOf(info.dwFileAttributes) != EntryKind::kFile) {
    SetLastError(kErrorCantResolveFilename);
    return nullptr;
  }
  return file;
}

}  // namespace

AppendResult AppendFile(std::string_view source, std::string_view target) {
  UniqueHandle in = OpenOwnFile(source, GENERIC_READ, kShareAll);
  if (in == nullptr) return Failed(AppendStep::kOpenSource);
  UniqueHandle out = OpenOwnFile(target, GENERIC_WRITE, FILE_SHARE_READ);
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

namespace {

/// Sets the end of the open file at `size` bytes and flushes it.
uint32_t CutTo(HANDLE file, uint64_t size) {
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN) || !SetEndOfFile(file) ||
      !FlushFileBuffers(file)) {
    return GetLastError();
  }
  return kErrorSuccess;
}

}  // namespace

uint32_t TruncateFile(std::string_view path, uint64_t size) {
  UniqueHandle file =
      FileHandle(CreateFileW(WideFromCp932(path).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file == nullptr) return GetLastError();
  return CutTo(file.get(), size);
}

uint32_t CutBackFile(std::string_view path, const FileIdentity& identity, uint64_t size) {
  UniqueHandle file =
      OpenEntry(WideFromCp932(path), GENERIC_WRITE | FILE_READ_ATTRIBUTES, kShareAll);
  if (file == nullptr) return GetLastError();
  // The handle is the file that is cut: what it is, is asked of the handle, not of the name.
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file.get(), &info)) return GetLastError();
  const FileFacts facts = FactsOf(info);
  if (!facts.regular_file || !(facts.identity == identity)) return kErrorFileInvalid;
  if (facts.size <= size) return kErrorSuccess;
  return CutTo(file.get(), size);
}

}  // namespace platform
