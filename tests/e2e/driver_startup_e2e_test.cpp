/*
 * Whole-program tests of the HCON_QDX driver's start-up: a run with nothing to collect, refusal
 * when another instance holds the lock or the lock cannot be made, install-folder name checks,
 * registry checks for the product, its database service and the prompt-log folder, command-line
 * errors, and how `-s` writes STARTDATE. Each test runs the driver once or more through the
 * DriverTest fixture, then compares the exit code, standard error, the event log and the trace
 * lines, usually after the leading start and time lines.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/named_mutex.h"
#include "tests/e2e/driver_fixture.h"

namespace hcon_test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The usage text expected on standard error for command lines refused before any date check.
const std::string kUsage = "HCON_QDX Version 1.0.0\nUsage: HCON_QDX.exe\n";

/// The trace lines after "Start(...)" and "Operation Time ...".
std::vector<std::string> AfterOperationTime(const std::vector<std::string>& lines) {
  EXPECT_GE(lines.size(), 2u);
  // Returns empty so the indexing below never reads past the end; the EXPECT_GE above has already
  // recorded the failure.
  if (lines.size() < 2) return {};
  EXPECT_EQ(lines[0], "Start(HCON_QDX Version 1.0.0) [Main]");
  // rfind with position 0 only matches at the start, so this is a prefix test; the time that
  // follows changes from run to run.
  EXPECT_EQ(lines[1].rfind("Operation Time ", 0), 0u) << lines[1];
  return {lines.begin() + 2, lines.end()};
}

TEST_F(DriverTest, EveryKindOffSucceedsWithTwoInfoLinesAndTouchesNothingElse) {
  // Snapshot taken before the run so the comparison at the end shows the run left the settings
  // file byte-identical.
  const std::string settings = Settings();
  ProgramResult result = Run();
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(EventLog(), StartLine() + SuccessLine());
  EXPECT_THAT(AfterOperationTime(TraceLines()),
              ElementsAre("All logs are turning off [command]", "END [Main]"));
  EXPECT_EQ(Settings(), settings);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(machine_.DriveC(folder_))) {
    names.push_back(entry.path().filename().string());
  }
  // Sorted because directory_iterator gives no order.
  std::sort(names.begin(), names.end());
  EXPECT_THAT(names, ElementsAre("HCON_QDX", "hcon_qdxbkup.ini", "hconqdx.log", "trace1.txt"));
  // No csv folder may be made when no kind is collected.
  EXPECT_FALSE(fs::exists(machine_.DriveC("csv")));
}

TEST_F(DriverTest, ASecondInstanceExitsWithoutWritingAnything) {
  std::unique_ptr<platform::NamedMutex> first;
  // The test process holds the lock named "HCONQDX" for the whole run, so the driver must find it
  // taken, exit with 2 and create neither the trace nor the event log.
  ASSERT_EQ(platform::NamedMutex::Create("HCONQDX", &first), 0u);
  ProgramResult result = Run();
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "");
  EXPECT_FALSE(fs::exists(OwnFile("trace1.txt")));
  EXPECT_FALSE(fs::exists(OwnFile("hconqdx.log")));
}

TEST_F(DriverTest, ALockThatCannotBeMadeStopsTheDriverRatherThanRunningUnguarded) {
  // The run folder is swapped for a plain file of the same name so the lock cannot be created
  // there.
  fs::remove_all(machine_.root() + "/run");
  WriteFile(machine_.root() + "/run", "not a folder");
  ProgramResult result = Run();
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.err, "");
  // Only the start line and the error are traced; there is no "Operation Time" line, so
  // AfterOperationTime is not used.
  EXPECT_THAT(TraceLines(), ElementsAre("Start(HCON_QDX Version 1.0.0) [Main]",
                                        "Mutex Create Error [dwRet=3] [Main]"));
  EXPECT_FALSE(fs::exists(OwnFile("hconqdx.log")));
}

// Eight characters pass and nine fail: "ABCDEFGH" exits 0, "ABCDEFGHI" exits 2 with `too_long`; a
// blank, half-width katakana and double-byte characters each exit 2 with `not_alphanumeric`.
TEST_F(DriverTest, InstallFoldersOfOneShortAlphanumericFolderOnly) {
  const std::string not_alphanumeric =
      Sjis("インストール先に半角英数字以外を指定することができません。\n");
  const std::string too_long =
      Sjis("インストール先のフォルダに8文字以上を指定することができません。\n");
  const struct {
    std::string folder;
    int exit_code;
    std::string err;
  } cases[] = {
      {"ABCDEFGH", 0, ""},           {"ABCDEFGHI", 2, too_long}, {"HCON QDX", 2, not_alphanumeric},
      {"ｱｲｳ", 2, not_alphanumeric},   // half-width katakana
      {"ログ", 2, not_alphanumeric},  // double-byte characters
  };
  for (const auto& c : cases) {
    // Each case installs afresh into its folder and rewrites the settings there before running.
    InstallIn(c.folder);
    WriteSettings();
    ProgramResult result = Run();
    EXPECT_EQ(result.exit_code, c.exit_code) << c.folder;
    EXPECT_EQ(result.err, c.err) << c.folder;
    if (c.exit_code != 0) {
      // A refused folder stops the run right after the start line, before the time line and the
      // event log.
      EXPECT_THAT(TraceLines(), ElementsAre("Start(HCON_QDX Version 1.0.0) [Main]")) << c.folder;
      EXPECT_FALSE(fs::exists(OwnFile("hconqdx.log"))) << c.folder;
    }
  }
}

TEST_F(DriverTest, StartUpChecksFailWithTheirCodesAndMessages) {
  const std::string product = "\"iSvProductID\"=dword:00000001\n";
  const std::string prompt_log = "\"LogFilePath\"=\"C:\\\\PromptLog\"\n";
  const std::string running = "\"State\"=dword:00000004\n";
  const struct {
    std::string product_values;
    // std::nullopt writes no service values; it must fail the same way as a State of 1.
    std::optional<std::string> service_values;
    std::string trace;
    std::string code;
    std::string err;
  } cases[] = {
      {prompt_log, running, "Kelvora Wardline is not Installed [Main]", "HCONQDX-012",
       Sjis("Kelvora Wardlineがインストールされていません。\n")},
      {product + prompt_log, "\"State\"=dword:00000001\n",
       "Kelvora Wardline RDB has Stopped [Main]", "HCONQDX-011",
       Sjis("Kelvora Wardlineのデータベースが動作していません。\n")},
      {product + prompt_log, std::nullopt, "Kelvora Wardline RDB has Stopped [Main]", "HCONQDX-011",
       Sjis("Kelvora Wardlineのデータベースが動作していません。\n")},
      {product, running, "QDX PromptLog Registory don't Exist [Main]", "HCONQDX-012", ""},
      {product + "\"LogFilePath\"=\"C:\\\\NoSuchFolder\"\n", running,
       "QDX PromptLog Directory don't Exist [Main]", "HCONQDX-013",
       Sjis("コマンドプロンプト詳細ログ格納先が存在しません。\n")},
  };
  // The fourth case, with no LogFilePath value, exits 2 with HCONQDX-012 but prints nothing on
  // standard error.
  for (const auto& c : cases) {
    WriteRegistry(c.product_values, c.service_values);
    ProgramResult result = Run();
    EXPECT_EQ(result.exit_code, 2) << c.trace;
    EXPECT_EQ(result.err, c.err) << c.trace;
    EXPECT_EQ(EventLog(), StartLine() + ErrorLine(c.code)) << c.trace;
    EXPECT_THAT(AfterOperationTime(TraceLines()), ElementsAre(c.trace, "END [Main]"));
    // Removing the trace makes the next case's lines start with its own "Start(...)" line;
    // otherwise AfterOperationTime would check the previous run's lines.
    fs::remove(OwnFile("trace1.txt"));
  }
}

// Cases: an unknown option, `-S` in upper case, `-s` without a value, `-s` given twice (the first
// is accepted and traced, the second refused), and an eight-digit date refused by CheckDate
// without the usage text.
TEST_F(DriverTest, BadCommandLinesAreRefusedWithCode001) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> trace;
    std::string err;
  } cases[] = {
      {{"-x"}, {"Paramter Error [FuncName=para] [Main]"}, kUsage},
      {{"-S", "202401010000"}, {"Paramter Error [FuncName=para] [Main]"}, kUsage},
      {{"-s"}, {"-s Parameter Value Error [FuncName=para] [Main]"}, kUsage},
      {{"-s", "202401010000", "-s", "202401010000"},
       {"Get Log Start Date[szStartDate=202401010000] [Main]",
        "-s Parameter Error [FuncName=para] [Main]"},
       kUsage},
      {{"-s", "20240101"},
       {"-s Parameter Value[szStartData=20240101] Invalid Error [FuncName=CheckDate] [common]"},
       ""},
  };
  for (const auto& c : cases) {
    ProgramResult result = Run(c.args);
    // Failures are labelled with the first argument, which tells the cases apart.
    EXPECT_EQ(result.exit_code, 2) << c.args[0];
    EXPECT_EQ(result.err, c.err) << c.args[0];
    EXPECT_EQ(EventLog(), StartLine() + ErrorLine("HCONQDX-001"));
    std::vector<std::string> expected = c.trace;
    // Every case ends with the same two trace lines, so they are appended to the case's own.
    expected.push_back("Parameter Error[iRet=2] [Main]");
    expected.push_back("END [Main]");
    EXPECT_THAT(AfterOperationTime(TraceLines()), ElementsAreArray(expected));
    fs::remove(OwnFile("trace1.txt"));
  }
}

TEST_F(DriverTest, StartTimeGivenWithSIsWrittenBeforeTheRunAndKeptWhenItFails) {
  // With nothing enabled the run succeeds and still writes STARTDATE=200101010000,
  // CRLF-terminated, into the settings.
  ProgramResult result = Run({"-s", "200101010000"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_NE(Settings().find("STARTDATE=200101010000\r\n"), std::string::npos) << Settings();

  // Enabling Printing_Log makes the backup command fail, so the second run exits 2 with
  // HCONQDX-006 yet keeps the STARTDATE it wrote before.
  WriteSettings({}, "Printing_Log=ON\r\n");
  result = Run({"-s", "200101010000"});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.err, Sjis("ログ取得に失敗しました。\n"));
  EXPECT_NE(Settings().find("STARTDATE=200101010000\r\n"), std::string::npos) << Settings();
  EXPECT_EQ(EventLog(), StartLine() + ErrorLine("HCONQDX-006"));
  // The trace is not removed between the two runs, so it holds the first run's tail followed by
  // the whole second run.
  EXPECT_THAT(
      AfterOperationTime(TraceLines()),
      ElementsAre("Get Log Start Date[szStartDate=200101010000] [Main]",
                  "All logs are turning off [command]", "END [Main]",
                  "Start(HCON_QDX Version 1.0.0) [Main]", ::testing::StartsWith("Operation Time"),
                  "Get Log Start Date[szStartDate=200101010000] [Main]",
                  "Make Create Folder = C:\\csv\\hcqdxTmp\\ [command]",
                  "Create Process Error[bRet=0][dwRet=2][FuncName=DoBkcmd] [command]",
                  "BackUp Command Error [command]", "Operation Error[iRet=2] [Main]",
                  "END [Main]"));
}

}  // namespace
}  // namespace hcon_test
