#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/machine_folder.h"
#include "tests/support/run_program.h"

namespace hcon_test {

/// A machine folder with the product's registry key, a database settings file at
/// C:\hcon\db.ini and the trace folder, ready to run hcon_qdxbkup in.
class ExportCommandTest : public ::testing::Test {
 public:
  /// Which sample database the settings file names: SQLite, PostgreSQL through ODBC, or
  /// PostgreSQL through the native provider.
  enum class Backend { kSqlite, kPostgres, kPostgresNative };
  /// The name of a backend in the names of parameterised tests.
  static std::string BackendName(Backend backend);

 protected:
  ExportCommandTest();

  /// Rewrites registry.reg: the service key with DBINIPATH and `extra_values` (lines such as
  /// "\"TraceLogBK\"=dword:00000005\n").
  void WriteServiceKey(const std::string& extra_values = "");
  /// Rewrites the settings file's [ADO] section with `lines`.
  void WriteSettings(const std::string& lines);

  /// Points the settings file at the sample database (users and logs of January 2024, made by
  /// db/make_sample_db): for SQLite a copy at C:\hcon\qdxdb.sqlite, for PostgreSQL the test
  /// cluster of scripts/test. `rdb_type` is RDBTYPE (1: quoted CSV; the remote-session guard
  /// is then let through by a database server version that needs no check). `extra_lines` are
  /// added to the [ADO] section. False (the caller skips) when that database is not available.
  bool UseSampleDatabase(Backend backend, int rdb_type = 0, const std::string& extra_lines = "");

  /// Runs hcon_qdxbkup with the given arguments (the program name is added) under LC_ALL=C.
  ProgramResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
  /// The same as the unprivileged user "nobody" (the machine folder is opened to it; the tests
  /// must run as root).
  ProgramResult RunAsNobody(const std::vector<std::string>& args);

  /// The program's path, its argument vector for `args`, and the environment that Run adds.
  static std::string Program();
  static std::vector<std::string> Argv(const std::vector<std::string>& args);
  std::vector<std::string> Environment(const std::vector<std::string>& env = {}) const;

  /// The trace file's contents.
  std::string Trace() const;

  MachineFolder machine_;
};

/// The host path of the sample SQLite database (made once); "" when it cannot be made.
std::string SampleSqlite();

/// Each line of `text` without its time prefix "YYYY/MM/DD hh:mm:ss  "; fails the test when a
/// line has no such prefix.
std::vector<std::string> StripTimePrefixes(const std::string& text);

}  // namespace hcon_test
