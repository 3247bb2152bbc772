#pragma once

#include <string>
#include <vector>

#include "driver/environment.h"
#include "driver/run_context.h"

namespace hconqdx {

/// The start time given on the command line with "-s".
struct Arguments {
  bool start_given = false;
  std::string start_date;
};

/// Prints the two usage lines to standard error.
void Usage();

/// ParseArguments: nothing, or "-s" and a start time that CheckDate accepts. 0 or 2.
int ParseArguments(RunContext& run, const std::vector<std::string>& args, Arguments* parsed);

/// One start of HCON_QDX: the instance lock, the start-up checks, the command line and the
/// collection run. `args` are the arguments after the program name; `own_program_path` is the
/// program's Windows path (empty when no drive holds it). Returns the exit code, 0 or 2; with
/// the single argument "--status" only the status is printed (exit code 0 or 1).
int DriverMain(const std::vector<std::string>& args, const std::string& own_program_path,
               Environment& environment);

}  // namespace hconqdx
