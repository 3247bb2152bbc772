// The parts of TextFile that are the same on every system: the stream is the C runtime's.
#include <cstdio>

#include "platform/files.h"

namespace platform {

bool TextFile::Write(std::string_view text) {
  if (file_ == nullptr) return false;
  size_t start = 0;
  while (start < text.size()) {
    size_t newline = text.find('\n', start);
    size_t end = newline == std::string_view::npos ? text.size() : newline;
    if (end > start && !Put(text.data() + start, end - start)) failed_ = true;
    if (newline == std::string_view::npos) break;
    if (!Put("\r\n", 2)) failed_ = true;
    start = newline + 1;
  }
  return !failed_;
}

bool TextFile::Flush() {
  if (file_ == nullptr) return false;
  if (std::fflush(file_) != 0) failed_ = true;
  return !failed_;
}

bool TextFile::Close() {
  if (file_ == nullptr) return !failed_;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace platform
