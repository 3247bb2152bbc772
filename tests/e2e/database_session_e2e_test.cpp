// The export command's database session against the sample database, on SQLite and on
// PostgreSQL through ODBC and through the native provider: who is admitted, what a refusal and a
// rejected connection show, and how a data-access error of the export itself is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "export/extract/log_kind_catalogue.h"
#include "export/messages/message_catalogue.h"
#include "tests/e2e/export_command_fixture.h"

namespace hcon_test {
namespace {

constexpr char kKansaCp932[] = "\x8a\xc4\x8d\xb8\x8e\xba";  // 監査室
constexpr int kKind = 4;  // window titles: 40 sample records in January 2024
const std::string kExportFile = "C:\\out\\Window.csv";

std::string Message(int id, std::initializer_list<std::string_view> values = {}) {
  return qdxbkup::FormatMessageId(id, values);
}

std::vector<std::string> Args(const std::string& database, const std::string& user,
                              const std::string& password) {
  return {database,   user, password, "202401010000", "202401312359", std::to_string(kKind),
          kExportFile};
}

/// The console lines of a run up to the database session, without their time prefixes.
std::string ParameterLines(const std::vector<std::string>& args) {
  return Message(34) + "\n\n" + Message(37, {args[0]}) + "\n" + Message(38, {args[3]}) + "\n" +
         Message(40, {args[4]}) + "\n" + Message(43, {args[5]}) + "\n" + Message(44, {args[6]}) +
         "\n" + Message(45, {""}) + "\n\n";
}

/// Console output with the time prefix taken off every line that has one.
struct Console {
  std::string text;
  int unstamped_lines = 0;
};

Console Unstamp(const std::string& out) {
  static const std::regex prefix(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}  )");
  Console console;
  for (size_t start = 0; start < out.size();) {
    size_t end = out.find('\n', start);
    end = end == std::string::npos ? out.size() : end + 1;
    std::string line = out.substr(start, end - start);
    std::smatch match;
    if (std::regex_search(line, match, prefix)) {
      console.text += match.suffix().str();
    } else {
      console.text += line;
      ++console.unstamped_lines;
    }
    start = end;
  }
  return console;
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

/// Checks that `rest` is the provider's error text followed by message 10 and returns that
/// text. PostgreSQL's messages run over several lines, ending with a line end of their own.
std::string ProviderTextBeforeMessage10(const std::string& rest) {
  const std::string tail = "\n" + Message(10) + "\n";
  EXPECT_TRUE(rest.ends_with(tail)) << rest;
  std::string provider = rest.ends_with(tail) ? rest.substr(0, rest.size() - tail.size()) : rest;
  EXPECT_TRUE(provider.starts_with("SQLState: ")) << provider;
  return provider;
}

/// Lines of the console that carry no time prefix after the provider's text and message 10.
int UnstampedLines(const std::string& provider_text) {
  return 1 + static_cast<int>(std::count(provider_text.begin(), provider_text.end(), '\n'));
}

/// The records of `trace` written under `label`, in order, without their stamps (the first
/// line of each).
std::vector<std::string> TraceRecords(const std::string& trace, const std::string& label) {
  std::vector<std::string> records;
  const std::string marker = "][" + label + "]\t";
  for (size_t at = trace.find(marker); at != std::string::npos; at = trace.find(marker, at)) {
    at += marker.size();
    records.push_back(trace.substr(at, trace.find("\r\n", at) - at));
  }
  return records;
}

/// The records that ReportComError writes for a provider error, given the console's text.
std::vector<std::string> ProviderErrorRecords(const std::string& provider_text) {
  return {"Error :e.Error()=80004005",
          "Error :e.ErrorMessage()=", "DB Error :" + FirstLine(provider_text)};
}

/// `records` with the system text of "Error :e.ErrorMessage()=" cut off.
std::vector<std::string> WithoutSystemText(std::vector<std::string> records) {
  for (std::string& record : records) {
    if (record.starts_with("Error :e.ErrorMessage()=")) record.resize(24);
  }
  return records;
}

class DatabaseSessionE2eTest : public ExportCommandTest,
                               public ::testing::WithParamInterface<ExportCommandTest::Backend> {
 public:
  using Backend = ExportCommandTest::Backend;

 protected:
  void SetUp() override {
    if (UseSampleDatabase(GetParam())) return;
    if (GetParam() != Backend::kSqlite) GTEST_SKIP() << "no PostgreSQL test cluster";
    FAIL() << "the sample SQLite database could not be made";
  }

  std::string ExportPath() const { return machine_.DriveC("out/Window.csv"); }
  std::string TracePath() const {
    return machine_.DriveC("ProgramData/Varnell/Kelvora Wardline/hcon_qdxbkup.log");
  }

  /// Runs with a fresh trace and no export file left from an earlier run.
  ProgramResult RunFresh(const std::vector<std::string>& args) {
    std::filesystem::remove(ExportPath());
    WriteFile(TracePath(), "");
    return Run(args);
  }

  /// Rewrites the settings file's connection string through `pattern` -> `replacement`.
  void EditConnectionString(const std::string& pattern, const std::string& replacement) {
    std::string settings = ReadFile(machine_.DriveC("hcon/db.ini"));
    std::string edited = std::regex_replace(settings, std::regex(pattern), replacement);
    ASSERT_NE(edited, settings) << pattern;
    WriteFile(machine_.DriveC("hcon/db.ini"), edited);
  }

  /// A refusal: the parameter lines, then message 10 alone (its second line unstamped).
  void ExpectRefused(const std::vector<std::string>& args, const ProgramResult& result) {
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "");
    Console console = Unstamp(result.out);
    EXPECT_EQ(console.text, ParameterLines(args) + Message(10) + "\n");
    EXPECT_EQ(console.unstamped_lines, 1);
    EXPECT_FALSE(std::filesystem::exists(ExportPath()));
  }

  /// An admitted run goes on to write the export file and ends with the closing message.
  void ExpectAdmitted(const std::vector<std::string>& args, const ProgramResult& result) {
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
    Console console = Unstamp(result.out);
    EXPECT_TRUE(console.text.starts_with(ParameterLines(args) +
                                         Message(qdxbkup::FindLogKind(kKind)->TitleId) + "\n"))
        << console.text;
    EXPECT_TRUE(console.text.ends_with(Message(35) + "\n\n")) << console.text;
    EXPECT_EQ(console.unstamped_lines, 0);
    EXPECT_NE(ReadFile(ExportPath()), "");
  }

  /// A provider error during the session: its text, then message 10; the same text traced
  /// under InitDB with the error code.
  void ExpectProviderError(const std::vector<std::string>& args, const ProgramResult& result) {
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "");
    Console console = Unstamp(result.out);
    const std::string before = ParameterLines(args);
    ASSERT_TRUE(console.text.starts_with(before)) << console.text;
    std::string provider = ProviderTextBeforeMessage10(console.text.substr(before.size()));
    EXPECT_EQ(console.unstamped_lines, UnstampedLines(provider));
    EXPECT_EQ(WithoutSystemText(TraceRecords(Trace(), "InitDB")), ProviderErrorRecords(provider));
  }
};

using Backend = DatabaseSessionE2eTest::Backend;

INSTANTIATE_TEST_SUITE_P(Backends, DatabaseSessionE2eTest,
                         ::testing::Values(Backend::kSqlite, Backend::kPostgres,
                                           Backend::kPostgresNative),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                           return ExportCommandTest::BackendName(info.param);
                         });

struct AdmissionCase {
  const char* name;
  std::string database;
  std::string user;
  std::string password;
  bool admitted;
};

// The sample settings name no TolbarnDB, so the configured name is "QDXDB".
TEST_P(DatabaseSessionE2eTest, AdmitsOnlyTheRightUserWithTheRightPassword) {
  const std::vector<AdmissionCase> cases = {
      {"configured database name", "QDXDB", "ADMIN", "admin-pass", true},
      {"database name in another case", "qdxdb", "ADMIN", "admin-pass", true},
      {"another database name", "QDXDB2", "ADMIN", "admin-pass", false},
      {"user ID in upper case, stored in lower", "QDXDB", "YAMADA", "Yamada-2024", true},
      {"user ID in lower case, stored in upper", "QDXDB", "admin", "admin-pass", true},
      {"unknown user", "QDXDB", "NOBODY", "admin-pass", false},
      {"wrong password", "QDXDB", "ADMIN", "admin-pas", false},
      {"password with a trailing blank", "QDXDB", "ADMIN", "admin-pass ", false},
      {"password in another case", "QDXDB", "YAMADA", "yamada-2024", false},
      {"empty password for a user who has one", "QDXDB", "ADMIN", "", false},
      {"NULL stored password, empty given", "QDXDB", "NOPASS", "", true},
      {"NULL stored password, one given", "QDXDB", "NOPASS", "x", false},
      {"empty stored password, empty given", "QDXDB", "EMPTYPASS", "", true},
      {"empty stored password, one given", "QDXDB", "EMPTYPASS", "x", false},
      {"access right 2", "QDXDB", "OPERATOR", "operator-pass", false},
      {"access right 1", "QDXDB", "VIEWER", "viewer-pass", false},
      {"access right 4", "QDXDB", "AUDITOR", "audit-pass", false},
      {"access right NULL", "QDXDB", "GUEST", "guest-pass", false},
      {"stored password over 88 characters", "QDXDB", "LONGPASS", "long-pass", false},
      {"stored password over 88 characters, empty given", "QDXDB", "LONGPASS", "", false},
      {"first of two rows", "QDXDB", "TWIN", "twin-first", true},
      {"second of two rows", "QDXDB", "twin", "twin-second", false},
      {"password with apostrophe and quotes", "QDXDB", "QUOTE", "it's \"quoted\"", true},
      {"Japanese user ID", "QDXDB", kKansaCp932, "kansa-pass", true},
      {"Japanese user ID, wrong password", "QDXDB", kKansaCp932, "Kansa-pass", false},
  };
  for (const AdmissionCase& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<std::string> args = Args(test.database, test.user, test.password);
    ProgramResult result = RunFresh(args);
    if (test.admitted) {
      ExpectAdmitted(args, result);
    } else {
      ExpectRefused(args, result);
    }
  }
}

TEST_P(DatabaseSessionE2eTest, ApostrophesInTheUserIdStayInsideTheLiteral) {
  WriteServiceKey("\"TraceLogBK\"=dword:00000003\n");
  struct QuoteCase {
    std::string user;
    std::string password;
    std::string literal;  // as the statement must carry it
  };
  const std::vector<QuoteCase> cases = {
      {"O'Brien", "x", "O''Brien"},
      // Taken as SQL, this would select ADMIN and admit the run.
      {"x') OR UPPER(USERID)=UPPER('ADMIN", "admin-pass", "x'') OR UPPER(USERID)=UPPER(''ADMIN"},
      {"QUOTE' OR '1'='1", "it's \"quoted\"", "QUOTE'' OR ''1''=''1"},
      {"'", "", "''"},
  };
  for (const QuoteCase& test : cases) {
    SCOPED_TRACE(test.user);
    std::vector<std::string> args = Args("QDXDB", test.user, test.password);
    ExpectRefused(args, RunFresh(args));
    EXPECT_EQ(TraceRecords(Trace(), "InitDB"),
              std::vector<std::string>{
                  "Recordset Open cSQL:[SELECT PASSWORD, ACCESSRIGHT FROM USERINFO WHERE "
                  "UPPER(USERID)=UPPER('" +
                  test.literal + "')]"});
  }
}

TEST_P(DatabaseSessionE2eTest, UserIdTooLongForTheStatementIsRefused) {
  for (const std::string& user : {std::string(5200, 'A'), std::string(3000, '\'')}) {
    SCOPED_TRACE(user.substr(0, 1));
    std::vector<std::string> args = Args("QDXDB", user, "");
    ExpectRefused(args, RunFresh(args));
  }
}

TEST_P(DatabaseSessionE2eTest, ConnectionTheProviderRejectsShowsItsFirstErrorLine) {
  std::vector<std::pair<std::string, std::string>> edits;
  if (GetParam() == Backend::kSqlite) {
    WriteFile(machine_.DriveC("hcon/text.sqlite"),
              std::string(4096, 'x') + "\nthis is not a database\n");
    edits = {{R"(Data Source=[^\r]*)", R"(Data Source=C:\hcon\missing.sqlite)"},
             {R"(Data Source=[^\r]*)", R"(Data Source=C:\hcon\text.sqlite)"},
             {R"(Data Source=[^\r]*)", R"(Data Source=Q:\hcon\qdxdb.sqlite)"}};
  } else {
    edits = {{R"(Port=\d+)", "Port=1"}, {R"(Database=\w+)", "Database=nosuchdb"}};
  }
  const std::string settings = ReadFile(machine_.DriveC("hcon/db.ini"));
  for (const auto& [pattern, replacement] : edits) {
    SCOPED_TRACE(replacement);
    WriteFile(machine_.DriveC("hcon/db.ini"), settings);
    EditConnectionString(pattern, replacement);
    std::vector<std::string> args = Args("QDXDB", "ADMIN", "admin-pass");
    ExpectProviderError(args, RunFresh(args));
    EXPECT_FALSE(std::filesystem::exists(ExportPath()));
  }
  // Opening a missing SQLite file does not make one.
  EXPECT_FALSE(std::filesystem::exists(machine_.DriveC("hcon/missing.sqlite")));
}

TEST_P(DatabaseSessionE2eTest, ConfiguredDatabaseNameIsTheOnlyOneAccepted) {
  ASSERT_TRUE(UseSampleDatabase(GetParam(), 0, "TolbarnDB=KansaDB\r\n"));
  for (const char* name : {"kansadb", "KANSADB"}) {
    SCOPED_TRACE(name);
    std::vector<std::string> args = Args(name, "ADMIN", "admin-pass");
    ExpectAdmitted(args, RunFresh(args));
  }
  for (const char* name : {"QDXDB", "KansaDB2", "Kansa"}) {
    SCOPED_TRACE(name);
    std::vector<std::string> args = Args(name, "ADMIN", "admin-pass");
    ExpectRefused(args, RunFresh(args));
  }
}

// Letter case is folded only where a letter stands as a character of its own: ア (0x83 0x41) and
// ヂ (0x83 0x61) differ only in a second byte that looks like 'A' and 'a'.
TEST_P(DatabaseSessionE2eTest, DatabaseNameFoldsOnlySingleByteLetters) {
  ASSERT_TRUE(UseSampleDatabase(GetParam(), 0,
                                "TolbarnDB=\x83\x41"
                                "Db\r\n"));
  std::vector<std::string> admitted = Args(
      "\x83\x41"
      "DB",
      "ADMIN", "admin-pass");
  ExpectAdmitted(admitted, RunFresh(admitted));
  std::vector<std::string> refused = Args(
      "\x83\x61"
      "Db",
      "ADMIN", "admin-pass");
  ExpectRefused(refused, RunFresh(refused));
}

TEST_P(DatabaseSessionE2eTest, ConnectionTimeoutIsOptional) {
  for (const char* line : {"", "ConnectionTimeout=5\r\n", "ConnectionTimeout=0\r\n"}) {
    SCOPED_TRACE(line);
    ASSERT_TRUE(UseSampleDatabase(GetParam(), 0, line));
    std::vector<std::string> args = Args("QDXDB", "ADMIN", "admin-pass");
    ExpectAdmitted(args, RunFresh(args));
  }
}

// Without the settings file's path the configured database name is empty: nothing matches it.
TEST_P(DatabaseSessionE2eTest, SettingsPathMissingRefusesTheRun) {
  for (const std::string& registry :
       {std::string("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnell\\VKV01Device\\Service]\n"
                    "\"TraceLogBK\"=dword:00000003\n"),
        std::string()}) {
    SCOPED_TRACE(registry);
    machine_.WriteRegistry(registry);
    std::vector<std::string> args = Args("QDXDB", "ADMIN", "admin-pass");
    ProgramResult result = RunFresh(args);
    ExpectRefused(args, result);
    EXPECT_EQ(Trace().find("Recordset Open"), std::string::npos);
  }
}

class ExportDataAccessErrorTest : public ExportCommandTest {};

TEST_F(ExportDataAccessErrorTest, MissingLogTableIsReportedByTheEntry) {
  ASSERT_TRUE(UseSampleDatabase(ExportCommandTest::Backend::kSqlite));
  ProgramResult dropped = RunProgram(
      "/usr/bin/env", {"env", "sqlite3", machine_.DriveC("hcon/qdxdb.sqlite"),
                       "DROP TABLE " + std::string(qdxbkup::FindLogKind(kKind)->TableName) + ";"});
  ASSERT_EQ(dropped.exit_code, 0) << dropped.err;

  std::vector<std::string> args = Args("QDXDB", "ADMIN", "admin-pass");
  ProgramResult result = Run(args);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "");
  Console console = Unstamp(result.out);
  const std::string before =
      ParameterLines(args) + Message(qdxbkup::FindLogKind(kKind)->TitleId) + "\n";
  ASSERT_TRUE(console.text.starts_with(before)) << console.text;
  std::string provider = ProviderTextBeforeMessage10(console.text.substr(before.size()));
  EXPECT_EQ(console.unstamped_lines, UnstampedLines(provider));

  // Opening failed, so the first-row step never ran: no "Error :SQL=" record.
  std::string trace = Trace();
  EXPECT_EQ(WithoutSystemText(TraceRecords(trace, "_tmain")), ProviderErrorRecords(provider));
  EXPECT_EQ(trace.find("Error :SQL="), std::string::npos);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(machine_.DriveC("out"))) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{".keep"});
}

}  // namespace
}  // namespace hcon_test
