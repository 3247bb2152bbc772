#include "platform/codepage.h"

#include <errno.h>
#include <iconv.h>

#include <cstring>

namespace platform {
namespace {

/// One iconv conversion descriptor, closed when done.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  /// Converts `in`; an input unit that cannot be converted is skipped (`in_unit` bytes) and
  /// `replacement` is written instead.
  std::string Run(const char* data, size_t size, size_t in_unit, std::string_view replacement) {
    std::string out;
    if (!ok()) return out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char buffer[4096];
    char* in = const_cast<char*>(data);
    size_t in_left = size;
    while (true) {
      char* out_ptr = buffer;
      size_t out_left = sizeof(buffer);
      size_t result = in_left == 0 ? iconv(cd_, nullptr, nullptr, &out_ptr, &out_left)
                                   : iconv(cd_, &in, &in_left, &out_ptr, &out_left);
      out.append(buffer, static_cast<size_t>(out_ptr - buffer));
      if (result != static_cast<size_t>(-1)) {
        if (in_left == 0) break;
        continue;
      }
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: an unmappable or malformed unit. Replace it and go on.
      out.append(replacement);
      size_t skip = in_unit <= in_left ? in_unit : in_left;
      in += skip;
      in_left -= skip;
      if (in_left == 0) {
        char* flush_ptr = buffer;
        size_t flush_left = sizeof(buffer);
        iconv(cd_, nullptr, nullptr, &flush_ptr, &flush_left);
        out.append(buffer, static_cast<size_t>(flush_ptr - buffer));
        break;
      }
    }
    return out;
  }

 private:
  iconv_t cd_;
};

size_t Utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

bool IsAscii(std::string_view text) {
  for (unsigned char c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::string Utf16ToCp932(std::u16string_view text) {
  if (text.empty()) return {};
  thread_local Converter converter("CP932", "UTF-16LE");
  // A surrogate pair is one character; stepping one unit past a bad one is enough, because the
  // following low surrogate alone fails again and is replaced too, so pairs give "??". Keep
  // them as one '?' by skipping the pair whole.
  std::string out;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t unit = text[i];
    bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() &&
                text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    if (!pair) continue;
    out += converter.Run(reinterpret_cast<const char*>(text.data() + start), (i - start) * 2, 2,
                         "?");
    out += '?';  // code page 932 has no character beyond the basic plane
    ++i;
    start = i + 1;
  }
  out += converter.Run(reinterpret_cast<const char*>(text.data() + start),
                       (text.size() - start) * 2, 2, "?");
  return out;
}

std::string Utf8ToCp932(std::string_view text) {
  if (IsAscii(text)) return std::string(text);
  thread_local Converter converter("CP932", "UTF-8");
  std::string out;
  // Feed one character at a time past failures so a bad sequence costs one '?'.
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    size_t length = Utf8SequenceLength(static_cast<unsigned char>(text[i]));
    if (length == 4 && i + 4 <= text.size()) {
      out += converter.Run(text.data() + start, i - start, 1, "?");
      out += '?';  // beyond the basic plane: no 932 form
      i += 4;
      start = i;
      continue;
    }
    i += length;
  }
  out += converter.Run(text.data() + start, text.size() - start, 1, "?");
  return out;
}

std::u16string Cp932ToUtf16(std::string_view text) {
  if (text.empty()) return {};
  thread_local Converter converter("UTF-16LE", "CP932");
  std::string bytes = converter.Run(text.data(), text.size(), 1, std::string_view("\xFD\xFF", 2));
  std::u16string out(bytes.size() / 2, u'\0');
  std::memcpy(out.data(), bytes.data(), out.size() * 2);
  return out;
}

std::string Cp932ToUtf8(std::string_view text) {
  if (IsAscii(text)) return std::string(text);
  thread_local Converter converter("UTF-8", "CP932");
  return converter.Run(text.data(), text.size(), 1, "\xEF\xBF\xBD");
}

}  // namespace platform
