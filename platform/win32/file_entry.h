#pragma once

#include "windows_api.h"

#include <string>

#include "handle.h"
#include "platform/file_operations.h"

namespace platform {

/// Every kind of sharing: other programs may read, write, rename and delete meanwhile.
inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

/// Flags of CreateFileW that open the entry a path names itself: a reparse point (a junction,
/// a symbolic link) is opened, not followed, and a folder opens as well as a file.
inline constexpr DWORD kEntryItself = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;

/// What an entry is, from its attributes: any reparse point is a link, whatever else its
/// attributes say (a junction and a symbolic link to a folder carry the folder attribute too),
/// and a link is never looked through.
enum class EntryKind { kFile, kFolder, kLink };
EntryKind KindOf(DWORD attributes);

/// The facts of an entry as GetFileInformationByHandle gives them.
FileFacts FactsOf(const BY_HANDLE_FILE_INFORMATION& info);

/// Opens the entry `path` itself (kEntryItself) with `access` and `share`; null when it cannot
/// be opened (GetLastError tells why).
UniqueHandle OpenEntry(const std::wstring& path, DWORD access, DWORD share);

}  // namespace platform
