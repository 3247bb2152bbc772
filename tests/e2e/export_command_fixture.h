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
 protected:
  ExportCommandTest();

  /// Rewrites registry.reg: the service key with DBINIPATH and `extra_values` (lines such as
  /// "\"TraceLogBK\"=dword:00000005\n").
  void WriteServiceKey(const std::string& extra_values = "");
  /// Rewrites the settings file's [ADO] section with `lines`.
  void WriteSettings(const std::string& lines);

  /// Runs hcon_qdxbkup with the given arguments (the program name is added) under LC_ALL=C.
  ProgramResult Run(const std::vector<std::string>& args,
                    const std::vector<std::string>& env = {});

  /// The trace file's contents.
  std::string Trace() const;

  MachineFolder machine_;
};

/// Each line of `text` without its time prefix "YYYY/MM/DD hh:mm:ss  "; fails the test when a
/// line has no such prefix.
std::vector<std::string> StripTimePrefixes(const std::string& text);

}  // namespace hcon_test
