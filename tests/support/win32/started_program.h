#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temporary_folder.h"

namespace hcon_test {

/// A program that runs beside the test: `args` (argument 0 is replaced by `program`), the
/// current environment with `env` added, standard input `input` and the output streams in
/// files; in a console of its own when `own_console` is set, else in the test's. Ended by
/// force, if it still runs, when the object goes.
class StartedProgram {
 public:
  StartedProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& env, bool own_console,
                 const std::string& input = "");
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  uint32_t id() const { return id_; }
  /// Ends it as Task Manager's "End task" does: TerminateProcess, exit code 1.
  void Kill();
  /// Types Ctrl+C in its own console: every process attached to it gets the event. 0, or the
  /// system error code of the sender (hcon_console_ctrl_c).
  int PressCtrlC();
  /// Waits at most `milliseconds` for it to end (0xFFFFFFFF: without a limit); exit_code is -1
  /// when it still runs.
  ProgramResult Wait(uint32_t milliseconds);

 private:
  TemporaryFolder streams_;
  void* process_ = nullptr;
  uint32_t id_ = 0;
};

/// A process found by its id, held so that the id is not reused while the object lives. Ended
/// by force, if it still runs, when the object goes.
class WatchedProcess {
 public:
  /// Throws when there is no process `id`.
  explicit WatchedProcess(uint32_t id);
  ~WatchedProcess();
  WatchedProcess(const WatchedProcess&) = delete;
  WatchedProcess& operator=(const WatchedProcess&) = delete;

  /// Whether it has ended, or ends within `milliseconds`.
  bool EndsWithin(uint32_t milliseconds) const;
  /// Its exit code once it has ended.
  uint32_t ExitCode() const;

 private:
  void* process_;
};

}  // namespace hcon_test
