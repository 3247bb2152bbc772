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

/// DeleteFile: removes a file; 5 for a folder.
uint32_t RemoveFile(std::string_view path);

/// MoveFile: renames a file or folder; 183 when the new name exists already (never replaces).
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
