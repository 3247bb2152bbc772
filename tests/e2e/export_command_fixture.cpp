/*
 * Gives the hcon_qdxbkup tests a machine folder holding the service registry key that points
 * DBINIPATH at C:\hcon\db.ini, an [ADO] settings file, the trace folder and C:\out.
 * UseSampleDatabase then rewrites those settings to name a SQLite copy or a PostgreSQL connection
 * and reports false when that backend is unavailable. Run and RunAsNobody build the argument
 * vector and environment through Program, Argv and Environment. Trace reads the trace file, and
 * StripTimePrefixes turns it into lines without their timestamps.
 */
#include "tests/e2e/export_command_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

#include "export/password/password_cipher.h"
#include "tests/support/postgres_test_server.h"
#include "tests/support/signalled_program.h"

namespace hcon_test {

ExportCommandTest::ExportCommandTest() {
  WriteServiceKey();
  WriteSettings("RDBTYPE=0\r\nTolbarnDB=QDXDB\r\n");
  // Empty .keep files make the trace folder and C:\out exist; .keep is why C:\out listings begin
  // with it.
  WriteFile(machine_.DriveC("ProgramData/Varnell/Kelvora Wardline/.keep"), "");
  WriteFile(machine_.DriveC("out/.keep"), "");
}

void ExportCommandTest::WriteServiceKey(const std::string& extra_values) {
  // The whole registry file is rewritten each call; `extra_values` follow the DBINIPATH line, so
  // they can add values or whole sections.
  machine_.WriteRegistry(
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnell\\VKV01Device\\Service]\n"
      "\"DBINIPATH\"=\"C:\\\\hcon\\\\db.ini\"\n" +
      extra_values);
}

void ExportCommandTest::WriteSettings(const std::string& lines) {
  // Each call replaces the file; lines are CRLF-terminated after the [ADO] header.
  WriteFile(machine_.DriveC("hcon/db.ini"), "[ADO]\r\n" + lines);
}

/// The sample SQLite database: scripts/test makes it once; a test run by hand makes its own.
std::string SampleSqlite() {
  // A path handed in by the environment wins; otherwise the static lambda builds the database once
  // per process.
  std::string made = EnvironmentValue("HCON_SAMPLE_SQLITE");
  if (!made.empty()) return made;
  static std::string own = [] {
    std::string path = MakeTempFolder("hcon-sample") + "/qdxdb.sqlite";
    ProgramResult result =
        RunProgram("/bin/bash", {"bash", std::string(HCON_SOURCE_DIR) + "/db/make_sample_db", path},
                   {"HCON_SAMPLEDB=" + BinDir() + "/hcon_sampledb"});
    // A failed build is cached as "", so later calls report it unavailable without retrying.
    return result.exit_code == 0 ? path : std::string();
  }();
  return own;
}

bool ExportCommandTest::UseSampleDatabase(Backend backend, int rdb_type,
                                          const std::string& extra_lines) {
  if (rdb_type == 1) {
    // For RDBTYPE 1 a TOLBARN server key with a Version value is appended after the service key.
    WriteServiceKey(
        "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnell\\TOLBARN\\SETUP\\Server]\n"
        "\"Version\"=hex:00,01,01,09\n");
  }
  const std::string type_line = "RDBTYPE=" + std::to_string(rdb_type) + "\r\n";
  // The SQLite settings still carry a UserID and an encoded Password line.
  std::string login = "UserID=hcon\r\nPassword=" + qdxbkup::EncodeDBPassword("unused") + "\r\n";
  if (backend == Backend::kSqlite) {
    std::string sample = SampleSqlite();
    if (sample.empty()) return false;
    WriteFile(machine_.DriveC("hcon/qdxdb.sqlite"), ReadFile(sample));
    WriteSettings(type_line +
                  "ConnectionString=Provider=SQLite;Data Source=C:\\hcon\\qdxdb.sqlite\r\n" +
                  login + extra_lines);
    return true;
  }
  // kPostgres takes its connection from HCON_PG_CONNECTION, kPostgresNative from
  // PostgresNativeConnectionString; an empty one returns false so the caller skips.
  std::string connection = backend == Backend::kPostgres ? EnvironmentValue("HCON_PG_CONNECTION")
                                                         : PostgresNativeConnectionString();
  if (connection.empty()) return false;
  WriteSettings(type_line + "ConnectionString=" + connection +
                "\r\nUserID=" + EnvironmentValue("HCON_PG_USER") +
                "\r\nPassword=" + qdxbkup::EncodeDBPassword(EnvironmentValue("HCON_PG_PASSWORD")) +
                "\r\n" + extra_lines);
  return true;
}

std::string ExportCommandTest::Program() { return BinDir() + "/hcon_qdxbkup"; }

std::vector<std::string> ExportCommandTest::Argv(const std::vector<std::string>& args) {
  std::vector<std::string> argv{Program()};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

std::vector<std::string> ExportCommandTest::Environment(const std::vector<std::string>& env) const {
  // LC_ALL=C and HCON_ROOT come first, with the caller's variables after them.
  std::vector<std::string> environment{"LC_ALL=C", "HCON_ROOT=" + machine_.root()};
  environment.insert(environment.end(), env.begin(), env.end());
  return environment;
}

ProgramResult ExportCommandTest::Run(const std::vector<std::string>& args,
                                     const std::vector<std::string>& env) {
  return RunProgram(Program(), Argv(args), Environment(env));
}

ProgramResult ExportCommandTest::RunAsNobody(const std::vector<std::string>& args) {
  namespace fs = std::filesystem;
  // The machine folder is made by root: let its files be read and its folders entered.
  fs::permissions(machine_.root(), fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
  for (const auto& entry : fs::recursive_directory_iterator(machine_.root())) {
    // fs::permissions follows symbolic links by default, so a link is skipped rather than changing
    // its target.
    if (entry.is_symlink()) continue;
    // perm_options::add only adds bits: folders gain read and enter rights for group and others,
    // files gain read rights.
    fs::permissions(entry.path(),
                    entry.is_directory() ? fs::perms::group_read | fs::perms::group_exec |
                                               fs::perms::others_read | fs::perms::others_exec
                                         : fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::add);
  }
  return RunProgramAsNobody(Program(), Argv(args), Environment());
}

std::string ExportCommandTest::Trace() const {
  return ReadFile(machine_.DriveC("ProgramData/Varnell/Kelvora Wardline/hcon_qdxbkup.log"));
}

std::string ExportCommandTest::BackendName(Backend backend) {
  switch (backend) {
    case Backend::kSqlite:
      return "Sqlite";
    case Backend::kPostgres:
      return "Postgres";
    case Backend::kPostgresNative:
      return "PostgresNative";
  }
  // Reached only for a value outside the three enumerators.
  return "";
}

std::vector<std::string> StripTimePrefixes(const std::string& text) {
  // Matches e.g. "2024/01/20 12:00:00  END" (two blanks after the time), leaving "END".
  static const std::regex prefix(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}  )");
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::smatch match;
    EXPECT_TRUE(std::regex_search(line, match, prefix)) << "no time prefix: " << line;
    // A line without the prefix is kept whole after the failed expectation.
    lines.push_back(match.empty() ? line : match.suffix().str());
  }
  return lines;
}

}  // namespace hcon_test
