// A collection of 100,000 records over two kinds, killed with SIGKILL after every step that
// changes the CSV files or the settings file, each time followed by a normal run: every record
// of the windows is in the CSV files exactly once, every line is whole and no generation is
// lost.
#include <algorithm>
#include <filesystem>
#include <map>

#include "tests/e2e/collection_fixture.h"

namespace fs = std::filesystem;

namespace hcon_test {
namespace {

/// The two kinds' database: 50,000 records each in January 2024; made once.
std::string CrashDatabase() {
  static const std::string path = [] {
    const std::string made = MakeTempFolder("hcon-crash") + "/qdxdb.sqlite";
    const ProgramResult result =
        RunProgram("/bin/bash",
                   {"bash", std::string(HCON_SOURCE_DIR) + "/db/make_sample_db", made, "--kinds",
                    "4,5", "--rows", "50000"},
                   {"HCON_SAMPLEDB=" + BinDir() + "/hcon_sampledb"});
    return result.exit_code == 0 ? made : std::string();
  }();
  return path;
}

class CrashTest : public CollectionTest {
 protected:
  const std::vector<std::string> keys_{"Window_Title_Log", "E-Mail_Sending_Log"};

  /// Day 10 collected, older generations present: the state every interrupted run starts from.
  void Prepare(const std::string& state) {
    Collect(keys_, {{"STARTDATE", "202401050000"}});
    const ProgramResult run = Run({}, "2024-01-10 12:00:00");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    for (const std::string& key : keys_) {
      WriteFile(CsvPath(key + "1.csv"), key + " day 9\r\n");
      WriteFile(CsvPath(key + "2.csv"), key + " day 8\r\n");
    }
    fs::copy(CsvPath(""), state + "/csv", fs::copy_options::recursive);
    fs::copy_file(OwnFile("hcon_qdxbkup.ini"), state + "/ini");
  }
  void Restore(const std::string& state) {
    fs::remove_all(CsvPath(""));
    fs::copy(state + "/csv", CsvPath(""), fs::copy_options::recursive);
    fs::copy_file(state + "/ini", OwnFile("hcon_qdxbkup.ini"),
                  fs::copy_options::overwrite_existing);
  }
};

TEST_F(CrashTest, AKillAtAnyStepIsRepairedByTheNextRun) {
  const std::string database = CrashDatabase();
  ASSERT_FALSE(database.empty());
  UseDatabase(database);
  const std::string state = MakeTempFolder("hcon-crash-state");
  Prepare(state);
  std::map<std::string, std::string> day10, whole, first, second;
  for (const std::string& key : keys_) day10[key] = Csv(key + ".csv");
  const int kinds[] = {4, 5};
  for (int i = 0; i < 2; ++i) {
    whole[keys_[i]] = Export(kinds[i], "202401101200", "202401201259");
    first[keys_[i]] = Export(kinds[i], "202401101200", "202401201159");
    second[keys_[i]] = Export(kinds[i], "202401201200", "202401201259");
    ASSERT_GT(whole[keys_[i]].size(), 1000000u);
  }

  bool finished = false;
  int partial_appends = 0;
  for (int kill_at = 1; !finished && kill_at < 60; ++kill_at) {
    Restore(state);
    extra_env_ = {"HCON_QDX_KILL_AT=" + std::to_string(kill_at)};
    ProgramResult run = Run({}, "2024-01-20 12:00:00");
    finished = run.exit_code == 0;  // every step passed: the hook was never reached
    const bool committed = Settings().find("STARTDATE=202401201200") != std::string::npos;
    if (!finished && !committed && fs::exists(CsvPath("Window_Title_Log.csv")) &&
        !fs::exists(CsvPath("E-Mail_Sending_Log.csv"))) {
      // Between the two appends: as if the kill had come in the middle of the second one.
      WriteFile(CsvPath("E-Mail_Sending_Log.csv"), "\"partial\",\"li");
      ++partial_appends;
    }
    extra_env_.clear();
    run = Run({}, "2024-01-20 13:00:00");
    ASSERT_EQ(run.exit_code, 0) << "after a kill at step " << kill_at << "\n" << run.err;
    for (const std::string& key : keys_) {
      // Committed or not, the two windows meet without a gap or an overlap: the file holds
      // every record of the whole window once (in the order of one export or of two).
      const std::string csv = Csv(key + ".csv");
      ASSERT_TRUE(SortedLines(csv) == SortedLines(whole[key]))
          << key << " after a kill at step " << kill_at << ReadFile(OwnFile("trace1.txt"));
      ASSERT_TRUE(csv == (committed ? first[key] + second[key] : whole[key]))
          << key << " after a kill at step " << kill_at << ReadFile(OwnFile("trace1.txt"));
      ASSERT_TRUE(Csv(key + "1.csv") == day10[key])
          << key << " after a kill at step " << kill_at << ReadFile(OwnFile("trace1.txt"));
      EXPECT_EQ(Csv(key + "2.csv"), key + " day 9\r\n")
          << key << " after a kill at step " << kill_at;
      EXPECT_FALSE(fs::exists(CsvPath(key + "3.csv")));
    }
    EXPECT_FALSE(fs::exists(CsvPath("hcqdxTmp"))) << kill_at;
  }
  EXPECT_TRUE(finished);
  EXPECT_EQ(partial_appends, 1);
  fs::remove_all(state);
}

TEST_F(CrashTest, AKillAtAnyStepOfARunThatAppendsOrStartsWhereToldIsRepaired) {
  const std::string database = CrashDatabase();
  ASSERT_FALSE(database.empty());
  UseDatabase(database);
  const std::string state = MakeTempFolder("hcon-crash-state");
  Prepare(state);
  std::map<std::string, std::string> day10;
  for (const std::string& key : keys_) day10[key] = Csv(key + ".csv");
  const int kinds[] = {4, 5};
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string start;  // where the killed run's window starts
  } cases[] = {
      {"a second run of the day, appending", {}, "202401101200"},
      {"a run given a start time", {"-s", "202401100600"}, "202401100600"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Committed or not, the killed run and the next one (at 19:00) collect from the start up to
    // 18:59 once, after what day 10 held already.
    std::map<std::string, std::vector<std::string>> expected;
    for (int i = 0; i < 2; ++i) {
      expected[keys_[i]] = SortedLines(day10[keys_[i]] + Export(kinds[i], c.start, "202401101859"));
    }
    bool finished = false;
    for (int kill_at = 1; !finished && kill_at < 30; ++kill_at) {
      Restore(state);
      extra_env_ = {"HCON_QDX_KILL_AT=" + std::to_string(kill_at)};
      ProgramResult run = Run(c.args, "2024-01-10 18:00:00");
      finished = run.exit_code == 0;
      extra_env_.clear();
      run = Run({}, "2024-01-10 19:00:00");
      ASSERT_EQ(run.exit_code, 0) << "after a kill at step " << kill_at << "\n" << run.err;
      for (const std::string& key : keys_) {
        ASSERT_TRUE(SortedLines(Csv(key + ".csv")) == expected[key])
            << key << " after a kill at step " << kill_at << ReadFile(OwnFile("trace1.txt"));
        EXPECT_EQ(Csv(key + "1.csv"), key + " day 9\r\n") << kill_at;
        EXPECT_EQ(Csv(key + "2.csv"), key + " day 8\r\n") << kill_at;
      }
      EXPECT_FALSE(fs::exists(OwnFile("hcqdxRun.rec"))) << kill_at;
    }
    EXPECT_TRUE(finished);
  }
  fs::remove_all(state);
}

}  // namespace
}  // namespace hcon_test
