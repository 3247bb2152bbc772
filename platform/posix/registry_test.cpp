/*
 * Tests the registry that backs RegistryKey with a .reg text file in a machine folder. Each test
 * writes a file, opens or creates keys, queries or sets values, and then checks two things: what
 * callers get back, and the exact bytes left in the file. Callers see text in code page 932, while
 * the file holds UTF-8 or UTF-16LE, so most checks compare byte strings built with Bytes and
 * Utf16Le. Some tests drive registry_file::RegistryFile directly to parse and serialize without
 * the key layer. gtest builds a new fixture, and so a new MachineFolder member, for every test.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/win32_error.h"
#include "registry_file.h"
#include "registry_text.h"
#include "tests/support/child_process.h"
#include "tests/support/machine_folder.h"
#include "tests/support/registry_query.h"
#include "tests/support/utf16le.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using hcon_test::ReadFile;
using hcon_test::Utf16Le;
using hcon_test::WriteFile;

// Opened by the editor-format test; spelled exactly as the section header in that test's file.
constexpr std::string_view kProductKey = "SOFTWARE\\Varnell\\VKV01Device\\Service";

using hcon_test::Bytes;

/// The length of the whole lines of a file cut anywhere: up to its last line end.
size_t WholeLinesLength(std::string_view bytes, bool utf16le) {
  // For UTF-8 a line is found by its last '\n'. rfind gives npos when there is none, and npos + 1
  // wraps to 0. For example, "ab\ncd" gives 3.
  if (!utf16le) return bytes.rfind('\n') + 1;  // 0 when there is none
  // Code units start after the two bytes of the byte-order mark.
  for (size_t end = bytes.size() - bytes.size() % 2; end >= 4; end -= 2) {
    // A line end is the unit 0x000A stored little-endian, '\n' then a zero byte; returning `end`
    // counts that unit as part of the whole lines.
    if (bytes[end - 2] == '\n' && bytes[end - 1] == '\0') return end;
  }
  // The text has no line end, or there is only a BOM or part of one, so no line counts as whole.
  return 0;
}

// Each test gets its own machine_ folder; the helpers wrap the shared support code so each open,
// query or set reads as one call.
class RegistryTest : public ::testing::Test {
 protected:
  // Tests treat a null result as "the key did not open". The default access is read, so any test
  // that writes must ask for kAllAccess.
  static std::unique_ptr<RegistryKey> OpenKey(std::string_view path,
                                              RegistryAccess access = RegistryAccess::kRead) {
    return hcon_test::OpenRegistryKey(path, access);
  }
  // Gives the value's bytes. For a value that cannot be read, the tests expect an error text such
  // as "<error 2>" instead, so a missing value compares unequal to any data. `type`, when given,
  // receives the stored type number.
  static std::string Query(const RegistryKey& key, std::string_view name,
                           uint32_t* type = nullptr) {
    return hcon_test::QueryRegistryData(key, name, type);
  }

  // An ASSERT in a void helper returns only from the helper, so the test goes on after a failed
  // set. The size is narrowed to the uint32_t that SetValue takes.
  static void Set(RegistryKey& key, std::string_view name, uint32_t type, std::string_view data) {
    ASSERT_EQ(key.SetValue(name, type, data.data(), static_cast<uint32_t>(data.size())),
              kErrorSuccess)
        << name;
  }

  // The folder holding the registry file. WriteRegistry puts the UTF-8 header line and a blank
  // line, with LF ends, in front of the body, as the expected text in ReadOnlyKeyRefusesSetValue
  // shows.
  hcon_test::MachineFolder machine_;
};

struct ValueCase {
  const char* name;
  uint32_t type;
  std::string data;  // as callers get it: text in code page 932 with its terminator
};

// One body behind three headers: UTF-8 with a BOM, UTF-16LE with a BOM, and REGEDIT4 with no BOM.
// Every form must give the same two values: the text in code page 932 with its NUL, and the dword
// as 4 little-endian bytes.
TEST_F(RegistryTest, ReadsUtf8WithBomUtf16LeWithBomAndRegedit4Files) {
  // The body starts with a line end, so it follows the header as the blank line the editor writes.
  const std::string body =
      "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\r\n\"Name\"=\"日本語\"\r\n\"N\"=dword:00000002\r\n";
  // What Query must return for "Name": the code page 932 bytes of the quoted text plus one NUL.
  const std::string japanese = Bytes({0x93, 0xFA, 0x96, 0x7B, 0x8C, 0xEA, 0});
  const std::string header = "Windows Registry Editor Version 5.00\r\n";
  struct {
    const char* label;
    std::string file;
  } const files[] = {
      {"utf-8 with BOM", "\xEF\xBB\xBF" + header + body},
      {"utf-16le with BOM", "\xFF\xFE" + registry_text::Utf8ToUtf16Le(header + body)},
      {"REGEDIT4", "REGEDIT4\r\n" + body},
  };
  // Each pass overwrites the one registry file, so each encoding is read from scratch.
  for (const auto& f : files) {
    WriteFile(machine_.RegistryPath(), f.file);
    std::unique_ptr<RegistryKey> key = OpenKey("SOFTWARE\\X");
    ASSERT_TRUE(key) << f.label;
    EXPECT_EQ(Query(*key, "Name"), japanese) << f.label;
    EXPECT_EQ(Query(*key, "N"), Bytes({2, 0, 0, 0})) << f.label;
  }
}

// Under REGEDIT4, hex(2) data holds code page 932 bytes with a single NUL, not UTF-16LE. A set in
// such a file writes the same form and keeps the file's LF line ends. Worked: 'B',0x95,0xB6 given
// without a terminator becomes 42,95,b6,00.
TEST_F(RegistryTest, Regedit4HoldsHexTextInCodePage932) {
  WriteFile(machine_.RegistryPath(),
            "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\n\"E\"=hex(2):41,95,b6,00\n");
  std::unique_ptr<RegistryKey> key = OpenKey("SOFTWARE\\X", RegistryAccess::kAllAccess);
  ASSERT_TRUE(key);
  EXPECT_EQ(Query(*key, "E"), Bytes({'A', 0x95, 0xB6, 0}));
  Set(*key, "F", kRegExpandSz, Bytes({'B', 0x95, 0xB6}));
  EXPECT_NE(ReadFile(machine_.RegistryPath()).find("\"F\"=hex(2):42,95,b6,00\n"),
            std::string::npos);
  EXPECT_EQ(Query(*key, "F"), Bytes({'B', 0x95, 0xB6, 0}));
}

// Key paths and value names match without regard to ASCII case, and a trailing backslash on the
// path is accepted too.
TEST_F(RegistryTest, PathsAndNamesIgnoreAsciiCase) {
  machine_.WriteRegistry(
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnell\\VKV01Device\\Service]\n"
      "\"LogFilePath\"=\"C:\\\\logs\"\n");
  for (std::string_view path :
       {"SOFTWARE\\Varnell\\VKV01Device\\Service", "software\\varnell\\vkv01device\\service",
        "SOFTWARE\\VARNELL\\VKV01DEVICE\\SERVICE\\"}) {
    std::unique_ptr<RegistryKey> key = OpenKey(path, RegistryAccess::kAllAccess);
    ASSERT_TRUE(key) << path;
    for (std::string_view name : {"LogFilePath", "LOGFILEPATH", "logfilepath"}) {
      EXPECT_EQ(Query(*key, name), "C:\\logs" + Bytes({0})) << path << " " << name;
    }
  }
  // A write under another spelling replaces the value instead of adding a second one.
  Set(*OpenKey("software\\VARNELL\\vkv01device\\service", RegistryAccess::kAllAccess),
      "LOGFILEPATH", kRegSz, "D:\\x");
  // The rewrite keeps the first spelling "LogFilePath" and the section's spelling, and changes
  // only the data. The LF line ends written by WriteRegistry stay.
  EXPECT_EQ(ReadFile(machine_.RegistryPath()),
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnell\\VKV01Device\\Service]\n"
            "\"LogFilePath\"=\"D:\\\\x\"\n");
}

// A section makes its parent keys exist as well, so SOFTWARE and SOFTWARE\A open without sections
// of their own. Paths match on whole components, so "SOFT" opens nothing. Keys found only in
// HKEY_CURRENT_USER are never served.
TEST_F(RegistryTest, ParentKeysOfASectionExistAndOtherHivesAreNotServed) {
  machine_.WriteRegistry(
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\A\\B]\n\n"
      "[HKEY_CURRENT_USER\\SOFTWARE\\User]\n\"V\"=dword:00000001\n");
  std::unique_ptr<RegistryKey> key;
  EXPECT_EQ(RegistryKey::Open("SOFTWARE\\A", RegistryAccess::kRead, &key), kErrorSuccess);
  EXPECT_EQ(RegistryKey::Open("SOFTWARE", RegistryAccess::kRead, &key), kErrorSuccess);
  // A child of the deepest section has no section of its own, so it does not exist.
  EXPECT_EQ(RegistryKey::Open("SOFTWARE\\A\\B\\C", RegistryAccess::kRead, &key),
            kErrorFileNotFound);
  EXPECT_EQ(RegistryKey::Open("SOFTWARE\\A\\", RegistryAccess::kRead, &key), kErrorSuccess);
  EXPECT_EQ(RegistryKey::Open("SOFTWARE\\User", RegistryAccess::kRead, &key), kErrorFileNotFound);
  EXPECT_EQ(RegistryKey::Open("SOFT", RegistryAccess::kRead, &key), kErrorFileNotFound);
}

// A missing value, a missing key and a removed file all give kErrorFileNotFound. The last holds
// even through a key opened before the removal.
TEST_F(RegistryTest, MissingValueKeyOrFileIsNotFound) {
  machine_.WriteRegistry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\n\"A\"=dword:00000001\n");
  std::unique_ptr<RegistryKey> key = OpenKey("SOFTWARE\\X");
  ASSERT_TRUE(key);
  uint32_t size = 0;
  EXPECT_EQ(key->QueryValue("Missing", nullptr, nullptr, &size), kErrorFileNotFound);

  std::unique_ptr<RegistryKey> other;
  EXPECT_EQ(RegistryKey::Open("SOFTWARE\\Y", RegistryAccess::kRead, &other), kErrorFileNotFound);
  // A failed Open leaves the out pointer null.
  EXPECT_EQ(other, nullptr);

  std::filesystem::remove(machine_.RegistryPath());
  EXPECT_EQ(key->QueryValue("A", nullptr, nullptr, &size), kErrorFileNotFound);
  EXPECT_EQ(RegistryKey::Open("SOFTWARE\\X", RegistryAccess::kRead, &other), kErrorFileNotFound);
  // With no file there are no sections, so even the hive itself ("") is not found.
  EXPECT_EQ(RegistryKey::Open("", RegistryAccess::kRead, &other), kErrorFileNotFound);
}

// The key holds no copy of its values: the query after the second write must return the new data,
// 2.
TEST_F(RegistryTest, QuerySeesAValueWrittenAfterTheKeyWasOpened) {
  machine_.WriteRegistry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\n\"A\"=dword:00000001\n");
  std::unique_ptr<RegistryKey> key = OpenKey("SOFTWARE\\X");
  ASSERT_TRUE(key);
  machine_.WriteRegistry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\n\"A\"=dword:00000002\n");
  EXPECT_EQ(Query(*key, "A"), Bytes({2, 0, 0, 0}));
}

// Only the changed line's bytes may differ. Everything else stays: the BOM, the CR LF ends, the
// comment, the odd spacing, the value continued over two lines, the damaged line, the LF-only line
// and the last line without a line end.
TEST_F(RegistryTest, SetValueKeepsEveryOtherLineByteForByte) {
  const std::string before =
      "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
      "\r\n"
      "; a comment\r\n"
      "[HKEY_CURRENT_USER\\SOFTWARE\\X]\r\n"
      "\"TRACELOG\"=dword:00000001\r\n"
      "\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\r\n"
      "\"Odd\"  =  \"spacing kept\"   \r\n"
      "\"TraceLog\"=dword:00000001\r\n"
      "\"Bin\"=hex:01,02,\\\r\n"
      "    03\r\n"
      "\"Broken\"=dword:xyz\r\n"
      "\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Y]\n"  // a line end of another kind stays too
      "\"Y\"=\"y\"";                         // and so does a last line without one
  WriteFile(machine_.RegistryPath(), before);
  std::unique_ptr<RegistryKey> key = OpenKey("SOFTWARE\\X", RegistryAccess::kAllAccess);
  ASSERT_TRUE(key);

  const uint32_t five = 5;
  // The HKEY_LOCAL_MACHINE line is spelled "TraceLog", so it is found despite the case. The
  // "TRACELOG" line matches exactly but sits under HKEY_CURRENT_USER, so it must stay untouched.
  ASSERT_EQ(key->SetValue("TRACELOG", kRegDword, &five, 4), kErrorSuccess);
  std::string expected = before;
  std::string old_line = "\"TraceLog\"=dword:00000001\r\n";
  // The replaced line keeps the stored spelling of the name and its CR LF end.
  expected.replace(expected.find(old_line), old_line.size(), "\"TraceLog\"=dword:00000005\r\n");
  EXPECT_EQ(ReadFile(machine_.RegistryPath()), expected);

  // A new value goes after the key's last line, before the blank line that ends the section.
  Set(*key, "New", kRegSz, "n");
  // The damaged line is still the last line of the section, so the new value goes after it and
  // before the blank line.
  std::string anchor = "\"Broken\"=dword:xyz\r\n";
  expected.insert(expected.find(anchor) + anchor.size(), "\"New\"=\"n\"\r\n");
  EXPECT_EQ(ReadFile(machine_.RegistryPath()), expected);

  // The last line gets its line end when a line follows it.
  Set(*OpenKey("SOFTWARE\\Y", RegistryAccess::kAllAccess), "Z", kRegSz, "z");
  // The last line had no line end, so it gains the file's CR LF and the new line gets CR LF too.
  // This holds even though the section's header line ends in a bare LF.
  expected += "\r\n\"Z\"=\"z\"\r\n";
  EXPECT_EQ(ReadFile(machine_.RegistryPath()), expected);
  // The hex value continued over two lines still reads whole after three rewrites: 1, 2, 3.
  EXPECT_EQ(Query(*key, "Bin"), Bytes({1, 2, 3}));
}

// A file written as the editor writes it (UTF-16LE with a BOM and CR LF) is rewritten in that same
// encoding. A trailing line that does not decode is written back as the raw bytes that were read.
TEST_F(RegistryTest, RewriteOfAnEditorFileKeepsItsEncodingAndEveryOtherByte) {
  const std::string exported = machine_.WriteRegistryAsEditor(
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnell\\VKV01Device\\Service]\n"
      "\"DBINIPATH\"=\"C:\\\\hcon\\\\db.ini\"\n"
      "\"LOGFILEPATH\"=\"C:\\\\ログ保存先\"\n"
      "\"TRACELOG\"=\"TRUE\"\n"
      "\"TraceLogBK\"=dword:00000003\n"
      "\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n");
  // ...and a damaged line that does not decode: a lone surrogate.
  const std::string before = exported + Bytes({0x00, 0xD8}) + Utf16Le("junk\r\n");
  WriteFile(machine_.RegistryPath(), before);
  std::unique_ptr<RegistryKey> key = OpenKey(kProductKey, RegistryAccess::kAllAccess);
  ASSERT_TRUE(key);
  // The code page 932 bytes a caller gets for the LOGFILEPATH text, without the terminator that
  // Query adds.
  const std::string log_folder =
      Bytes({'C', ':', '\\', 0x83, 0x8D, 0x83, 0x4F, 0x95, 0xDB, 0x91, 0xB6, 0x90, 0xE6});
  EXPECT_EQ(Query(*key, "LOGFILEPATH"), log_folder + Bytes({0}));

  // What every run of the export command does.
  Set(*key, "TRACELOG", kRegSz, "FALSE");
  std::string expected = before;
  const std::string old_line = Utf16Le("\"TRACELOG\"=\"TRUE\"\r\n");
  // Only that one line changes; the undecodable tail of `before` is still in `expected`,
  // unchanged.
  expected.replace(expected.find(old_line), old_line.size(), Utf16Le("\"TRACELOG\"=\"FALSE\"\r\n"));
  EXPECT_EQ(ReadFile(machine_.RegistryPath()), expected);

  // A new value is written in the file's encoding, after the section's last value.
  Set(*key, "LOGFILEPATH2", kRegSz, log_folder);
  // The new value lands after the section's last value and before the blank line and the next
  // section. Its data, given in code page 932, is written as the same text the file already holds
  // for LOGFILEPATH.
  const std::string anchor = Utf16Le("\"TraceLogBK\"=dword:00000003\r\n");
  expected.insert(expected.find(anchor) + anchor.size(),
                  Utf16Le("\"LOGFILEPATH2\"=\"C:\\\\ログ保存先\"\r\n"));
  EXPECT_EQ(ReadFile(machine_.RegistryPath()), expected);
  EXPECT_EQ(Query(*key, "LOGFILEPATH"), log_folder + Bytes({0}));
}

// Each type has its written form. Text goes on one line as a quoted string, but a CR or LF inside
// pushes REG_SZ to hex(1). A 4-byte dword becomes dword:, while a shorter one becomes hex(4). Long
// binary wraps with a backslash and a two-space indent. An unknown type number is written as
// hex(n). Worked: bytes 0A 00 00 80 read little-endian give dword:8000000a.
TEST_F(RegistryTest, SetValueStoresEveryTypeInRegeditForm) {
  struct SetCase {
    const char* name;
    uint32_t type;
    std::string given;     // code page 932 for text
    std::string line;      // the line written
    std::string returned;  // what a query gives back
  };
  // 30 bytes: more than fit on one line, so the line wraps after 20 bytes and puts 10 on the
  // continuation line.
  std::string long_binary(30, '\x5A');
  const SetCase cases[] = {
      {"Text", kRegSz, "abc", "\"Text\"=\"abc\"\n", "abc" + Bytes({0})},
      {"Terminated", kRegSz, "abc" + Bytes({0}), "\"Terminated\"=\"abc\"\n", "abc" + Bytes({0})},
      {"Japanese", kRegSz, Bytes({0x93, 0xFA, 0x96, 0x7B, 0x8C, 0xEA, 0}),
       "\"Japanese\"=\"日本語\"\n", Bytes({0x93, 0xFA, 0x96, 0x7B, 0x8C, 0xEA, 0})},
      {"Q\"uo\\te", kRegSz, "C:\\a \"b\"", "\"Q\\\"uo\\\\te\"=\"C:\\\\a \\\"b\\\"\"\n",
       "C:\\a \"b\"" + Bytes({0})},
      {"", kRegSz, "default", "@=\"default\"\n", "default" + Bytes({0})},
      {"Lines", kRegSz, "a\r\nb", "\"Lines\"=hex(1):61,00,0d,00,0a,00,62,00,00,00\n",
       "a\r\nb" + Bytes({0})},
      {"Dword", kRegDword, Bytes({0x0A, 0, 0, 0x80}), "\"Dword\"=dword:8000000a\n",
       Bytes({0x0A, 0, 0, 0x80})},
      {"ShortDword", kRegDword, Bytes({1, 2}), "\"ShortDword\"=hex(4):01,02\n", Bytes({1, 2})},
      {"Qword", kRegQword, Bytes({1, 2, 3, 4, 5, 6, 7, 8}),
       "\"Qword\"=hex(b):01,02,03,04,05,06,07,08\n", Bytes({1, 2, 3, 4, 5, 6, 7, 8})},
      {"Expand", kRegExpandSz, "%A%", "\"Expand\"=hex(2):25,00,41,00,25,00,00,00\n",
       "%A%" + Bytes({0})},
      {"Multi", kRegMultiSz, Bytes({'a', 0, 0x95, 0xB6, 0, 0}),
       "\"Multi\"=hex(7):61,00,00,00,87,65,00,00,00,00\n", Bytes({'a', 0, 0x95, 0xB6, 0, 0})},
      {"Empty", kRegBinary, "", "\"Empty\"=hex:\n", ""},
      {"LongBinary", kRegBinary, long_binary,
       "\"LongBinary\"=hex:5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,\\\n"
       "  5a,5a,5a,5a,5a,5a,5a,5a,5a,5a\n",
       long_binary},
      {"Other", 0x12345, "x", "\"Other\"=hex(12345):78\n", "x"},
  };
  std::unique_ptr<RegistryKey> key;
  // The key starts empty; the cases then add values to it one by one.
  ASSERT_EQ(RegistryKey::Create("SOFTWARE\\Set", &key), kErrorSuccess);
  for (const SetCase& c : cases) {
    Set(*key, c.name, c.type, c.given);
    std::string file = ReadFile(machine_.RegistryPath());
    // Searching for "\n" plus the line checks that the line starts a line of its own rather than
    // sitting inside another one.
    EXPECT_NE(file.find("\n" + c.line), std::string::npos) << c.name << "\n" << file;
    uint32_t type = 0;
    // Reopened every time, so the data and type are read back from the file.
    EXPECT_EQ(Query(*OpenKey("SOFTWARE\\Set"), c.name, &type), c.returned) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
  }
  // Rewriting one with the same data changes nothing.
  std::string file = ReadFile(machine_.RegistryPath());
  // Writing the same value again gives identical bytes, wrapping included, and adds no second
  // line.
  Set(*key, "LongBinary", kRegBinary, long_binary);
  EXPECT_EQ(ReadFile(machine_.RegistryPath()), file);
}

// Drives RegistryFile directly. A value on a last line with no line end is replaced by a wrapped
// one. The joints inside use the file's CR LF, but no line end is added after it, since no line
// follows.
TEST_F(RegistryTest, LongValueOnALastLineWithoutLineEndIsWrappedOnLinesOfItsOwn) {
  registry_file::RegistryFile file = registry_file::RegistryFile::Parse(
      "Windows Registry Editor Version "
      "5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\r\n\"B\"=hex:00");
  // 40 bytes is long enough to force the wrapping.
  const registry_file::RegistryValue value{kRegBinary, std::string(40, '\x5A')};
  file.SetValue("SOFTWARE\\A", "B", value);
  std::string written = file.Serialize();
  EXPECT_NE(written.find("5a,\\\r\n  5a"), std::string::npos) << written;
  EXPECT_FALSE(written.ends_with("\n"));
  // Parsing the serialized text joins the continuation lines back into the same type and bytes.
  registry_file::RegistryFile reread = registry_file::RegistryFile::Parse(written);
  const registry_file::RegistryValue* read = reread.FindValue("SOFTWARE\\A", "B");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(*read, value);
}

// With no file, Create writes a new one in the editor's form. Nested keys get one section, for the
// deepest key only, and its parents exist through it.
TEST_F(RegistryTest, CreateMakesTheFileAndNestedKeys) {
  std::filesystem::remove(machine_.RegistryPath());
  std::unique_ptr<RegistryKey> key;
  ASSERT_EQ(RegistryKey::Create("SOFTWARE\\A\\B\\C", &key), kErrorSuccess);
  ASSERT_TRUE(key);
  Set(*key, "V", kRegSz, "value");
  EXPECT_EQ(Query(*key, "V"), "value" + Bytes({0}));

  // A new file is written as the Registry Editor writes one.
  std::string file = ReadFile(machine_.RegistryPath());
  EXPECT_EQ(file, "\xFF\xFE" + Utf16Le("Windows Registry Editor Version 5.00\r\n\r\n"
                                       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\A\\B\\C]\r\n"
                                       "\"V\"=\"value\"\r\n"));
  for (std::string_view path : {"SOFTWARE\\A", "SOFTWARE\\A\\B", "software\\a\\b\\c"}) {
    EXPECT_TRUE(OpenKey(path)) << path;
  }
  EXPECT_EQ(Query(*OpenKey("SOFTWARE\\A\\B\\C"), "V"), "value" + Bytes({0}));

  // Creating an existing key keeps the file as it is.
  ASSERT_EQ(RegistryKey::Create("software\\a\\b", &key), kErrorSuccess);
  EXPECT_EQ(ReadFile(machine_.RegistryPath()), file);
}

// Both read-only access kinds refuse writes with kErrorAccessDenied, and the file stays exactly as
// WriteRegistry left it.
TEST_F(RegistryTest, ReadOnlyKeyRefusesSetValue) {
  machine_.WriteRegistry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\n");
  for (RegistryAccess access : {RegistryAccess::kRead, RegistryAccess::kQueryValue}) {
    std::unique_ptr<RegistryKey> key = OpenKey("SOFTWARE\\X", access);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->SetValue("A", kRegSz, "a", 1), kErrorAccessDenied);
  }
  EXPECT_EQ(ReadFile(machine_.RegistryPath()),
            "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\n");
}

// Value names holding CR, LF or NUL are refused, and so are paths with an empty component or a
// line end. No refused call changes the file.
TEST_F(RegistryTest, NamesThatCannotBeWrittenOnOneLineAreRefused) {
  machine_.WriteRegistry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\n");
  const std::string before = ReadFile(machine_.RegistryPath());
  std::unique_ptr<RegistryKey> key = OpenKey("SOFTWARE\\X", RegistryAccess::kAllAccess);
  ASSERT_TRUE(key);
  for (std::string_view name :
       {std::string_view("a\nb"), std::string_view("a\rb"), std::string_view("a\0b", 3)}) {
    EXPECT_EQ(key->SetValue(name, kRegSz, "v", 1), kErrorInvalidParameter);
  }
  std::unique_ptr<RegistryKey> created;
  for (std::string_view path : {"A\\\\B", "\\A", "A\nB"}) {
    EXPECT_EQ(RegistryKey::Create(path, &created), kErrorInvalidParameter) << path;
  }
  EXPECT_EQ(ReadFile(machine_.RegistryPath()), before);
}

// An all-access Open and a Create both fail with kErrorAccessDenied when neither the file nor its
// folder can be written. A read still opens and gives the value.
TEST_F(RegistryTest, AllAccessToAnUnwritableRegistryIsDenied) {
  machine_.WriteRegistry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\n\"A\"=dword:00000001\n");
  // Permission bits do not stop root, so as root the check runs in a child that has become
  // an unprivileged user; the files stay root's and read-only to it.
  auto denied_writes = [&]() {
    std::unique_ptr<RegistryKey> key;
    bool ok =
        RegistryKey::Open("SOFTWARE\\X", RegistryAccess::kAllAccess, &key) == kErrorAccessDenied;
    ok = ok && RegistryKey::Create("SOFTWARE\\X", &key) == kErrorAccessDenied;
    ok = ok && RegistryKey::Open("SOFTWARE\\X", RegistryAccess::kRead, &key) == kErrorSuccess;
    ok = ok && Query(*key, "A") == Bytes({1, 0, 0, 0});
    return ok;
  };
  // The write bits are removed from both the file and the folder. The folder's bits are restored
  // afterwards, because removing its files later needs write access to it.
  if (!hcon_test::RunningAsRoot()) {
    fs::permissions(machine_.RegistryPath(), fs::perms(0444));
    fs::permissions(machine_.root(), fs::perms(0555));
    EXPECT_TRUE(denied_writes());
    fs::permissions(machine_.root(), fs::perms(0755));
    return;
  }
  // As root the files stay root's but are made readable by others, so the unprivileged child can
  // read them but not write them.
  fs::permissions(machine_.root(), fs::perms(0755));
  fs::permissions(machine_.RegistryPath(), fs::perms(0644));
  hcon_test::ChildProcess child(denied_writes, hcon_test::ChildProcess::User::kUnprivileged);
  // 0 means the lambda returned true inside the child.
  EXPECT_EQ(child.Wait(), 0) << "2: cannot become an unprivileged user";
}

// 8 processes each write 200 distinct names into one key at the same time. All 1600 values must be
// in the final file, so no writer's rewrite of the file may drop another writer's lines.
TEST_F(RegistryTest, ConcurrentWritersLoseNoValue) {
  constexpr int kWriters = 8;
  constexpr int kValuesEach = 200;
  std::unique_ptr<RegistryKey> key;
  ASSERT_EQ(RegistryKey::Create("SOFTWARE\\Load", &key), kErrorSuccess);
  std::vector<hcon_test::ChildProcess> children;
  for (int writer = 0; writer < kWriters; ++writer) {
    // Each writer is a separate process with its own RegistryKey, not a thread sharing one.
    children.emplace_back([writer] {
      std::unique_ptr<RegistryKey> own;
      if (RegistryKey::Open("SOFTWARE\\Load", RegistryAccess::kAllAccess, &own) != 0) return false;
      for (uint32_t i = 0; i < kValuesEach; ++i) {
        std::string name = "w" + std::to_string(writer) + "_" + std::to_string(i);
        // Unique per value and small: for example, writer 3 and i 17 give 3017.
        uint32_t data = static_cast<uint32_t>(writer) * 1000 + i;
        if (own->SetValue(name, kRegDword, &data, 4) != 0) return false;
      }
      return true;
    });
  }
  for (hcon_test::ChildProcess& child : children) EXPECT_EQ(child.Wait(), 0);
  // One parse of the final file instead of a query (and a parse) per value.
  registry_file::RegistryFile file =
      registry_file::RegistryFile::Parse(ReadFile(machine_.RegistryPath()));
  for (int writer = 0; writer < kWriters; ++writer) {
    for (uint32_t i = 0; i < kValuesEach; ++i) {
      std::string name = "w" + std::to_string(writer) + "_" + std::to_string(i);
      uint32_t data = static_cast<uint32_t>(writer) * 1000 + i;
      const registry_file::RegistryValue* value = file.FindValue("SOFTWARE\\Load", name);
      ASSERT_NE(value, nullptr) << name;
      // RegistryValue compares the type and the bytes; the expected bytes are the dword as it sits
      // in memory.
      EXPECT_EQ(*value, (registry_file::RegistryValue{
                            kRegDword, std::string(reinterpret_cast<const char*>(&data), 4)}))
          << name;
    }
  }
}

// Every malformed line is kept and ignored, and valid values around it still read. A value that
// comes before any section, after an unclosed section header, or after a deletion section does not
// belong to SOFTWARE\X.
TEST_F(RegistryTest, DamagedLinesAreKeptAndNeverStopTheRest) {
  const std::string garbage[] = {
      "\"Unterminated\"=\"abc\n",
      "\"BadDword\"=dword:123456789\n",
      "\"BadHex\"=hex:1,zz,3\n",
      "\"BadType\"=hex(q):01\n",
      "\"Trailing\"=\"a\" junk\n",
      "\"Dangling\"=hex:01,\\\n",
      "\"Deleted\"=-\n",
      "\"NoEquals\" dword:00000001\n",
      "@\n",
      "\"\n",
      "plain words\n",
      Bytes({0, 1, 2, 0xFF, 0xFE, '\n'}),
      "\x80\x81\xC3(\n",
      "\r\n",
      "\\\n",
  };
  // "Orphan" comes before any section line, so it belongs to no key.
  std::string body =
      "\"Orphan\"=dword:00000001\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\n\"Good1\"=\"1\"\n";
  for (const std::string& line : garbage) body += line;
  body +=
      "\"Good2\"=dword:00000002\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Broken\n"
      "\"AfterBrokenHeader\"=dword:00000003\n"
      "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Removed]\n"
      "\"AfterDeletion\"=dword:00000004\n";
  machine_.WriteRegistry(body);

  std::unique_ptr<RegistryKey> key = OpenKey("SOFTWARE\\X", RegistryAccess::kAllAccess);
  ASSERT_TRUE(key);
  EXPECT_EQ(Query(*key, "Good1"), "1" + Bytes({0}));
  EXPECT_EQ(Query(*key, "Good2"), Bytes({2, 0, 0, 0}));
  for (std::string_view name :
       {"Unterminated", "BadDword", "BadHex", "BadType", "Trailing", "Dangling", "Deleted",
        "NoEquals", "", "AfterBrokenHeader", "AfterDeletion", "Orphan"}) {
    // Each of these names must read as missing.
    EXPECT_EQ(Query(*key, name), "<error 2>") << name;
  }
  std::unique_ptr<RegistryKey> none;
  // An unclosed section header defines no key.
  EXPECT_EQ(RegistryKey::Open("SOFTWARE\\Broken", RegistryAccess::kRead, &none),
            kErrorFileNotFound);

  Set(*key, "Good1", kRegSz, "one");
  Set(*key, "Added", kRegDword, Bytes({9, 0, 0, 0}));
  std::string after = ReadFile(machine_.RegistryPath());
  // After two writes, every malformed line still starts a line of the file, unchanged.
  for (const std::string& line : garbage) {
    EXPECT_NE(after.find("\n" + line), std::string::npos) << line;
  }
  EXPECT_EQ(Query(*key, "Good1"), "one" + Bytes({0}));
  EXPECT_EQ(Query(*key, "Added"), Bytes({9, 0, 0, 0}));
}

// Cuts the file at every byte length. Each cut must load, and a value whose line is whole must
// read correctly. A cut value may give anything, but the query must return. A write must then
// succeed, and the whole lines must stay byte for byte.
TEST_F(RegistryTest, FileCutAtEveryLengthReloadsConsistently) {
  const std::string file =
      "Windows Registry Editor Version 5.00\r\n"
      "\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\r\n"
      "\"S\"=\"a \\\"q\\\" \\\\ 日本\"\r\n"
      "\"D\"=dword:0000002a\r\n"
      "\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\A\\B]\r\n"
      "@=\"def\"\r\n"
      "\"H\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\r\n"
      "  17,18\r\n"
      "\"M\"=hex(7):61,00,00,00,00,00\r\n"
      "\"Q\"=hex(b):01,00,00,00,00,00,00,00\r\n";
  struct Expected {
    std::string key;
    std::string name;
    std::string line;  // the value counts once this line is whole in the cut file
    std::string data;
  };
  std::string counting;
  // Bytes 0 through 0x18, 25 in all: the data of "H".
  for (int i = 0; i <= 0x18; ++i) counting.push_back(static_cast<char>(i));
  const Expected values[] = {
      {"SOFTWARE\\A", "S", "\\\\ 日本\"", "a \"q\" \\ " + Bytes({0x93, 0xFA, 0x96, 0x7B, 0})},
      {"SOFTWARE\\A", "D", "0000002a", Bytes({0x2A, 0, 0, 0})},
      {"SOFTWARE\\A\\B", "", "\"def\"", "def" + Bytes({0})},
      {"SOFTWARE\\A\\B", "H", "17,18", counting},
      {"SOFTWARE\\A\\B", "M", "61,00,00,00,00,00", Bytes({'a', 0, 0})},
      {"SOFTWARE\\A\\B", "Q", "01,00,00,00,00,00,00,00", Bytes({1, 0, 0, 0, 0, 0, 0, 0})},
  };
  // The same file as the Registry Editor writes it, UTF-16LE with a BOM, is cut in the same way.
  for (bool wide : {false, true}) {
    auto encode = [wide](const std::string& text) {
      return wide ? "\xFF\xFE" + Utf16Le(text) : text;
    };
    const std::string bytes = encode(file);
    // The cut lengths run from 0, an empty file taken as a new one, up to the full length.
    for (size_t length = 0; length <= bytes.size(); ++length) {
      SCOPED_TRACE((wide ? "UTF-16LE cut at " : "UTF-8 cut at ") + std::to_string(length));
      const std::string cut = bytes.substr(0, length);
      WriteFile(machine_.RegistryPath(), cut);
      auto check_whole_values = [&]() {
        for (const Expected& value : values) {
          // The encoded length up to the end of the marker. In UTF-16LE that is twice the UTF-8
          // count plus 2 for the BOM; the line end that follows is not needed.
          size_t end = encode(file.substr(0, file.find(value.line) + value.line.size())).size();
          std::unique_ptr<RegistryKey> key;
          uint32_t opened = RegistryKey::Open(value.key, RegistryAccess::kRead, &key);
          if (end <= length) {
            ASSERT_EQ(opened, kErrorSuccess) << value.key;
            EXPECT_EQ(Query(*key, value.name), value.data) << value.name;
          } else if (opened == kErrorSuccess) {
            Query(*key, value.name);  // anything may come back, but it must come back
          }
        }
      };
      check_whole_values();
      std::unique_ptr<RegistryKey> key;
      // Create must work on every cut, even an empty file or a header cut in the middle.
      ASSERT_EQ(RegistryKey::Create("SOFTWARE\\A\\B", &key), kErrorSuccess);
      Set(*key, "Written", kRegSz, "w");
      EXPECT_EQ(Query(*key, "Written"), "w" + Bytes({0}));
      // The write must not disturb any value that was already whole.
      check_whole_values();
      // Every whole line of the cut file is still there, byte for byte.
      const size_t whole = WholeLinesLength(cut, wide);
      EXPECT_EQ(ReadFile(machine_.RegistryPath()).substr(0, whole), cut.substr(0, whole));
    }
  }
}

}  // namespace
}  // namespace platform
