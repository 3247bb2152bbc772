#include "dataaccess/cp932_text.h"

#include <algorithm>

#include "platform/codepage.h"

namespace ado {

// Most values of a log row (times, ids, addresses) are ASCII, which code page 932 keeps byte
// for byte; skipping the converter for them keeps the export's row loop free of allocations.

void AssignUtf8AsCp932(std::string_view text, std::string& out) {
  bool ascii = std::all_of(text.begin(), text.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    out.assign(text);
  } else {
    out = platform::Utf8ToCp932(text);
  }
}

void AssignUtf16AsCp932(std::u16string_view text, std::string& out) {
  bool ascii = std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
  if (ascii) {
    out.resize(text.size());
    std::transform(text.begin(), text.end(), out.begin(),
                   [](char16_t c) { return static_cast<char>(c); });
  } else {
    out = platform::Utf16ToCp932(text);
  }
}

}  // namespace ado
