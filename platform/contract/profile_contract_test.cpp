#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "tests/support/machine_folder.h"

// What every backend's profile functions give for the same files: the results the Windows
// functions give. The files are written to a temporary folder and named by host path.

namespace {

// Code page 932 bytes: "ア" and "ャ", whose second bytes differ only in ASCII case ('A' and
// 'a'); "ソフト", whose first second byte is '\'; "ゼロ", whose first second byte is ']'.
const std::string kUpperTrail = "\x83\x41";
const std::string kLowerTrail = "\x83\x61";
const std::string kSofuto = "\x83\x5c\x83\x74\x83\x67";
const std::string kZero = "\x83\x5d\x83\x8d";

struct ProfileFile {
  std::string name;
  std::string text;
};

const std::vector<ProfileFile> kFiles = {
    {"basic.ini",
     "[ADO]\r\nRDBTYPE=1\r\n  ConnectionString =  Provider=X;Data Source=Y  \t\r\n"
     "TolbarnDB=QDXDB\r\n"},
    {"lf.ini", "[QDX]\nSTARTDATE=202401010000\nCSVFOLDER=D:\\Logs\\\n"},
    {"cr.ini", "[QDX]\rUSERNAME=u\r[LOG]\r\nPrinting_Log=ON\rWindow_Title_Log=ON\r"},
    {"quotes.ini",
     "[Q]\r\nDouble=\"sa\"\r\nSingle='p w'\r\nMixed=\"abc'\r\nLone=\"\r\nInner=\" a b \"\r\n"},
    {"case.ini", "[Ado]\r\nUserId=mixed case\r\n" + kUpperTrail + "=upper trail\r\n"},
    {"semicolon.ini",
     "; settings of the export\r\n[S]\r\n;K=commented\r\n=emptykey\r\n; note\r\nAfter=yes\r\n"},
    {"duplicates.ini", "[D]\r\nK=first\r\nK=second\r\n"},
    {"numbers.ini",
     "[N]\r\nHex=0x10\r\nUpperX=0X10\r\nNegHex=  -0x1F\r\nQuotedNegHex=\"  -0x1F\"\r\nPlus=+5\r\n"
     "Minus=-7\r\nTrailing=10abc\r\nEmpty=\r\nEmptyQuoted=\"\"\r\nWrap=99999999999\r\n"
     "AboveMax=2147483648\r\nOctal=0o17\r\nBinary=0b101\r\nZeros=007\r\nWord=abc\r\n"
     "SpaceAfterSign=- 5\r\n"},
    {"kanji.ini", "[" + kZero + "]\r\nPath=C:\\" + kSofuto + "\\\r\n" + kSofuto + "=kana key\r\n"},
    {"noequals.ini", "[E]\r\nNoEquals\r\nKey=value\r\n"},
    {"nosection.ini", "Global=outside\r\n[A]\r\nLocal=inside\r\n"},
    {"unterminated.ini", "[U]\r\nLast=no line end"},
    {"sections.ini", "[First]\r\nK=1\r\n\r\n[Second]\r\nK=2\r\n"},
    {"empty.ini", ""},
    // "missing.ini" is never written.
};

enum class Function { kString, kInt };

struct LookUp {
  Function function;
  std::string file;
  std::string section;
  std::string key;
  std::string default_value;  // kInt: the default as a decimal number
  std::string expected;       // kInt: the result as a decimal number
};

const LookUp kLookUps[] = {
    // Names compare without regard to case; blanks around names and values go.
    {Function::kString, "basic.ini", "ADO", "RDBTYPE", "d", "1"},
    {Function::kString, "basic.ini", "ado", "tolbarndb", "d", "QDXDB"},
    {Function::kString, "basic.ini", "ADO", "ConnectionString", "d", "Provider=X;Data Source=Y"},
    {Function::kString, "basic.ini", "ADO", "Missing", "QDXDB", "QDXDB"},
    {Function::kString, "basic.ini", "Missing", "RDBTYPE", "d", "d"},
    {Function::kInt, "basic.ini", "ADO", "RDBTYPE", "0", "1"},
    {Function::kString, "lf.ini", "qdx", "StartDate", "d", "202401010000"},
    {Function::kString, "lf.ini", "QDX", "CSVFOLDER", "d", "D:\\Logs\\"},
    // CR alone ends a line too, also the last one.
    {Function::kString, "cr.ini", "QDX", "USERNAME", "d", "u"},
    {Function::kString, "cr.ini", "LOG", "Printing_Log", "d", "ON"},
    {Function::kString, "cr.ini", "LOG", "Window_Title_Log", "d", "ON"},
    // One pair of matching quotes goes, either kind; others stay.
    {Function::kString, "quotes.ini", "Q", "Double", "d", "sa"},
    {Function::kString, "quotes.ini", "Q", "Single", "d", "p w"},
    {Function::kString, "quotes.ini", "Q", "Mixed", "d", "\"abc'"},
    {Function::kString, "quotes.ini", "Q", "Lone", "d", "\""},
    {Function::kString, "quotes.ini", "Q", "Inner", "d", " a b "},
    // Only single-byte letters ignore case: "ア" is not "ャ".
    {Function::kString, "case.ini", "ADO", "USERID", "d", "mixed case"},
    {Function::kString, "case.ini", "ado", kUpperTrail, "d", "upper trail"},
    {Function::kString, "case.ini", "ADO", kLowerTrail, "d", "d"},
    // A semicolon starts no comment, and a key name may be empty.
    {Function::kString, "semicolon.ini", "S", ";K", "d", "commented"},
    {Function::kString, "semicolon.ini", "S", "K", "d", "d"},
    {Function::kString, "semicolon.ini", "S", "", "d", "emptykey"},
    {Function::kString, "semicolon.ini", "S", "; note", "d", "d"},
    {Function::kString, "semicolon.ini", "S", "After", "d", "yes"},
    // The first of duplicate keys wins.
    {Function::kString, "duplicates.ini", "D", "K", "d", "first"},
    // Numbers: a sign, then digits in the base the prefix names, wrapping around 32 bits.
    {Function::kInt, "numbers.ini", "N", "Hex", "7", "16"},
    {Function::kInt, "numbers.ini", "N", "UpperX", "7", "0"},
    {Function::kInt, "numbers.ini", "N", "NegHex", "7", "-31"},
    {Function::kInt, "numbers.ini", "N", "QuotedNegHex", "7", "-31"},
    {Function::kInt, "numbers.ini", "N", "Plus", "7", "5"},
    {Function::kInt, "numbers.ini", "N", "Minus", "7", "-7"},
    {Function::kInt, "numbers.ini", "N", "Trailing", "7", "10"},
    {Function::kInt, "numbers.ini", "N", "Empty", "7", "7"},
    {Function::kInt, "numbers.ini", "N", "EmptyQuoted", "7", "7"},
    {Function::kInt, "numbers.ini", "N", "Missing", "7", "7"},
    {Function::kInt, "numbers.ini", "N", "Wrap", "7", "1215752191"},
    {Function::kInt, "numbers.ini", "N", "AboveMax", "7", "-2147483648"},
    {Function::kInt, "numbers.ini", "N", "Octal", "7", "15"},
    {Function::kInt, "numbers.ini", "N", "Binary", "7", "5"},
    {Function::kInt, "numbers.ini", "N", "Zeros", "7", "7"},
    {Function::kInt, "numbers.ini", "N", "Word", "7", "0"},
    {Function::kInt, "numbers.ini", "N", "SpaceAfterSign", "7", "0"},
    {Function::kString, "numbers.ini", "N", "Hex", "d", "0x10"},
    // The default loses its trailing spaces and one pair of matching quotes.
    {Function::kString, "numbers.ini", "N", "Missing", "  spaced default  ", "  spaced default"},
    {Function::kString, "numbers.ini", "N", "Missing", "\"quoted default\"", "quoted default"},
    {Function::kString, "numbers.ini", "N", "Missing", "", ""},
    // Double-byte names and values, with second bytes '\' and ']'.
    {Function::kString, "kanji.ini", kZero, "path", "d", "C:\\" + kSofuto + "\\"},
    {Function::kString, "kanji.ini", kZero, kSofuto, "d", "kana key"},
    // A line without '=' holds no value.
    {Function::kString, "noequals.ini", "E", "NoEquals", "d", "d"},
    {Function::kString, "noequals.ini", "E", "Key", "d", "value"},
    // Keys before the first section belong to no section.
    {Function::kString, "nosection.ini", "A", "Global", "d", "d"},
    {Function::kString, "nosection.ini", "A", "Local", "d", "inside"},
    {Function::kString, "unterminated.ini", "U", "Last", "d", "no line end"},
    {Function::kString, "sections.ini", "Second", "K", "d", "2"},
    {Function::kInt, "sections.ini", "First", "K", "0", "1"},
    // An empty or missing file gives the defaults.
    {Function::kString, "empty.ini", "A", "K", "d", "d"},
    {Function::kInt, "empty.ini", "A", "K", "-3", "-3"},
    {Function::kString, "missing.ini", "A", "K", "  fallback  ", "  fallback"},
    {Function::kInt, "missing.ini", "A", "K", "60", "60"},
};

class ProfileContractTest : public ::testing::Test {
 protected:
  ~ProfileContractTest() override { std::filesystem::remove_all(folder_); }

  std::string Path(const std::string& name) const {
    return (std::filesystem::path(folder_) / name).string();
  }

  std::string folder_ = hcon_test::MakeTempFolder("hcon-profile");
};

TEST_F(ProfileContractTest, LookUpsGiveTheWindowsResults) {
  for (const ProfileFile& file : kFiles) hcon_test::WriteFile(Path(file.name), file.text);
  for (const LookUp& look_up : kLookUps) {
    SCOPED_TRACE(look_up.file + " [" + look_up.section + "] " + look_up.key + " default '" +
                 look_up.default_value + "'");
    const std::string path = Path(look_up.file);
    if (look_up.function == Function::kInt) {
      int result = platform::GetPrivateProfileInt(look_up.section, look_up.key,
                                                  std::stoi(look_up.default_value), path);
      EXPECT_EQ(std::to_string(result), look_up.expected);
    } else {
      std::string out = "stale";
      size_t stored = platform::GetPrivateProfileString(look_up.section, look_up.key,
                                                        look_up.default_value, &out, 256, path);
      EXPECT_EQ(out, look_up.expected);
      EXPECT_EQ(stored, out.size());
    }
  }
}

// Double-byte names are written and found again, also where a second byte is ']' or '\\'.
TEST_F(ProfileContractTest, DoubleByteNamesAreWrittenAndReadBack) {
  const std::string path = Path("written.ini");
  EXPECT_TRUE(platform::WritePrivateProfileString(kZero, kSofuto, "first", path));
  EXPECT_TRUE(platform::WritePrivateProfileString(kZero, kSofuto, "second", path));
  EXPECT_TRUE(platform::WritePrivateProfileString("QDX", "A", "other", path));
  std::string out;
  platform::GetPrivateProfileString(kZero, kSofuto, "d", &out, 256, path);
  EXPECT_EQ(out, "second");
  platform::GetPrivateProfileString("QDX", "A", "d", &out, 256, path);
  EXPECT_EQ(out, "other");
}

// Names and values that could not be read back as written are refused, the file left as it was.
TEST_F(ProfileContractTest, WritesThatCouldNotBeReadBackAreRefused) {
  const struct {
    std::string section;
    std::string key;
    std::string value;
  } cases[] = {
      {"QDX", "A", "1\r\n[Injected]"},
      {"QDX", "A\n", "1"},
      {"Q\nDX", "A", "1"},
      {"Q]DX", "A", "1"},
      {"QDX", "", "1"},
      {"QDX", "  ", "1"},
      {"QDX", "A=B", "1"},
      {"QDX", "[A]", "1"},
      {"QDX", ";A", "1"},
      // A lone lead byte would swallow the ']' or '=' after it.
      {"QDX\x82", "A", "1"},
      {"QDX", "A\x82", "1"},
      {"QDX", kSofuto + "\x83", "1"},
  };
  const std::string path = Path("refused.ini");
  const std::string before = "[QDX]\r\nA=0\r\n";
  hcon_test::WriteFile(path, before);
  for (const auto& c : cases) {
    SCOPED_TRACE("[" + c.section + "] " + c.key + "=" + c.value);
    EXPECT_FALSE(platform::WritePrivateProfileString(c.section, c.key, c.value, path));
    EXPECT_EQ(hcon_test::ReadFile(path), before);
  }
}

}  // namespace
