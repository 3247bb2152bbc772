/*
 * Implements the Windows end-to-end fixtures and their helpers: CR LF conversion, registry-file
 * escaping of Windows paths, and mapping host paths to Wine's Z: drive. Each fixture writes the
 * product's registry key and a settings file inside its MachineFolder, then runs programs through
 * RunProgram. ExportTest resets the SQLite route to the ODBC driver when it is built and
 * destroyed, and DriverTest resets it when it is built, by deleting the system folder's
 * winsqlite3.dll. CollectionTest reads back the STARTDATE a run wrote and exports the window up to
 * the minute before it, so a run's collection can be compared with the export command's own
 * output.
 */
#include "tests/e2e_win32/program_fixture.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>

#include "export/password/password_cipher.h"

namespace fs = std::filesystem;

namespace hcon_test {
namespace {

// A fixed path on the prefix's drive C:, not inside the machine folder; DriverTest empties it
// before each test and removes it afterwards.
constexpr char kInstallFolder[] = "C:\\HCONQDX";

// Turns every '/' into '\\': "/a/b" becomes "\\a\\b".
std::string Backslashes(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// The settings' UserID and Password lines, the password passed through qdxbkup::EncodeDBPassword.
std::string Login() {
  return "UserID=hcon\r\nPassword=" + qdxbkup::EncodeDBPassword("unused") + "\r\n";
}

// The files that scripts/test_windows makes lie on the host: under Wine its root is drive Z:.
std::string HostFileNamedBy(const char* variable) {
  // An unset or empty variable gives ""; "/x/y" becomes "Z:\\x\\y", while a path not starting with
  // '/' only has its slashes turned.
  const std::string path = EnvironmentValue(variable);
  if (path.empty()) return "";
  return Backslashes(path.front() == '/' ? "Z:" + path : path);
}

}  // namespace

// Puts a CR before each LF: "a\nb" becomes "a\r\nb"; text that already holds "\r\n" would gain a
// second CR.
std::string Crlf(std::string_view text) {
  std::string converted;
  for (char c : text) {
    if (c == '\n') converted += '\r';
    converted += c;
  }
  return converted;
}

// Doubles each backslash, as strings in a registry file need: C:\a becomes C:\\a.
std::string RegText(std::string_view windows_path) {
  std::string text;
  for (char c : windows_path) {
    text += c;
    if (c == '\\') text += c;
  }
  return text;
}

std::string SampleDatabase() { return HostFileNamedBy("HCON_SAMPLE_SQLITE"); }

std::string BuiltWinsqlite3() { return HostFileNamedBy("HCON_WINSQLITE3_DLL"); }

std::string SystemWinsqlite3() {
  return EnvironmentValue("SystemRoot") + "\\system32\\winsqlite3.dll";
}

// The system DLL is removed first whatever the route, errors ignored; the ODBC route is simply its
// absence, and a false result for winsqlite3 still leaves it removed.
bool UseSqliteRoute(SqliteRoute route) {
  std::error_code ignored;
  fs::remove(SystemWinsqlite3(), ignored);
  if (route == SqliteRoute::kOdbcDriver) return true;
  const std::string dll = BuiltWinsqlite3();
  if (dll.empty()) return false;
  // The removal above lets this copy, which does not overwrite by default, succeed.
  fs::copy_file(dll, SystemWinsqlite3());
  return true;
}

// Every test starts on the driver's route, whatever an earlier one left behind.
ExportTest::ExportTest() {
  UseSqliteRoute(SqliteRoute::kOdbcDriver);
  // RDBTYPE 0 and the database name QDXDB but no connection string; a test that needs a database
  // calls UseSampleDatabase or UseDatabase.
  WriteServiceKey();
  WriteSettings("RDBTYPE=0\r\nTolbarnDB=QDXDB\r\n");
  fs::create_directories(machine_.DriveC("out"));
}

// Takes away any DLL the test placed, so it cannot change the route of a later test.
ExportTest::~ExportTest() { UseSqliteRoute(SqliteRoute::kOdbcDriver); }

void ExportTest::WriteServiceKey(const std::string& extra_values) {
  machine_.WriteRegistry(
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnell\\VKV01Device\\Service]\n"
      "\"DBINIPATH\"=\"" +
      RegText(machine_.WindowsPath("hcon/db.ini")) + "\"\n" + extra_values);
}

void ExportTest::WriteSettings(const std::string& lines) {
  WriteFile(machine_.DriveC("hcon/db.ini"), "[ADO]\r\n" + lines);
}

bool ExportTest::UseSampleDatabase(int rdb_type) {
  const std::string sample = SampleDatabase();
  if (sample.empty()) return false;
  // Overwrites, since a test may call this more than once, as the RDBTYPE loop does.
  fs::copy_file(sample, machine_.DriveC("hcon/qdxdb.sqlite"), fs::copy_options::overwrite_existing);
  // The folder of the command-prompt detail files (kind 6), and for RDBTYPE 1 a database
  // server version that needs no remote-session check.
  WriteServiceKey("\"LOGFILEPATH\"=\"" + RegText(machine_.WindowsPath("logs")) + "\"\n" +
                  (rdb_type == 1
                       ? "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnell\\TOLBARN\\SETUP\\Server]\n"
                         "\"Version\"=hex:00,01,01,09\n"
                       : ""));
  // Replaces the whole [ADO] section with RDBTYPE, ConnectionString and the login lines; the
  // constructor's TolbarnDB line is no longer in it.
  UseDatabase(machine_.WindowsPath("hcon/qdxdb.sqlite"), rdb_type);
  return true;
}

void ExportTest::UseDatabase(const std::string& source, int rdb_type) {
  WriteSettings("RDBTYPE=" + std::to_string(rdb_type) +
                "\r\nConnectionString=Provider=SQLite;Data Source=" + source + "\r\n" + Login());
}

ProgramResult ExportTest::Run(const std::vector<std::string>& args, const std::string& program) {
  // An empty `program` runs the built command; argv[0] is always the path that is run.
  const std::string path = program.empty() ? BinDir() + "/hcon_qdxbkup.exe" : program;
  std::vector<std::string> argv{path};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(path, argv);
}

DriverTest::DriverTest() {
  UseSqliteRoute(SqliteRoute::kOdbcDriver);
  // Emptied and made again, so files left by an earlier test do not reach this one.
  fs::remove_all(kInstallFolder);
  fs::create_directories(kInstallFolder);
  for (const char* program : {"HCON_QDX.exe", "hcon_qdxbkup.exe"}) {
    fs::copy_file(BinDir() + "/" + program, OwnFile(program));
  }
  fs::create_directories(machine_.DriveC("PromptLog"));
  WriteProductKey();
  WriteFile(
      machine_.DriveC("hcon/db.ini"),
      "[ADO]\r\nRDBTYPE=0\r\nTolbarnDB=QDXDB\r\nConnectionString=Provider=SQLite;Data Source=" +
          machine_.WindowsPath("hcon/qdxdb.sqlite") + "\r\n" + Login());
  const std::string sample = SampleDatabase();
  // The sample is copied only when given; CollectionTest skips its tests without it.
  if (!sample.empty()) fs::copy_file(sample, machine_.DriveC("hcon/qdxdb.sqlite"));
  // DriverTest's own WriteSettings: hcon_qdxbkup.ini with [QDX] holding these lines and an empty
  // [LOG].
  WriteSettings("CSVFOLDER=" + machine_.WindowsPath("csv") + "\r\nSTARTDATE=202401010000\r\n");
  database_service_ = MakeService("Tolbarn RDB ZOREV");
  database_service_->Start();
}

DriverTest::~DriverTest() {
  // The service is released before the install folder is removed.
  database_service_.reset();
  std::error_code ignored;
  fs::remove_all(kInstallFolder, ignored);
}

void DriverTest::WriteProductKey(const std::string& values) {
  machine_.WriteRegistry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnell\\VKV01Device\\Service]\n" +
                         values + "\"LogFilePath\"=\"" +
                         RegText(machine_.WindowsPath("PromptLog")) + "\"\n\"DBINIPATH\"=\"" +
                         RegText(machine_.WindowsPath("hcon/db.ini")) + "\"\n");
}

void DriverTest::WriteSettings(const std::string& qdx_lines, const std::string& log_lines) {
  WriteFile(OwnFile("hcon_qdxbkup.ini"), "[QDX]\r\n" + qdx_lines + "[LOG]\r\n" + log_lines);
}

std::string DriverTest::CollectionLines(const std::string& more,
                                        const std::string& start_date) const {
  // The user and password match those ExportWindow passes to the export command.
  return "CSVFOLDER=" + machine_.WindowsPath("csv") +
         "\r\nSAVENUMBER=3\r\nSTARTDATE=" + start_date +
         "\r\nUSERNAME=COLLECT\r\nPASSWORD=qdx-pass\r\n" + more;
}

ProgramResult DriverTest::Run(const std::vector<std::string>& args) {
  const std::string program = OwnFile("HCON_QDX.exe");
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(program, argv);
}

std::string DriverTest::OwnFile(const std::string& name) {
  return std::string(kInstallFolder) + "\\" + name;
}

std::unique_ptr<TestService> DriverTest::MakeService(const std::string& name) const {
  return std::make_unique<TestService>(name, machine_.WindowsPath("services.log"));
}

std::string MinuteBefore(const std::string& time) {
  using namespace std::chrono;
  // Parses `length` digits of `time` starting at offset `at`.
  const auto part = [&](size_t at, size_t length) { return std::stoi(time.substr(at, length)); };
  const sys_days day = year{part(0, 4)} / part(4, 2) / part(6, 2);
  // Adds hour and minute to the day and subtracts one minute, so 0000 on the first of a month
  // rolls back to 2359 on the last day of the month before.
  const sys_time<minutes> before = day + hours{part(8, 2)} + minutes{part(10, 2)} - minutes{1};
  const year_month_day date{floor<days>(before)};
  // Splits the result again into its calendar date and its time of day.
  const hh_mm_ss clock{before - floor<days>(before)};
  // Twelve digits and the terminating NUL.
  char text[13];
  std::snprintf(text, sizeof(text), "%04d%02u%02u%02d%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()));
  return text;
}

void CollectionTest::SetUp() {
  // Skips rather than fails when the tests were given no sample database.
  if (SampleDatabase().empty()) GTEST_SKIP() << "no sample database (HCON_SAMPLE_SQLITE)";
}

std::string CollectionTest::ExportWindow(int kind, const std::string& start,
                                         const std::string& end) {
  const std::string file = machine_.WindowsPath("expected.csv");
  const std::string program = OwnFile("hcon_qdxbkup.exe");
  // The key "SERVER" is the optional eighth argument; the result is written to expected.csv on the
  // machine's drive C and read back.
  const ProgramResult result = RunProgram(program, {program, "QDXDB", "COLLECT", "qdx-pass", start,
                                                    end, std::to_string(kind), file, "SERVER"});
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  return ReadFile(machine_.DriveC("expected.csv"));
}

std::string CollectionTest::ExportUpToNewStartDate(int kind, const std::string& start) {
  std::smatch match;
  const std::string settings = ReadFile(OwnFile("hcon_qdxbkup.ini"));
  // Takes the first STARTDATE of 12 digits that the run wrote back into the settings file; its
  // minute before is where the run's window ended.
  EXPECT_TRUE(std::regex_search(settings, match, std::regex("STARTDATE=(\\d{12})")));
  return ExportWindow(kind, start, MinuteBefore(match[1].str()));
}

}  // namespace hcon_test
