// Whole-program export runs against the sample database: every kind in both line formats, the
// console lines of a run, the kind-7 merge, empty results, the SERVER key, the command-prompt
// detail files and what happens to an existing export file.
//
// Every kind's export is compared byte for byte with its reviewed file in tests/e2e/expected/
// (kindNN.tsv for RDBTYPE 0, kindNN.csv for RDBTYPE 1; code page 932, CR LF). When the sample
// database's rows change, rewrite the files from the SQLite sample and review the differences:
//   HCON_UPDATE_EXPECTED=1 e2e_tests --gtest_filter='*EveryKindMatchesItsExpectedFile*'
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "export/messages/message_catalogue.h"
#include "platform/codepage.h"
#include "tests/e2e/export_command_fixture.h"

namespace hcon_test {
namespace {

using qdxbkup::FormatMessageId;

constexpr int kKinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 90};
constexpr int kLineFields = 14;
const std::string kJanuaryStart = "202401010000";
const std::string kJanuaryEnd = "202401312359";

std::string Message(int id, std::initializer_list<std::string_view> values = {}) {
  return FormatMessageId(id, values);
}

std::string Cp932(std::u16string_view text) { return platform::Utf16ToCp932(text); }

std::string ExpectedPath(int kind, int rdb_type) {
  char name[32];
  std::snprintf(name, sizeof name, "kind%02d.%s", kind, rdb_type == 1 ? "csv" : "tsv");
  return std::string(HCON_SOURCE_DIR) + "/tests/e2e/expected/" + name;
}

bool UpdatingExpectedFiles() {
  const char* value = std::getenv("HCON_UPDATE_EXPECTED");
  return value != nullptr && std::string(value) == "1";
}

/// The lines of an export file without their CR LF ends.
std::vector<std::string> Lines(const std::string& file) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < file.size()) {
    std::size_t end = file.find("\r\n", start);
    if (end == std::string::npos) end = file.size();
    lines.push_back(file.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::vector<std::string> TabFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    std::size_t end = line.find('\t', start);
    fields.push_back(line.substr(start, end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

/// The first line where `written` and `expected` differ, shown as UTF-8, or "" when equal.
std::string FirstDifference(const std::string& written, const std::string& expected) {
  if (written == expected) return "";
  const std::vector<std::string> got = Lines(written);
  const std::vector<std::string> want = Lines(expected);
  std::size_t line = 0;
  while (line < got.size() && line < want.size() && got[line] == want[line]) ++line;
  auto shown = [](const std::vector<std::string>& lines, std::size_t at) {
    return at < lines.size() ? platform::Cp932ToUtf8(lines[at]) : std::string("(no line)");
  };
  return "line " + std::to_string(line + 1) + "\n written:  " + shown(got, line) +
         "\n expected: " + shown(want, line);
}

/// A time field's digits only: "2024/01/05 02:18:11" and a short raw "2024011617412" compare
/// as the database sorts them.
std::string Digits(const std::string& time) {
  std::string digits;
  for (char c : time) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

/// Runs the export against the sample database of the test's backend.
class ExportRunTest : public ExportCommandTest,
                      public ::testing::WithParamInterface<ExportCommandTest::Backend> {
 public:
  using Backend = ExportCommandTest::Backend;

 protected:
  /// Points the settings at the sample database; the service key gets `service_values` (and,
  /// for RDBTYPE 1, the database server version that the remote-session guard accepts).
  bool UseSample(int rdb_type, const std::string& service_values = "") {
    if (!UseSampleDatabase(GetParam(), rdb_type)) return false;
    std::string version;
    if (rdb_type == 1) {
      version =
          "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnell\\TOLBARN\\SETUP\\Server]\n"
          "\"Version\"=hex:00,01,01,09\n";
    }
    WriteServiceKey(service_values + version);
    return true;
  }

  ProgramResult Export(const std::string& kind, const std::string& windows_path,
                       const std::string& start = kJanuaryStart,
                       const std::string& end = kJanuaryEnd, bool server_key = false) {
    std::vector<std::string> args{"QDXDB", "ADMIN", "admin-pass", start, end, kind, windows_path};
    if (server_key) args.push_back("SERVER");
    return Run(args);
  }

  /// The console lines after the nine parameter lines of the entry.
  static std::vector<std::string> RunLines(const ProgramResult& result) {
    std::vector<std::string> lines = StripTimePrefixes(result.out);
    constexpr std::size_t kParameterLines = 9;
    if (lines.size() < kParameterLines) return {};
    return std::vector<std::string>(lines.begin() + kParameterLines, lines.end());
  }

  static std::string LogFilePathValue() { return "\"LOGFILEPATH\"=\"C:\\\\logs\"\n"; }
};

#define SKIP_UNLESS_AVAILABLE(available) \
  if (!(available)) GTEST_SKIP() << "sample database not available"

TEST_P(ExportRunTest, EveryKindMatchesItsExpectedFile) {
  const bool update = UpdatingExpectedFiles() && GetParam() == Backend::kSqlite;
  for (int rdb_type : {0, 1}) {
    SKIP_UNLESS_AVAILABLE(UseSample(rdb_type, LogFilePathValue()));
    for (int kind : kKinds) {
      SCOPED_TRACE("kind " + std::to_string(kind) + ", RDBTYPE " + std::to_string(rdb_type));
      ProgramResult result = Export(std::to_string(kind), "C:\\out\\export.csv");
      ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
      EXPECT_EQ(result.err, "");
      const std::string written = ReadFile(machine_.DriveC("out/export.csv"));
      if (update) {
        WriteFile(ExpectedPath(kind, rdb_type), written);
        continue;
      }
      const std::string expected = ReadFile(ExpectedPath(kind, rdb_type));
      ASSERT_FALSE(expected.empty()) << "missing " << ExpectedPath(kind, rdb_type);
      EXPECT_EQ(FirstDifference(written, expected), "") << ExpectedPath(kind, rdb_type);
    }
  }
}

TEST_P(ExportRunTest, ConsoleLinesOfARun) {
  SKIP_UNLESS_AVAILABLE(UseSample(0));
  ProgramResult result = Export("1", "C:\\out\\App.csv");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  const std::vector<std::string> expected = {
      Message(11), Message(13, {"C:\\out\\App.csv"}), Message(32, {"40"}), "", Message(35), ""};
  EXPECT_EQ(RunLines(result), expected);
}

TEST_P(ExportRunTest, DeviceChangeRequestMergesBothRecordFormsInTimeOrder) {
  SKIP_UNLESS_AVAILABLE(UseSample(0));
  ProgramResult result = Export("07", "C:\\out\\Device.csv");
  ASSERT_EQ(result.exit_code, 0);
  const std::vector<std::string> lines = Lines(ReadFile(machine_.DriveC("out/Device.csv")));
  ASSERT_EQ(lines.size(), 80u);
  EXPECT_EQ(RunLines(result)[0], Message(49));
  EXPECT_EQ(RunLines(result)[2], Message(32, {"80"}));

  // Every kind-22 record of the sample names a volume, share, device or detail number in
  // field 8; the kind-7 records have no such columns and show one blank there.
  int device_details = 0;
  int plain_records = 0;
  std::string previous;
  for (const std::string& line : lines) {
    const std::vector<std::string> fields = TabFields(line);
    ASSERT_EQ(fields.size(), static_cast<std::size_t>(kLineFields)) << line;
    EXPECT_EQ(fields[4], Message(20));
    (fields[8] == " " ? plain_records : device_details)++;
    const std::string time = Digits(fields[1]);
    EXPECT_LE(previous, time) << line;
    previous = time;
  }
  EXPECT_EQ(plain_records, 40);
  EXPECT_EQ(device_details, 40);
}

TEST_P(ExportRunTest, EmptyResultWritesAnEmptyFile) {
  SKIP_UNLESS_AVAILABLE(UseSample(1));
  WriteFile(machine_.DriveC("out/App.csv"), "the previous export\r\n");
  ProgramResult result = Export("1", "C:\\out\\App.csv", "202301010000", "202301312359");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(std::filesystem::exists(machine_.DriveC("out/App.csv")));
  EXPECT_EQ(ReadFile(machine_.DriveC("out/App.csv")), "");
  const std::vector<std::string> expected = {
      Message(11), Message(13, {"C:\\out\\App.csv"}), Message(32, {"0"}), "", Message(35), ""};
  EXPECT_EQ(RunLines(result), expected);
}

TEST_P(ExportRunTest, ServerKeySelectsByCreationTime) {
  SKIP_UNLESS_AVAILABLE(UseSample(0, LogFilePathValue()));
  // In the sample the kind-6 record of 2024/01/04 07:40:38 reached the server at 07:42:08 and
  // the one of 2024/01/08 04:48:24 at 04:49:17: the range 07:41 to 04:48 holds the first by
  // creation time only and the second by client time only.
  struct KeyCase {
    bool server_key;
    std::string first_time;
    std::string last_time;
  };
  for (const KeyCase& test : {KeyCase{false, "2024/01/05 02:18:11", "2024/01/08 04:48:24"},
                              KeyCase{true, "2024/01/04 07:40:38", "2024/01/07 10:10:50"}}) {
    SCOPED_TRACE(test.server_key ? "SERVER" : "client time");
    ProgramResult result =
        Export("6", "C:\\out\\Prompt.csv", "202401040741", "202401080448", test.server_key);
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    const std::vector<std::string> lines = Lines(ReadFile(machine_.DriveC("out/Prompt.csv")));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(RunLines(result)[2], Message(32, {"5"}));
    EXPECT_EQ(TabFields(lines.front())[1], test.first_time);
    EXPECT_EQ(TabFields(lines.back())[1], test.last_time);
  }
}

/// The detail file names of the kind-6 records, as field 7 of the expected file shows them.
std::vector<std::string> DetailFileNames() {
  const std::string label = Cp932(u"保存ファイル名：[");
  std::vector<std::string> names;
  for (const std::string& line : Lines(ReadFile(ExpectedPath(6, 0)))) {
    const std::string message = TabFields(line)[7];
    std::size_t at = message.find(label);
    if (at == std::string::npos) continue;
    std::string name = message.substr(at + label.size());
    name = name.substr(0, name.rfind(']'));
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

TEST_P(ExportRunTest, CommandPromptDetailFilesAreCopiedBesideTheExport) {
  SKIP_UNLESS_AVAILABLE(UseSample(0, LogFilePathValue()));
  const std::vector<std::string> names = DetailFileNames();
  ASSERT_GE(names.size(), 2u);
  for (const std::string& name : names) WriteFile(machine_.DriveC("logs/" + name), "log " + name);
  WriteFile(machine_.DriveC("out/PromptLog/" + names[1]), "kept");

  ProgramResult result = Export("6", "C:\\out\\Prompt.csv");
  ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.err, "");
  const std::string copied = std::to_string(names.size() - 1);
  const std::vector<std::string> expected = {Message(46),
                                             Message(13, {"C:\\out\\Prompt.csv"}),
                                             Message(32, {"40"}),
                                             "",
                                             Message(48),
                                             Message(32, {copied}),
                                             "",
                                             Message(35),
                                             ""};
  EXPECT_EQ(RunLines(result), expected);
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(ReadFile(machine_.DriveC("out/PromptLog/" + names[i])),
              i == 1 ? "kept" : "log " + names[i]);
  }
}

// A link in the log folder could copy any file the command may read: it is passed over, and
// the files that are copied keep their permission bits.
TEST_P(ExportRunTest, CommandPromptCopiesFollowNoLinkAndKeepTheMode) {
  namespace fs = std::filesystem;
  SKIP_UNLESS_AVAILABLE(UseSample(0, LogFilePathValue()));
  const std::vector<std::string> names = DetailFileNames();
  ASSERT_GE(names.size(), 2u);
  WriteFile(machine_.DriveC("secret.txt"), "not a log");
  for (const std::string& name : names) WriteFile(machine_.DriveC("logs/" + name), "log");
  fs::remove(machine_.DriveC("logs/" + names[0]));
  fs::create_symlink(machine_.DriveC("secret.txt"), machine_.DriveC("logs/" + names[0]));
  const fs::perms private_mode = fs::perms::owner_read | fs::perms::owner_write;
  fs::permissions(machine_.DriveC("logs/" + names[1]), private_mode);

  ProgramResult result = Export("6", "C:\\out\\Prompt.csv");
  ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(RunLines(result)[5], Message(32, {std::to_string(names.size() - 1)}));
  EXPECT_FALSE(fs::exists(fs::symlink_status(machine_.DriveC("out/PromptLog/" + names[0]))));
  EXPECT_EQ(
      fs::status(machine_.DriveC("out/PromptLog/" + names[1])).permissions() & fs::perms::mask,
      private_mode);
}

TEST_P(ExportRunTest, CommandPromptWithoutLogFilePathFailsAndKeepsTheFile) {
  SKIP_UNLESS_AVAILABLE(UseSample(0));
  for (bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "existing export file" : "no export file");
    if (existing) WriteFile(machine_.DriveC("out/Prompt.csv"), "the previous export\r\n");
    ProgramResult result = Export("6", "C:\\out\\Prompt.csv");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, Message(47) + "\n");
    EXPECT_EQ(RunLines(result), std::vector<std::string>{Message(46)});
    EXPECT_EQ(std::filesystem::exists(machine_.DriveC("out/Prompt.csv")), existing);
    if (existing) {
      EXPECT_EQ(ReadFile(machine_.DriveC("out/Prompt.csv")), "the previous export\r\n");
    }
    EXPECT_FALSE(std::filesystem::exists(machine_.DriveC("out/PromptLog")));
  }
}

TEST_P(ExportRunTest, ExistingExportFileIsReplacedWhole) {
  SKIP_UNLESS_AVAILABLE(UseSample(0));
  WriteFile(machine_.DriveC("out/App.csv"), std::string(100000, 'x'));
  ProgramResult result = Export("1", "C:\\out\\App.csv");
  ASSERT_EQ(result.exit_code, 0);
  EXPECT_EQ(FirstDifference(ReadFile(machine_.DriveC("out/App.csv")), ReadFile(ExpectedPath(1, 0))),
            "");
}

INSTANTIATE_TEST_SUITE_P(Backends, ExportRunTest,
                         ::testing::Values(ExportRunTest::Backend::kSqlite,
                                           ExportRunTest::Backend::kPostgres,
                                           ExportRunTest::Backend::kPostgresNative),
                         [](const auto& info) {
                           return ExportCommandTest::BackendName(info.param);
                         });

}  // namespace
}  // namespace hcon_test
