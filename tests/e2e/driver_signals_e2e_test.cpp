// The driver ended from outside: killed while its export runs, asked to stop (a systemd stop,
// Ctrl+C, a closed terminal) at an export or after its commit, killed while the product's
// services are stopped, and a service manager that cannot be reached.
#include <algorithm>
#include <filesystem>

#include "tests/e2e/collection_fixture.h"

namespace fs = std::filesystem;

namespace hcon_test {
namespace {

using Strings = std::vector<std::string>;

class SignalTest : public CollectionTest {
 protected:
  /// Runs `script` in a shell in which `driver [COMMAND...]` starts the installed driver under
  /// faketime at `fake_time` with the test's environment (run by COMMAND when given), and
  /// `driver_of PID` names the driver that PID started.
  ProgramResult RunScript(const std::string& fake_time, const std::string& script) {
    std::string driver = "driver() { \"$@\" env LC_ALL=C TZ=UTC HCON_ROOT='" + machine_.root() +
                         "' ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0";
    for (const std::string& entry : extra_env_) driver += " '" + entry + "'";
    driver += " faketime '" + fake_time + "' '" + OwnFile("HCON_QDX") + "'; }\n";
    // faketime (and strace) start the driver as their child: `driver_of PID` finds it.
    driver +=
        "driver_of() { for c in $(pgrep -P $1); do\n"
        "  if [ \"$(cat /proc/$c/comm)\" = HCON_QDX ]; then echo $c; return; fi; driver_of $c\n"
        "done; }\n";
    return RunProgram("/bin/sh", {"sh", "-c", driver + script}, {});
  }

  /// The export command is replaced by a stand-in that writes its process number to
  /// export.pid (in the machine folder) and then waits, doing `before_wait` first.
  std::string PidFile() const { return machine_.root() + "/export.pid"; }
  void WaitingExport(const std::string& before_wait = "") {
    WrapExport(before_wait + "\necho $$ > '" + PidFile() + "'\nexec sleep 30");
  }
  /// Shell code that waits (at most 10 s) until the stand-in export has started.
  std::string AwaitExport() const {
    return "i=0; while [ ! -s '" + PidFile() +
           "' ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n";
  }
  /// Shell code that prints "gone" when the stand-in export no longer runs, else "alive".
  std::string ExportGone() const {
    return "e=$(cat '" + PidFile() +
           "'); s=$(awk '{print $3}' /proc/$e/stat 2>/dev/null)\n"
           "if [ -z \"$s\" ] || [ \"$s\" = Z ]; then echo gone; else echo alive; kill -9 $e; fi\n";
  }
};

TEST_F(SignalTest, TheExportDiesWithAKilledDriver) {
  Collect({"Window_Title_Log"});
  WaitingExport();
  const ProgramResult result =
      RunScript("2024-01-20 12:00:00", "driver & d=$!\n" + AwaitExport() +
                                           "kill -9 $(driver_of $d); wait $d\n"
                                           "sleep 1\n" +
                                           ExportGone());
  EXPECT_EQ(result.out, "gone\n") << result.err;
}

TEST_F(SignalTest, ATerminationAtAnExportEndsTheRunInOrder) {
  const struct {
    int signal;
    std::string ignore;  // the stand-in export's own reaction
  } cases[] = {
      {15, ""},
      {2, ""},
      {1, ""},
      {15, "trap '' TERM"},  // an export that ignores the request is killed after 5 s
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("signal " + std::to_string(c.signal) + " " + c.ignore);
    fs::remove_all(CsvPath(""));
    fs::remove(OwnFile("trace1.txt"));
    fs::remove(OwnFile("hconqdx.log"));
    fs::remove(PidFile());
    Collect({"Window_Title_Log"}, {{"QDXSERVICESETTING", "1"}, {"STARTDATE", "202401200000"}});
    WaitingExport(c.ignore);
    const ProgramResult result =
        RunScript("2024-01-20 12:00:00",
                  "driver & d=$!\n" + AwaitExport() + "kill -" + std::to_string(c.signal) +
                      " $(driver_of $d); wait $d; echo \"exit $?\"\n" + ExportGone());
    EXPECT_EQ(result.out, "exit 2\ngone\n") << result.err;
    const Strings trace = TraceLines();
    EXPECT_TRUE(Traced(
        trace, "Terminate Signal Received [Signal=" + std::to_string(c.signal) + "] [command]"))
        << ReadFile(OwnFile("trace1.txt"));
    EXPECT_FALSE(std::any_of(trace.begin(), trace.end(), [](const std::string& line) {
      return line.rfind("Back Up Command Error", 0) == 0;
    }));
    EXPECT_EQ(EventLog(), StartLine() + ErrorLine("HCONQDX-006"));
    EXPECT_EQ(ServiceState("vkv21sj1"), "00000004");
    EXPECT_EQ(ServiceState("vkv21sj0"), "00000004");
    EXPECT_FALSE(fs::exists(OwnFile("hconqdx.svc")));
    EXPECT_TRUE(fs::exists(OwnFile("hcqdxRun.rec")));  // for the next run's repair

    WrapExport("");
    const ProgramResult next = Run({}, "2024-01-20 13:00:00");
    ASSERT_EQ(next.exit_code, 0) << next.err;
    EXPECT_EQ(Csv("Window_Title_Log.csv"), Export(4, "202401200000", "202401201259"));
  }
}

TEST_F(SignalTest, ATerminationAfterTheCommitWaitsForTheCleanUp) {
  if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "strace is missing";
  Collect({"Window_Title_Log"}, {{"STARTDATE", "202401200000"}});
  // Every unlink of the driver (the record's removal after the commit among them) is slowed
  // down, so the request comes while the clean-up is under way.
  const ProgramResult result = RunScript(
      "2024-01-20 12:00:00",
      "driver strace -o /dev/null -e trace=unlink -e inject=unlink:delay_enter=1500000 & s=$!\n"
      "i=0; until grep -q STARTDATE=202401201200 '" +
          OwnFile("hcon_qdxbkup.ini") +
          "' || [ $i -ge 400 ]; do sleep 0.05; i=$((i+1)); done\n"
          "kill -TERM $(driver_of $s); wait $s; echo \"exit $?\"\n");
  // The export's console lines come first: the script's own line is the last.
  EXPECT_EQ(result.out.substr(result.out.rfind('\n', result.out.size() - 2) + 1), "exit 0\n")
      << result.err;
  EXPECT_EQ(EventLog(), StartLine() + SuccessLine());
  EXPECT_FALSE(fs::exists(OwnFile("hcqdxRun.rec")));
  EXPECT_FALSE(fs::exists(CsvPath("hcqdxTmp")));
  EXPECT_EQ(Csv("Window_Title_Log.csv"), Export(4, "202401200000", "202401201159"));
}

TEST_F(SignalTest, ServicesLeftStoppedByAKilledRunAreStartedByAnyLaterRun) {
  const struct {
    const char* what;
    QdxValues settings;
    std::vector<std::string> kinds;
    int exit_code;
  } cases[] = {
      {"without service control", {{"QDXSERVICESETTING", "0"}}, {"Window_Title_Log"}, 0},
      {"refused by the date check", {{"STARTDATE", "202501010000"}}, {"Window_Title_Log"}, 2},
      {"with every kind off", {}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Killed after the stop, at its export: the services stay stopped.
    Collect({"Window_Title_Log"}, {{"QDXSERVICESETTING", "1"}, {"STARTDATE", "202401200000"}});
    extra_env_ = {"HCON_QDX_KILL_AT=2"};
    ProgramResult run = Run({}, "2024-01-20 12:00:00");
    extra_env_.clear();
    ASSERT_NE(run.exit_code, 0);
    ASSERT_EQ(ServiceState("vkv21sj1"), "00000001");
    ASSERT_EQ(ServiceState("vkv21sj0"), "00000001");
    ASSERT_TRUE(fs::exists(OwnFile("hconqdx.svc")));

    Collect(c.kinds, c.settings);
    run = Run({}, "2024-01-20 13:00:00");
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    EXPECT_EQ(ServiceState("vkv21sj1"), "00000004");
    EXPECT_EQ(ServiceState("vkv21sj0"), "00000004");
    EXPECT_FALSE(fs::exists(OwnFile("hconqdx.svc")));
    fs::remove(OwnFile("hcqdxRun.rec"));
  }
}

TEST_F(SignalTest, AServiceManagerOutOfReachIsNoStoppedService) {
  const struct {
    const char* what;
    std::string systemctl;
    std::string traced;
  } cases[] = {
      {"out of reach", "exit 1", "Service Manager Error [dwRet=1722] [common]"},
      {"no such unit", "[ \"$3\" = LoadState ] && { echo not-found; exit 0; }; echo active",
       "Service Open Error [dwRet=1060] [common]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(CsvPath(""));
    fs::remove(OwnFile("trace1.txt"));
    WriteServices(ServiceSection("vkv21sj1", "\"Unit\"=\"level.service\"\n") +
                  ServiceSection("vkv21sj0", "\"Unit\"=\"doroveza.service\"\n"));
    const std::string bin = machine_.root() + "/bin";
    WriteFile(bin + "/systemctl", "#!/bin/sh\n" + c.systemctl + "\n");
    fs::permissions(bin + "/systemctl", fs::perms::owner_all);
    extra_env_ = {"PATH=" + bin + ":/usr/bin:/bin"};
    Collect({"Window_Title_Log"}, {{"QDXSERVICESETTING", "1"}});
    const ProgramResult run = Run({}, "2024-01-20 12:00:00");
    extra_env_.clear();
    EXPECT_EQ(run.exit_code, 2);
    const Strings trace = TraceLines();
    EXPECT_TRUE(Traced(trace, c.traced)) << ReadFile(OwnFile("trace1.txt"));
    EXPECT_TRUE(Traced(trace, "Kelvora Wardline KVLevelControl Service Stop Error [command]"));
    EXPECT_FALSE(fs::exists(CsvPath("hcqdxTmp/Window_Title_Log.csv")));  // no export ran
    EXPECT_FALSE(fs::exists(CsvPath("Window_Title_Log.csv")));
  }
}

}  // namespace
}  // namespace hcon_test
