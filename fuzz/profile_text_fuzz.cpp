// Profile files: after a write the value reads back as from a fresh file, and every line the
// write does not touch survives byte for byte.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "profile_text.h"

namespace {

namespace profile = platform::profile_text;

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    end = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return lines;
}

/// The lines of `before` that `after` does not hold at the same place counted from either end
/// must be at most the one key line rewritten, or a last line that only gained its line end;
/// `after` may add a section header and a key line besides.
void CheckOtherLinesKept(std::string_view before, std::string_view after) {
  std::vector<std::string_view> old_lines = Lines(before);
  std::vector<std::string_view> new_lines = Lines(after);
  size_t head = 0;
  while (head < old_lines.size() && head < new_lines.size() && old_lines[head] == new_lines[head]) {
    ++head;
  }
  size_t tail = 0;
  while (tail < old_lines.size() - head && tail < new_lines.size() - head &&
         old_lines[old_lines.size() - 1 - tail] == new_lines[new_lines.size() - 1 - tail]) {
    ++tail;
  }
  size_t old_changed = old_lines.size() - head - tail;
  size_t new_changed = new_lines.size() - head - tail;
  hcon_fuzz::Require(old_changed <= 1 && new_changed <= 3, "one line rewritten, at most three new");
  if (old_changed == 1) {
    std::string_view old_line = old_lines[head];
    std::string_view new_line = new_lines[head];
    bool key_line = old_line.find('=') != std::string_view::npos &&
                    new_line.starts_with(old_line.substr(0, old_line.find('=') + 1));
    bool line_end_added = !old_line.ends_with('\n') && new_line.starts_with(old_line);
    hcon_fuzz::Require(key_line || line_end_added, "only the key line's value is rewritten");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  std::string section = input.ConsumeRandomLengthString(24);
  std::string key = input.ConsumeRandomLengthString(24);
  std::string value = input.ConsumeRandomLengthString(48);
  std::string text = input.ConsumeRemainingBytesAsString();

  // Reading any text, with any names, is safe.
  profile::FindValue(text, section, key);
  profile::DefaultValue(value);
  if (!profile::IsWritable(section, key, value)) return 0;
  std::string written = profile::SetValue(text, section, key, value);
  std::optional<std::string_view> read = profile::FindValue(written, section, key);
  std::string fresh = profile::SetValue("", section, key, value);
  hcon_fuzz::Require(read.has_value() && read == profile::FindValue(fresh, section, key),
                     "a written value reads back");
  CheckOtherLinesKept(text, written);
  return 0;
}
