// The export command from its start to the parameter lines: argument count, settings,
// parameter checks, console bytes and trace records.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "export/messages/message_catalogue.h"
#include "export/password/password_cipher.h"
#include "tests/e2e/export_command_fixture.h"
#include "tests/support/utf16le.h"

namespace hcon_test {
namespace {

using qdxbkup::FormatMessageId;

// Builds the expected console text from the same catalogue the command prints from, so the tests
// follow any change of wording; the values fill the message's placeholders.
std::string Message(int id, std::initializer_list<std::string_view> values = {}) {
  return FormatMessageId(id, values);
}

// These are arguments the command accepts, in the order the accepted-lines test prints them:
// database, user, password, start time, end time, kind and output path. The parameter test keeps
// the first three and replaces the rest.
const std::vector<std::string> kValidArgs{
    "QDXDB", "USER", "PSW", "202401010000", "202401312359", "4", "C:\\out\\Window.csv"};

// Six and nine arguments lie just outside the accepted seven or eight, where the eighth is the
// optional key seen in the later cases. Either count prints only the usage message, with nothing
// on the error stream.
TEST_F(ExportCommandTest, WrongArgumentCountPrintsUsageOnly) {
  for (size_t count : {6u, 9u}) {  // 7 and 10 with the program name
    std::vector<std::string> args(count, "x");
    ProgramResult result = Run(args);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, Message(1) + "\n");
    // Message 1 is a four-line usage text, so counting every '\n' in the output shows that nothing
    // else was printed around it.
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 4);
    EXPECT_EQ(result.err, "");
  }
}

// Settings hold a password that the program cannot decode, so the connection string cannot be
// built. The run stops with one fatal line on the error stream and nothing on the console.
TEST_F(ExportCommandTest, UndecodableLoginPasswordIsFatal) {
  WriteSettings("Password=@@not-stored-form@@\r\n");
  // Level 5 would trace the start markers, so their absence below shows that the run stopped
  // before the trace level was read.
  WriteServiceKey("\"TraceLogBK\"=dword:00000005\n");
  ProgramResult result = Run(kValidArgs);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Fatal Error: GetDBConnStr failed\n");
  // The trace level was never read, so no start marker of the entry.
  EXPECT_EQ(Trace().find("[_tmain]"), std::string::npos);
}

TEST_F(ExportCommandTest, DecodableLoginPasswordPasses) {
  // The password is encoded with the program's own encoder, so decoding it gives back "secret".
  // Message 34, the first line of an accepted run, shows that the settings were passed.
  WriteSettings("Password=" + qdxbkup::EncodeDBPassword("secret") + "\r\n");
  ProgramResult result = Run(kValidArgs);
  EXPECT_EQ(result.err, "");
  EXPECT_NE(result.out.find(Message(34)), std::string::npos);
}

// One refused command line: name labels the case in failures, message is the id expected on the
// console, and fill is the value formatted into it. Fill is empty where the case checks the
// message with an empty value.
struct ParameterCase {
  const char* name;
  std::vector<std::string> args;  // replaces kValidArgs from position 4 on (start time)
  int message;
  std::string fill;
};

// The cases also show the order of the checks. "C:\nowhere\*.csv" gives 83, not 82, so a bad
// character is reported before a missing folder. 203500000000 fails as a start with message 2 but
// as an end with message 4. A start of all zeros passes and only the end of all zeros is refused.
TEST_F(ExportCommandTest, ParameterErrorsPrintTheirMessage) {
  // The .keep file makes "existing" a real folder for the folder cases.
  WriteFile(machine_.DriveC("out/existing/.keep"), "");
  // Content "old" lets the final checks see whether a refused path overwrote this file.
  WriteFile(machine_.DriveC("out/file.csv"), "old");
  const std::string bar = "C:\\out\\a|b.csv";
  const std::vector<ParameterCase> cases = {
      {"start eight digits", {"20240101", "202401312359", "4", "C:\\out\\a.csv"}, 3, ""},
      {"start not numeric",
       {"20240101000a", "202401312359", "4", "C:\\out\\a.csv"},
       2,
       "20240101000a"},
      {"start at the limit",
       {"203500000000", "203500000000", "4", "C:\\out\\a.csv"},
       2,
       "203500000000"},
      {"start before 2001",
       {"200012312359", "202401312359", "4", "C:\\out\\a.csv"},
       2,
       "200012312359"},
      {"end zero", {"000000000000", "000000000000", "4", "C:\\out\\a.csv"}, 4, "000000000000"},
      {"end short", {"202401010000", "2024013123", "4", "C:\\out\\a.csv"}, 3, ""},
      {"end at the limit",
       {"202401010000", "203500000000", "4", "C:\\out\\a.csv"},
       4,
       "203500000000"},
      {"start after end", {"202402010000", "202401312359", "4", "C:\\out\\a.csv"}, 5, ""},
      {"kind 15", {"202401010000", "202401312359", "15", "C:\\out\\a.csv"}, 6, ""},
      {"kind 18", {"202401010000", "202401312359", "18", "C:\\out\\a.csv"}, 6, ""},
      {"kind 22", {"202401010000", "202401312359", "22", "C:\\out\\a.csv"}, 6, ""},
      {"kind 0", {"202401010000", "202401312359", "0", "C:\\out\\a.csv"}, 6, ""},
      {"kind 100", {"202401010000", "202401312359", "100", "C:\\out\\a.csv"}, 6, ""},
      {"kind 1a", {"202401010000", "202401312359", "1a", "C:\\out\\a.csv"}, 6, ""},
      {"drive root only", {"202401010000", "202401312359", "4", "C:\\"}, 84, "C:\\"},
      {"UNC path",
       {"202401010000", "202401312359", "4", "\\\\host\\share\\a.csv"},
       84,
       "\\\\host\\share\\a.csv"},
      {"relative path", {"202401010000", "202401312359", "4", "out\\a.csv"}, 84, "out\\a.csv"},
      {"too long",
       {"202401010000", "202401312359", "4", "C:\\" + std::string(253, 'a')},
       84,
       "C:\\" + std::string(253, 'a')},
      {"vertical bar", {"202401010000", "202401312359", "4", bar}, 83, ""},
      {"asterisk before a missing folder",
       {"202401010000", "202401312359", "4", "C:\\nowhere\\*.csv"},
       83,
       ""},
      {"missing folder", {"202401010000", "202401312359", "4", "C:\\nowhere\\a.csv"}, 82, ""},
      {"missing drive", {"202401010000", "202401312359", "4", "Q:\\out\\a.csv"}, 82, ""},
      {"existing folder",
       {"202401010000", "202401312359", "4", "C:\\out\\existing"},
       85,
       "C:\\out\\existing"},
      {"existing folder with final backslash",
       {"202401010000", "202401312359", "4", " C:\\out\\existing\\ "},
       85,
       " C:\\out\\existing\\ "},
      {"file name with final backslash",
       {"202401010000", "202401312359", "4", "C:\\out\\file.csv\\"},
       84,
       "C:\\out\\file.csv\\"},
      {"new name with final backslash",
       {"202401010000", "202401312359", "4", "C:\\out\\new.csv\\"},
       84,
       "C:\\out\\new.csv\\"},
      {"separator hidden behind a lead byte",
       {"202401010000", "202401312359", "4", "C:\\out\\\xE3/x.csv"},
       84,
       "C:\\out\\\xE3/x.csv"},
      {"lead byte at the end",
       {"202401010000", "202401312359", "4", "C:\\out\\x.csv\x81"},
       84,
       "C:\\out\\x.csv\x81"},
      {"key other than SERVER",
       {"202401010000", "202401312359", "4", "C:\\out\\a.csv", "SERVERX"},
       9,
       "SERVERX"},
  };
  for (const ParameterCase& test : cases) {
    SCOPED_TRACE(test.name);
    // Database, user and password stay valid, so each failure comes only from the replaced
    // arguments.
    std::vector<std::string> args(kValidArgs.begin(), kValidArgs.begin() + 3);
    args.insert(args.end(), test.args.begin(), test.args.end());
    ProgramResult result = Run(args);
    EXPECT_EQ(result.exit_code, 1);
    // Exactly one formatted line: no other message and no time prefix may be printed before or
    // after it.
    EXPECT_EQ(result.out, Message(test.message, {test.fill}) + "\n");
    EXPECT_EQ(result.err, "");
  }
  // No refused path made a file or folder: C:\\out holds .keep, existing and file.csv.
  EXPECT_EQ(ReadFile(machine_.DriveC("out/file.csv")), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(machine_.DriveC("out")), {}), 3);
}

// Each accepted line prints message 34, a blank line, one line per parameter and a blank line. The
// cases show what passes: a start of zeros, month 13 with time 9999, kind "07" with its leading
// zero, blanks around the path, and the key "SERVER" in any letter case. The key line shows the
// key as given, or empty without one.
TEST_F(ExportCommandTest, AcceptedCommandLinesPrintTheParameterLines) {
  WriteFile(machine_.DriveC("out/file.csv"), "old");
  struct Accepted {
    std::vector<std::string> args;
    std::string key_line_value;
  };
  const std::vector<Accepted> cases = {
      {kValidArgs, ""},
      // The parameter line shows the path as given; the file checked and written is the one
      // without the blanks around it.
      {{"qdxdb", "U", "P", "000000000000", "200100000000", "07", "  C:\\out\\new.csv\t"}, ""},
      {{"QDXDB", "U", "P", "202413999999", "202413999999", "90", "C:\\out\\file.csv", "server"},
       "server"},
      {{"QDXDB", "U", "P", "202401010000", "202401010000", "17", "c:\\out\\a b.csv", "SeRvEr"},
       "SeRvEr"},
  };
  // Accepted runs go on to export, so they need a database to reach.
  ASSERT_TRUE(UseSampleDatabase(Backend::kSqlite));
  // The loop works on a copy, so the login can be overwritten without touching cases.
  for (Accepted test : cases) {
    SCOPED_TRACE(test.args[6]);
    // The sample's administrator login passes the user check. The parameter lines use neither
    // argument, so the expected lines stay as listed.
    test.args[1] = "ADMIN";
    test.args[2] = "admin-pass";
    ProgramResult result = Run(test.args);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_code, 0);
    std::vector<std::string> expected = {
        Message(34),
        "",
        Message(37, {test.args[0]}),
        Message(38, {test.args[3]}),
        Message(40, {test.args[4]}),
        Message(43, {test.args[5]}),
        Message(44, {test.args[6]}),
        Message(45, {test.key_line_value}),
        "",
    };
    // Only the parameter block is compared; export lines follow it. std::min keeps a short output
    // short, so missing lines fail the comparison instead of being padded with empty strings.
    std::vector<std::string> lines = StripTimePrefixes(result.out);
    lines.resize(std::min(lines.size(), expected.size()));
    EXPECT_EQ(lines, expected);
  }
  // The second case wrote to the path trimmed of its blanks and tab.
  EXPECT_TRUE(std::filesystem::is_regular_file(machine_.DriveC("out/new.csv")));
}

// Per the table, level 4 traces only the executed statements, and level 5 adds the start markers
// and the provider line. Levels 0 and ffffffff trace neither. Console copies under QDXLG1T are
// traced at every level.
TEST_F(ExportCommandTest, TraceRecordsFollowTheLevel) {
  struct LevelCase {
    const char* value;
    bool start_markers;
    bool statements;  // the level-3 records of the statements run
  };
  ASSERT_TRUE(UseSampleDatabase(Backend::kSqlite));
  std::vector<std::string> args = kValidArgs;
  args[1] = "ADMIN";
  args[2] = "admin-pass";
  for (LevelCase test : {LevelCase{"00000000", false, false}, LevelCase{"00000004", false, true},
                         LevelCase{"00000005", true, true}, LevelCase{"ffffffff", false, false}}) {
    SCOPED_TRACE(test.value);
    // Emptying the trace file for each case leaves Trace() with only this run's records.
    WriteFile(machine_.DriveC("ProgramData/Varnell/Kelvora Wardline/hcon_qdxbkup.log"), "");
    WriteServiceKey(std::string("\"TraceLogBK\"=dword:") + test.value + "\n");
    ProgramResult result = Run(args);
    EXPECT_EQ(result.exit_code, 0);
    std::string trace = Trace();
    // Every console line is copied whatever the switch, one record under QDXLG1T each.
    const std::regex time_prefix(R"((^|\n)\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}  )");
    size_t console_lines =
        std::distance(std::sregex_iterator(result.out.begin(), result.out.end(), time_prefix),
                      std::sregex_iterator());
    EXPECT_GE(console_lines, 9u);
    size_t copies = 0;
    // The pattern "][QDXLG1T]\t" is 11 characters long, so at + 11 is where the record text
    // begins.
    for (size_t at = trace.find("][QDXLG1T]\t"); at != std::string::npos;
         at = trace.find("][QDXLG1T]\t", at + 1)) {
      // The 17 characters "===== START =====" mark a start record, which is not a copy of a
      // console line.
      if (trace.compare(at + 11, 17, "===== START =====") != 0) ++copies;
    }
    EXPECT_EQ(copies, console_lines);
    EXPECT_EQ(trace.find("][_tmain]\t===== START =====\r\n") != std::string::npos,
              test.start_markers);
    EXPECT_EQ(trace.find("][CheckDirectory]\t===== START =====\r\n") != std::string::npos,
              test.start_markers);
    EXPECT_EQ(trace.find("][QDXLG1T]\t===== START =====\r\n") != std::string::npos,
              test.start_markers);
    // What served the connection is traced with the start markers, from level 5 on.
    EXPECT_EQ(trace.find("][InitDB]\tConnection Open Provider:[SQLite]\r\n") != std::string::npos,
              test.start_markers);
    // The login query compares both sides in upper case, so the user argument matches USERID in
    // any case.
    EXPECT_EQ(trace.find("][InitDB]\tRecordset Open cSQL:[SELECT PASSWORD, ACCESSRIGHT FROM "
                         "USERINFO WHERE UPPER(USERID)=UPPER('ADMIN')]\r\n") != std::string::npos,
              test.statements);
    EXPECT_EQ(trace.find("][BackUpStep2]\tRecordset Open cSQL:[SELECT ") != std::string::npos,
              test.statements);
  }
}

// A trace record has the form [yyyy/mm/dd hh:mm:ss:mmm][number][function], a tab, then the text.
// The first record is checked here, and the command line only needs to produce one.
TEST_F(ExportCommandTest, TraceRecordShape) {
  Run(kValidArgs);
  std::string trace = Trace();
  std::string first = trace.substr(0, trace.find("\r\n"));
  EXPECT_TRUE(std::regex_match(
      first, std::regex(R"(\[\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}:\d{3}\]\[\d+\]\[QDXLG1T\]\t.+)")))
      << first;
  // The first '\n' in the trace directly follows a '\r'.
  EXPECT_EQ(trace.find('\n'), trace.find("\r\n") + 1);  // CR LF line ends
}

// The switch is rewritten even on a run refused for its argument count. Only an exact "TRUE" is
// kept; lower-case "true" and a missing value both become "FALSE".
TEST_F(ExportCommandTest, TraceSwitchIsRewrittenOnEveryStart) {
  for (auto [stored, rewritten] : std::vector<std::pair<std::string, std::string>>{
           {"\"TRACELOG\"=\"true\"\n", "\"TRACELOG\"=\"FALSE\""},
           {"\"TRACELOG\"=\"TRUE\"\n", "\"TRACELOG\"=\"TRUE\""},
           {"", "\"TRACELOG\"=\"FALSE\""}}) {
    SCOPED_TRACE(stored);
    WriteServiceKey(stored);
    Run({"too", "few"});
    EXPECT_NE(ReadFile(machine_.RegistryPath()).find(rewritten), std::string::npos);
  }
}

// The editor's file is UTF-16LE with CRLF line ends. The rewrite changes the TRACELOG line alone
// and keeps every other byte, the non-ASCII folder value among them.
TEST_F(ExportCommandTest, TraceSwitchRewriteKeepsTheRegistryEditorsFile) {
  const std::string before = machine_.WriteRegistryAsEditor(
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnell\\VKV01Device\\Service]\n"
      "\"DBINIPATH\"=\"C:\\\\hcon\\\\db.ini\"\n"
      "\"LOGFILEPATH\"=\"C:\\\\ログ保存先\"\n"
      "\"TRACELOG\"=\"true\"\n"
      "\n");
  Run({"too", "few"});
  std::string expected = before;
  // The expected text is built in the same encoding as the bytes that WriteRegistryAsEditor
  // returned.
  const std::string old_line = Utf16Le("\"TRACELOG\"=\"true\"\r\n");
  expected.replace(expected.find(old_line), old_line.size(), Utf16Le("\"TRACELOG\"=\"FALSE\"\r\n"));
  EXPECT_EQ(ReadFile(machine_.RegistryPath()), expected);

  // A registry that the command has to make is written in the editor's format too.
  std::filesystem::remove(machine_.RegistryPath());
  Run({"too", "few"});
  // A registry the command makes starts with the FF FE byte-order mark and the editor's header
  // line. It holds only the TRACELOG value under the key spelled as shown.
  EXPECT_EQ(ReadFile(machine_.RegistryPath()),
            "\xFF\xFE" + Utf16Le("Windows Registry Editor Version 5.00\r\n\r\n"
                                 "[HKEY_LOCAL_MACHINE\\SOFTWARE\\VARNELL\\VKV01Device\\Service]\r\n"
                                 "\"TRACELOG\"=\"FALSE\"\r\n"));
}

// Without the trace folder, the export still succeeds and does not create the folder.
TEST_F(ExportCommandTest, MissingTraceFolderChangesNothing) {
  std::filesystem::remove_all(machine_.DriveC("ProgramData"));
  ASSERT_TRUE(UseSampleDatabase(Backend::kSqlite));
  ProgramResult result = Run(
      {"QDXDB", "ADMIN", "admin-pass", "202401010000", "202401312359", "4", "C:\\out\\Window.csv"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_FALSE(std::filesystem::exists(machine_.DriveC("ProgramData")));
}

// Without a UTF-8 locale, the usage text is printed exactly as the catalogue returns it.
TEST_F(ExportCommandTest, ConsoleConvertsToUtf8OnlyUnderAUtf8Locale) {
  ProgramResult plain = Run({"x"});
  ProgramResult utf8 = Run({"x"}, {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(plain.out, Message(1) + "\n");
  EXPECT_NE(utf8.out.find("例：QDXLG1T"), std::string::npos);  // this source file is UTF-8
}

}  // namespace
}  // namespace hcon_test
