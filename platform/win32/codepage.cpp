#include "platform/codepage.h"

#include "windows_api.h"

#include <cstdint>

#include "wide_text.h"

namespace platform {
namespace {

constexpr UINT kCodePage932 = 932;

int Length(size_t size) { return static_cast<int>(size); }

// Single bytes that the system's table of 932 maps to private-use characters: they are no
// characters of the code page.
bool IsUnassignedSingleByte(unsigned char byte) {
  return byte == 0x80 || byte == 0xA0 || byte >= 0xFD;
}

// One character of 932 at `text[i]`, in bytes (1 or 2; 1 for a lead byte that ends the text).
size_t CharacterLength(std::string_view text, size_t i) {
  return IsCp932LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

// Converts a run of valid 932 text; false when the system finds an invalid sequence in it.
bool AppendStrict(std::string_view text, std::u16string* out) {
  if (text.empty()) return true;
  const int needed = MultiByteToWideChar(kCodePage932, MB_ERR_INVALID_CHARS, text.data(),
                                         Length(text.size()), nullptr, 0);
  if (needed <= 0) return false;
  const size_t start = out->size();
  out->resize(start + static_cast<size_t>(needed));
  MultiByteToWideChar(kCodePage932, MB_ERR_INVALID_CHARS, text.data(), Length(text.size()),
                      reinterpret_cast<wchar_t*>(out->data() + start), needed);
  return true;
}

bool HasUnassignedSingleByte(std::string_view text) {
  for (size_t i = 0; i < text.size(); i += CharacterLength(text, i)) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (IsUnassignedSingleByte(byte) || (IsCp932LeadByte(byte) && i + 1 == text.size())) {
      return true;
    }
  }
  return false;
}

// Characters beyond the basic plane have no 932 form: each pair of surrogates (and each lone
// one) becomes one '?', as one character should.
std::u16string WithoutSurrogates(std::u16string_view text) {
  std::u16string plain;
  plain.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      plain += u'?';
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      plain += u'?';
    } else {
      plain += c;
    }
  }
  return plain;
}

// Characters of the JIS forms that text from other systems carries (a wave dash typed on a
// Mac, a yen sign from a Unix program): the system's table of 932 has only their Windows
// forms, so they are written as those, the same bytes as the Linux build writes, not as '?'.
char16_t WindowsForm(char16_t c) {
  switch (c) {
    case 0x00A2:
      return 0xFFE0;  // cent sign
    case 0x00A3:
      return 0xFFE1;  // pound sign
    case 0x00A5:
      return 0x005C;  // yen sign: 0x5C, shown as a yen sign in Japanese fonts
    case 0x00AC:
      return 0xFFE2;  // not sign
    case 0x2014:
      return 0x2015;  // em dash
    case 0x2016:
      return 0x2225;  // double vertical line
    case 0x203E:
      return 0x007E;  // overline: 0x7E
    case 0x2212:
      return 0xFF0D;  // minus sign
    case 0x301C:
      return 0xFF5E;  // wave dash
    default:
      return c;
  }
}

bool HasSurrogates(std::u16string_view text) {
  for (char16_t c : text) {
    if (c >= 0xD800 && c <= 0xDFFF) return true;
  }
  return false;
}

// Code points of UTF-8, an invalid byte standing for one '?'.
std::u16string Utf16FromUtf8(std::string_view text) {
  std::u16string wide;
  wide.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80             ? 1
                          : (lead & 0xE0) == 0xC0 ? 2
                          : (lead & 0xF0) == 0xE0 ? 3
                          : (lead & 0xF8) == 0xF0 ? 4
                                                  : 0;
    bool valid = length != 0 && i + length <= text.size();
    uint32_t value = length <= 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      value = value << 6 | (next & 0x3F);
    }
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && value >= kSmallest[length] && value <= 0x10FFFF &&
            !(value >= 0xD800 && value <= 0xDFFF);
    if (!valid) {
      wide += u'?';
      ++i;
    } else if (value >= 0x10000) {
      wide += u'?';  // no 932 form
      i += length;
    } else {
      wide += static_cast<char16_t>(value);
      i += length;
    }
  }
  return wide;
}

std::string Utf8FromUtf16(std::u16string_view text) {
  std::string utf8;
  if (text.empty()) return utf8;
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int needed =
      WideCharToMultiByte(CP_UTF8, 0, wide, Length(text.size()), nullptr, 0, nullptr, nullptr);
  utf8.resize(static_cast<size_t>(needed > 0 ? needed : 0));
  WideCharToMultiByte(CP_UTF8, 0, wide, Length(text.size()), utf8.data(), needed, nullptr, nullptr);
  return utf8;
}

}  // namespace

void AssignUtf16ToCp932(std::u16string_view text, std::string* out) {
  out->clear();
  if (text.empty()) return;
  std::u16string plain = HasSurrogates(text) ? WithoutSurrogates(text) : std::u16string(text);
  for (char16_t& c : plain) c = WindowsForm(c);
  text = plain;
  // No best fit: a character without a 932 form becomes '?', never a look-alike.
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int needed = WideCharToMultiByte(kCodePage932, WC_NO_BEST_FIT_CHARS, wide,
                                         Length(text.size()), nullptr, 0, "?", nullptr);
  out->resize(static_cast<size_t>(needed > 0 ? needed : 0));
  WideCharToMultiByte(kCodePage932, WC_NO_BEST_FIT_CHARS, wide, Length(text.size()), out->data(),
                      needed, "?", nullptr);
}

void AssignUtf8ToCp932(std::string_view text, std::string* out) {
  AssignUtf16ToCp932(Utf16FromUtf8(text), out);
}

std::u16string Cp932ToUtf16(std::string_view text) {
  std::u16string out;
  if (!HasUnassignedSingleByte(text) && AppendStrict(text, &out)) return out;
  // Character by character: what the system refuses becomes U+FFFD.
  out.clear();
  for (size_t i = 0; i < text.size();) {
    const size_t length = CharacterLength(text, i);
    const std::string_view one = text.substr(i, length);
    const bool lone_lead = length == 1 && IsCp932LeadByte(static_cast<unsigned char>(one[0]));
    if (lone_lead || IsUnassignedSingleByte(static_cast<unsigned char>(one[0])) ||
        !AppendStrict(one, &out)) {
      out += u'\uFFFD';
    }
    i += length;
  }
  return out;
}

std::string Cp932ToUtf8(std::string_view text) { return Utf8FromUtf16(Cp932ToUtf16(text)); }

std::wstring WideFromCp932(std::string_view text) {
  const std::u16string wide = Cp932ToUtf16(text);
  return std::wstring(wide.begin(), wide.end());
}

std::string Cp932FromWide(std::wstring_view text) {
  return Utf16ToCp932(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

}  // namespace platform
