#include <exception>
#include <string>
#include <vector>

#include "driver/entry.h"
#include "driver/environment.h"
#include "platform/console.h"
#include "platform/paths.h"
#include "platform/process_signals.h"
#include "platform/termination_requests.h"

int main(int argc, char* argv[]) {
  // A full disk or a file-size limit during the merge must fail the write, not end the run.
  platform::IgnoreFileSizeLimitSignal();
  // A systemd stop, Ctrl+C or a time limit ends the run in order, at its next step.
  platform::NoteTerminationRequests();
  try {
    hconqdx::RealEnvironment environment;
    std::vector<std::string> args(argv + 1, argv + argc);
    return hconqdx::DriverMain(args, platform::OwnProgramPath().value_or(""), environment);
  } catch (const std::exception& error) {
    // Whatever went wrong, the scheduler sees the driver's failure code, never a crash.
    platform::WriteStderr(std::string("Fatal Error: ") + error.what() + "\n");
    return 2;
  }
}
