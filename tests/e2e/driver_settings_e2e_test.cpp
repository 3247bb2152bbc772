/*
 * Runs the driver on settings files changed one key at a time and checks its exit code, standard
 * error text, event log and trace. RunLines cuts each trace entry down to what the run itself
 * traced, and Missing builds the Shift JIS message for a key that is absent. Failing cases must
 * leave the settings file byte for byte as written. Each loop deletes trace1.txt after a case so
 * that the next case reads only its own entry.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/driver_fixture.h"

namespace hcon_test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

/// The trace lines between "Operation Time ..." and the entry's closing lines ("Operation
/// Error[iRet=2]" when the run failed, "END").
std::vector<std::string> RunLines(std::vector<std::string> lines) {
  // Fewer than three lines cannot hold the two opening lines and END, so they come back untouched.
  if (lines.size() < 3) return lines;
  // The two opening lines go first, then END; the error line goes only when it is then the last.
  // For example, [head, Operation Time, X, Operation Error[iRet=2] [Main], END] becomes [X].
  lines.erase(lines.begin(), lines.begin() + 2);
  lines.pop_back();
  if (!lines.empty() && lines.back() == "Operation Error[iRet=2] [Main]") lines.pop_back();
  return lines;
}

// Only the fixed Japanese text passes through Sjis; the ASCII key sits unchanged between its two
// halves.
std::string Missing(const std::string& key) {
  return Sjis("設定ファイル内の") + key + Sjis("が指定されていません。\n");
}

TEST_F(DriverTest, SettingsFailuresEndTheRunWithTheirCodesAndMessages) {
  // "C:\" is 3 bytes and the 198 f's bring it to 201. The case also appends two backslashes, yet
  // the trace reports Length=201, so the length is counted after trailing backslashes are trimmed.
  const std::string long_folder = "C:\\" + std::string(198, 'f');  // 201 bytes
  const struct {
    QdxValues changes;
    std::vector<::testing::Matcher<std::string>> trace;
    std::string code;
    std::string err;
  } cases[] = {
      {{{"CSVFOLDER", std::nullopt}},
       {"Get CSVFOLDERPATH Error [command]"},
       "HCONQDX-003",
       Missing("CSVFOLDER")},
      {{{"CSVFOLDER", ""}},
       {"Get CSVFOLDERPATH Error [command]"},
       "HCONQDX-003",
       Missing("CSVFOLDER")},
      {{{"CSVFOLDER", "\\\\server\\share"}},
       {"CSV Folder Path Name Error [command]"},
       "HCONQDX-004",
       "\\\\server\\share" + Sjis("フォルダの作成に失敗しました。\n")},
      {{{"CSVFOLDER", "D:\\a|b"}},
       {"CSV Folder Path Name Error [command]"},
       "HCONQDX-004",
       "D:\\a|b" + Sjis("フォルダの作成に失敗しました。\n")},
      {{{"CSVFOLDER", long_folder + "\\\\"}},
       {"MAX CSV Folder Error [Length=201] [command]"},
       "HCONQDX-008",
       Sjis("設定ファイルの”CSVFOLDER”に201バイト以上の値が設定されています。\n")},
      {{{"SAVENUMBER", "0"}},
       {"Get SaveNumber Error [szSaveNumber=0] [command]"},
       "HCONQDX-009",
       Sjis("設定ファイルの”SAVENUMBER”に0が設定されています。\nSAVENUMBERには、1以上を設定してくだ"
            "さい。\n")},
      {{{"STARTDATE", std::nullopt}},
       {"Get STARTDATE Error[Length=0] [common]", "Get STARTDATE Error [command]"},
       "HCONQDX-003",
       Missing("STARTDATE")},
      {{{"STARTDATE", "203401010000"}},
       {::testing::StartsWith("-s Parameter Value[szStardData=203401010000 , szOpetime="),
        "Date Error [command]"},
       "HCONQDX-010",
       Sjis("設定ファイルの”STARTDATE” の指定方法が間違っています。\n"
            "STARTDATEには、YYYYMMDDhhmmの12桁(200101010000～203412312359)を指定してください。\n"
            "また、”STARTDATE”に設定した値がシステム時間より大きくならないように設定してください"
            "。")},
      {{{"USERNAME", std::nullopt}},
       {"Get USERNAME Error [command]"},
       "HCONQDX-003",
       Missing("USERNAME")},
      {{{"PASSWORD", ""}}, {"Get PASSWORD Error [command]"}, "HCONQDX-003", Missing("PASSWORD")},
  };
  // The settings are read again after each write, so the comparison after the run shows that a
  // failed run leaves them as they were.
  for (const auto& c : cases) {
    WriteSettings(c.changes);
    const std::string settings = Settings();
    ProgramResult result = Run();
    EXPECT_EQ(result.exit_code, 2) << c.code;
    EXPECT_EQ(result.err, c.err) << c.code;
    EXPECT_EQ(EventLog(), StartLine() + ErrorLine(c.code)) << c.code;
    EXPECT_THAT(RunLines(TraceLines()), ElementsAreArray(c.trace)) << c.code;
    EXPECT_EQ(Settings(), settings);
    // Without this, the next case's TraceLines would also return this case's entry.
    fs::remove(OwnFile("trace1.txt"));
  }
}

TEST_F(DriverTest, AcceptedSettingsOddities) {
  const struct {
    QdxValues changes;
    std::vector<std::string> trace;
  } cases[] = {
      {{{"CSVFOLDER", "C:\\" + std::string(197, 'f') + "\\\\\\"}}, {}},  // 200 bytes once trimmed
      {{{"CSVFOLDER", "D:\\"}}, {}},
      {{{"SAVENUMBER", "abc"}},
       {"SAVENUMBER invalid value. Default Setting SAVENUMBER 7 [command]"}},
      {{{"SAVENUMBER", "1234"}}, {}},
      {{{"SAVENUMBER", ""}}, {}},
      {{{"SAVENUMBER", std::nullopt}}, {}},
      {{{"PASSWORD", "123456789"}, {"USERNAME", std::string(100, 'u')}}, {}},
  };
  // None of these cases turns a kind on, so every expected trace ends with the line saying all
  // logs are off.
  for (const auto& c : cases) {
    WriteSettings(c.changes);
    ProgramResult result = Run();
    EXPECT_EQ(result.exit_code, 0) << result.err;
    std::vector<std::string> expected = c.trace;
    expected.push_back("All logs are turning off [command]");
    EXPECT_THAT(RunLines(TraceLines()), ElementsAreArray(expected));
    fs::remove(OwnFile("trace1.txt"));
  }
}

TEST_F(DriverTest, OnlyUpperCaseOnEnablesAKind) {
  // Lowercase "on", "ONE" and "Off" enable nothing, so the run succeeds with no kind on.
  WriteSettings({}, "Printing_Log=on\r\nFile_Export_Log=ONE\r\nLogon_Logoff_Log=Off\r\n");
  EXPECT_EQ(Run().exit_code, 0);

  // The key matches despite its case and the value is exactly ON, so a kind is enabled and the run
  // then fails with the log-retrieval message.
  WriteSettings({}, "printing_log=ON\r\n");  // key names compare without regard to case
  ProgramResult result = Run();
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.err, Sjis("ログ取得に失敗しました。\n"));
}

TEST_F(DriverTest, AnEnabledKindUsesTheTrimmedCsvFolderForItsTemporaryFolder) {
  // Both trailing backslashes are trimmed before hcqdxTmp is added. The invalid QDXSERVICESETTING
  // falls back to 0, so the run reaches the export step before it fails.
  WriteSettings({{"CSVFOLDER", "C:\\out\\logs\\\\"}, {"QDXSERVICESETTING", "x"}},
                "Window_Title_Log=ON\r\n");
  const std::string settings = Settings();
  ProgramResult result = Run();
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_TRUE(fs::is_directory(machine_.DriveC("out/logs/hcqdxTmp")));
  EXPECT_THAT(
      RunLines(TraceLines()),
      ElementsAre("Make Create Folder = C:\\out\\logs\\hcqdxTmp\\ [command]",
                  "QDXSERVICESETTING Invalid Value. Default Setting QDXSERVICESETTING 0 [command]",
                  // no export command beside the driver: not found
                  "Create Process Error[bRet=0][dwRet=2][FuncName=DoBkcmd] [command]",
                  "BackUp Command Error [command]"));
  EXPECT_EQ(Settings(), settings);  // a failed run leaves STARTDATE
}

// The Q: folder cannot be made, so the run stops with code 004 before any export.
TEST_F(DriverTest, ATemporaryFolderThatCannotBeMadeIsCode004) {
  WriteSettings({{"CSVFOLDER", "Q:\\csv"}}, "Window_Title_Log=ON\r\n");
  ProgramResult result = Run();
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.err, "Q:\\csv\\hcqdxTmp\\" + Sjis("フォルダの作成に失敗しました。\n"));
  EXPECT_EQ(EventLog(), StartLine() + ErrorLine("HCONQDX-004"));
  EXPECT_THAT(RunLines(TraceLines()),
              ElementsAre("Create CSV Folder Error[Make Folder=Q:\\csv\\hcqdxTmp\\] [command]"));
}

TEST_F(DriverTest, MalformedSettingsFilesNeverCrashTheDriverAndKeepTheirBytes) {
  std::string garbage;
  // 37 and 256 share no factor, so every 256 steps cover every byte value once; 4096 bytes repeat
  // that cycle 16 times.
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 37 + 11) % 256);
  const std::string cases[] = {
      garbage, "[QDX]\r\nCSVFOLDER=C:\\" + std::string(100000, 'a') + "\r\n",
      std::string(100000, 'x') + "\r\n",
      "CSVFOLDER=C:\\csv\r\nSTARTDATE=202401010000\r\n",  // no sections
  };
  for (const std::string& text : cases) {
    WriteSettingsText(text);
    ProgramResult result = Run();
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(Settings(), text);

    // With -s the driver has a STARTDATE to write. It keeps the original bytes in front and
    // appends the key after them rather than rewriting the file.
    result = Run({"-s", "202401010000"});
    const std::string rewritten = Settings();
    EXPECT_EQ(rewritten.find(text), 0u) << "the original bytes stay in front";
    EXPECT_NE(rewritten.find("STARTDATE=202401010000"), std::string::npos);
    // The bytes added stay under 40, so they hold little more than the 22-byte STARTDATE line.
    EXPECT_LT(rewritten.size(), text.size() + 40);
  }
}

}  // namespace
}  // namespace hcon_test
