// Failures in the middle of an export whose rows are read ahead on a thread of their own
// while the rows before them are written (SQLite): the run stops with its messages, puts no
// short file in place and does not wait for the rest of the rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "export/messages/message_catalogue.h"
#include "tests/e2e/export_command_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/run_program.h"

namespace hcon_test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kKind1Args = {
    "QDXDB", "ADMIN", "admin-pass", "202401010000", "202401312359", "1", "C:\\out\\App.csv"};

class ExportPipelineTest : public ExportCommandTest {
 protected:
  std::string Database() const { return machine_.DriveC("hcon/qdxdb.sqlite"); }

  /// Runs `sql` on the database through the sqlite3 program; its error output.
  std::string Sqlite(const std::string& sql) const {
    ProgramResult result = RunProgram("/usr/bin/env", {"env", "sqlite3", Database(), sql});
    return result.exit_code == 0 ? "" : "sqlite3 failed: " + result.err;
  }

  /// The console output without the time stamps that start most lines.
  static std::string WithoutTimes(const std::string& out) {
    return std::regex_replace(out, std::regex(R"((^|\n)\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}  )"),
                              "$1");
  }
};

TEST_F(ExportPipelineTest, ProviderErrorAfterTheFirstRowsFailsTheRun) {
  if (!UseSampleDatabase(Backend::kSqlite)) GTEST_SKIP() << "no sample database";
  // The user column fails from 2024/01/15 on, computed row by row as the rows are read.
  ASSERT_EQ(Sqlite("ALTER TABLE COMMONLOG1 RENAME TO COMMONLOG1_ROWS;"
                   "CREATE VIEW COMMONLOG1 AS SELECT LOGNO, ID, KIND, CLIENTDATETIME, "
                   "CREATEDATETIME, CASE WHEN CLIENTDATETIME < '20240115' THEN USERID "
                   "ELSE abs(-9223372036854775807 - 1) END AS USERID, DOMAINNAME, ISLEGAL, "
                   "LOGLEVEL, MESSAGE FROM COMMONLOG1_ROWS;"),
            "");

  ProgramResult result = Run(kKind1Args);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "");
  // After the parameter lines: the title, the output file, the provider's line, message 10.
  const std::string provider_line = "SQLState: 42000 Number: 1 Source: SQLite integer overflow";
  const std::string tail = qdxbkup::FormatMessageId(11) + "\n" +
                           qdxbkup::FormatMessageId(13, {"C:\\out\\App.csv"}) + "\n" +
                           provider_line + "\n" + qdxbkup::FormatMessageId(10) + "\n";
  EXPECT_TRUE(WithoutTimes(result.out).ends_with(tail)) << result.out;
  EXPECT_NE(Trace().find("]\tDB Error :" + provider_line), std::string::npos) << Trace();
  EXPECT_FALSE(fs::exists(machine_.DriveC("out/App.csv")));
}

TEST_F(ExportPipelineTest, WriteErrorStopsTheReading) {
  if (!UseSampleDatabase(Backend::kSqlite)) GTEST_SKIP() << "no sample database";
  // Rows enough for several megabytes, so that the write fails long before the last row.
  ProgramResult made = RunProgram("/bin/bash",
                                  {"bash", std::string(HCON_SOURCE_DIR) + "/db/make_sample_db",
                                   Database(), "--kinds", "1", "--rows", "30000"},
                                  {"HCON_SAMPLEDB=" + BinDir() + "/hcon_sampledb"});
  ASSERT_EQ(made.exit_code, 0) << made.err;

  ProgramResult result;
  {
    ScopedFileSizeLimit limit(512 * 1024);  // the export inherits it
    result = Run(kKind1Args);
  }
  EXPECT_EQ(result.exit_code, 1);
  const std::string tail = qdxbkup::FormatMessageId(13, {"C:\\out\\App.csv"}) + "\n" +
                           qdxbkup::FormatMessageId(12) + "\n";
  EXPECT_TRUE(WithoutTimes(result.out).ends_with(tail)) << result.out;
  EXPECT_FALSE(fs::exists(machine_.DriveC("out/App.csv")));
  std::vector<std::string> left;  // besides the machine folder's own ".keep"
  for (const fs::directory_entry& entry : fs::directory_iterator(machine_.DriveC("out"))) {
    if (entry.path().filename() != ".keep") left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{}) << "the temporary file is removed";
}

}  // namespace
}  // namespace hcon_test
