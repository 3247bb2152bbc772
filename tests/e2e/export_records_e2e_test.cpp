// Whole-program tests of records that no run could export before: an overlong message, a
// value of another type in a numeric column (text, blob, real), a tab in a value that used to be
// written as stored; and the user check on an ACCESSRIGHT column of another type, on SQLite and on
// PostgreSQL, and a PostgreSQL login whose name holds ';', '{' and '}'.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/extract/log_kind_catalogue.h"
#include "export/messages/message_catalogue.h"
#include "export/password/password_cipher.h"
#include "tests/e2e/export_command_fixture.h"

namespace hcon_test {
namespace {

const std::string kExportFile = "C:\\out\\records.csv";

std::vector<std::string> Args(int kind) {
  return {"QDXDB",    "ADMIN", "admin-pass", "202401010000", "202401312359", std::to_string(kind),
          kExportFile};
}

std::vector<std::string> Lines(const std::string& file) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < file.size();) {
    std::size_t end = file.find("\r\n", start);
    if (end == std::string::npos) end = file.size();
    lines.push_back(file.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::size_t FieldCount(const std::string& line) {
  return 1 + static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t'));
}

class ExportRecordsTest : public ExportCommandTest {
 protected:
  /// Runs SQL on the test's copy of the sample SQLite database.
  void Sqlite(const std::string& sql) {
    ProgramResult result =
        RunProgram("/usr/bin/env", {"env", "sqlite3", machine_.DriveC("hcon/qdxdb.sqlite"), sql});
    ASSERT_EQ(result.exit_code, 0) << result.err;
  }

  /// Runs SQL on the test cluster's sample database as its owner.
  static void Postgres(const std::string& sql) {
    ProgramResult result = RunProgram("/usr/bin/env",
                                      {"env", "psql", "-q", "-v", "ON_ERROR_STOP=1", "-h",
                                       "127.0.0.1", "-p", EnvironmentValue("HCON_PG_PORT"), "-U",
                                       EnvironmentValue("HCON_PG_USER"), "-d", "hcon", "-c", sql},
                                      {"PGPASSWORD=" + EnvironmentValue("HCON_PG_PASSWORD")});
    ASSERT_EQ(result.exit_code, 0) << result.err;
  }

  std::string Written() const { return ReadFile(machine_.DriveC("out/records.csv")); }
};

// Each case spoils one January record of a kind in its own way; the export still writes every
// record, one line of fourteen fields each, and the trace names what was done where.
TEST_F(ExportRecordsTest, RecordsThatUsedToStopTheExportAreWritten) {
  struct RecordCase {
    const char* name;
    int kind;
    std::string set;     // SQL assignments for the spoiled record
    std::string shown;   // what its line holds
    std::string traced;  // what the trace says ("" for nothing)
  };
  const std::string thousand = "replace(hex(zeroblob(1000)), '00', '長')";
  const std::vector<RecordCase> cases = {
      {"overlong message", 4,
       "MESSAGE = " + thousand + " || " + thousand + ", MESSAGE2 = " + thousand + " || " + thousand,
       "", "message cut to 511"},
      {"text in a numeric column", 1, "ISLEGAL = 'yes'",
       "\t" + qdxbkup::FormatMessageId(102) + "\t", "column ISLEGAL holds no number"},
      {"blob in a numeric column", 1, "ISLEGAL = X'01'",
       "\t" + qdxbkup::FormatMessageId(102) + "\t", "column ISLEGAL holds no number"},
      {"real in a numeric column", 1, "ISLEGAL = 1.0", "\t" + qdxbkup::FormatMessageId(101) + "\t",
       ""},
      {"tab in the terminal name", 14, "KIND = 14, VAR1 = 0, MESSAGE2 = 'PC' || char(9) || '01'",
       "[PC 01]", ""},
  };
  for (const RecordCase& test : cases) {
    SCOPED_TRACE(test.name);
    ASSERT_TRUE(UseSampleDatabase(Backend::kSqlite));
    const std::string table(qdxbkup::FindLogKind(test.kind)->TableName);
    Sqlite("UPDATE " + table + " SET " + test.set + " WHERE rowid = (SELECT rowid FROM " + table +
           " WHERE CLIENTDATETIME LIKE '202401%' ORDER BY CLIENTDATETIME LIMIT 1);");
    ProgramResult result = Run(Args(test.kind));
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    const std::vector<std::string> lines = Lines(Written());
    EXPECT_EQ(lines.size(), 40u);
    for (const std::string& line : lines) EXPECT_EQ(FieldCount(line), 14u) << line;
    EXPECT_NE(Written().find(test.shown), std::string::npos);
    if (test.kind == 4) {
      std::size_t longest = 0;
      for (const std::string& line : lines) longest = std::max(longest, line.size());
      EXPECT_GT(longest, 5118u);
    }
    if (!test.traced.empty()) {
      EXPECT_NE(Trace().find("[WriteRecord]\trecord 1 ("), std::string::npos) << Trace();
      EXPECT_NE(Trace().find(test.traced), std::string::npos) << Trace();
    }
  }
}

TEST_F(ExportRecordsTest, AccessRightOfAnyTypeAdmitsWhenItIsThree) {
  struct AccessCase {
    const char* type;  // SQLite column type the ACCESSRIGHT values are cast to
    std::string value;
    int exit_code;
  };
  for (const AccessCase& test : {AccessCase{"TEXT", "'3'", 0}, AccessCase{"REAL", "3.0", 0},
                                 AccessCase{"TEXT", "'3.5'", 1}, AccessCase{"TEXT", "'x'", 1}}) {
    SCOPED_TRACE(std::string(test.type) + " " + test.value);
    ASSERT_TRUE(UseSampleDatabase(Backend::kSqlite));
    Sqlite(std::string("CREATE TABLE U AS SELECT USERNO, USERID, USERNAME, PASSWORD, CAST(") +
           test.value + " AS " + test.type +
           ") AS ACCESSRIGHT FROM USERINFO; DROP TABLE "
           "USERINFO; ALTER TABLE U RENAME TO USERINFO;");
    EXPECT_EQ(Run(Args(1)).exit_code, test.exit_code);
  }
}

TEST_F(ExportRecordsTest, AccessRightOfOtherTypesOnPostgres) {
  if (!UseSampleDatabase(Backend::kPostgres)) GTEST_SKIP() << "no PostgreSQL test cluster";
  // The sample is shared: each type is a view of USERINFO in a schema of its own, found first.
  for (const char* type : {"numeric(10,2)", "text", "real"}) {
    SCOPED_TRACE(type);
    std::string schema = std::string("hcon_access_") + (type[0] == 'n' ? "numeric" : type);
    Postgres("CREATE SCHEMA IF NOT EXISTS " + schema + "; CREATE OR REPLACE VIEW " + schema +
             ".userinfo AS SELECT userno, userid, username, password, accessright::" + type +
             " AS accessright FROM public.userinfo;");
    ASSERT_TRUE(UseSampleDatabase(Backend::kPostgres, 0, ""));
    WriteSettings("RDBTYPE=0\r\nConnectionString=" + EnvironmentValue("HCON_PG_CONNECTION") +
                  ";ConnSettings=SET search_path TO " + schema +
                  ",public\r\nUserID=" + EnvironmentValue("HCON_PG_USER") + "\r\nPassword=" +
                  qdxbkup::EncodeDBPassword(EnvironmentValue("HCON_PG_PASSWORD")) + "\r\n");
    ProgramResult result = Run(Args(1));
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  }
}

TEST_F(ExportRecordsTest, PostgresLoginWithBracesAndSemicolons) {
  if (!UseSampleDatabase(Backend::kPostgres)) GTEST_SKIP() << "no PostgreSQL test cluster";
  const std::string user = "hcon;{login}";
  const std::string password = "p;{w}d";
  Postgres("DO $$BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '" + user +
           "') THEN CREATE ROLE \"" + user + "\" LOGIN; END IF; END$$; ALTER ROLE \"" + user +
           "\" PASSWORD '" + password + "'; GRANT SELECT ON ALL TABLES IN SCHEMA public TO \"" +
           user + "\";");
  WriteSettings("RDBTYPE=0\r\nConnectionString=" + EnvironmentValue("HCON_PG_CONNECTION") +
                "\r\nUserID=" + user + "\r\nPassword=" + qdxbkup::EncodeDBPassword(password) +
                "\r\n");
  ProgramResult result = Run(Args(1));
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(Lines(Written()).size(), 40u);
}

}  // namespace
}  // namespace hcon_test
