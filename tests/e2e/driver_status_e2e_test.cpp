// "HCON_QDX --status": what the last run left, read without a lock, a trace or an event line,
// after a successful, a failed and a killed run, and while a run is under way.
#include <filesystem>

#include "tests/e2e/collection_fixture.h"

namespace fs = std::filesystem;

namespace hcon_test {
namespace {

// Runs the driver's `--status` mode on the collection fixture's machine folder and checks what it
// reports after succeeded, failed, killed and in-progress runs.
class StatusTest : public CollectionTest {
 protected:
  /// The status command's output, with the files it must not change compared around it.
  ProgramResult Status(const std::vector<std::string>& env = {"LC_ALL=C"}) {
    // Snapshots of the trace and event log so Status can check they are unchanged.
    const std::string trace = ReadFile(OwnFile("trace1.txt"));
    const std::string log = ReadFile(OwnFile("hconqdx.log"));
    std::vector<std::string> full = env;
    // HCON_ROOT is always added after the caller's variables, so the status reads this test's
    // machine folder.
    full.push_back("HCON_ROOT=" + machine_.root());
    const ProgramResult result = RunProgram(OwnFile("HCON_QDX"), {"HCON_QDX", "--status"}, full);
    EXPECT_EQ(ReadFile(OwnFile("trace1.txt")), trace);
    EXPECT_EQ(ReadFile(OwnFile("hconqdx.log")), log);
    return result;
  }
  // Plain substring search over standard output.
  static bool Has(const ProgramResult& result, const std::string& text) {
    return result.out.find(text) != std::string::npos;
  }
};

TEST_F(StatusTest, AfterASuccessfulRunItReportsTheRunAndTheFilesWithExitCodeZero) {
  // The runs below pass a fixed time, which needs faketime.
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is missing";
  Collect({"Window_Title_Log", "Printing_Log"}, {{"STARTDATE", "202401200000"}});
  ASSERT_EQ(Run({}, "2024-01-20 12:00:00").exit_code, 0);
  WriteFile(CsvPath("Window_Title_Log2.csv"), "older\r\n");
  WriteFile(CsvPath("Window_Title_Log_with_URL1.csv"), "another kind\r\n");

  const ProgramResult status = Status();
  EXPECT_EQ(status.exit_code, 0) << status.out << status.err;
  EXPECT_EQ(status.err, "");
  const std::string size = std::to_string(fs::file_size(CsvPath("Window_Title_Log.csv")));
  // STARTDATE moves from the collected 202401200000 to the run time 202401201200 after the success
  // at 12:00.
  for (const std::string& line :
       {"Machine folder:   " + machine_.root() + "\n",
        std::string("Driver folder:    C:\\HCONQDX\\ ("),
        std::string("Settings file:    C:\\HCONQDX\\hcon_qdxbkup.ini\n"),
        std::string("STARTDATE:        202401201200 ("),
        "Last run:         succeeded (" + SuccessLine().substr(0, SuccessLine().size() - 2) + ")\n",
        std::string("Run in progress:  no\n"), std::string("Enabled kinds:    2\n"),
        "  Window_Title_Log: " + size + " bytes; generations 2\n",
        std::string("  Printing_Log: 0 bytes; no generations\n")}) {
    EXPECT_TRUE(Has(status, line)) << line << "\n" << status.out;
  }
  // A run that ended normally leaves neither a run record nor a services marker to report.
  EXPECT_FALSE(Has(status, "Interrupted run"));
  EXPECT_FALSE(Has(status, "Services marker"));

  // Under a UTF-8 locale the event line comes out in UTF-8.
  const ProgramResult utf8 = Status({"LC_ALL=C.UTF-8"});
  EXPECT_TRUE(Has(utf8, "処理が正常終了しました")) << utf8.out;
}

TEST_F(StatusTest, WithoutASuccessfulLastRunItExitsWithOne) {
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is missing";
  Collect({"Window_Title_Log"}, {{"STARTDATE", "202401200000"}});
  const ProgramResult none = Status();
  EXPECT_EQ(none.exit_code, 1);
  // Before any run there is no event log, so the last result is unknown and the exit code is 1.
  EXPECT_TRUE(Has(none, "Last run:         unknown (no event log)\n")) << none.out;

  WrapExport("exit 1");
  // The wrapped export exits 1, so the run fails with code 2 and the status must report
  // HCONQDX-006 and exit 1.
  ASSERT_EQ(Run({}, "2024-01-20 12:00:00").exit_code, 2);
  const ProgramResult failed = Status();
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_TRUE(Has(failed, "Last run:         failed, error code HCONQDX-006 (")) << failed.out;
  // The failed run leaves STARTDATE at 202401200000, whereas the successful run above moved it to
  // the run time.
  EXPECT_TRUE(Has(failed, "STARTDATE:        202401200000 (")) << failed.out;
}

TEST_F(StatusTest, AfterAKilledRunItShowsTheRecordAndTheServicesMarker) {
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is missing";
  Collect({"Window_Title_Log"}, {{"STARTDATE", "202401200000"}});
  // HCON_QDX_KILL_AT=1 makes the run end abnormally, leaving its record hcqdxRun.rec behind.
  extra_env_.push_back("HCON_QDX_KILL_AT=1");
  ASSERT_NE(Run({}, "2024-01-20 12:00:00").exit_code, 0);
  ASSERT_TRUE(fs::exists(OwnFile("hcqdxRun.rec")));
  // The services marker is written by hand with the killed run's time.
  WriteFile(OwnFile("hconqdx.svc"), "202401201200\r\n");

  const ProgramResult status = Status();
  EXPECT_EQ(status.exit_code, 1);
  EXPECT_TRUE(Has(status, "Last run:         started and never ended: killed (")) << status.out;
  EXPECT_TRUE(
      Has(status, "Interrupted run:  C:\\HCONQDX\\hcqdxRun.rec: OperationTime 202401201200"))
      << status.out;
  EXPECT_TRUE(Has(status, "Services marker:  C:\\HCONQDX\\hconqdx.svc: the run at 202401201200"))
      << status.out;
  EXPECT_TRUE(fs::exists(OwnFile("hcqdxRun.rec")));  // nothing deleted
  EXPECT_TRUE(fs::exists(OwnFile("hconqdx.svc")));
}

TEST_F(StatusTest, DuringARunItSaysSoWithoutTakingTheLock) {
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is missing";
  Collect({"Window_Title_Log"}, {{"STARTDATE", "202401200000"}});
  // The 11:00 success gives the status a previous result to report while the 12:00 run is under
  // way.
  const ProgramResult earlier = Run({}, "2024-01-20 11:00:00");  // a run that succeeded before
  ASSERT_EQ(earlier.exit_code, 0) << earlier.err;
  const std::string started = machine_.root() + "/export.started";
  const std::string go = machine_.root() + "/export.go";
  // The stand-in export waits (at most 10 s) until the status has been taken, then exports.
  WrapExport("touch '" + started + "'\ni=0; while [ ! -e '" + go +
             "' ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done");
  // Shell prefix shared by the background run and the status call; TZ=UTC fixes the time seen
  // under faketime.
  const std::string env = "env LC_ALL=C TZ=UTC HCON_ROOT='" + machine_.root() +
                          "' ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 ";
  const std::string driver = "'" + OwnFile("HCON_QDX") + "'";
  // Starts the 12:00 run in the background, waits up to 10 s (200 × 0.05 s) for the export's
  // started file, runs the status and prints its exit code, releases the export and prints the
  // run's exit code.
  const ProgramResult result =
      RunProgram("/bin/sh", {"sh", "-c",
                             env + "faketime '2024-01-20 12:00:00' " + driver +
                                 " >/dev/null 2>&1 & d=$!\n" + "i=0; while [ ! -e '" + started +
                                 "' ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n" + env +
                                 driver + " --status; echo \"status $?\"\ntouch '" + go +
                                 "'; wait $d; echo \"run $?\"\n"});
  EXPECT_TRUE(Has(result, "Run in progress:  yes\n")) << result.out << result.err;
  EXPECT_TRUE(Has(result, "Last run:         started, still running (")) << result.out;
  EXPECT_TRUE(
      Has(result, "Interrupted run:  C:\\HCONQDX\\hcqdxRun.rec: OperationTime 202401201200"))
      << result.out;
  // A run under way has no result yet: the check answers for the run before it.
  EXPECT_TRUE(Has(result, "Run before it:")) << result.out;
  // The lock stayed with the run, which went on to succeed.
  EXPECT_TRUE(Has(result, "status 0\nrun 0\n")) << result.out;
  // Two start and success pairs: the 11:00 run and the background run.
  EXPECT_EQ(EventLog(), StartLine() + SuccessLine() + StartLine() + SuccessLine());

  const ProgramResult after = Status();
  EXPECT_TRUE(Has(after, "Run in progress:  no\n")) << after.out;
  EXPECT_EQ(after.exit_code, 0);
}

}  // namespace
}  // namespace hcon_test
