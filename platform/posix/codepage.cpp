#include "platform/codepage.h"

#include <errno.h>
#include <iconv.h>

#include <cstdint>
#include <cstring>
#include <vector>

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

  /// For a descriptor from UTF-16 opened with "//IGNORE": converts `in` whole into `*out` (which
  /// must not need more than twice the input's size), leaving out what has no form. False when the
  /// descriptor is unusable or the conversion fails otherwise.
  bool RunIgnoring(const char* data, size_t size, std::string* out) {
    if (!ok()) return false;
    char* in = const_cast<char*>(data);
    size_t in_left = size;
    out->assign(size * 2, '\0');
    char* out_ptr = out->data();
    size_t out_left = out->size();
    bool converted = true;
    while (in_left > 0) {
      size_t before = in_left;
      if (iconv(cd_, &in, &in_left, &out_ptr, &out_left) != static_cast<size_t>(-1)) continue;
      // "//IGNORE" reports the characters it skipped now and then and goes on when called
      // again; only a call that made no progress means a unit it cannot pass.
      if (errno == EILSEQ && in_left == before && in_left >= 2) {
        in += 2;
        in_left -= 2;
      } else if (errno != EILSEQ) {
        converted = false;
        break;
      }
    }
    out->resize(out->size() - out_left);
    return converted;
  }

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

/// The end of the run of ASCII bytes of `text` that begins at `start`, read eight bytes at a
/// time where the run is that long.
/// Loads eight bytes; true when all of them are ASCII.
bool LoadAsciiWord(const char* at, uint64_t* word) {
  std::memcpy(word, at, 8);
  return (*word & 0x8080808080808080ULL) == 0;
}

size_t EndOfAsciiRun(std::string_view text, size_t start) {
  size_t end = start;
  uint64_t word;
  while (end + 8 <= text.size() && LoadAsciiWord(text.data() + end, &word)) end += 8;
  while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80) ++end;
  return end;
}

bool IsAscii(std::string_view text) { return EndOfAsciiRun(text, 0) == text.size(); }

/// The code page 932 form of every character of the basic plane, as iconv gives it: a byte,
/// or lead byte << 8 | trail byte; '?' where there is none. Made once per process, so that each
/// value afterwards costs a table look-up instead of a converter call.
class Cp932Table {
 public:
  static const Cp932Table& Get() {
    static const Cp932Table table;
    return table;
  }

  bool ok() const { return ok_; }

  void Append(uint32_t code_point, std::string* out) const {
    char bytes[2];
    out->append(bytes, static_cast<size_t>(Write(code_point, bytes) - bytes));
  }

  /// Writes the form of `code_point` (below 0x10000) at `to`; returns the end.
  char* Write(uint32_t code_point, char* to) const {
    uint16_t code = codes_[code_point];
    if (code > 0xFF) *to++ = static_cast<char>(code >> 8);
    *to++ = static_cast<char>(code & 0xFF);
    return to;
  }

 private:
  Cp932Table() : codes_(0x10000, uint16_t{'?'}) {
    for (uint16_t c = 0; c < 0x80; ++c) codes_[c] = c;
    // Each character of the plane followed by a line feed, converted in one call that skips
    // what has no 932 form: the text between two line feeds is the character's form (no 932
    // trail byte is a line feed), nothing where it has none. One call, not one per failure.
    std::u16string plane;
    std::vector<char16_t> order;
    for (uint32_t c = 0x80; c < 0x10000; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      plane.push_back(static_cast<char16_t>(c));
      plane.push_back(u'\n');
      order.push_back(static_cast<char16_t>(c));
    }
    std::string bytes;
    Converter skipping("CP932//IGNORE", "UTF-16LE");
    if (!skipping.RunIgnoring(reinterpret_cast<const char*>(plane.data()), plane.size() * 2,
                              &bytes)) {
      return;
    }
    size_t at = 0;
    for (char16_t c : order) {
      size_t end = bytes.find('\n', at);
      if (end == std::string::npos) return;
      std::string_view form(bytes.data() + at, end - at);
      if (form.size() == 1) {
        codes_[c] = static_cast<unsigned char>(form[0]);
      } else if (form.size() == 2) {
        codes_[c] = static_cast<uint16_t>(static_cast<unsigned char>(form[0]) << 8 |
                                          static_cast<unsigned char>(form[1]));
      } else if (!form.empty()) {
        return;
      }
      at = end + 1;
    }
    ok_ = at == bytes.size();
  }

  std::vector<uint16_t> codes_;
  bool ok_ = false;
};

/// Decodes one UTF-8 character at `*i`; an invalid or cut sequence yields nothing (false) and
/// steps one byte, as iconv's replacement does.
bool NextUtf8(std::string_view text, size_t* i, uint32_t* code_point) {
  auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
  unsigned char lead = byte(*i);
  size_t length = lead < 0x80             ? 1
                  : (lead & 0xE0) == 0xC0 ? 2
                  : (lead & 0xF0) == 0xE0 ? 3
                  : (lead & 0xF8) == 0xF0 ? 4
                                          : 0;
  if (length == 0 || *i + length > text.size()) {
    ++*i;
    return false;
  }
  uint32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if ((byte(*i + k) & 0xC0) != 0x80) {
      ++*i;
      return false;
    }
    value = value << 6 | (byte(*i + k) & 0x3F);
  }
  static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++*i;
    return false;
  }
  *i += length;
  *code_point = value;
  return true;
}

void AssignUtf16ByIconv(std::u16string_view text, std::string* out) {
  thread_local Converter converter("CP932", "UTF-16LE");
  out->clear();
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t unit = text[i];
    bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                text[i + 1] <= 0xDFFF;
    if (!pair) continue;
    *out +=
        converter.Run(reinterpret_cast<const char*>(text.data() + start), (i - start) * 2, 2, "?");
    *out += '?';  // code page 932 has no character beyond the basic plane
    ++i;
    start = i + 1;
  }
  *out += converter.Run(reinterpret_cast<const char*>(text.data() + start),
                        (text.size() - start) * 2, 2, "?");
}

/// Without the table (no 932 converter at all): each character through iconv.
void AssignUtf8ByIconv(std::string_view text, std::string* out) {
  std::u16string wide;
  for (size_t i = 0; i < text.size();) {
    uint32_t code_point = '?';
    if (!NextUtf8(text, &i, &code_point) || code_point >= 0x10000) code_point = '?';
    wide.push_back(static_cast<char16_t>(code_point));
  }
  AssignUtf16ByIconv(wide, out);
}

}  // namespace

void AssignUtf16ToCp932(std::u16string_view text, std::string* out) {
  const Cp932Table& table = Cp932Table::Get();
  if (!table.ok()) return AssignUtf16ByIconv(text, out);
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t unit = text[i];
    if (unit < 0x80) {
      out->push_back(static_cast<char>(unit));
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      // A pair stands for one character beyond the basic plane: one '?'; a lone half too.
      if (unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        ++i;
      }
      out->push_back('?');
    } else {
      table.Append(unit, out);
    }
  }
}

void AssignUtf8ToCp932(std::string_view text, std::string* out) {
  const Cp932Table& table = Cp932Table::Get();
  if (!table.ok()) return AssignUtf8ByIconv(text, out);
  const char* from = text.data();
  const auto* bytes = reinterpret_cast<const unsigned char*>(from);
  const size_t size = text.size();
  size_t i = EndOfAsciiRun(text, 0);
  if (i == size) {
    out->assign(text);
    return;
  }
  // A 932 form is never longer than the UTF-8 it comes from, so the output fits in place.
  out->resize(size);
  char* to = out->data();
  std::memcpy(to, from, i);
  to += i;
  while (i < size) {
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      // ASCII between characters: scanned and copied in one pass, eight bytes at a time where
      // it runs long.
      uint64_t word;
      while (i + 8 <= size && LoadAsciiWord(from + i, &word)) {
        std::memcpy(to, &word, 8);
        to += 8;
        i += 8;
      }
      while (i < size && bytes[i] < 0x80) *to++ = from[i++];
      continue;
    }
    uint32_t code_point = '?';
    if ((lead & 0xF0) == 0xE0 && i + 2 < size && (bytes[i + 1] & 0xC0) == 0x80 &&
        (bytes[i + 2] & 0xC0) == 0x80 && (lead != 0xE0 || bytes[i + 1] >= 0xA0) &&
        (lead != 0xED || bytes[i + 1] < 0xA0)) {
      // The usual case of Japanese text: a three-byte character of the basic plane.
      code_point = (lead & 0x0Fu) << 12 | (bytes[i + 1] & 0x3Fu) << 6 | (bytes[i + 2] & 0x3Fu);
      i += 3;
    } else if (!NextUtf8(text, &i, &code_point) || code_point >= 0x10000) {
      code_point = '?';
    }
    to = table.Write(code_point, to);
  }
  out->resize(static_cast<size_t>(to - out->data()));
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
