/*
 * Tests ReadSettings by writing a settings file with a [QDX] and a [LOG] section into a machine
 * folder, reading the start date and then the settings, and checking the DriverSettings fields.
 * The cases cover cuts to field width, cuts through double-byte characters, the save-number
 * fallbacks, and which log switch lines count as on.
 */
#include <gtest/gtest.h>

#include "driver/command.h"
#include "driver/common.h"
#include "tests/support/fake_environment.h"
#include "tests/support/machine_folder.h"

namespace hconqdx {
namespace {

/// Reads the settings of a file in C:\ with OperationTime 202401151030.
class ReadSettingsTest : public ::testing::Test {
 protected:
  // Each call rewrites the whole file, so one fixture can read several files in turn; settings_
  // keeps any field a later read does not overwrite.
  int Read(const std::string& qdx_lines, const std::string& log_lines = "") {
    hcon_test::WriteFile(machine_.DriveC("hcon_qdxbkup.ini"),
                         "[QDX]\r\n" + qdx_lines + "[LOG]\r\n" + log_lines);
    ReadStartDate(run_);
    return ReadSettings(run_, &settings_);
  }

  hcon_test::MachineFolder machine_;
  FakeEnvironment environment_;
  // The third callback fails the test if TraceFiles ever calls it.
  TraceFiles trace_{machine_.WindowsPath(), [] { return platform::LocalTime{}; }, [] { FAIL(); }};
  // The operation time 202401151030 is what CheckDate compares each STARTDATE against.
  RunContext run_{environment_, trace_, machine_.WindowsPath(), "202401151030", "", ""};
  DriverSettings settings_;
};

const std::string kRequired = "STARTDATE=202401010000\r\nUSERNAME=ADMIN\r\nPASSWORD=secret\r\n";

TEST_F(ReadSettingsTest, ValuesAreCutToTheirFieldsAndDefaulted) {
  // Worked cuts: 90 'u' become 84, "123456789" becomes "12345678", "1234" becomes 123, and "D:\"
  // is trimmed to "D:".
  ASSERT_EQ(Read("CSVFOLDER=D:\\\r\nUSERNAME=" + std::string(90, 'u') +
                 "\r\nPASSWORD=123456789\r\nSTARTDATE=000000000000\r\nSAVENUMBER=1234\r\n"
                 "SLEEPTIME=5\r\n"),
            0);
  EXPECT_EQ(settings_.csv_folder, "D:");
  EXPECT_EQ(settings_.user_name, std::string(84, 'u'));
  EXPECT_EQ(settings_.password, "12345678");
  EXPECT_EQ(settings_.start_date, "000000000000");
  EXPECT_EQ(settings_.save_number, 123);
  EXPECT_EQ(settings_.sleep_time, 5);
  // An empty [LOG] section leaves every switch at its OFF default.
  EXPECT_EQ(settings_.kind_mask, 0u);
}

// A cut through a double-byte character drops its lead byte; a whole one at the end stays.
TEST_F(ReadSettingsTest, ValuesAreCutAtACharacterBoundary) {
  // 83 single bytes plus a two-byte character exceed the 84-byte cut, leaving a lone lead byte
  // that is dropped. A password of 7 bytes plus two likewise keeps only 7.
  ASSERT_EQ(Read("CSVFOLDER=C:\\out\r\nSTARTDATE=000000000000\r\nUSERNAME=" + std::string(83, 'u') +
                 "\x95\x5C\r\nPASSWORD=1234567\x82\xA0\r\n"),
            0);
  EXPECT_EQ(settings_.user_name, std::string(83, 'u'));
  EXPECT_EQ(settings_.password, "1234567");
  // With 82 bytes the two-byte character ends exactly at the cut and stays whole; the password of
  // 6 bytes plus two does the same.
  ASSERT_EQ(Read("CSVFOLDER=C:\\out\r\nSTARTDATE=000000000000\r\nUSERNAME=" + std::string(82, 'u') +
                 "\x95\x5C\r\nPASSWORD=123456\x82\xA0\r\n"),
            0);
  EXPECT_EQ(settings_.user_name, std::string(82, 'u') + "\x95\x5C");
  EXPECT_EQ(settings_.password, "123456\x82\xA0");
}

// An absent or non-digit value gives 7, while an empty value and "00" give 0; every case also
// shows that several trailing backslashes are trimmed.
TEST_F(ReadSettingsTest, SaveNumberOddities) {
  const struct {
    std::string line;
    int generations;
  } cases[] = {{"", 7},
               {"SAVENUMBER=abc\r\n", 7},
               {"SAVENUMBER=\r\n", 0},
               {"SAVENUMBER=00\r\n", 0},
               {"SAVENUMBER=12\r\n", 12}};
  for (const auto& c : cases) {
    ASSERT_EQ(Read("CSVFOLDER=C:\\csv\\\\\r\n" + kRequired + c.line), 0) << c.line;
    EXPECT_EQ(settings_.save_number, c.generations) << c.line;
    EXPECT_EQ(settings_.csv_folder, "C:\\csv");
  }
  // Only the exact "0" makes the read fail.
  EXPECT_EQ(Read("CSVFOLDER=C:\\csv\r\n" + kRequired + "SAVENUMBER=0\r\n"), 2);
}

// Only an exact, case-sensitive "ON" counts, so "on" and "ONE" stay off, while " ON " counts once
// its blanks are trimmed.
TEST_F(ReadSettingsTest, KindMaskHasTheBitsOfExactlyOn) {
  ASSERT_EQ(Read("CSVFOLDER=C:\\csv\r\n" + kRequired,
                 "Application_Startup_Log=ON\r\nExternal_Application_Log=ON\r\n"
                 "Logon_Logoff_Log=ON\r\nPrinting_Log=on\r\nFile_Export_Log=ONE\r\n"
                 "Window_Title_Log= ON \r\n"),
            0);
  // Surrounding blanks are no part of a profile value.
  EXPECT_EQ(settings_.kind_mask, (1u << 0) | (1u << 3) | (1u << 13) | (1u << 16));
}

// A lone CR still ends a line, so both switches are read as ON.
TEST_F(ReadSettingsTest, ALastLineEndingInCrAloneEnablesItsKind) {
  ASSERT_EQ(Read("CSVFOLDER=C:\\csv\r\n" + kRequired, "Printing_Log=ON\rWindow_Title_Log=ON\r"), 0);
  EXPECT_EQ(settings_.kind_mask, (1u << 3) | (1u << 7));
}

}  // namespace
}  // namespace hconqdx
