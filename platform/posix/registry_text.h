#pragma once

#include <string>
#include <string_view>

namespace platform::registry_text {

// Registry text values are held as the registry holds them, UTF-16LE bytes; the file's lines
// are handled as UTF-8 (those of a UTF-16LE file converted) and callers see code page 932. These
// conversions keep embedded NULs in place (a REG_MULTI_SZ is several strings, each ended by a NUL).
// Invalid input becomes U+FFFD (or '?' in code page 932); an odd final byte of UTF-16LE input is
// dropped.

std::string Utf8ToUtf16Le(std::string_view utf8);
std::string Utf16LeToUtf8(std::string_view utf16le);

std::string Cp932ToUtf16Le(std::string_view cp932);
std::string Utf16LeToCp932(std::string_view utf16le);

}  // namespace platform::registry_text
