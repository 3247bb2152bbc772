#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

/// A file opened in text mode: every line feed written becomes CR LF, as the Windows C runtime
/// writes it. Closed when destroyed.
class TextFile {
 public:
  /// fopen-style modes "w", "a" (append) of a Windows or host path; null when it cannot be opened.
  static std::unique_ptr<TextFile> Open(std::string_view path, const char* mode);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  /// Opens a file that replaces `path` as a whole: what a user sees afterwards is what opening
  /// `path` for writing would give (a file it may not write is refused, a link is written
  /// through, an existing file keeps its owner and permission bits), but the new content is
  /// written beside the target under a short name of its own and Commit puts it in place, so a
  /// run that fails or is ended by a signal (termination.h) leaves `path` as it was. Where no
  /// such file can stand in for the target (a folder that takes no new file, an owner that
  /// cannot be kept, a file with other names) the target itself is emptied and written. Null
  /// when it cannot be opened. What an interrupted replacement of the same file left behind is
  /// removed first.
  static std::unique_ptr<TextFile> OpenReplacement(std::string_view path);

  /// Writes the text, line feeds as CR LF; false on a write error.
  bool Write(std::string_view text);
  /// Flushes to the operating system; false on error.
  bool Flush();
  /// Flushes and closes; false when any write failed.
  bool Close();
  /// For a replacement: flushes, syncs, closes and renames it over its target; false (and the
  /// replacement removed, the target untouched) when any of that or any earlier write failed.
  bool Commit();

 private:
  explicit TextFile(std::FILE* file) : file_(file) {}
  /// Puts bytes into the stream as they are; false on a write error. Written per system.
  bool Put(const char* data, size_t size);
  std::unique_ptr<char[]> buffer_;  // the stream's buffer, when it has one of its own
  std::FILE* file_;
  bool failed_ = false;
  bool replacing_ = false;      // an uncommitted replacement
  std::string temporary_path_;  // a replacement's own name (host path); empty when in place
  std::string target_path_;     // the file it replaces (host path, links followed)
};

/// Reads a whole file of a Windows or host path; false when it cannot be opened or read.
bool ReadFileContents(std::string_view path, std::string* contents);

/// Creates the folder (its parent must exist); false when it cannot be made or already exists.
bool CreateFolder(std::string_view path);

/// Copies a file to a new file with the source's permission bits; false, leaving no partial
/// target, when the source cannot be read or is no plain file (a symbolic link is not
/// followed), the target exists already, or a write fails. Paths are Windows or host paths.
bool CopyFileNoOverwrite(std::string_view from, std::string_view to);

}  // namespace platform
