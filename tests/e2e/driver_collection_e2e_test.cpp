// Whole collections against the sample SQLite database: export, merge, generations, failures
// and clean-up.
#include <algorithm>
#include <filesystem>

#include "tests/e2e/collection_fixture.h"
#include "tests/support/file_size_limit.h"

namespace fs = std::filesystem;

namespace hcon_test {
namespace {

using Strings = std::vector<std::string>;

// The 12 characters after the key, or empty when the settings text has no STARTDATE;
// "STARTDATE=202401201200\r\n" gives "202401201200", and 10 is the length of "STARTDATE=".
std::string StartDate(const std::string& settings) {
  const size_t at = settings.find("STARTDATE=");
  return at == std::string::npos ? "" : settings.substr(at + 10, 12);
}

// The first run's window starts at 202401010000 and ends at 11:59, one minute before the run; it
// commits 202401201200 as the next start. The second run of the same day appends its window to the
// same files instead of rotating them.
TEST_F(CollectionTest, CsvFilesHoldTheExportsAndASecondRunOfTheDayAppends) {
  Collect({"Window_Title_Log", "CommandPrompt_Log", "Logon_Logoff_Log"});
  ProgramResult run = Run({}, "2024-01-20 12:00:00");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(StartDate(Settings()), "202401201200");
  // The temporary export folder is removed after a successful run.
  EXPECT_FALSE(fs::exists(CsvPath("hcqdxTmp")));
  // No command-prompt detail file was copied: the empty PromptLog folder is no find error.
  EXPECT_FALSE(Traced(TraceLines(), "File Find Error [command]"));

  run = Run({}, "2024-01-20 18:00:00");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(StartDate(Settings()), "202401201800");
  const struct {
    const char* file;
    int kind;
  } kinds[] = {
      {"Window_Title_Log.csv", 4}, {"CommandPrompt_Log.csv", 6}, {"Logon_Logoff_Log.csv", 14}};
  for (const auto& k : kinds) {
    // Each file must equal two exports that meet at 12:00 with neither a gap nor an overlap, in
    // the order of the runs.
    const std::string first = Export(k.kind, "202401010000", "202401201159");
    EXPECT_FALSE(first.empty()) << k.file;
    EXPECT_EQ(Csv(k.file), first + Export(k.kind, "202401201200", "202401201759")) << k.file;
  }
  // A same-day run makes no generation 1.
  EXPECT_FALSE(fs::exists(CsvPath("Window_Title_Log1.csv")));
  // The event log is not reset within a day, so each run adds one start and one success line.
  EXPECT_EQ(EventLog(), StartLine() + SuccessLine() + StartLine() + SuccessLine());
}

TEST_F(CollectionTest, TheFirstRunOfANewDayRotatesTheGenerations) {
  // Read the expected lists by position. With "7" each file moves up one and old generation 6 is
  // gone. With "3", generations 1 and 2 take cur and g1, g2 is gone, and 3 to 6 keep their
  // contents. With "1", cur is gone and the generations stay. With "00", the export is appended to
  // cur as on a same-day run.
  const struct {
    const char* save_number;
    int present;    // generations 1 .. present exist before the run
    Strings after;  // contents of the current file and generations 1 .. 6 after it; "new" is
                    // the run's export, "cur" the former current file, "-" no file
  } cases[] = {
      {"7", 6, {"new", "cur", "g1", "g2", "g3", "g4", "g5"}},
      {"3", 6, {"new", "cur", "g1", "g3", "g4", "g5", "g6"}},  // lowered from 7
      {"1", 2, {"new", "g1", "g2", "-", "-", "-", "-"}},
      {"00", 1, {"cur+new", "g1", "-", "-", "-", "-", "-"}},  // no rotation at all
  };
  for (const auto& c : cases) {
    // Each case starts from an empty CSV folder, so no generation from the previous case is left
    // over.
    fs::remove_all(CsvPath(""));
    WriteFile(CsvPath("Printing_Log.csv"), "cur");
    for (int g = 1; g <= c.present; ++g) {
      WriteFile(CsvPath("Printing_Log" + std::to_string(g) + ".csv"), "g" + std::to_string(g));
    }
    // A STARTDATE on the 19th makes the run on the 20th the first of a new day.
    Collect({"Printing_Log"}, {{"SAVENUMBER", c.save_number}, {"STARTDATE", "202401190000"}});
    const ProgramResult run = Run({}, "2024-01-20 12:00:00");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string exported = Export(8, "202401190000", "202401201159");
    for (int g = 0; g <= 6; ++g) {
      // Generation 0 is the current file, which has no number in its name.
      const std::string name = "Printing_Log" + (g ? std::to_string(g) : "") + ".csv";
      std::string expected = c.after[g];
      if (expected == "new") expected = exported;
      if (expected == "cur+new") expected = "cur" + exported;
      if (expected == "-") {
        EXPECT_FALSE(fs::exists(CsvPath(name))) << c.save_number << " " << name;
      } else {
        EXPECT_EQ(Csv(name), expected) << c.save_number << " " << name;
      }
    }
  }
}

TEST_F(CollectionTest, AFailedExportOfTheThirdKindMergesNothingAndStartsTheServicesAgain) {
  Collect({"Application_Startup_Log", "Application_Termination_Log",
           "Application_Startup_Suppression_Log", "Window_Title_Log"},
          {{"QDXSERVICESETTING", "1"}});
  // The wrapper makes the export fail for the third kind, so the fourth kind is never exported.
  WrapExport("[ \"$6\" = 3 ] && exit 1");  // the third kind's export fails
  const ProgramResult run = Run({}, "2024-01-20 12:00:00");
  EXPECT_EQ(run.exit_code, 2);
  // STARTDATE is left as it was, so the next run repeats the whole window.
  EXPECT_EQ(StartDate(Settings()), "202401010000");
  // Finished exports stay in hcqdxTmp, and none is merged into the CSV folder.
  EXPECT_TRUE(fs::exists(CsvPath("hcqdxTmp/Application_Startup_Log.csv")));
  EXPECT_TRUE(fs::exists(CsvPath("hcqdxTmp/Application_Termination_Log.csv")));
  EXPECT_FALSE(fs::exists(CsvPath("hcqdxTmp/Window_Title_Log.csv")));
  EXPECT_FALSE(fs::exists(CsvPath("Application_Startup_Log.csv")));
  EXPECT_EQ(ServiceState("vkv21sj1"), "00000004");
  EXPECT_EQ(ServiceState("vkv21sj0"), "00000004");
  const Strings trace = TraceLines();
  EXPECT_TRUE(Traced(trace, "Back Up Command Error[iRet=1][FuncName=DoBkcmd] [command]"));
  EXPECT_TRUE(Traced(trace, "Service STOP Success [ServiceName=vkv21sj0] [common]"));
  EXPECT_TRUE(Traced(trace, "BackUp Command Error [command]"));
  EXPECT_EQ(EventLog(), StartLine() + ErrorLine("HCONQDX-006"));
  EXPECT_NE(run.err.find(Sjis("ログ取得に失敗しました。\n")), std::string::npos);
}

TEST_F(CollectionTest, AFailedMergeCutsBackWhatItAppended) {
  // Not rotating: the first kind's append is cut back to the size before.
  Collect({"Application_Startup_Log", "Application_Termination_Log"},
          {{"STARTDATE", "202401200000"}});
  // The existing content is what the failed run must restore; a folder in place of the second
  // kind's CSV file makes its merge unable to open it.
  WriteFile(CsvPath("Application_Startup_Log.csv"), "old line\r\n");
  fs::create_directories(CsvPath("Application_Termination_Log.csv"));
  ProgramResult run = Run({}, "2024-01-20 12:00:00");
  EXPECT_EQ(run.exit_code, 2);
  // The first kind's append is cut back to the old length, byte for byte.
  EXPECT_EQ(Csv("Application_Startup_Log.csv"), "old line\r\n");
  EXPECT_TRUE(TracedPrefix(TraceLines(), "Marge CSV File Open Error [dwRet="));
  EXPECT_TRUE(Traced(TraceLines(), "Save Marge File Error [command]"));
  EXPECT_EQ(StartDate(Settings()), "202401200000");

  // Rotating: the current files the run made are deleted; generation 1 keeps the last day,
  // and the next run of the day does not rotate it away. The second kind's current file is a
  // folder by the time of the merge, which the undo leaves as it is (the run did not make it).
  fs::remove_all(CsvPath(""));
  fs::remove(OwnFile("trace1.txt"));
  Collect({"Application_Startup_Log", "Application_Termination_Log"},
          {{"STARTDATE", "202401190000"}, {"SAVENUMBER", "2"}});
  WriteFile(CsvPath("Application_Startup_Log.csv"), "day 19\r\n");
  // For kind 2 the wrapper makes the current file a folder during the export, so the merge that
  // follows fails after the rotation.
  WrapExport("[ \"$6\" = 2 ] && mkdir \"" + CsvPath("Application_Termination_Log.csv") + "\"");
  run = Run({}, "2024-01-20 12:00:00");
  EXPECT_EQ(run.exit_code, 2);
  // The current file the run had made is deleted, while generation 1 keeps the content rotated
  // into it.
  EXPECT_FALSE(fs::exists(CsvPath("Application_Startup_Log.csv")));
  EXPECT_EQ(Csv("Application_Startup_Log1.csv"), "day 19\r\n");
  EXPECT_TRUE(fs::is_directory(CsvPath("Application_Termination_Log.csv")));
  fs::remove_all(CsvPath("Application_Termination_Log.csv"));
  WrapExport("");
  // Same day at 13:00: no rotation, and because STARTDATE stayed at the 19th, the current file
  // gets the whole window from 19th 00:00 to 12:59.
  run = Run({}, "2024-01-20 13:00:00");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Csv("Application_Startup_Log1.csv"), "day 19\r\n");
  EXPECT_EQ(Csv("Application_Startup_Log.csv"), Export(1, "202401190000", "202401201259"));
}

TEST_F(CollectionTest, ACleanUpThatMeetsASubFolderIsTracedAndTheRunSucceeds) {
  Collect({"CommandPrompt_Log"});
  // The wrapper leaves a file in a sub-folder of the prompt-log temp folder, which the clean-up
  // then meets.
  WrapExport("mkdir -p \"" + CsvPath("hcqdxTmp/PromptLog/sub") + "\" && echo x > \"" +
             CsvPath("hcqdxTmp/PromptLog/sub/left.txt") + "\"");
  const ProgramResult run = Run({}, "2024-01-20 12:00:00");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const Strings trace = TraceLines();
  EXPECT_TRUE(Traced(trace, "PromptLog Folder Delete Error [command]"));
  EXPECT_TRUE(Traced(trace, "GetLastError=145 [command]"));
  EXPECT_TRUE(Traced(trace, "Temp Folder Delete Error [command]"));
  // The left file survives but the export CSV was still removed, and the run still counts as a
  // success in the event log.
  EXPECT_TRUE(fs::exists(CsvPath("hcqdxTmp/PromptLog/sub/left.txt")));
  EXPECT_FALSE(fs::exists(CsvPath("hcqdxTmp/CommandPrompt_Log.csv")));
  EXPECT_EQ(EventLog(), StartLine() + SuccessLine());
}

TEST_F(CollectionTest, ABlankInTheUserNameSplitsTheArgumentsAsOnWindows) {
  // The export program is replaced by one that writes its arguments to HCON_ECHO_OUT, one per
  // line.
  fs::copy_file(BinDir() + "/hcon_echo_args", OwnFile("hcon_qdxbkup"),
                fs::copy_options::overwrite_existing);
  extra_env_ = {"HCON_ECHO_OUT=" + machine_.root() + "/args.txt"};
  Collect({"External_Application_Log"}, {{"USERNAME", "CO LLECT"}});
  const ProgramResult run = Run({}, "2024-01-20 12:00:00");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The user name "CO LLECT" arrives as two arguments, while the Windows CSV path with its blank
  // stays one argument.
  EXPECT_EQ(ReadFile(machine_.root() + "/args.txt"),
            fs::canonical(OwnFile("")).string() +
                "\nQDXDB\nCO\nLLECT\nqdx-pass\n202401010000\n202401201159\n90\n"
                "C:\\csv logs\\hcqdxTmp\\External_Application_Log.csv\nSERVER\n");
}

TEST_F(CollectionTest, AFullDiskDuringTheMergeCutsTheFileBackToWholeLines) {
  Collect({"Application_Startup_Log"}, {{"STARTDATE", "202401200000"}});
  std::string lines;
  while (lines.size() < 200000) lines += "\"an earlier record\",\"of whole lines\"\r\n";
  WriteFile(CsvPath("Application_Startup_Log.csv"), lines);
  ProgramResult run;
  {
    // The driver and its export inherit the limit: the export file fits, the append does not.
    ScopedFileSizeLimit limit(lines.size() + 100);
    run = Run({}, "2024-01-20 12:00:00");
  }
  EXPECT_EQ(run.exit_code, 2);
  // The partly written append is cut off again, leaving exactly the earlier lines.
  EXPECT_EQ(Csv("Application_Startup_Log.csv"), lines);
  EXPECT_TRUE(TracedPrefix(TraceLines(), "Write File Error [dwRet="));
  EXPECT_TRUE(Traced(TraceLines(), "Save Marge File Error [command]"));
  EXPECT_EQ(EventLog(), StartLine() + ErrorLine("HCONQDX-006"));
  EXPECT_EQ(StartDate(Settings()), "202401200000");
  // Without the limit the same window is exported again and appended once.
  run = Run({}, "2024-01-20 12:00:00");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Csv("Application_Startup_Log.csv"), lines + Export(1, "202401200000", "202401201159"));
}

TEST_F(CollectionTest, RecordsOfTheRunsMinuteAreCollectedOnceWhenTheyComeBeforeOrAfterTheRun) {
  Collect({"External_Application_Log"}, {{"STARTDATE", "202401201100"}});
  // The run at 12:00:30 collects up to 11:59, so the record at 12:00:10 is left for the next run.
  AddRecord(90, "20240120115930", "minute before the run");
  AddRecord(90, "20240120120010", "the run minute, before it");
  ProgramResult run = Run({}, "2024-01-20 12:00:30");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Added after the first run but within its minute; the run at 12:05 covers 12:00 to 12:04 and
  // picks up both 12:00 records.
  AddRecord(90, "20240120120050", "the run minute, after it");
  run = Run({}, "2024-01-20 12:05:00");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string csv = Csv("External_Application_Log.csv");
  for (const char* text :
       {"minute before the run", "the run minute, before it", "the run minute, after it"}) {
    size_t count = 0;
    // Counts every occurrence of the text: a record collected twice would count 2.
    for (size_t at = csv.find(text); at != std::string::npos; at = csv.find(text, at + 1)) ++count;
    EXPECT_EQ(count, 1u) << text;
  }
  // The two runs together equal one export from 11:00 to 12:04.
  EXPECT_EQ(csv, Export(90, "202401201100", "202401201204"));
}

}  // namespace
}  // namespace hcon_test
