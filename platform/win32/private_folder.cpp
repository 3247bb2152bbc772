#include "platform/private_folder.h"

#include "windows_api.h"

#include <vector>

#include "file_entry.h"
#include "handle.h"
#include "missing_drive.h"
#include "platform/file_operations.h"
#include "platform/win32_error.h"
#include "wide_text.h"

// The folder is held by a handle that shares reading and writing but not deleting: while it is
// open no one can rename, replace or remove the folder, so its path keeps naming it and the
// operations below go through the path. A handle counts in the sharing only when it may read,
// write or delete; this one may list the folder (reading).
//
// Unlike Linux, nothing here looks at the folder's owner or permissions: a folder made anew
// takes the permissions its parent hands down, and an existing real folder is kept, whoever
// made it.

namespace platform {
namespace {

constexpr DWORD kHoldAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES;
constexpr DWORD kShareNoDelete = FILE_SHARE_READ | FILE_SHARE_WRITE;

bool IsMissing(uint32_t error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

/// The attributes of an open entry; INVALID_FILE_ATTRIBUTES when they cannot be read.
DWORD AttributesOf(HANDLE entry) {
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileInformationByHandle(entry, &info) ? info.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

bool IsRealFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && KindOf(attributes) == EntryKind::kFolder;
}

/// The names in the open folder, without "." and ".."; false when it cannot be listed. The
/// listing goes through the handle: a search by the folder's path would have to share
/// deleting with the handle that holds the folder for its removal, which not every system does.
bool Names(HANDLE folder, std::vector<std::wstring>* names) {
  names->clear();
  std::vector<char> buffer(64 * 1024);
  FILE_INFO_BY_HANDLE_CLASS request = FileIdBothDirectoryRestartInfo;
  while (GetFileInformationByHandleEx(folder, request, buffer.data(),
                                      static_cast<DWORD>(buffer.size()))) {
    request = FileIdBothDirectoryInfo;
    for (size_t offset = 0;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + offset);
      const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") names->emplace_back(name);
      if (entry->NextEntryOffset == 0) break;
      offset += entry->NextEntryOffset;
    }
  }
  const DWORD error = GetLastError();
  return error == ERROR_NO_MORE_FILES || error == ERROR_FILE_NOT_FOUND;
}

uint32_t RemoveEntry(const std::wstring& path);

/// Removes everything inside the open folder `path`; 0 or a Windows error code.
uint32_t RemoveContents(HANDLE folder, const std::wstring& path) {
  std::vector<std::wstring> names;
  if (!Names(folder, &names)) return GetLastError();
  for (const std::wstring& name : names) {
    if (uint32_t error = RemoveEntry(path + L"\\" + name)) return error;
  }
  return kErrorSuccess;
}

/// Removes whatever `path` names: a file or a link (a junction, a symbolic link) itself, a real
/// folder with everything in it. The entry is opened itself and kept open, sharing no delete,
/// until it goes with the handle: what is emptied is the folder that was looked at, never a
/// link put in its place, and a link inside is removed without being entered. A missing entry
/// counts as removed.
uint32_t RemoveEntry(const std::wstring& path) {
  UniqueHandle entry =
      OpenEntry(path, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareNoDelete);
  if (entry == nullptr) {
    const uint32_t error = GetLastError();
    return IsMissing(error) ? uint32_t{kErrorSuccess} : error;
  }
  const DWORD attributes = AttributesOf(entry.get());
  if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError();
  if (KindOf(attributes) == EntryKind::kFolder) {
    UniqueHandle listing = OpenEntry(path, FILE_LIST_DIRECTORY, kShareAll);
    if (listing == nullptr) return GetLastError();
    if (uint32_t error = RemoveContents(listing.get(), path)) return error;
  }
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    // A read-only entry cannot be deleted; zero times leave the times as they are.
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = attributes & ~(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY |
                                          FILE_ATTRIBUTE_REPARSE_POINT);
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(entry.get(), FileBasicInfo, &basic, sizeof(basic))) {
      return GetLastError();
    }
  }
  FILE_DISPOSITION_INFO disposition{TRUE};
  if (!SetFileInformationByHandle(entry.get(), FileDispositionInfo, &disposition,
                                  sizeof(disposition))) {
    return GetLastError();
  }
  return kErrorSuccess;
}

/// Opens and holds the real folder `path`; null when it cannot be opened or is no real folder
/// (a link, a file), `*error` saying why.
UniqueHandle HoldFolder(const std::wstring& path, uint32_t* error) {
  UniqueHandle folder = OpenEntry(path, kHoldAccess, kShareNoDelete);
  if (folder == nullptr) {
    *error = GetLastError();
    return nullptr;
  }
  const DWORD attributes = AttributesOf(folder.get());
  if (attributes == INVALID_FILE_ATTRIBUTES || KindOf(attributes) != EntryKind::kFolder) {
    *error = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : uint32_t{kErrorAccessDenied};
    return nullptr;
  }
  *error = kErrorSuccess;
  return folder;
}

class Win32PrivateFolder : public PrivateFolder {
 public:
  Win32PrivateFolder(std::wstring path, UniqueHandle folder)
      : path_(std::move(path)), folder_(std::move(folder)) {}

  uint32_t List(std::string_view sub, std::string_view pattern,
                std::vector<std::string>* names) override {
    names->clear();
    std::wstring folder;
    if (!Folder(sub, &folder)) return kErrorPathNotFound;
    return ListFolder(Cp932FromWide(folder), pattern, names);
  }

  bool HasSubfolder(std::string_view name) override { return IsRealFolder(Entry(name)); }

  uint32_t RemoveFile(std::string_view sub, std::string_view name) override {
    std::wstring folder;
    if (!Folder(sub, &folder)) return kErrorPathNotFound;
    const std::wstring path = folder + L"\\" + WideFromCp932(name);
    // A link to a folder is removed as a folder is, yet only the link goes.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    const bool folder_link = attributes != INVALID_FILE_ATTRIBUTES &&
                             KindOf(attributes) == EntryKind::kLink &&
                             (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const BOOL removed = folder_link ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str());
    return removed ? uint32_t{kErrorSuccess} : GetLastError();
  }

  uint32_t RemoveSubfolder(std::string_view name) override {
    const std::wstring path = Entry(name);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError();
    if (KindOf(attributes) != EntryKind::kFolder) return kErrorDirectory;
    return RemoveDirectoryW(path.c_str()) ? uint32_t{kErrorSuccess} : GetLastError();
  }

  bool IsAt(std::string_view path) override {
    FileFacts facts;
    BY_HANDLE_FILE_INFORMATION held;
    if (folder_ == nullptr || InspectFile(path, &facts) != kErrorSuccess ||
        !GetFileInformationByHandle(folder_.get(), &held)) {
      return false;
    }
    return facts.identity == FactsOf(held).identity;
  }

  uint32_t ReleaseAndRemove(std::string_view path) override {
    if (!IsAt(path)) return kErrorPathNotFound;
    // The handle shares no delete: it must be closed before the folder can go.
    folder_.reset();
    return RemoveDirectoryW(WideFromCp932(path).c_str()) ? uint32_t{kErrorSuccess}
                                                         : LastErrorFor(path);
  }

 private:
  std::wstring Entry(std::string_view name) const { return path_ + L"\\" + WideFromCp932(name); }

  /// The folder itself, or its sub-folder `sub` when that is a real folder; false otherwise.
  bool Folder(std::string_view sub, std::wstring* folder) const {
    *folder = sub.empty() ? path_ : Entry(sub);
    return sub.empty() || IsRealFolder(*folder);
  }

  std::wstring path_;
  UniqueHandle folder_;
};

}  // namespace

uint32_t PrivateFolder::Prepare(std::string_view path, std::unique_ptr<PrivateFolder>* folder) {
  std::wstring wide = WideFromCp932(path);
  while (wide.size() > 1 && (wide.back() == L'\\' || wide.back() == L'/')) wide.pop_back();
  if (wide.empty() || wide.back() == L':') return kErrorPathNotFound;

  uint32_t error = kErrorSuccess;
  UniqueHandle held;
  if (IsRealFolder(wide)) {
    held = HoldFolder(wide, &error);
    if (held != nullptr) {
      if ((error = RemoveContents(held.get(), wide)) != kErrorSuccess) return error;
    }
  }
  if (held == nullptr) {
    // A link, a file, nothing, or a folder that turned into something else since it was looked
    // at: whatever it is goes, and the folder is made anew.
    if ((error = RemoveEntry(wide)) != kErrorSuccess) return error;
    if (!CreateDirectoryW(wide.c_str(), nullptr)) return LastErrorFor(path);
    held = HoldFolder(wide, &error);
    if (held == nullptr) return error;
  }
  *folder = std::make_unique<Win32PrivateFolder>(std::move(wide), std::move(held));
  return kErrorSuccess;
}

}  // namespace platform
