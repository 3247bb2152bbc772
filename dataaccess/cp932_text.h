#pragma once

#include <string>
#include <string_view>

namespace ado {

/// Sets `out` to `text` (UTF-8) in code page 932. ASCII text is copied as it is, reusing the
/// storage of `out`; only text with other characters goes through the code page converter.
void AssignUtf8AsCp932(std::string_view text, std::string& out);

/// The same for UTF-16 text.
void AssignUtf16AsCp932(std::u16string_view text, std::string& out);

}  // namespace ado
