// The collection driver under Windows ended from outside while its export runs: killed as
// Task Manager's "End task" kills it, and stopped by Ctrl+C in its console. A stand-in export
// (hcon_waiting_export) records its process id and waits, so that the test acts while it runs.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "tests/e2e_win32/program_fixture.h"
#include "tests/support/win32/started_program.h"

namespace hcon_test {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kRunning = 4;
// What Windows leaves for a console program that Ctrl+C ended (the stand-in leaves it too).
constexpr int kStatusControlCExit = static_cast<int>(0xC000013A);

class TerminationTest : public CollectionTest {
 protected:
  /// Puts the stand-in, or the export command again, beside the driver.
  void UseWaitingExport() {
    fs::copy_file(BinDir() + "/hcon_waiting_export.exe", OwnFile("hcon_qdxbkup.exe"),
                  fs::copy_options::overwrite_existing);
    fs::remove(OwnFile("export.pid"));
  }
  void UseExportCommand() {
    fs::copy_file(BinDir() + "/hcon_qdxbkup.exe", OwnFile("hcon_qdxbkup.exe"),
                  fs::copy_options::overwrite_existing);
  }

  /// The driver, started beside the test, in a console of its own when `own_console` is set.
  std::unique_ptr<StartedProgram> StartDriver(const std::vector<std::string>& env,
                                              bool own_console) {
    const std::string program = OwnFile("HCON_QDX.exe");
    return std::make_unique<StartedProgram>(program, std::vector<std::string>{program}, env,
                                            own_console);
  }

  /// Waits (at most 10 s) until the stand-in export runs; null when it did not start.
  std::unique_ptr<WatchedProcess> AwaitExport() {
    const std::string pid_file = OwnFile("export.pid");
    for (int i = 0; i < 200 && !fs::exists(pid_file); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!fs::exists(pid_file)) return nullptr;
    return std::make_unique<WatchedProcess>(std::stoul(ReadFile(pid_file)));
  }

  std::string Trace() { return ReadFile(OwnFile("trace1.txt")); }
};

TEST_F(TerminationTest, TheExportEndsWithAKilledDriver) {
  WriteSettings(CollectionLines(), "Window_Title_Log=ON\r\n");
  UseWaitingExport();
  const auto driver = StartDriver({}, false);
  const auto export_process = AwaitExport();
  ASSERT_NE(export_process, nullptr) << driver->Wait(0).err << Trace();
  driver->Kill();
  EXPECT_EQ(driver->Wait(5000).exit_code, 1);
  EXPECT_TRUE(export_process->EndsWithin(1000));
}

// Ctrl+C reaches the driver and its export alike. The run ends in order whether the export
// ends at once or ignores the event (the driver then ends it after 5 s): the services it
// stopped are started again, the record of the run stays, and the next run collects the window
// once, the earlier day's file rotated once.
TEST_F(TerminationTest, CtrlCAtAnExportEndsTheRunInOrder) {
  const auto level_control = MakeService("vkv21sj1");
  const auto roveza = MakeService("vkv21sj0");
  level_control->Start();
  roveza->Start();
  const struct {
    const char* what;
    std::vector<std::string> env;
    int export_exit;
    bool control_services;
  } cases[] = {
      {"an export that ends", {}, kStatusControlCExit, true},
      {"an export that ignores it", {"HCON_WAITING_EXPORT_IGNORES_CTRL_C=1"}, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(machine_.DriveC("csv"));
    fs::remove(OwnFile("trace1.txt"));
    fs::remove(OwnFile("hconqdx.log"));
    WriteFile(machine_.DriveC("services.log"), "");
    WriteFile(CsvFile("Window_Title_Log.csv"), "earlier day\r\n");
    WriteSettings(CollectionLines(c.control_services ? "QDXSERVICESETTING=1\r\n" : ""),
                  "Window_Title_Log=ON\r\n");
    UseWaitingExport();
    const auto driver = StartDriver(c.env, true);
    const auto export_process = AwaitExport();
    ASSERT_NE(export_process, nullptr) << driver->Wait(0).err << Trace();
    ASSERT_EQ(driver->PressCtrlC(), 0);
    const ProgramResult result = driver->Wait(15000);
    EXPECT_EQ(result.exit_code, 2) << Trace();
    ASSERT_TRUE(export_process->EndsWithin(0));
    EXPECT_EQ(static_cast<int>(export_process->ExitCode()), c.export_exit);
    EXPECT_EQ(result.err, Crlf(Sjis("ログ取得に失敗しました。\n")));
    const std::string trace = Trace();
    EXPECT_NE(trace.find("Terminate Signal Received [Signal=2] [command.cpp "), std::string::npos)
        << trace;
    EXPECT_EQ(trace.find("Back Up Command Error"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("BackUp Command Error"), std::string::npos) << trace;
    EXPECT_EQ(ReadFile(OwnFile("hconqdx.log")), StartLine() + ErrorLine("HCONQDX-006"));
    EXPECT_EQ(ServiceLog(), c.control_services ? "vkv21sj1 stop\r\nvkv21sj0 stop\r\n"
                                                 "vkv21sj1 start\r\nvkv21sj0 start\r\n"
                                               : "");
    EXPECT_EQ(level_control->State(), kRunning);
    EXPECT_EQ(roveza->State(), kRunning);
    EXPECT_TRUE(fs::exists(OwnFile("hcqdxRun.rec")));

    UseExportCommand();
    WriteSettings(CollectionLines(), "Window_Title_Log=ON\r\n");
    const ProgramResult next = Run();
    ASSERT_EQ(next.exit_code, 0) << next.err << Trace();
    EXPECT_EQ(ReadFile(CsvFile("Window_Title_Log1.csv")), "earlier day\r\n");
    EXPECT_FALSE(fs::exists(CsvFile("Window_Title_Log2.csv")));
    const std::string collected = ReadFile(CsvFile("Window_Title_Log.csv"));
    EXPECT_NE(collected, "");
    EXPECT_TRUE(collected == ExportUpToNewStartDate(4));
    EXPECT_FALSE(fs::exists(OwnFile("hcqdxRun.rec")));
    EXPECT_FALSE(fs::exists(CsvFile("hcqdxTmp")));
  }
}

}  // namespace
}  // namespace hcon_test
