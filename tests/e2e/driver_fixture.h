#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/event_lines.h"
#include "tests/support/machine_folder.h"
#include "tests/support/run_program.h"

namespace hcon_test {

/// A machine folder with HCON_QDX installed as C:\HCONQDX\HCON_QDX (a copy: a link would
/// resolve to the build folder), the product's registry key, a running database service, the
/// command-prompt log folder and a settings file with every [LOG] key OFF.
class DriverTest : public ::testing::Test {
 protected:
  DriverTest();

  /// Installs the driver in C:\<folder>\ (a host name in UTF-8) and runs it from there.
  void InstallIn(const std::string& folder);

  /// Rewrites registry.reg: the product key with `product_values` and the database service
  /// with `service_values` (no service key when nullopt).
  void WriteRegistry(const std::string& product_values,
                     const std::optional<std::string>& service_values);

  /// The [QDX] values of the default settings file; a key mapped to nullopt is left out.
  using QdxValues = std::map<std::string, std::optional<std::string>>;
  /// Writes the settings file: [QDX] with the defaults changed by `changes`, then [LOG] with
  /// `log_lines` ("Printing_Log=ON\r\n").
  void WriteSettings(const QdxValues& changes = {}, const std::string& log_lines = "");
  void WriteSettingsText(const std::string& text);

  /// Runs the installed driver under LC_ALL=C; with `fake_time` ("2024-01-15 10:30:00")
  /// through faketime (the caller skips when faketime is missing).
  ProgramResult Run(const std::vector<std::string>& args = {}, const std::string& fake_time = "");

  /// Host path of a file in the own folder.
  std::string OwnFile(const std::string& name) const;
  std::string Settings() const { return ReadFile(OwnFile("hcon_qdxbkup.ini")); }
  std::string EventLog() const { return ReadFile(OwnFile("hconqdx.log")); }
  /// trace1.txt's lines as "message [unit]": time stamp and line number checked and removed.
  std::vector<std::string> TraceLines(const std::string& file = "trace1.txt") const;

  MachineFolder machine_;
  std::string folder_ = "HCONQDX";
  /// More "NAME=value" entries for the driver's environment.
  std::vector<std::string> extra_env_;
  /// A command that runs the driver (strace and its options), the driver's command line after it.
  std::vector<std::string> wrapper_;
};

/// Whether faketime can be run.
bool HaveFaketime();

/// Whether trace lines (as TraceLines gives them) hold `line`, or a line starting with `prefix`.
bool Traced(const std::vector<std::string>& lines, const std::string& line);
bool TracedPrefix(const std::vector<std::string>& lines, const std::string& prefix);

/// The CR LF lines of a CSV file, sorted: which records it holds, whatever their order.
std::vector<std::string> SortedLines(const std::string& text);

}  // namespace hcon_test
