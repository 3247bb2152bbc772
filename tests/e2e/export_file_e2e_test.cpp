// Whole-program tests of how the export file is written: a replacement that looks like a
// plain open for writing (owner, mode, links, read-only files and folders, long names), runs
// ended by a closed console or a signal, and the copies of the command-prompt detail files.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "export/messages/message_catalogue.h"
#include "tests/e2e/export_command_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/signalled_program.h"

namespace hcon_test {
namespace {

namespace fs = std::filesystem;
using qdxbkup::FormatMessageId;

const std::string kAppFile = "C:\\out\\App.csv";

std::string ExpectedKind1() {
  return ReadFile(std::string(HCON_SOURCE_DIR) + "/tests/e2e/expected/kind01.tsv");
}

/// The names in a folder.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

fs::perms Mode(const std::string& path) {
  return fs::symlink_status(path).permissions() & fs::perms::mask;
}

class ExportFileTest : public ExportCommandTest {
 public:
  void SetUp() override {
    if (!UseSampleDatabase(Backend::kSqlite)) GTEST_SKIP() << "sample database not available";
  }

  static std::vector<std::string> Args(const std::string& windows_path,
                                       const std::string& kind = "1") {
    return {"QDXDB", "ADMIN", "admin-pass", "202401010000", "202401312359", kind, windows_path};
  }

  std::string DriveC(const std::string& relative) const { return machine_.DriveC(relative); }
  std::string Out(const std::string& relative = "") const { return DriveC("out/" + relative); }

  /// Puts "old" into C:\out\App.csv and runs the kind-1 export into it with standard output
  /// into a pipe that is full when the output-file line comes, which is printed once the
  /// replacement is open: the run stops there until the test signals it.
  std::unique_ptr<BlockedProgram> StartBlockedAtTheOutputFileLine() {
    ProgramResult trial = Run(Args(kAppFile));  // how many bytes come before that line
    const std::size_t line = trial.out.find(FormatMessageId(13, {kAppFile}));
    EXPECT_NE(line, std::string::npos) << trial.out;
    const std::size_t room = trial.out.rfind('\n', line) + 1;
    WriteFile(Out("App.csv"), "old");
    auto program =
        std::make_unique<BlockedProgram>(Program(), Argv(Args(kAppFile)), Environment(), room);
    // The replacement's temporary file shows that the run has reached the blocked line.
    for (int wait = 0; wait < 1000 && Entries(Out()).size() < 3; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(Entries(Out()).size(), 3u) << "no temporary file appeared";
    return program;
  }
};

// Each case prepares C:\out, runs the kind-1 export into the file it names (as root or as the
// unprivileged user) and looks at the result; every case leaves no other file in C:\out.
TEST_F(ExportFileTest, ReplacementActsLikeAPlainOpenForWriting) {
  if (!RunningAsRoot()) GTEST_SKIP() << "handing files to another user needs root";
  const std::string long_name = std::string(246, 'n') + ".csv";  // "C:\" and 250 bytes
  struct FileCase {
    const char* name;
    std::function<void(ExportFileTest&)> prepare;
    std::string windows_path;
    bool as_nobody;
    int exit_code;
    std::function<void(ExportFileTest&, const ProgramResult&)> check;
  };
  const std::vector<FileCase> cases = {
      {"owner and mode kept",
       [](ExportFileTest& t) {
         WriteFile(t.Out("App.csv"), "old");
         fs::permissions(t.Out("App.csv"),
                         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
         GiveToNobody(t.Out("App.csv"));
       },
       kAppFile, false, 0,
       [](ExportFileTest& t, const ProgramResult&) {
         EXPECT_EQ(ReadFile(t.Out("App.csv")), ExpectedKind1());
         EXPECT_TRUE(BelongsToNobody(t.Out("App.csv")));
         EXPECT_EQ(Mode(t.Out("App.csv")),
                   fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
       }},
      {"symbolic link written through",
       [](ExportFileTest& t) {
         WriteFile(t.Out("real.csv"), "old");
         fs::create_symlink("real.csv", t.Out("App.csv"));
       },
       kAppFile, false, 0,
       [](ExportFileTest& t, const ProgramResult&) {
         EXPECT_TRUE(fs::is_symlink(t.Out("App.csv")));
         EXPECT_EQ(ReadFile(t.Out("real.csv")), ExpectedKind1());
       }},
      {"read-only file refused",
       [](ExportFileTest& t) {
         GiveToNobody(t.Out());
         WriteFile(t.Out("App.csv"), "old");
         GiveToNobody(t.Out("App.csv"));
         fs::permissions(t.Out("App.csv"), fs::perms::owner_read | fs::perms::others_read);
       },
       kAppFile, true, 1,
       [](ExportFileTest& t, const ProgramResult& result) {
         EXPECT_NE(result.out.find(FormatMessageId(12)), std::string::npos) << result.out;
         EXPECT_EQ(ReadFile(t.Out("App.csv")), "old");
       }},
      {"writable file in a read-only folder written in place",
       [](ExportFileTest& t) {
         WriteFile(t.Out("App.csv"), "old");
         GiveToNobody(t.Out("App.csv"));
       },
       kAppFile, true, 0,
       [](ExportFileTest& t, const ProgramResult&) {
         EXPECT_EQ(ReadFile(t.Out("App.csv")), ExpectedKind1());
         EXPECT_TRUE(BelongsToNobody(t.Out("App.csv")));
       }},
      {"250-byte file name", [](ExportFileTest&) {}, "C:\\" + long_name, false, 0,
       [long_name](ExportFileTest& t, const ProgramResult&) {
         EXPECT_EQ(ReadFile(t.DriveC(long_name)), ExpectedKind1());
         fs::remove(t.DriveC(long_name));
       }},
  };
  for (const FileCase& test : cases) {
    SCOPED_TRACE(test.name);
    fs::remove_all(Out());
    fs::create_directory(Out());
    test.prepare(*this);
    const std::vector<std::string> before = Entries(Out());
    ProgramResult result =
        test.as_nobody ? RunAsNobody(Args(test.windows_path)) : Run(Args(test.windows_path));
    EXPECT_EQ(result.exit_code, test.exit_code) << result.out << result.err;
    test.check(*this, result);
    EXPECT_EQ(Entries(Out()), before);
  }
}

TEST_F(ExportFileTest, ClosedConsoleDoesNotEndTheRun) {
  ProgramResult result = RunProgramWithClosedOutput(Program(), Argv(Args(kAppFile)), Environment());
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(ReadFile(Out("App.csv")), ExpectedKind1());
  EXPECT_EQ(Entries(Out()), (std::vector<std::string>{".keep", "App.csv"}));
}

TEST_F(ExportFileTest, TerminationRemovesTheTemporaryAndKeepsTheOldFile) {
  std::unique_ptr<BlockedProgram> program = StartBlockedAtTheOutputFileLine();
  program->Terminate();
  ProgramResult result = program->Wait();
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(ReadFile(Out("App.csv")), "old");
  EXPECT_EQ(Entries(Out()), (std::vector<std::string>{".keep", "App.csv"}));
}

TEST_F(ExportFileTest, TemporaryOfAKilledRunIsRemovedByTheNextRun) {
  std::unique_ptr<BlockedProgram> program = StartBlockedAtTheOutputFileLine();
  program->Kill();
  program->Wait();
  ASSERT_EQ(Entries(Out()).size(), 3u);
  ProgramResult result = Run(Args(kAppFile));
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(ReadFile(Out("App.csv")), ExpectedKind1());
  EXPECT_EQ(Entries(Out()), (std::vector<std::string>{".keep", "App.csv"}));
}

// A path is read as Windows reads it: each case runs the kind-1 export into the path given
// and finds the export in the one file named, beside what C:\out held before.
TEST_F(ExportFileTest, WindowsPathRulesNameTheFileWritten) {
  WriteFile(Out("Sub/.keep"), "");
  WriteFile(Out("Old.csv"), "old");
  struct PathCase {
    const char* name;
    std::string windows_path;
    std::string written;  // below C:\out
  } cases[] = {
      {"'..' at the root stays inside the drive", "C:\\..\\..\\out\\R1.csv", "R1.csv"},
      {"folder found whatever its case", "C:\\OUT\\sub\\R2.csv", "Sub/R2.csv"},
      {"existing file found whatever its case", "C:\\out\\OLD.CSV", "Old.csv"},
      {"trailing blanks dropped", "C:\\out\\W3.csv   ", "W3.csv"},
      {"trailing dot dropped", "C:\\out\\W4.csv.", "W4.csv"},
  };
  std::vector<std::string> expected_names = Entries(Out());
  for (const PathCase& test : cases) {
    SCOPED_TRACE(test.name);
    ProgramResult result = Run(Args(test.windows_path));
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(ReadFile(Out(test.written)), ExpectedKind1());
    if (test.written.find('/') == std::string::npos) expected_names.push_back(test.written);
    std::sort(expected_names.begin(), expected_names.end());
    expected_names.erase(std::unique(expected_names.begin(), expected_names.end()),
                         expected_names.end());
    EXPECT_EQ(Entries(Out()), expected_names);
  }
  EXPECT_EQ(Entries(Out("Sub")), (std::vector<std::string>{".keep", "R2.csv"}));
}

// The checks take BACKUPFILE without blanks around it, and so does the write: with leading
// blanks the file checked on drive C: is written, and nothing in the current folder, even
// where that folder holds a folder of the untrimmed name.
TEST_F(ExportFileTest, BlanksAroundTheBackupFileWriteTheFileChecked) {
  const fs::path before = fs::current_path();
  const std::string here = machine_.root() + "/current";
  fs::create_directories(here + "/   C:/out");
  fs::create_directories(Out());
  fs::current_path(here);
  ProgramResult result = Run(Args("   C:\\out\\Lead.csv  "));
  fs::current_path(before);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(ReadFile(Out("Lead.csv")), ExpectedKind1());
  EXPECT_EQ(Entries(here + "/   C:/out"), std::vector<std::string>{});
}

// Typed under a UTF-8 locale, a Japanese path reaches the program as UTF-8: it is taken as
// the code page 932 text it stands for.
TEST_F(ExportFileTest, JapanesePathTypedUnderAUtf8Locale) {
  fs::create_directory(DriveC("ログ"));
  ProgramResult result = Run(Args("C:\\ログ\\出力.csv"), {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(ReadFile(DriveC("ログ/出力.csv")), ExpectedKind1());
}

}  // namespace
}  // namespace hcon_test
