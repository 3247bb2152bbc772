#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

/// Replaces `host_path` with `contents` atomically: a temporary file beside it (O_EXCL), every
/// write checked, fsync, rename. On failure the temporary is removed, the original stays intact,
/// and false is returned with `*error` naming the operation and the path.
bool ReplaceFileAtomically(const std::string& host_path, std::string_view contents,
                           std::string* error);

/// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& host_path, std::string* contents);

/// A file opened in text mode: every line feed written becomes CR LF, as the Windows C runtime
/// writes it. Closed when destroyed.
class TextFile {
 public:
  /// fopen-style modes "w", "a" (append) of a Windows or host path; null when it cannot be opened.
  static std::unique_ptr<TextFile> Open(std::string_view path, const char* mode);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  /// Writes the text, line feeds as CR LF; false on a write error.
  bool Write(std::string_view text);
  /// Flushes to the operating system; false on error.
  bool Flush();
  /// Flushes and closes; false when any write failed.
  bool Close();

 private:
  explicit TextFile(std::FILE* file) : file_(file) {}
  std::FILE* file_;
  bool failed_ = false;
};

}  // namespace platform
