#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/paths.h"

namespace platform {

// File and folder operations on Windows paths (code page 932, mapped through the drives) or
// host paths. Results are Win32 error codes (win32_error.h): 0 for success.

/// Whether a file or folder of exactly this path exists.
inline bool FileExists(std::string_view path) {
  return GetFileAttributes(path) != kInvalidFileAttributes;
}

/// DeleteFile: removes a file; 5 for a folder. A link is removed itself.
uint32_t RemoveFile(std::string_view path);

/// MoveFile: renames a file or folder; 183 when the new name exists already (never replaces).
/// A link is renamed itself. On Windows the rename is written through to the disk.
uint32_t RenameFile(std::string_view from, std::string_view to);

/// Creates the folder and every missing parent; 183 when the folder exists already.
uint32_t CreateFolderWithParents(std::string_view path);

/// RemoveDirectory: removes an empty folder; 145 when it still holds entries.
uint32_t RemoveFolder(std::string_view path);

/// The names of the entries of `folder` that match `pattern` ("*" any run, "?" one character,
/// ASCII letters in either case; "*.*" matches every name), without "." and "..", in no
/// particular order. 2 when nothing matches, 3 when the folder cannot be listed.
uint32_t ListFolder(std::string_view folder, std::string_view pattern,
                    std::vector<std::string>* names);

/// The size of a file in bytes.
uint32_t FileSize(std::string_view path, uint64_t* size);

/// What identifies a file while it exists, whatever its name: the volume and the file's
/// number on it (Linux: device and inode; Windows: volume serial and file index).
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

/// What a path names, the entry itself (a link is not followed).
struct FileFacts {
  bool regular_file = false;  // false for a folder, a link or a reparse point, a device
  FileIdentity identity;
  uint64_t size = 0;
};

/// Looks at the entry of `path` without following a link: 2 or 3 when nothing is there,
/// another code when it cannot be examined (an I/O error, a folder that may not be read).
uint32_t InspectFile(std::string_view path, FileFacts* facts);

/// Makes the entries of a folder (names created, renamed or deleted) durable, as a file's sync
/// makes its bytes durable. A file system that cannot sync a folder counts as success. On
/// Windows a rename is written through when it is made (RenameFile), so there is nothing left
/// to do.
uint32_t SyncFolder(std::string_view folder);

/// Replaces `path` with a file that holds `bytes`, whole or not at all: written under a name
/// of its own beside it, synced, renamed over it and the folder synced. A link at `path` is
/// replaced, not followed; a folder there is not.
uint32_t ReplaceFileWhole(std::string_view path, std::string_view bytes);

/// What AppendToFile did: `error` is 0 or the Windows error code of the failure, and `opened`
/// tells a failed write (the file had been opened) from a failed open.
struct AppendedBytes {
  uint32_t error = 0;
  bool opened = false;
};

/// Appends `bytes` to the end of the file in one write, creating the file when missing; the
/// file is never held beyond the call, so other programs can read it at any time. The bytes go
/// in whole or not at all: a write that cannot take every byte (a full disk, a file-size limit)
/// is cut back to the size the file had before it and fails (112), so that the next append
/// starts where this one would have.
AppendedBytes AppendToFile(std::string_view path, std::string_view bytes);

}  // namespace platform
