// The code page tables agree with glibc's converter, character for character.
#include <gtest/gtest.h>
#include <iconv.h>

#include "platform/codepage.h"

namespace platform {
namespace {

/// One character through iconv directly, '?' when it has no 932 form.
std::string IconvOne(char16_t c) {
  iconv_t cd = iconv_open("CP932", "UTF-16LE");
  char in[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  char out[8];
  char* in_ptr = in;
  char* out_ptr = out;
  size_t in_left = 2;
  size_t out_left = sizeof(out);
  size_t result = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  if (result == static_cast<size_t>(-1)) return "?";
  return std::string(out, static_cast<size_t>(out_ptr - out));
}

TEST(CodepageTest, EveryCharacterOfTheBasicPlaneConvertsAsIconvDoes) {
  std::string table_form;
  for (uint32_t c = 1; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::u16string one(1, static_cast<char16_t>(c));
    AssignUtf16ToCp932(one, &table_form);
    ASSERT_EQ(table_form, IconvOne(static_cast<char16_t>(c))) << std::hex << c;
    ASSERT_EQ(Utf8ToCp932(Cp932ToUtf8(table_form)), table_form) << std::hex << c;
  }
}

}  // namespace
}  // namespace platform
