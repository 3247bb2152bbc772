#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/event_lines.h"
#include "tests/support/machine_folder.h"
#include "tests/support/run_program.h"
#include "tests/support/test_service.h"

namespace hcon_test {

/// Console text as a Windows program writes it: its streams are in text mode, "\n" is CR LF.
std::string Crlf(std::string_view text);
/// A Windows path as a string value of a registry file ("C:\\\\a" for C:\a).
std::string RegText(std::string_view windows_path);
/// The sample SQLite database (scripts/test_windows makes it) as a Windows path; "" when the
/// tests were not given one.
std::string SampleDatabase();

/// How a Provider=SQLite connection string is served: Wine has no winsqlite3.dll of its own, so
/// the tests put one into the system folder for the second route and take it away again.
enum class SqliteRoute { kOdbcDriver, kWinsqlite3 };
/// The winsqlite3.dll that scripts/test_windows builds (HCON_WINSQLITE3_DLL) as a Windows path;
/// "" when the tests were not given one.
std::string BuiltWinsqlite3();
/// The system folder's winsqlite3.dll (%SystemRoot%\system32\winsqlite3.dll).
std::string SystemWinsqlite3();
/// Makes `route` the one the programs take; false when it needs a DLL the tests were not given.
bool UseSqliteRoute(SqliteRoute route);

/// The export command in a private machine folder: the product's registry key naming the
/// database settings file <folder>\drive_c\hcon\db.ini, and an empty output folder out\.
class ExportTest : public ::testing::Test {
 protected:
  ExportTest();
  ~ExportTest() override;

  /// Rewrites the product's key: DBINIPATH and `extra_values` (registry-file lines).
  void WriteServiceKey(const std::string& extra_values = "");
  /// Rewrites the settings file's [ADO] section with `lines`.
  void WriteSettings(const std::string& lines);
  /// Points the settings at a copy of the sample database; false when there is none.
  bool UseSampleDatabase(int rdb_type);
  /// Points the settings at the SQLite database `source` (a Windows path).
  void UseDatabase(const std::string& source, int rdb_type = 0);

  /// Runs hcon_qdxbkup (or the copy `program`) with `args`.
  ProgramResult Run(const std::vector<std::string>& args, const std::string& program = "");
  /// The Windows path of a file of the output folder.
  std::string OutPath(const std::string& name) const { return machine_.WindowsPath("out/" + name); }

  MachineFolder machine_;
};

/// Both programs installed as C:\HCONQDX\ (the prefix's own drive C:: the driver runs only from a
/// folder directly under a drive's root), the product's key, a command-prompt log folder and
/// the database service "Tolbarn RDB ZOREV" as a running test service.
class DriverTest : public ::testing::Test {
 protected:
  DriverTest();
  ~DriverTest() override;

  /// Rewrites the product's key with `values` (LogFilePath and DBINIPATH are added).
  void WriteProductKey(const std::string& values = "\"iSvProductID\"=dword:00000001\n");
  /// Writes the settings file: [QDX] with `qdx_lines`, [LOG] with `log_lines`.
  void WriteSettings(const std::string& qdx_lines, const std::string& log_lines = "");
  /// The [QDX] lines of a collection from `start_date` (January 2024) into the CSV folder.
  std::string CollectionLines(const std::string& more = "",
                              const std::string& start_date = "202401010000") const;

  ProgramResult Run(const std::vector<std::string>& args = {});

  /// Host paths of a file in the install folder and in the CSV folder.
  static std::string OwnFile(const std::string& name);
  std::string CsvFile(const std::string& name) const { return machine_.DriveC("csv/" + name); }
  /// The lines the test services appended ("NAME start", "NAME stop").
  std::string ServiceLog() const { return ReadFile(machine_.DriveC("services.log")); }
  /// A test service of this machine folder.
  std::unique_ptr<TestService> MakeService(const std::string& name) const;

  MachineFolder machine_;
  std::unique_ptr<TestService> database_service_;
};

/// The minute before a time YYYYMMDDhhmm, in the same form: where a run's window ends.
std::string MinuteBefore(const std::string& time);

/// A collection from the sample database (skipped without one): the export command beside the
/// driver writes each kind.
class CollectionTest : public DriverTest {
 protected:
  void SetUp() override;

  /// The export of `kind` from `start` to `end` made by the export command itself.
  std::string ExportWindow(int kind, const std::string& start, const std::string& end);
  /// The export of `kind` from `start` to the end of the run's window: the minute before the
  /// STARTDATE that the run wrote back.
  std::string ExportUpToNewStartDate(int kind, const std::string& start = "202401010000");
};

}  // namespace hcon_test
