// Whole-program tests of settings and session files that are no plain files: a device that
// never ends, a FIFO that never answers, a file too big to be settings. The run ends at once
// with a message naming the file instead of hanging or growing without bound.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "export/messages/message_catalogue.h"
#include "tests/e2e/export_command_fixture.h"
#include "tests/support/device_files.h"

namespace hcon_test {
namespace {

class ExportSettingsFileTest : public ExportCommandTest {
 protected:
  ProgramResult RunKind1() {
    return Run(
        {"QDXDB", "ADMIN", "admin-pass", "202401010000", "202401312359", "1", "C:\\out\\App.csv"});
  }
};

TEST_F(ExportSettingsFileTest, SettingsFileThatIsNoPlainFileIsRefused) {
  MakeFifo(machine_.DriveC("hcon/fifo.ini"));
  WriteFile(machine_.DriveC("hcon/huge.ini"), "[ADO]\r\n" + std::string(5 << 20, ';'));
  for (const std::string& path : {std::string("/dev/zero"), std::string("C:\\\\hcon\\\\fifo.ini"),
                                  std::string("C:\\\\hcon\\\\huge.ini")}) {
    SCOPED_TRACE(path);
    machine_.WriteRegistry(
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnell\\VKV01Device\\Service]\n"
        "\"DBINIPATH\"=\"" +
        path + "\"\n");
    ProgramResult result = RunKind1();
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("Fatal Error: the settings file "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Fatal Error: GetDBConnStr failed\n"), std::string::npos);
  }
}

TEST_F(ExportSettingsFileTest, SessionFileThatIsNoPlainFileFailsTheGuard) {
  ASSERT_TRUE(UseSampleDatabase(Backend::kSqlite, 1));
  // A database server version old enough to make the guard read the session list.
  WriteServiceKey(
      "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnell\\TOLBARN\\SETUP\\Server]\n"
      "\"Version\"=hex:00,00,00,09\n");
  MakeFifo(machine_.DriveC("utmp.fifo"));
  for (const std::string& utmp : {std::string("/dev/zero"), machine_.DriveC("utmp.fifo")}) {
    SCOPED_TRACE(utmp);
    ProgramResult result = Run(
        {"QDXDB", "ADMIN", "admin-pass", "202401010000", "202401312359", "1", "C:\\out\\App.csv"},
        {"HCON_UTMP=" + utmp});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, qdxbkup::FormatMessageId(88) + "\n");
  }
}

// A run asks the registry and the settings file a dozen times each: it opens each once. The
// files are dated back as files written well before a run are (a file changed in the clock
// tick of its read is read again).
TEST_F(ExportSettingsFileTest, OneRunOpensTheRegistryAndTheSettingsFileOnce) {
  const std::string strace = "/usr/bin/strace";
  if (!std::filesystem::exists(strace)) GTEST_SKIP() << "strace is not installed";
  ASSERT_TRUE(UseSampleDatabase(Backend::kSqlite));
  WriteServiceKey("\"TraceLogBK\"=dword:00000005\n");  // every trace record asks the level
  const std::string settings = machine_.DriveC("hcon/db.ini");
  for (const std::string& file : {machine_.RegistryPath(), settings}) {
    std::filesystem::last_write_time(
        file, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
  }
  const std::string log = machine_.root() + "/opens.txt";
  std::vector<std::string> argv = {strace, "-f", "-qq", "-e", "trace=open,openat", "-o", log};
  for (const std::string& arg : Argv({"QDXDB", "ADMIN", "admin-pass", "202401010000",
                                      "202401312359", "1", "C:\\out\\App.csv"})) {
    argv.push_back(arg);
  }
  // The leak check cannot run under a tracer.
  ProgramResult result = RunProgram(strace, argv, Environment({"ASAN_OPTIONS=detect_leaks=0"}));
  ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
  const std::string opens = ReadFile(log);
  auto count = [&opens](const std::string& path) {
    size_t found = 0;
    for (size_t at = opens.find('"' + path + '"'); at != std::string::npos;
         at = opens.find('"' + path + '"', at + 1)) {
      ++found;
    }
    return found;
  };
  EXPECT_EQ(count(machine_.RegistryPath()), 1u) << opens;
  EXPECT_EQ(count(settings), 1u) << opens;
}

}  // namespace
}  // namespace hcon_test
