#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/driver_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/signalled_program.h"

namespace hcon_test {
namespace {

namespace fs = std::filesystem;

TEST_F(DriverTest, TraceRotatesExactlyAfter1024000Bytes) {
  WriteFile(OwnFile("trace1.txt"), std::string(1024000, 'a'));
  WriteFile(OwnFile("trace3.txt"), "oldest");
  ProgramResult result = Run();
  EXPECT_EQ(result.exit_code, 0);
  // The first line still went into the full file; the second one rotated it.
  const std::string rotated = ReadFile(OwnFile("trace2.txt"));
  EXPECT_EQ(rotated.substr(0, 1024000), std::string(1024000, 'a'));
  EXPECT_NE(rotated.find("Start(HCON_QDX Version 1.0.0) [Main.cpp "), std::string::npos);
  EXPECT_EQ(std::count(rotated.begin(), rotated.end(), '\n'), 1);
  EXPECT_FALSE(fs::exists(OwnFile("trace3.txt")));
  std::vector<std::string> lines = TraceLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("Operation Time ", 0), 0u);
  EXPECT_EQ(lines.back(), "END [Main]");
}

TEST_F(DriverTest, AnUnopenableTraceEndsTheRunAtOnce) {
  fs::create_directory(OwnFile("trace1.txt"));  // cannot be opened, whoever runs the test
  ProgramResult result = Run();
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.err, "Log file Can't Open.\n");
  EXPECT_FALSE(fs::exists(OwnFile("hconqdx.log")));
}

TEST_F(DriverTest, AReadOnlyOwnFolderEndsTheRunAtOnce) {
  // The driver runs as "nobody": it may read the machine folder and take the instance lock,
  // but the own folder, made by root, takes no file of its.
  for (const auto& entry : fs::recursive_directory_iterator(machine_.root())) {
    if (entry.is_symlink()) continue;
    fs::permissions(entry.path(),
                    entry.is_directory() ? fs::perms::others_read | fs::perms::others_exec
                                         : fs::perms::others_read,
                    fs::perm_options::add);
  }
  fs::permissions(machine_.root(), fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::add);
  fs::create_directories(machine_.root() + "/run");
  WriteFile(machine_.root() + "/run/HCONQDX.lock", "");
  fs::permissions(machine_.root() + "/run/HCONQDX.lock", fs::perms::others_read,
                  fs::perm_options::add);
  const std::string program = OwnFile("HCON_QDX");
  ProgramResult result =
      RunProgramAsNobody(program, {program}, {"LC_ALL=C", "HCON_ROOT=" + machine_.root()});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.err, "Log file Can't Open.\n");
  EXPECT_FALSE(fs::exists(OwnFile("hconqdx.log")));
  EXPECT_FALSE(fs::exists(OwnFile("trace1.txt")));
}

TEST_F(DriverTest, AnUnwritableEventLogIsTracedAndTheRunGoesOn) {
  fs::create_directory(OwnFile("hconqdx.log"));
  WriteSettings({{"STARTDATE", std::nullopt}});
  ProgramResult result = Run();
  EXPECT_EQ(result.exit_code, 2);
  std::vector<std::string> lines = TraceLines();
  EXPECT_THAT(lines, ::testing::Contains(
                         "hconqdx.log File Open Error [Ret=5][FuncName=EventWatchLog] [common]"));
  EXPECT_EQ(lines.back(), "END [Main]");
}

// A full disk or a file-size limit cuts a line short: the part that went in is cut off again,
// so that the next run's start line begins a line of its own.
TEST_F(DriverTest, ALineThatDoesNotFitTheEventLogLeavesNoPartOfIt) {
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  std::string earlier;  // of the day of STARTDATE: the log is kept
  while (earlier.size() < 100000) earlier += StartLine() + SuccessLine();
  WriteFile(OwnFile("hconqdx.log"), earlier);
  ProgramResult run;
  {
    ScopedFileSizeLimit limit(earlier.size() + 10);  // the driver inherits it
    run = Run({}, "2024-01-01 12:00:00");
  }
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(EventLog(), earlier);
  const std::vector<std::string> lines = TraceLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "hconqdx.log File Write Error [Ret=112][FuncName=EventWatchLog] [common]"),
            2);
  run = Run({}, "2024-01-01 12:05:00");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(EventLog(), earlier + StartLine() + SuccessLine());
}

}  // namespace
}  // namespace hcon_test
