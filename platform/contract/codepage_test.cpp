#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct RoundTrip {
  const char* name;
  std::u16string utf16;
  std::string cp932;
};

TEST(CodepageTest, JapaneseTextRoundTrips) {
  const RoundTrip cases[] = {
      {"ascii", u"QDXDB 123", "QDXDB 123"},
      {"kanji", u"表示", "\x95\x5C\x8E\xA6"},
      {"full-width tilde", u"\uFF5E", "\x81\x60"},
      {"ideographic space", u"\u3000", "\x81\x40"},
      {"half-width katakana", u"\uFF76\uFF80\uFF76\uFF85", "\xB6\xC0\xB6\xC5"},
      {"small circle", u"\u25CB", "\x81\x9B"},
      {"NEC special", u"\u2460", "\x87\x40"},
      {"mixed", u"a\uFF5Eb\u3042",
       "a\x81\x60"
       "b\x82\xA0"},
  };
  for (const RoundTrip& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(Utf16ToCp932(test.utf16), test.cp932);
    EXPECT_EQ(Cp932ToUtf16(test.cp932), test.utf16);
    std::string utf8 = Cp932ToUtf8(test.cp932);
    EXPECT_EQ(Utf8ToCp932(utf8), test.cp932);
  }
}

// Text written on other systems uses the JIS forms of these characters; they are written as
// the code page's own, the same bytes on every system.
TEST(CodepageTest, JisFormsAreWrittenAsTheirCodePageForms) {
  EXPECT_EQ(Utf16ToCp932(u"\u301C\u2212\u2016\u2014"), "\x81\x60\x81\x7C\x81\x61\x81\x5C");
  EXPECT_EQ(Utf16ToCp932(u"\u00A2\u00A3\u00AC"), "\x81\x91\x81\x92\x81\xCA");
  EXPECT_EQ(Utf16ToCp932(u"\u00A5\u203E"), "\\~");
  EXPECT_EQ(Utf8ToCp932("\xE3\x80\x9C"), "\x81\x60");  // wave dash in UTF-8
}

TEST(CodepageTest, UnmappableCharactersBecomeQuestionMarks) {
  EXPECT_EQ(Utf16ToCp932(u"a\u00E9b"), "a?b");      // é has no 932 form
  EXPECT_EQ(Utf16ToCp932(u"x\U0001F600y"), "x?y");  // beyond the basic plane
  EXPECT_EQ(Utf8ToCp932("x\xF0\x9F\x98\x80y"), "x?y");
  EXPECT_EQ(Utf8ToCp932("bad\xFFtail"), "bad?tail");                   // not UTF-8 at all
  EXPECT_EQ(Utf16ToCp932(std::u16string(1, u'\xD800') + u"z"), "?z");  // lone surrogate
}

TEST(CodepageTest, InvalidCp932BecomesReplacementCharacters) {
  EXPECT_EQ(Cp932ToUtf8("a\x81"), "a\xEF\xBF\xBD");  // a lone lead byte at the end
  EXPECT_EQ(Cp932ToUtf16("\xA0z"), u"\uFFFDz");
}

TEST(CodepageTest, LeadBytes) {
  for (int byte = 0; byte < 256; ++byte) {
    bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    EXPECT_EQ(IsCp932LeadByte(static_cast<unsigned char>(byte)), lead) << byte;
  }
}

TEST(CodepageTest, EmptyAndLongTexts) {
  EXPECT_EQ(Utf16ToCp932(u""), "");
  EXPECT_EQ(Cp932ToUtf16(""), u"");
  std::u16string long_text(20000, u'\u3042');
  EXPECT_EQ(Utf16ToCp932(long_text).size(), 40000u);
  // ASCII runs of every length around and between characters, shorter and longer than a word.
  for (std::size_t run = 0; run <= 19; ++run) {
    const std::string ascii(run, 'k');
    EXPECT_EQ(Utf8ToCp932(ascii + "\xE3\x81\x82" + ascii + "\xE3\x81\x84" + ascii),
              ascii + "\x82\xA0" + ascii + "\x82\xA2" + ascii)
        << run;
  }
}

TEST(CodepageTest, InvalidUtf8CostsOneQuestionMarkPerByte) {
  EXPECT_EQ(Utf8ToCp932("a\xC3"), "a?");  // cut sequence
  EXPECT_EQ(Utf8ToCp932("a\xC0\xAF"
                        "b"),
            "a??b");                              // overlong form of '/'
  EXPECT_EQ(Utf8ToCp932("\xED\xA0\x80"), "???");  // an encoded surrogate
  EXPECT_EQ(Utf8ToCp932("\xE3\x81z"), "??z");     // second byte ends early
  std::string reused = "old contents";
  AssignUtf8ToCp932("\xE3\x81\x82", &reused);  // あ
  EXPECT_EQ(reused, "\x82\xA0");
}

}  // namespace
}  // namespace platform
