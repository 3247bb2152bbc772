#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// Writes all of `contents` to the descriptor, again after an interruption; false with errno
/// set when a write fails (ENOSPC when one takes nothing).
bool WriteAll(int fd, std::string_view contents);

/// Replaces `host_path` with `contents` atomically: a temporary file beside it (O_EXCL), every
/// write checked, fsync, rename. On failure the temporary is removed, the original stays intact,
/// and false is returned with `*error` naming the operation and the path. Temporaries that an
/// earlier replacement of the same file left behind (its process gone) are removed first. The
/// file is replaced as TextFile::OpenReplacement replaces one (links followed, owner and mode
/// kept, written in place where no new file can stand in for it).
bool ReplaceFileAtomically(const std::string& host_path, std::string_view contents,
                           std::string* error);

/// How the names of the temporaries that replace a file named `file_name` begin (the rest is
/// "<process>.<number>.tmp"): short, and different for every name in a folder.
std::string TemporaryPrefixOf(std::string_view file_name);

/// The most bytes a settings, registry or session file may hold: a bigger one (or a device
/// such as /dev/zero) is refused instead of read without end.
inline constexpr size_t kSettingsFileLimit = 4 << 20;

/// What tells one version of a file from another without reading it.
struct FileVersion {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modified_seconds = 0;
  int64_t modified_nanoseconds = 0;
  int64_t changed_seconds = 0;
  int64_t changed_nanoseconds = 0;
  bool operator==(const FileVersion&) const = default;
};

/// The version of the file `host_path` names now (links followed); nullopt when there is none.
std::optional<FileVersion> VersionOf(const std::string& host_path);

/// Reads a whole settings-size file: kErrorSuccess; kErrorFileNotFound when it does not exist;
/// kErrorAccessDenied when it cannot be read or is no regular file (a FIFO would block for
/// ever); kErrorFileTooLarge beyond kSettingsFileLimit. `*version`, when given, is set to
/// the version read, or to nullopt when it was changed within the clock tick
/// of the read: a change in the same tick could keep its time stamp, so only a later look at
/// the file's contents can tell.
uint32_t ReadSettingsFile(const std::string& host_path, std::string* contents,
                          std::optional<FileVersion>* version = nullptr);

/// How many times this process has opened a file for ReadSettingsFile: tests count reads.
size_t SettingsFileOpenCount();

/// ReadSettingsFile reporting only success.
inline bool ReadWholeFile(const std::string& host_path, std::string* contents) {
  return ReadSettingsFile(host_path, contents) == 0;
}

}  // namespace platform
