// Collections that meet obstacles: entries planted in the CSV folder by someone who may write
// there, a rotation that cannot complete (a folder in the way, an I/O error on a rename) and
// the order in which the driver makes its steps durable. Whatever happens, no file outside
// the CSV folder changes, nothing in the CSV files is lost or doubled, and the collection goes
// on once the obstacle is gone.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "tests/e2e/collection_fixture.h"

namespace fs = std::filesystem;

namespace hcon_test {
namespace {

bool HaveStrace() { return fs::exists("/usr/bin/strace"); }

class ObstacleTest : public CollectionTest {
 protected:
  const std::vector<std::string> keys_{"Window_Title_Log", "CommandPrompt_Log"};
  const std::vector<int> kinds_{4, 6};

  /// The records of kind `i` from `start` up to the end of `end`'s minute.
  std::string Window(size_t i, const std::string& start, const std::string& end) {
    return Export(kinds_[i], start, end);
  }
};

TEST_F(ObstacleTest, EntriesPlantedInTheCsvFolderChangeNothingOutsideIt) {
  const std::string outside = MakeTempFolder("hcon-outside");
  const struct {
    const char* what;
    std::string plant;  // shell commands run in the CSV folder before the run
  } cases[] = {
      {"a link at the temporary folder", "ln -s '" + outside + "' hcqdxTmp"},
      {"a temporary folder that others may write, with a link at its PromptLog",
       "mkdir -m 777 hcqdxTmp && ln -s '" + outside + "' hcqdxTmp/PromptLog"},
      {"a link at an export file",
       "mkdir hcqdxTmp && ln -s '" + outside + "/victim.txt' hcqdxTmp/Window_Title_Log.csv"},
      {"a forged record of the former place",
       "mkdir hcqdxTmp && printf 'HCON_QDX collection record 1\\nOperationTime=202401190000\\n"
       "Rotate=0\\nRotated=0\\nSaveNumber=3\\nKindMask=1\\nAppend=Window_Title_Log 0\\nEND\\n' "
       "> hcqdxTmp/hcqdxRun.rec"},
      {"a folder at the record's former name", "mkdir -p hcqdxTmp/hcqdxRun.rec"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(CsvPath(""));
    fs::remove_all(outside);
    WriteFile(outside + "/victim.txt", "not the driver's\n");
    WriteFile(outside + "/PromptLog.txt", "not the driver's either\n");
    WriteFile(CsvPath("Window_Title_Log.csv"), "earlier records\r\n");
    Collect(keys_, {{"STARTDATE", "202401200000"}});
    const ProgramResult plant =
        RunProgram("/bin/sh", {"sh", "-c", "cd '" + CsvPath("") + "' && " + c.plant}, {});
    ASSERT_EQ(plant.exit_code, 0) << plant.err;

    ProgramResult run = Run({}, "2024-01-20 12:00:00");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    run = Run({}, "2024-01-20 13:00:00");
    ASSERT_EQ(run.exit_code, 0) << run.err;

    EXPECT_EQ(ReadFile(outside + "/victim.txt"), "not the driver's\n");
    EXPECT_EQ(ReadFile(outside + "/PromptLog.txt"), "not the driver's either\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 2);
    EXPECT_EQ(Csv("Window_Title_Log.csv"), "earlier records\r\n" +
                                               Window(0, "202401200000", "202401201159") +
                                               Window(0, "202401201200", "202401201259"));
    EXPECT_EQ(Csv("CommandPrompt_Log.csv"), Window(1, "202401200000", "202401201159") +
                                                Window(1, "202401201200", "202401201259"));
    EXPECT_FALSE(fs::exists(CsvPath("hcqdxTmp")));
  }
  fs::remove_all(outside);
}

/// A rotating collection of two kinds stopped by an obstacle in the second kind's rotation,
/// then repaired by runs killed at every step and one normal run: every record of every
/// window is in the current files once, and the previous days are whole in the generations.
class RotationObstacleTest : public ObstacleTest {
 protected:
  void SetUp() override {
    ObstacleTest::SetUp();
    Collect(keys_, {{"STARTDATE", "202401190000"}});
    for (const std::string& key : keys_) {
      WriteFile(CsvPath(key + ".csv"), key + " day 19\r\n");
      WriteFile(CsvPath(key + "1.csv"), key + " day 18\r\n");
    }
  }

  /// Runs the day's first collection with `obstacle` in place (it must fail with HCONQDX-006
  /// and the trace line `traced`), then, for every step of the repairing run, that run killed
  /// there and one normal run.
  void ObstructThenRepair(const std::function<void()>& obstacle,
                          const std::function<void()>& remove_obstacle,
                          const std::string& traced_prefix) {
    obstacle();
    ProgramResult run = Run({}, "2024-01-20 12:00:00");
    ASSERT_EQ(run.exit_code, 2) << run.err;
    EXPECT_EQ(EventLog(), StartLine() + ErrorLine("HCONQDX-006"));
    EXPECT_NE(run.err.find(Sjis("ログ取得に失敗しました。\n")), std::string::npos);
    const std::vector<std::string> trace = TraceLines();
    EXPECT_TRUE(std::any_of(trace.begin(), trace.end(), [&](const std::string& line) {
      return line.rfind(traced_prefix, 0) == 0;
    })) << traced_prefix;
    remove_obstacle();

    const std::string state = MakeTempFolder("hcon-obstacle-state");
    fs::copy(CsvPath(""), state + "/csv", fs::copy_options::recursive);
    fs::copy(OwnFile(""), state + "/own", fs::copy_options::recursive);
    const std::string whole[] = {Window(0, "202401190000", "202401201259"),
                                 Window(1, "202401190000", "202401201259")};
    bool finished = false;
    for (int kill_at = 1; !finished && kill_at < 40; ++kill_at) {
      SCOPED_TRACE("killed at step " + std::to_string(kill_at));
      fs::remove_all(CsvPath(""));
      fs::remove_all(OwnFile(""));
      fs::copy(state + "/csv", CsvPath(""), fs::copy_options::recursive);
      fs::copy(state + "/own", OwnFile(""), fs::copy_options::recursive);
      extra_env_ = {"HCON_QDX_KILL_AT=" + std::to_string(kill_at)};
      run = Run({}, "2024-01-20 12:30:00");
      finished = run.exit_code == 0;
      extra_env_.clear();
      run = Run({}, "2024-01-20 13:00:00");
      ASSERT_EQ(run.exit_code, 0) << run.err << ReadFile(OwnFile("trace1.txt"));
      for (size_t i = 0; i < keys_.size(); ++i) {
        ASSERT_EQ(SortedLines(Csv(keys_[i] + ".csv")), SortedLines(whole[i])) << keys_[i];
        ASSERT_EQ(Csv(keys_[i] + "1.csv"), keys_[i] + " day 19\r\n");
        ASSERT_EQ(Csv(keys_[i] + "2.csv"), keys_[i] + " day 18\r\n");
        ASSERT_FALSE(fs::exists(CsvPath(keys_[i] + "3.csv")));
      }
    }
    EXPECT_TRUE(finished);
    fs::remove_all(state);
  }
};

TEST_F(RotationObstacleTest, AFolderAtAGenerationsNameStopsTheRunUntilItIsGone) {
  ObstructThenRepair([&] { fs::create_directories(CsvPath("CommandPrompt_Log2.csv/in")); },
                     [&] { fs::remove_all(CsvPath("CommandPrompt_Log2.csv")); },
                     "Generation Rotation Error [dwRet=5][FileName=C:\\csv logs\\"
                     "CommandPrompt_Log2.csv] [command]");
  // The first kind's rotation was done before the obstacle: it did not rotate twice.
}

TEST_F(RotationObstacleTest, AnIoErrorOnEachRenameOfTheRotationLosesNoDay) {
  if (!HaveStrace()) GTEST_SKIP() << "strace is missing";
  // Two renames per kind: generation 1 to 2, then the current file to 1.
  for (int rename = 1; rename <= 4; ++rename) {
    SCOPED_TRACE("an I/O error on rename " + std::to_string(rename));
    fs::remove_all(CsvPath(""));
    fs::remove(OwnFile("hconqdx.log"));
    fs::remove(OwnFile("trace1.txt"));
    SetUp();
    ObstructThenRepair(
        [&] {
          wrapper_ = {"/usr/bin/strace",
                      "-f",
                      "-o",
                      "/dev/null",
                      "-e",
                      "trace=renameat2",
                      "-e",
                      "inject=renameat2:error=EIO:when=" + std::to_string(rename)};
        },
        [&] { wrapper_.clear(); }, "Generation Rotation Error [dwRet=1117][FileName=");
    if (HasFatalFailure()) return;
  }
}

/// The system calls of the driver process, with the paths of their descriptors.
struct Call {
  std::string name;
  std::string text;
};

std::vector<Call> TracedCalls(const std::string& log, const std::string& driver_pid) {
  std::vector<Call> calls;
  std::istringstream lines(log);
  std::string line;
  const std::regex call("^(\\d+) +([a-z0-9_]+)\\((.*)$");
  std::smatch match;
  while (std::getline(lines, line)) {
    if (std::regex_match(line, match, call) && match[1] == driver_pid) {
      calls.push_back({match[2], match[3]});
    }
  }
  return calls;
}

TEST_F(ObstacleTest, EveryCommitPointIsDurableBeforeTheNextStep) {
  if (!HaveStrace()) GTEST_SKIP() << "strace is missing";
  Collect(keys_, {{"STARTDATE", "202401190000"}});
  WriteFile(CsvPath("Window_Title_Log.csv"), "day 19\r\n");
  const std::string log = machine_.root() + "/strace.log";
  wrapper_ = {"/usr/bin/strace",
              "-f",
              "-y",
              "-o",
              log,
              "-e",
              "trace=execve,mkdir,mkdirat,openat,rename,renameat,renameat2,unlink,unlinkat,"
              "fsync,fdatasync"};
  const ProgramResult run = Run({}, "2024-01-20 12:00:00");
  wrapper_.clear();
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string text = ReadFile(log);
  // The driver is the process that executes HCON_QDX.
  std::smatch match;
  ASSERT_TRUE(
      std::regex_search(text, match, std::regex("\\n?(\\d+) +execve\\(\"[^\"]*/HCON_QDX\"")));
  const std::vector<Call> calls = TracedCalls(text, match[1]);

  const std::string csv_folder = fs::canonical(CsvPath("")).string();
  const std::string own_folder = fs::canonical(OwnFile("")).string();
  auto synced_between = [&](size_t made, size_t next, const std::string& folder) {
    for (size_t i = made + 1; i < next && i < calls.size(); ++i) {
      if (calls[i].name == "fsync" && calls[i].text.find("<" + folder + ">") != std::string::npos) {
        return true;
      }
    }
    return false;
  };
  auto is = [](const Call& call, const char* prefix, const char* text) {
    return call.name.rfind(prefix, 0) == 0 && call.text.find(text) != std::string::npos;
  };
  auto is_step = [&](const Call& c) {
    return is(c, "rename", "") || is(c, "unlink", "") || is(c, "mkdir", "") ||
           is(c, "openat", "O_CREAT");
  };
  auto first = [&](size_t from, const std::function<bool(const Call&)>& match) {
    for (size_t i = from; i < calls.size(); ++i) {
      if (match(calls[i])) return i;
    }
    return calls.size();
  };
  auto last_before = [&](size_t end, const std::function<bool(const Call&)>& match) {
    for (size_t i = std::min(end, calls.size()); i-- > 0;) {
      if (match(calls[i])) return i;
    }
    return calls.size();
  };
  auto record_rename = [&](const Call& c) { return is(c, "rename", "/hcqdxRun.rec\""); };
  auto settings_rename = [&](const Call& c) { return is(c, "rename", "/hcon_qdxbkup.ini\""); };

  // 1. The temporary folder is in the CSV folder before the record is written.
  const size_t made_folder = first(0, [&](const Call& c) { return is(c, "mkdir", "hcqdxTmp"); });
  const size_t record_open =
      first(made_folder, [&](const Call& c) { return is(c, "openat", "hcqdxRun.rec.new"); });
  ASSERT_LT(record_open, calls.size());
  EXPECT_TRUE(synced_between(made_folder, record_open, csv_folder)) << "the temporary folder";
  // 2. Every write of the record is in the own folder before the next step.
  int records = 0;
  for (size_t i = first(0, record_rename); i < calls.size(); i = first(i + 1, record_rename)) {
    ++records;
    EXPECT_TRUE(synced_between(i, first(i + 1, is_step), own_folder)) << "record write " << records;
  }
  EXPECT_EQ(records, 2);  // the plan, then the rotation done
  // 3. The whole rotation is in the CSV folder before the record says it is done.
  const size_t second_record = first(first(0, record_rename) + 1, record_rename);
  const size_t last_rotation = last_before(
      second_record, [&](const Call& c) { return is(c, "renameat2", "Window_Title_Log1.csv"); });
  ASSERT_LT(last_rotation, second_record);
  EXPECT_TRUE(synced_between(last_rotation, second_record, csv_folder)) << "the rotation";
  // 4. The current files the merge created are in the CSV folder before STARTDATE moves on.
  const size_t commit = first(0, settings_rename);
  const size_t last_merge = last_before(commit, [&](const Call& c) {
    return is(c, "openat", "O_CREAT") && c.text.find("hcqdxTmp") == std::string::npos &&
           c.text.find("_Log.csv\"") != std::string::npos;
  });
  ASSERT_LT(last_merge, commit);
  EXPECT_TRUE(synced_between(last_merge, commit, csv_folder)) << "the merge";
  // 5. The new STARTDATE is in the own folder before the record goes.
  const size_t record_removed =
      first(commit, [&](const Call& c) { return is(c, "unlink", "hcqdxRun.rec\""); });
  ASSERT_LT(record_removed, calls.size());
  EXPECT_TRUE(synced_between(commit, record_removed, own_folder)) << "the settings file";
}

}  // namespace
}  // namespace hcon_test
