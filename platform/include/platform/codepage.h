#pragma once

#include <string>
#include <string_view>

namespace platform {

/// Code page 932 (Shift-JIS as Windows has it) conversions. A character with no 932 form
/// becomes '?'; invalid input bytes become '?' (to 932) or U+FFFD (from 932).
std::string Utf16ToCp932(std::u16string_view text);
std::string Utf8ToCp932(std::string_view text);
std::u16string Cp932ToUtf16(std::string_view text);
std::string Cp932ToUtf8(std::string_view text);

/// As Utf8ToCp932 and Utf16ToCp932, into `*out` (replaced), reusing its storage: for the
/// values of a row loop.
void AssignUtf8ToCp932(std::string_view text, std::string* out);
void AssignUtf16ToCp932(std::u16string_view text, std::string* out);

/// IsDBCSLeadByte for code page 932: 0x81-0x9F and 0xE0-0xFC.
constexpr bool IsCp932LeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

}  // namespace platform
