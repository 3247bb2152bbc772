#include "platform/file_operations.h"

#include "windows_api.h"

#include "handle.h"
#include "missing_drive.h"
#include "platform/file_append.h"
#include "platform/win32_error.h"
#include "wide_text.h"

namespace platform {
namespace {

uint32_t Result(BOOL ok, std::string_view path) {
  return ok ? uint32_t{kErrorSuccess} : LastErrorFor(path);
}

}  // namespace

uint32_t RemoveFile(std::string_view path) {
  return Result(DeleteFileW(WideFromCp932(path).c_str()), path);
}

uint32_t RenameFile(std::string_view from, std::string_view to) {
  return Result(MoveFileW(WideFromCp932(from).c_str(), WideFromCp932(to).c_str()), from);
}

uint32_t CreateFolderWithParents(std::string_view path) {
  std::wstring wide = WideFromCp932(path);
  while (wide.size() > 3 && (wide.back() == L'\\' || wide.back() == L'/')) wide.pop_back();
  if (CreateDirectoryW(wide.c_str(), nullptr)) return kErrorSuccess;
  const uint32_t error = LastErrorFor(path);
  if (error != ERROR_PATH_NOT_FOUND) return error;
  const size_t separator = wide.find_last_of(L"\\/");
  if (separator == std::wstring::npos || separator < 2) return error;
  const uint32_t parent = CreateFolderWithParents(Cp932FromWide(wide.substr(0, separator)));
  if (parent != kErrorSuccess && parent != kErrorAlreadyExists) return parent;
  return Result(CreateDirectoryW(wide.c_str(), nullptr), path);
}

uint32_t RemoveFolder(std::string_view path) {
  return Result(RemoveDirectoryW(WideFromCp932(path).c_str()), path);
}

uint32_t ListFolder(std::string_view folder, std::string_view pattern,
                    std::vector<std::string>* names) {
  names->clear();
  std::string query(folder);
  if (!query.empty() && query.back() != '\\' && query.back() != '/') query += '\\';
  query += pattern;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileExW(WideFromCp932(query).c_str(), FindExInfoBasic, &entry,
                                 FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return LastErrorFor(folder);
  do {
    const std::wstring_view name = entry.cFileName;
    if (name != L"." && name != L"..") names->push_back(Cp932FromWide(name));
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return names->empty() ? kErrorFileNotFound : kErrorSuccess;
}

uint32_t FileSize(std::string_view path, uint64_t* size) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(WideFromCp932(path).c_str(), GetFileExInfoStandard, &data)) {
    return LastErrorFor(path);
  }
  *size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return kErrorSuccess;
}

AppendedBytes AppendToFile(std::string_view path, std::string_view bytes) {
  // Shared for reading, writing and deleting: readers of the log never wait for it.
  UniqueHandle file =
      FileHandle(CreateFileW(WideFromCp932(path).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file == nullptr) return {LastErrorFor(path), false};
  LARGE_INTEGER before{};
  if (!GetFileSizeEx(file.get(), &before)) return {GetLastError(), true};
  DWORD written = 0;
  uint32_t error = kErrorSuccess;
  if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
    error = GetLastError();
  } else if (written != bytes.size()) {
    error = kErrorDiskFull;
  }
  // A part that went in would glue the next append to it. The append handle cannot cut.
  if (error != kErrorSuccess && written != 0) {
    file.reset();
    TruncateFile(path, static_cast<uint64_t>(before.QuadPart));
  }
  return {error, true};
}

}  // namespace platform
