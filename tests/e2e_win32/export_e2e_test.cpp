// The export command under Windows: its parameter checks with Windows paths, the admission of
// the product user, and every kind exported from the sample SQLite database, through the SQLite
// ODBC driver and through winsqlite3.dll, byte for byte the files of the Linux build
// (tests/e2e/expected/).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "export/messages/message_catalogue.h"
#include "platform/file_operations.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/e2e_win32/program_fixture.h"

namespace hcon_test {
namespace {

namespace fs = std::filesystem;
using qdxbkup::FormatMessageId;

// Builds expected console text from the same message catalogue the programs format from, filling
// `values` into message `id`.
std::string Message(int id, std::initializer_list<std::string_view> values = {}) {
  return FormatMessageId(id, values);
}

/// The console text with the time prefix "YYYY/MM/DD hh:mm:ss  " of each line taken away.
std::string Unstamped(const std::string& console) {
  // Matches a stamp at the very start or right after a newline; "$1" puts that newline back, so
  // only the stamp and its two spaces are removed.
  static const std::regex prefix(R"((^|\n)\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}  )");
  return std::regex_replace(console, prefix, "$1");
}

/// A file of the Linux build's exports.
std::string ExpectedFile(const std::string& name) {
  return std::string(HCON_SOURCE_DIR) + "/tests/e2e/expected/" + name;
}

/// The nine lines that an accepted command line prints.
std::string ParameterLines(const std::vector<std::string>& args) {
  // The key is the optional eighth argument; with seven arguments message 45 is filled with "".
  // Arguments 1 and 2 (user and password) are not echoed: the lines show args 0, 3, 4, 5 and 6
  // only, between message 34 with a blank line and a final blank line.
  const std::string key = args.size() > 7 ? args[7] : "";
  return Crlf(Message(34) + "\n\n" + Message(37, {args[0]}) + "\n" + Message(38, {args[3]}) + "\n" +
              Message(40, {args[4]}) + "\n" + Message(43, {args[5]}) + "\n" +
              Message(44, {args[6]}) + "\n" + Message(45, {key}) + "\n\n");
}

TEST_F(ExportTest, WrongArgumentCountPrintsUsageOnly) {
  // Six and nine arguments lie on either side of the accepted seven or eight; either count gives
  // only usage message 1, exit 1 and nothing on stderr.
  for (size_t count : {6u, 9u}) {
    const ProgramResult result = Run(std::vector<std::string>(count, "x"));
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, Crlf(Message(1) + "\n"));
    EXPECT_EQ(result.err, "");
  }
}

TEST_F(ExportTest, ParameterErrorsPrintTheirMessage) {
  std::filesystem::create_directories(machine_.DriveC("out/existing"));
  const std::string out = machine_.WindowsPath("out");
  // Its length is out.size() + 1 + (260 - out.size()) = 261 characters, one more than 260.
  const std::string long_path = out + "\\" + std::string(260 - out.size(), 'a');
  // Each case gives the arguments from the start time on, the message it must print and the text
  // filled into that message ("" when the message takes none).
  const struct {
    const char* name;
    std::vector<std::string> args;  // from the start time on
    int message;
    std::string fill;
  } cases[] = {
      {"start eight digits", {"20240101", "202401312359", "4", OutPath("a.csv")}, 3, ""},
      {"start not numeric",
       {"20240101000a", "202401312359", "4", OutPath("a.csv")},
       2,
       "20240101000a"},
      {"end at the limit",
       {"202401010000", "203500000000", "4", OutPath("a.csv")},
       4,
       "203500000000"},
      {"start after end", {"202402010000", "202401312359", "4", OutPath("a.csv")}, 5, ""},
      {"kind 15", {"202401010000", "202401312359", "15", OutPath("a.csv")}, 6, ""},
      {"drive root only", {"202401010000", "202401312359", "4", "C:\\"}, 84, "C:\\"},
      {"UNC path",
       {"202401010000", "202401312359", "4", "\\\\host\\share\\a.csv"},
       84,
       "\\\\host\\share\\a.csv"},
      {"relative path", {"202401010000", "202401312359", "4", "out\\a.csv"}, 84, "out\\a.csv"},
      {"too long", {"202401010000", "202401312359", "4", long_path}, 84, long_path},
      {"vertical bar", {"202401010000", "202401312359", "4", OutPath("a|b.csv")}, 83, ""},
      {"missing folder", {"202401010000", "202401312359", "4", OutPath("nowhere\\a.csv")}, 82, ""},
      {"missing drive", {"202401010000", "202401312359", "4", "Q:\\out\\a.csv"}, 82, ""},
      {"existing folder",
       {"202401010000", "202401312359", "4", OutPath("existing")},
       85,
       OutPath("existing")},
      {"key other than SERVER",
       {"202401010000", "202401312359", "4", OutPath("a.csv"), "SERVERX"},
       9,
       "SERVERX"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // The same three leading arguments are put before every case, so the case list alone decides
    // which check fails.
    std::vector<std::string> args{"QDXDB", "USER", "PSW"};
    args.insert(args.end(), test.args.begin(), test.args.end());
    const ProgramResult result = Run(args);
    EXPECT_EQ(result.exit_code, 1);
    // A parameter error prints only its message: none of the parameter lines an accepted command
    // prints.
    EXPECT_EQ(result.out, Crlf(Message(test.message, {test.fill}) + "\n"));
    EXPECT_EQ(result.err, "");
  }
}

/// The tests that read the database, once on each route to SQLite.
class ExportRouteTest : public ExportTest, public ::testing::WithParamInterface<SqliteRoute> {
 protected:
  void SetUp() override {
    // UseSqliteRoute fails only for the winsqlite3 route with no built DLL; the fatal failure here
    // keeps the test body from running.
    ASSERT_TRUE(UseSqliteRoute(GetParam()))
        << "no winsqlite3.dll (HCON_WINSQLITE3_DLL; scripts/test_windows builds one)";
  }
};

INSTANTIATE_TEST_SUITE_P(Routes, ExportRouteTest,
                         ::testing::Values(SqliteRoute::kOdbcDriver, SqliteRoute::kWinsqlite3),
                         [](const ::testing::TestParamInfo<SqliteRoute>& info) {
                           // Names the instances by route, so a failure names the route that
                           // failed.
                           return info.param == SqliteRoute::kOdbcDriver ? "OdbcDriver"
                                                                         : "Winsqlite3";
                         });

TEST_P(ExportRouteTest, AdmitsOnlyTheRightUserWithTheRightPassword) {
  ASSERT_TRUE(UseSampleDatabase(0)) << "no sample database (HCON_SAMPLE_SQLITE)";
  const struct {
    const char* name;
    std::string database;
    std::string user;
    std::string password;
    bool admitted;
  } cases[] = {
      {"configured database name", "QDXDB", "ADMIN", "admin-pass", true},
      {"database name in another case", "qdxdb", "admin", "admin-pass", true},
      {"another database name", "QDXDB2", "ADMIN", "admin-pass", false},
      {"unknown user", "QDXDB", "NOBODY", "admin-pass", false},
      {"wrong password", "QDXDB", "ADMIN", "admin-pas", false},
      {"password with apostrophe and quotes", "QDXDB", "QUOTE", "it's \"quoted\"", true},
      {"access right 2", "QDXDB", "OPERATOR", "operator-pass", false},
      {"access right NULL", "QDXDB", "GUEST", "guest-pass", false},
      {"Japanese user ID", "QDXDB", Sjis("監査室"), "kansa-pass", true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // Removes the previous case's output, so a refused case's check that no file exists is not
    // satisfied by an admitted case's file.
    std::filesystem::remove(machine_.DriveC("out/Window.csv"));
    const std::vector<std::string> args{test.database,        test.user,      test.password,
                                        "202401010000",       "202401312359", "4",
                                        OutPath("Window.csv")};
    const ProgramResult result = Run(args);
    EXPECT_EQ(result.err, "");
    // Every console line carries a time stamp, so comparisons use the unstamped text.
    const std::string console = Unstamped(result.out);
    if (test.admitted) {
      EXPECT_EQ(result.exit_code, 0);
      // Only the start and end of an admitted run's output are fixed: the parameter lines, then
      // message 35 and a blank line last.
      EXPECT_TRUE(console.starts_with(ParameterLines(args))) << console;
      EXPECT_TRUE(console.ends_with(Crlf(Message(35) + "\n\n"))) << console;
      EXPECT_NE(ReadFile(machine_.DriveC("out/Window.csv")), "");
    } else {
      EXPECT_EQ(result.exit_code, 1);
      // A refused login prints exactly the parameter lines followed by message 10, and writes no
      // file.
      EXPECT_EQ(console, ParameterLines(args) + Crlf(Message(10) + "\n"));
      EXPECT_FALSE(std::filesystem::exists(machine_.DriveC("out/Window.csv")));
    }
  }
}

TEST_P(ExportRouteTest, EveryKindMatchesTheLinuxBuildsFile) {
  // RDBTYPE 0 results are compared with the .tsv files and RDBTYPE 1 with the .csv files; kind 15
  // is absent because it is a parameter error.
  for (int rdb_type : {0, 1}) {
    ASSERT_TRUE(UseSampleDatabase(rdb_type)) << "no sample database (HCON_SAMPLE_SQLITE)";
    for (int kind : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 90}) {
      SCOPED_TRACE("kind " + std::to_string(kind) + ", RDBTYPE " + std::to_string(rdb_type));
      const ProgramResult result =
          Run({"QDXDB", "ADMIN", "admin-pass", "202401010000", "202401312359", std::to_string(kind),
               OutPath("export.csv")});
      ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
      EXPECT_EQ(result.err, "");
      char name[32];
      // Kind 4 with RDBTYPE 0 gives "kind04.tsv"; kind 90 with RDBTYPE 1 gives "kind90.csv".
      std::snprintf(name, sizeof name, "kind%02d.%s", kind, rdb_type == 1 ? "csv" : "tsv");
      const std::string expected = ReadFile(ExpectedFile(name));
      // Makes sure the expected file has content, so the comparison below cannot pass on two empty
      // strings.
      ASSERT_FALSE(expected.empty()) << name;
      EXPECT_TRUE(ReadFile(machine_.DriveC("out/export.csv")) == expected) << name;
    }
  }
}

TEST_P(ExportRouteTest, AReadOnlyTargetIsRefusedWithMessage12AndKept) {
  ASSERT_TRUE(UseSampleDatabase(0)) << "no sample database (HCON_SAMPLE_SQLITE)";
  const std::string target = machine_.DriveC("out/Window.csv");
  fs::create_directories(machine_.DriveC("out"));
  WriteFile(target, "old");
  const std::wstring wide = fs::path(target).wstring();
  // SetFileAttributesW returns nonzero on success; the read-only attribute is what makes the
  // export fail on its target.
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
  const ProgramResult result = Run(
      {"QDXDB", "ADMIN", "admin-pass", "202401010000", "202401312359", "4", OutPath("Window.csv")});
  // Cleared before the expectations, so the file stays deletable even when one of them fails.
  SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(Unstamped(result.out).find(Crlf(Message(12))), std::string::npos) << result.out;
  EXPECT_EQ(ReadFile(target), "old");
  // No temporary is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(machine_.DriveC("out")), fs::directory_iterator()),
            1);
}

/// Which way to SQLite an export takes, as its trace names it, and what it needs.
class SqliteRouteTest : public ExportTest {
 protected:
  // The trace folder must exist for a trace to be written; C:\program receives the copied export
  // command in TraceNamesTheRouteTaken.
  SqliteRouteTest() {
    fs::create_directories(TraceFolder());
    fs::create_directories(machine_.DriveC("program"));
  }
  ~SqliteRouteTest() override {
    std::error_code ignored;
    // Removes the whole Varnell folder, trace included, ignoring errors, so no trace outlives the
    // test.
    fs::remove_all(platform::CommonAppDataFolder() + "\\Varnell", ignored);
  }

  static std::string TraceFolder() {
    return platform::CommonAppDataFolder() + "\\Varnell\\Kelvora Wardline";
  }
  static std::string TracePath() { return TraceFolder() + "\\hcon_qdxbkup.log"; }

  /// Exports kind 4 from the database `source` with the trace on; the provider its trace names.
  std::string ProviderOfAnExport(const std::string& source, const std::string& program = "") {
    UseDatabase(source);
    // TraceLogBK 5 turns the export's trace on; the key is rewritten with DBINIPATH plus this
    // value.
    WriteServiceKey("\"TraceLogBK\"=dword:00000005\n");
    // Removed so the search below sees only this run's trace.
    fs::remove(TracePath());
    const ProgramResult result = Run(ExportArgs(), program);
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    // UseDatabase defaults to RDBTYPE 0, so the kind 4 output must match the Linux build's
    // kind04.tsv whichever route served it.
    EXPECT_EQ(ReadFile(machine_.DriveC("out/Window.csv")), ReadFile(ExpectedFile("kind04.tsv")));
    // Captures the bracketed provider name: "[InitDB]\tConnection Open
    // Provider:[winsqlite3.dll]\r\n" yields "winsqlite3.dll".
    static const std::regex traced(R"(\[InitDB\]\tConnection Open Provider:\[([^\]\r\n]*)\]\r\n)");
    std::smatch match;
    const std::string text = ReadFile(TracePath());
    // "(not traced)" makes a missing trace line show up in the failing expectation.
    return std::regex_search(text, match, traced) ? match[1].str() : "(not traced)";
  }

  std::vector<std::string> ExportArgs() const {
    return {"QDXDB",        "ADMIN", "admin-pass",         "202401010000",
            "202401312359", "4",     OutPath("Window.csv")};
  }
};

// Only a winsqlite3.dll of the system folder with every function the provider calls is taken;
// otherwise the ODBC driver serves the export.
TEST_F(SqliteRouteTest, TraceNamesTheRouteTaken) {
  const std::string dll = BuiltWinsqlite3();
  ASSERT_FALSE(dll.empty()) << "no winsqlite3.dll (HCON_WINSQLITE3_DLL)";
  ASSERT_TRUE(UseSampleDatabase(0)) << "no sample database (HCON_SAMPLE_SQLITE)";
  const std::string source = machine_.WindowsPath("hcon/qdxdb.sqlite");
  const std::string beside_program = machine_.DriveC("program");
  fs::copy_file(BinDir() + "/hcon_qdxbkup.exe", beside_program + "\\hcon_qdxbkup.exe");
  const struct {
    const char* name;
    std::string system_dll;  // copied into the system folder as winsqlite3.dll
    std::string program;     // the export command run, "" for the built one
    bool winsqlite3;
  } cases[] = {
      {"winsqlite3.dll in the system folder", dll, "", true},
      {"no winsqlite3.dll", "", "", false},
      {"one without SQLite's functions", BinDir() + "/hcon_incomplete_winsqlite3.dll", "", false},
      {"one beside the program only", "", beside_program + "\\hcon_qdxbkup.exe", false},
  };
  // Every case has a winsqlite3.dll beside the copied program; only the fourth case runs that
  // copy, and it still expects the ODBC driver.
  fs::copy_file(dll, beside_program + "\\winsqlite3.dll");
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // Removes the system DLL left by the previous case, so each case starts without one and
    // copy_file, which does not overwrite, can place the case's own DLL.
    UseSqliteRoute(SqliteRoute::kOdbcDriver);
    if (!test.system_dll.empty()) fs::copy_file(test.system_dll, SystemWinsqlite3());
    const std::string provider = ProviderOfAnExport(source, test.program);
    if (test.winsqlite3) {
      EXPECT_EQ(provider, "winsqlite3.dll");
    } else {
      // The ODBC driver's provider name contains "sqlite3odbc".
      EXPECT_NE(provider.find("sqlite3odbc"), std::string::npos) << provider;
    }
  }
}

TEST_F(SqliteRouteTest, JapaneseDatabasePathOpensThroughWinsqlite3) {
  ASSERT_TRUE(UseSqliteRoute(SqliteRoute::kWinsqlite3))
      << "no winsqlite3.dll (HCON_WINSQLITE3_DLL)";
  const std::string sample = SampleDatabase();
  ASSERT_FALSE(sample.empty()) << "no sample database (HCON_SAMPLE_SQLITE)";
  // The folder and file names are Japanese text, so the database path is not plain ASCII.
  const std::string folder = machine_.WindowsPath(Sjis("監査ログ"));
  // CreateFolderWithParents returns 0 on success.
  ASSERT_EQ(platform::CreateFolderWithParents(folder), 0u);
  const std::string source = folder + "\\" + Sjis("製品データ.sqlite");
  ASSERT_TRUE(platform::CopyFileNoOverwrite(sample, source));
  EXPECT_EQ(ProviderOfAnExport(source), "winsqlite3.dll");
}

// With neither way to SQLite the connection fails as any other: the provider's line, message 10.
// These tests run in a CTest test of their own, whose ODBC driver manager finds no drivers.
class WithoutSqliteTest : public SqliteRouteTest {};

TEST_F(WithoutSqliteTest, ExportFailsWithMessage10) {
  ASSERT_TRUE(UseSampleDatabase(0)) << "no sample database (HCON_SAMPLE_SQLITE)";
  const ProgramResult result = Run(ExportArgs());
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "");
  // The exact error text, checked on the console and in the trace alike.
  const std::string error =
      "SQLState: IM002 Number: 0 Source: SQLite SQLite is not available: the \"SQLite3 ODBC "
      "Driver\" is not installed and no usable winsqlite3.dll was found in the system folder";
  EXPECT_EQ(Unstamped(result.out),
            ParameterLines(ExportArgs()) + Crlf(error + "\n" + Message(10) + "\n"));
  // The trace folder made by the fixture receives the same error after the "[InitDB]\tDB Error :"
  // prefix.
  EXPECT_NE(ReadFile(TracePath()).find("[InitDB]\tDB Error :" + error + "\r\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(machine_.DriveC("out/Window.csv")));
}

}  // namespace
}  // namespace hcon_test
