#pragma once

#include <cstdint>
#include <string_view>

#include "platform/clock.h"
#include "platform/services.h"

namespace hconqdx {

/// What the driver takes from outside beyond its files: the clock, the service manager, child
/// processes and waiting. The program passes the real one; tests pass fakes.
class Environment {
 public:
  virtual ~Environment() = default;

  /// The local time now.
  virtual platform::LocalTime Now() = 0;

  /// Opens a service: 0, 1060 when there is no such service, another Win32 error code when
  /// the service manager cannot be reached.
  virtual uint32_t OpenService(std::string_view service_name) = 0;
  /// The status of a service, or a Win32 error code.
  virtual uint32_t QueryServiceStatus(std::string_view service_name,
                                      platform::ServiceStatus* status) = 0;
  /// Asks a service to stop (1062 when it is not running) or to start (1056 when it runs).
  virtual uint32_t StopService(std::string_view service_name) = 0;
  virtual uint32_t StartService(std::string_view service_name) = 0;

  /// Runs a command line (code page 932, split as on Windows) in `current_folder` and waits
  /// for it: 0 with its exit code, or the Win32 error code of the failure to start it.
  virtual uint32_t RunProcess(std::string_view command_line, std::string_view current_folder,
                              uint32_t* exit_code) = 0;

  /// Waits the given time (none when not positive); a termination request ends the wait.
  virtual void SleepSeconds(int seconds) = 0;
  virtual void SleepMilliseconds(uint32_t milliseconds) = 0;

  /// The signal number of a request to end the run (a systemd stop, Ctrl+C), 0 while none
  /// came: the run ends in order at its next step.
  virtual int TerminationRequest() = 0;

  /// The current state of a service (platform::ServiceState); 0 or a Win32 error code.
  uint32_t QueryServiceState(std::string_view service_name, uint32_t* state) {
    platform::ServiceStatus status;
    if (uint32_t error = QueryServiceStatus(service_name, &status)) return error;
    *state = status.state;
    return 0;
  }
};

/// The environment of the running program.
class RealEnvironment : public Environment {
 public:
  platform::LocalTime Now() override;
  uint32_t OpenService(std::string_view service_name) override;
  uint32_t QueryServiceStatus(std::string_view service_name,
                              platform::ServiceStatus* status) override;
  uint32_t StopService(std::string_view service_name) override;
  uint32_t StartService(std::string_view service_name) override;
  uint32_t RunProcess(std::string_view command_line, std::string_view current_folder,
                      uint32_t* exit_code) override;
  void SleepSeconds(int seconds) override;
  void SleepMilliseconds(uint32_t milliseconds) override;
  int TerminationRequest() override;
};

}  // namespace hconqdx
