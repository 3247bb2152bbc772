#include "export/front/parameter_check.h"

#include <gtest/gtest.h>

#include "tests/support/machine_folder.h"

namespace qdxbkup {
namespace {

TEST(CheckNumericTest, DigitsOnly) {
  EXPECT_EQ(CheckNumeric(""), 0);
  EXPECT_EQ(CheckNumeric("0123456789"), 0);
  EXPECT_NE(CheckNumeric("12a"), 0);
  EXPECT_NE(CheckNumeric(" 1"), 0);
  EXPECT_NE(CheckNumeric("-1"), 0);
  EXPECT_NE(CheckNumeric("\xEF\xBC\x91"), 0);  // a full-width digit is no digit
}

TEST(CheckDirectoryTest, ForbiddenCharactersOutsideDoubleByteCharacters) {
  hcon_test::MachineFolder machine;
  struct Case {
    std::string path;
    bool forbidden;
  } cases[] = {
      {"\\dir\\file.csv", false},
      {"\\dir\\\x83\x7C.csv", false},  // the second byte of this katakana is '|'
      {"\\dir\\\x95\x5C\\a.csv", false},
      {"\\a|b", true},
      {"\\a*b", true},
      {"\\a?b", true},
      {"\\a\"b", true},
      {"\\a<b", true},
      {"\\a>b", true},
      {"\\a:b", true},
      {"\\a/b", true},
      {"\\\x83\x7C|", true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.path);
    EXPECT_EQ(CheckDirectory(test.path) != 0, test.forbidden);
  }
}

TEST(CheckParametersTest, DoubleByteCharactersInTheBackupPath) {
  hcon_test::MachineFolder machine;
  // "表" ends in the byte of a backslash: the folder "C:\表" exists, the path is a file in it.
  // Host names are UTF-8: "表" and "ポ".
  hcon_test::WriteFile(machine.DriveC("\xE8\xA1\xA8/.keep"), "");
  hcon_test::WriteFile(machine.DriveC("\xE3\x83\x9D/.keep"), "");
  ExportContext context;
  std::vector<std::string> args = {
      "p", "DB", "U", "P", "000000000000", "202401010000", "4", "C:\\\x95\x5C\\a.csv"};
  EXPECT_EQ(CheckParameters(args, &context), 0);
  EXPECT_EQ(context.StartDate, "000000000000");
  EXPECT_EQ(context.EndDate, "202401010000");
  EXPECT_EQ(context.BackupFile, args[7]);
  // Blanks around the path are not part of the file to write.
  args[7] = "  C:\\\x95\x5C\\a.csv\t ";
  EXPECT_EQ(CheckParameters(args, &context), 0);
  EXPECT_EQ(context.BackupFile, "C:\\\x95\x5C\\a.csv");
  // "C:\表" names the folder itself: its last byte is not a final backslash to strip.
  args[7] = "C:\\\x95\x5C";
  testing::internal::CaptureStdout();
  EXPECT_EQ(CheckParameters(args, &context), 1);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("[BKCI-ERR042]"), std::string::npos) << printed;
  // A katakana whose second byte is '|' is no forbidden character.
  args[7] = "C:\\\x83\x7C\\b.csv";
  EXPECT_EQ(CheckParameters(args, &context), 0);
  // The ideographic space is not trimmed: the folder "C:\　" does not exist.
  args[7] =
      "\x81\x40"
      "C:\\a.csv";
  testing::internal::CaptureStdout();
  EXPECT_EQ(CheckParameters(args, &context), 1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("[BKCI-ERR043]"), std::string::npos);
}

TEST(CheckParametersTest, NothingIsStoredOnFailure) {
  hcon_test::MachineFolder machine;
  ExportContext context;
  std::vector<std::string> args = {
      "p", "DB", "U", "P", "202401010000", "202401010000", "4", "C:\\missing\\a.csv"};
  testing::internal::CaptureStdout();
  EXPECT_EQ(CheckParameters(args, &context), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(context.StartDate, "");
  EXPECT_EQ(context.EndDate, "");
}

}  // namespace
}  // namespace qdxbkup
