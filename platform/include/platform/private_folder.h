#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// A folder that a run keeps for its own work inside a folder that others may write (the
/// driver's temporary folder in the CSV folder), held for as long as the object lives so that
/// nobody can slip another folder or a link under its name. On Linux it is held by a
/// descriptor opened without following links and every operation on its entries goes through
/// it; on Windows by a handle that shares no delete, so the folder can be neither moved nor
/// replaced, and no reparse point is followed. Names are entries of this folder or, where
/// `sub` is not empty, of its sub-folder `sub` (a real folder, not a link).
class PrivateFolder {
 public:
  /// Makes `path` (its parent must exist) an empty folder of this account that no one else
  /// may write, and holds it. A real folder of this account that only it may write is
  /// emptied; anything else of that name (a link or reparse point, a file, a folder of
  /// another account or one that others may write) is removed, a folder with all it holds,
  /// following no link, and the folder is made anew. Owners and permissions are looked at on
  /// Linux only: on Windows any real folder is emptied and kept, and a folder made anew takes
  /// the permissions its parent hands down. A Windows error code.
  static uint32_t Prepare(std::string_view path, std::unique_ptr<PrivateFolder>* folder);

  virtual ~PrivateFolder() = default;

  /// The names that match `pattern`, as ListFolder: 2 when nothing matches (an empty folder
  /// included), 3 when the folder cannot be listed.
  virtual uint32_t List(std::string_view sub, std::string_view pattern,
                        std::vector<std::string>* names) = 0;
  /// Whether `name` is a real sub-folder (not a link or reparse point).
  virtual bool HasSubfolder(std::string_view name) = 0;
  /// Deletes a file (a link itself); 5 for a folder.
  virtual uint32_t RemoveFile(std::string_view sub, std::string_view name) = 0;
  /// Removes an empty sub-folder; 145 when it still holds entries.
  virtual uint32_t RemoveSubfolder(std::string_view name) = 0;
  /// Whether `path` still names this very folder.
  virtual bool IsAt(std::string_view path) = 0;
  /// Lets the folder go and removes it when it is empty and `path` still names it; 145 when
  /// it holds entries.
  virtual uint32_t ReleaseAndRemove(std::string_view path) = 0;
};

}  // namespace platform
