// Progress lines of a long export: one every 100,000 rows, before the count line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "export/messages/message_catalogue.h"
#include "export/password/password_cipher.h"
#include "tests/e2e/export_command_fixture.h"

namespace hcon_test {
namespace {

using qdxbkup::FormatMessageId;

// Exactly 100,000 rows reach the first progress step once. The count is printed with thousands
// separators, and the progress line comes directly before the count line.
TEST_F(ExportCommandTest, ExactlyOneHundredThousandRowsPrintOneProgressLine) {
  ProgramResult made =
      RunProgram("/bin/bash",
                 {"bash", std::string(HCON_SOURCE_DIR) + "/db/make_sample_db",
                  machine_.DriveC("hcon/qdxdb.sqlite"), "--kinds", "1", "--rows", "100000"},
                 {"HCON_SAMPLEDB=" + BinDir() + "/hcon_sampledb"});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  // The settings point the command at the SQLite file just made. The encoded password is still
  // required, though this SQLite connection makes no use of it.
  WriteSettings(
      "ConnectionString=Provider=SQLite;Data Source=C:\\hcon\\qdxdb.sqlite\r\n"
      "UserID=hcon\r\nPassword=" +
      qdxbkup::EncodeDBPassword("unused") + "\r\n");

  ProgramResult result = Run(
      {"QDXDB", "ADMIN", "admin-pass", "202401010000", "202401312359", "1", "C:\\out\\App.csv"});
  ASSERT_EQ(result.exit_code, 0) << result.out;
  std::vector<std::string> lines = StripTimePrefixes(result.out);
  const std::string progress = FormatMessageId(31, {"100,000"});
  const std::string count = FormatMessageId(32, {"100,000"});
  auto progress_at = std::find(lines.begin(), lines.end(), progress);
  auto count_at = std::find(lines.begin(), lines.end(), count);
  ASSERT_NE(progress_at, lines.end());
  ASSERT_NE(count_at, lines.end());
  // The progress line sits directly above the count line, with nothing between them.
  EXPECT_EQ(progress_at + 1, count_at);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), progress), 1);

  std::string file = ReadFile(machine_.DriveC("out/App.csv"));
  // There is one line per row and no extra line, so the newline count equals the row count.
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 100000);
}

}  // namespace
}  // namespace hcon_test
