#include "platform/file_operations.h"

#include "windows_api.h"

#include <algorithm>
#include <atomic>

#include "file_entry.h"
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
  // Never across volumes (that would be a copy, not a rename) and never over an existing name.
  return Result(
      MoveFileExW(WideFromCp932(from).c_str(), WideFromCp932(to).c_str(), MOVEFILE_WRITE_THROUGH),
      from);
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

uint32_t InspectFile(std::string_view path, FileFacts* facts) {
  // Reading attributes takes no part in sharing: a file that another program holds without
  // sharing anything can still be examined.
  UniqueHandle entry = OpenEntry(WideFromCp932(path), FILE_READ_ATTRIBUTES, kShareAll);
  if (entry == nullptr) return LastErrorFor(path);
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(entry.get(), &info)) return GetLastError();
  *facts = FactsOf(info);
  return kErrorSuccess;
}

// Windows has no call that makes a folder's entries durable by themselves, and the names
// this layer changes are durable when they change: a rename (RenameFile, ReplaceFileWhole) asks
// for MOVEFILE_WRITE_THROUGH and returns once the new name is on the disk, and a file written
// here is flushed (FlushFileBuffers), which on NTFS also commits the journal that holds its new
// entry. There is nothing left to do.
uint32_t SyncFolder(std::string_view) { return kErrorSuccess; }

uint32_t ReplaceFileWhole(std::string_view path, std::string_view bytes) {
  const std::wstring target = WideFromCp932(path);
  // A rename cannot take a folder's place: a real folder is refused, a link to one (a junction,
  // a symbolic link to a folder) is removed itself just before the rename.
  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool folder_link = attributes != INVALID_FILE_ATTRIBUTES &&
                           KindOf(attributes) == EntryKind::kLink &&
                           (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (attributes != INVALID_FILE_ATTRIBUTES && KindOf(attributes) == EntryKind::kFolder) {
    return kErrorAccessDenied;
  }
  static std::atomic<unsigned> counter{0};
  std::wstring temporary;
  UniqueHandle file;
  for (int attempt = 0; file == nullptr && attempt < 100; ++attempt) {
    temporary = target + L".new-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(counter++);
    file = FileHandle(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file == nullptr && GetLastError() != ERROR_FILE_EXISTS) return LastErrorFor(path);
  }
  if (file == nullptr) return kErrorFileExists;
  uint32_t result = kErrorSuccess;
  for (size_t done = 0; result == kErrorSuccess && done < bytes.size();) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data() + done, chunk, &written, nullptr)) {
      result = GetLastError();
    } else if (written == 0) {
      result = kErrorDiskFull;
    }
    done += written;
  }
  if (result == kErrorSuccess && !FlushFileBuffers(file.get())) result = GetLastError();
  file.reset();
  if (result == kErrorSuccess && folder_link && !RemoveDirectoryW(target.c_str()) &&
      GetLastError() != ERROR_FILE_NOT_FOUND) {
    result = GetLastError();
  }
  if (result == kErrorSuccess && !MoveFileExW(temporary.c_str(), target.c_str(),
                                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    result = GetLastError();
  }
  if (result != kErrorSuccess) DeleteFileW(temporary.c_str());
  return result;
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
