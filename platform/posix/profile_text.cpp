#include "profile_text.h"

#include <algorithm>

#include "platform/codepage.h"
#include "platform/cp932_text.h"

namespace platform::profile_text {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Blanks and quotes are below 0x40, so they are never the second byte of a double-byte
// character: trimming and quote checks can work on bytes.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view StripMatchingQuotes(std::string_view value) {
  if (value.size() >= 2 && value.front() == value.back() &&
      (value.front() == '"' || value.front() == '\'')) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// The first ']' that is a character of its own (not the second byte of a double-byte one).
size_t FindClosingBracket(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsCp932LeadByte(static_cast<unsigned char>(text[i]))) {
      ++i;
    } else if (text[i] == ']') {
      return i;
    }
  }
  return std::string_view::npos;
}

enum class LineKind { kOther, kSection, kKey };

struct Line {
  size_t start = 0;          // offset of the line in the text
  std::string_view content;  // without its line end
  std::string_view end;      // "\r\n", "\n", "\r" or "" (last line without one)
  LineKind kind = LineKind::kOther;
  std::string_view name;   // section or key name, trimmed
  size_t value_start = 0;  // offset within content of the value (key lines)
};

Line ClassifyLine(std::string_view text, size_t start) {
  Line line;
  line.start = start;
  // A line ends in CR LF, LF or CR alone.
  const size_t content_stop = std::min(text.find_first_of("\r\n", start), text.size());
  size_t line_stop = content_stop;
  if (line_stop < text.size()) {
    line_stop += text.compare(line_stop, 2, "\r\n") == 0 ? 2 : 1;
  }
  line.content = text.substr(start, content_stop - start);
  line.end = text.substr(content_stop, line_stop - content_stop);

  std::string_view body = TrimBlanks(line.content);
  if (body.empty()) return line;
  if (body.front() == '[') {
    size_t close = FindClosingBracket(body.substr(1));
    if (close != std::string_view::npos) {
      line.kind = LineKind::kSection;
      line.name = TrimBlanks(body.substr(1, close));
    }
    return line;
  }
  size_t equals = line.content.find('=');
  if (equals == std::string_view::npos) return line;
  line.kind = LineKind::kKey;
  line.name = TrimBlanks(line.content.substr(0, equals));
  // The blanks after '=' stay in place when the value is replaced.
  line.value_start = equals + 1;
  while (line.value_start < line.content.size() && IsBlank(line.content[line.value_start])) {
    ++line.value_start;
  }
  return line;
}

// Calls visit(line) for each line until it returns false.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
  size_t start = 0;
  while (start < text.size()) {
    Line line = ClassifyLine(text, start);
    if (!visit(line)) return;
    start += line.content.size() + line.end.size();
  }
}

// Where the key line and the section were found by a scan of the first matching section.
struct Location {
  bool section_found = false;
  std::optional<Line> key_line;
  Line last_line_of_keys;  // the last key line of the section, or its header
};

Location Locate(std::string_view text, std::string_view section, std::string_view key) {
  Location found;
  bool inside = false;
  ForEachLine(text, [&](const Line& line) {
    if (line.kind == LineKind::kSection) {
      if (inside) return false;
      if (EqualsIgnoringAsciiCase(line.name, section)) {
        inside = true;
        found.section_found = true;
        found.last_line_of_keys = line;
      }
      return true;
    }
    if (inside && line.kind == LineKind::kKey) {
      if (EqualsIgnoringAsciiCase(line.name, key)) {
        found.key_line = line;
        return false;
      }
      found.last_line_of_keys = line;
    }
    return true;
  });
  return found;
}

std::string_view LineEndOf(std::string_view text) {
  const size_t end = text.find_first_of("\r\n");
  if (end == std::string_view::npos || text.compare(end, 2, "\r\n") == 0) return "\r\n";
  return text.substr(end, 1);
}

}  // namespace

std::optional<std::string_view> FindValue(std::string_view text, std::string_view section,
                                          std::string_view key) {
  Location found = Locate(text, TrimBlanks(section), TrimBlanks(key));
  if (!found.key_line) return std::nullopt;
  std::string_view raw = found.key_line->content.substr(found.key_line->value_start);
  return StripMatchingQuotes(TrimBlanks(raw));
}

std::string_view DefaultValue(std::string_view given) {
  while (!given.empty() && given.back() == ' ') given.remove_suffix(1);
  return StripMatchingQuotes(given);
}

bool IsWritable(std::string_view section, std::string_view key, std::string_view value) {
  // A name ending in a lone lead byte would swallow the ']' or '=' after it and could not be
  // read back.
  if (EndsInLoneLeadByte(TrimBlanks(section)) || EndsInLoneLeadByte(TrimBlanks(key))) return false;
  auto has_line_break = [](std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
  };
  if (has_line_break(section) || has_line_break(key) || has_line_break(value)) return false;
  if (FindClosingBracket(section) != std::string_view::npos) return false;
  std::string_view trimmed_key = TrimBlanks(key);
  return !trimmed_key.empty() && trimmed_key.find('=') == std::string_view::npos &&
         trimmed_key.front() != '[' && trimmed_key.front() != ';';
}

std::string SetValue(std::string_view text, std::string_view section, std::string_view key,
                     std::string_view value) {
  section = TrimBlanks(section);
  key = TrimBlanks(key);
  const std::string_view line_end = LineEndOf(text);
  const std::string key_line = std::string(key) + "=" + std::string(value);
  Location found = Locate(text, section, key);

  std::string result;
  result.reserve(text.size() + section.size() + key_line.size() + 8);
  if (found.key_line) {
    const Line& line = *found.key_line;
    size_t value_offset = line.start + line.value_start;
    result.append(text.substr(0, value_offset));
    result.append(value);
    result.append(text.substr(line.start + line.content.size()));
    return result;
  }
  if (found.section_found) {
    const Line& after = found.last_line_of_keys;
    size_t insert_at = after.start + after.content.size() + after.end.size();
    result.append(text.substr(0, insert_at));
    if (after.end.empty()) result.append(line_end);
    result.append(key_line);
    result.append(line_end);
    result.append(text.substr(insert_at));
    return result;
  }
  result.append(text);
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') result.append(line_end);
  result.append("[").append(section).append("]").append(line_end);
  result.append(key_line).append(line_end);
  return result;
}

}  // namespace platform::profile_text
