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

bool IsAscii(std::string_view text) {
  for (unsigned char c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

/// The code page 932 form of every character of the basic plane, as iconv gives it: a byte,
/// or lead byte << 8 | trail byte; '?' where there is none. Made once, by one iconv pass over
/// the whole plane, so that each value afterwards costs a table look-up.
class Cp932Table {
 public:
  static const Cp932Table& Get() {
    static const Cp932Table table;
    return table;
  }

  bool ok() const { return ok_; }

  void Append(uint32_t code_point, std::string* out) const {
    uint16_t code = code_point < 0x10000 ? codes_[code_point] : uint16_t{'?'};
    if (code > 0xFF) out->push_back(static_cast<char>(code >> 8));
    out->push_back(static_cast<char>(code & 0xFF));
  }

 private:
  Cp932Table() : codes_(0x10000, uint16_t{'?'}) {
    std::u16string plane;
    plane.reserve(0x10000);
    for (uint32_t c = 0; c < 0x10000; ++c) {
      if (c < 0xD800 || c > 0xDFFF) plane.push_back(static_cast<char16_t>(c));
    }
    Converter converter("CP932", "UTF-16LE");
    std::string bytes = converter.Run(reinterpret_cast<const char*>(plane.data()),
                                      plane.size() * 2, 2, "?");
    // Every character gives one 932 character: split the output by its lead bytes.
    size_t at = 0;
    for (char16_t c : plane) {
      if (at >= bytes.size()) return;
      auto lead = static_cast<unsigned char>(bytes[at]);
      if (IsCp932LeadByte(lead) && at + 1 < bytes.size()) {
        codes_[c] = static_cast<uint16_t>(lead << 8 | static_cast<unsigned char>(bytes[at + 1]));
        at += 2;
      } else {
        codes_[c] = lead;
        at += 1;
      }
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
  size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                                  : (lead & 0xF8) == 0xF0 ? 4 : 0;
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
    bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() &&
                text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    if (!pair) continue;
    *out += converter.Run(reinterpret_cast<const char*>(text.data() + start), (i - start) * 2,
                          2, "?");
    *out += '?';  // code page 932 has no character beyond the basic plane
    ++i;
    start = i + 1;
  }
  *out += converter.Run(reinterpret_cast<const char*>(text.data() + start),
                        (text.size() - start) * 2, 2, "?");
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
  if (IsAscii(text)) {
    out->assign(text);
    return;
  }
  const Cp932Table& table = Cp932Table::Get();
  if (!table.ok()) {
    thread_local Converter converter("CP932", "UTF-8");
    *out = converter.Run(text.data(), text.size(), 1, "?");
    return;
  }
  out->clear();
  for (size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out->push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    uint32_t code_point = 0;
    if (NextUtf8(text, &i, &code_point)) {
      table.Append(code_point, out);
    } else {
      out->push_back('?');
    }
  }
}

std::string Utf16ToCp932(std::u16string_view text) {
  std::string out;
  AssignUtf16ToCp932(text, &out);
  return out;
}

std::string Utf8ToCp932(std::string_view text) {
  std::string out;
  AssignUtf8ToCp932(text, &out);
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
