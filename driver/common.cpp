/*
 * Shared driver helpers: console and event-log output, start-date checks, reads and writes of
 * STARTDATE and the log switches in the settings file, registry reads, and stopping or starting a
 * service through run.environment. ReportFailure pairs an event-log line with a console message,
 * and CheckDate turns a DateVerdict into 0 or 2 with a trace that names the cause.
 * ControlProductService opens the service before it stops or starts it. Failures are traced and
 * returned as 2 or as an error code.
 */
#include "driver/common.h"

#include <memory>
#include <string>

#include "driver/date_check.h"
#include "driver/driver_texts.h"
#include "driver/install_folder.h"
#include "driver/service_control.h"
#include "platform/console.h"
#include "platform/file_operations.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/services.h"

namespace hconqdx {
namespace {

constexpr char kTraceUnit[] = "common.cpp";

/// Traces why the field rules (CheckDateFields) refused a start time.
void TraceFieldVerdict(RunContext& run, DateVerdict verdict, const DateFields& fields) {
  switch (verdict) {
    case DateVerdict::kBadMonth:
      DRIVER_TRACE(run, "Input Month[month=%d] Parameter Error", fields.month);
      break;
    case DateVerdict::kBadHour:
      DRIVER_TRACE(run, "Input Hour[hour=%d] Parameter Error", fields.hour);
      break;
    case DateVerdict::kBadMinute:
      DRIVER_TRACE(run, "Input Minute[minute=%d] Parameter Error", fields.minute);
      break;
    case DateVerdict::kBadDay:
      DRIVER_TRACE(run, "Input Day[day=%d] Parameter Error", fields.day);
      break;
    default:
      break;
  }
}

// The pause before each status query while a stop is pending.
constexpr uint32_t kStopPollMs = 3000;

// The pause comes before every query, including the first. Example: a stop that is pending at two
// queries and stopped at the third takes three 3000 ms pauses, about 9 s, and returns 0. A failed
// query ends the wait and counts as an error.
int StopService(RunContext& run, const std::string& name) {
  if (uint32_t error = run.environment.StopService(name)) {
    // Only a service that is not running refuses the stop as a success: any other failure
    // (a manager out of reach, a state that cannot be written) leaves it running.
    if (error == platform::kErrorServiceNotActive) return 0;
    DRIVER_TRACE(run, "Service STOP Error [ServiceName=%s]", name.c_str());
    return 2;
  }
  platform::ServiceStatus status;
  bool known = false;
  do {
    run.environment.SleepMilliseconds(kStopPollMs);
    known = run.environment.QueryServiceStatus(name, &status) == 0;
  } while (known && status.state == platform::kServiceStopPending);
  if (known && status.state == platform::kServiceStopped) {
    DRIVER_TRACE(run, "Service STOP Success [ServiceName=%s]", name.c_str());
    return 0;
  }
  DRIVER_TRACE(run, "Service STOP Error [ServiceName=%s]", name.c_str());
  return 2;
}

// With running_is_started, a service that is already running counts as started; otherwise that
// answer is an error. Each start-pending wait lasts the wait hint the service reports. A failed
// query inside the loop is traced and the wait ends.
int StartService(RunContext& run, const std::string& name, bool running_is_started) {
  const uint32_t start_error = run.environment.StartService(name);
  const bool already = running_is_started && start_error == platform::kErrorServiceAlreadyRunning;
  if (uint32_t error = already ? 0 : start_error) {
    DRIVER_TRACE(run, "Service Start Error [ServiceName=%s] [dwRet=%d]", name.c_str(),
                 static_cast<int>(error));
    return 2;
  }
  platform::ServiceStatus status;
  if (uint32_t error = run.environment.QueryServiceStatus(name, &status)) {
    DRIVER_TRACE(run, "Service Status Error [ServiceName=%s] [dwRet=%d]", name.c_str(),
                 static_cast<int>(error));
    return 2;
  }
  while (status.state == platform::kServiceStartPending) {
    run.environment.SleepMilliseconds(status.wait_hint_ms);
    if (uint32_t error = run.environment.QueryServiceStatus(name, &status)) {
      DRIVER_TRACE(run, "Service Status Error [ServiceName=%s] [dwRet=%d]", name.c_str(),
                   static_cast<int>(error));
      break;
    }
  }
  return 0;  // whatever state the service reached
}
}  // namespace

void PrintMessage(std::string_view text) { platform::WriteStderr(text); }

int CheckInstallFolder(std::string_view directory) {
  switch (JudgeInstallFolder(directory)) {
    case InstallFolderVerdict::kNotAlphanumeric:
      PrintMessage(Cp932(texts::kInstallFolderNotAlphanumeric));
      return 2;
    case InstallFolderVerdict::kTooLong:
      PrintMessage(Cp932(texts::kInstallFolderTooLong));
      return 2;
    case InstallFolderVerdict::kAllowed:
      break;
  }
  return 0;
}

// size is the buffer given to the query and comes back as the length it wrote. On success the
// value is cut to that length; a failed query leaves it empty. A failed open returns its error and
// leaves the value unchanged.
uint32_t ReadRegistryValue(std::string_view name, std::string* value, uint32_t size) {
  std::unique_ptr<platform::RegistryKey> key;
  if (uint32_t error =
          platform::RegistryKey::Open(kProductKey, platform::RegistryAccess::kRead, &key)) {
    return error;
  }
  value->assign(size, '\0');
  uint32_t type = 0;
  uint32_t error = key->QueryValue(name, &type, value->data(), &size);
  value->resize(error == 0 ? size : 0);
  return error;
}

// A failed query counts as not running.
bool IsServiceRunning(RunContext& run, std::string_view service_name) {
  uint32_t state = 0;
  return run.environment.QueryServiceState(service_name, &state) == 0 &&
         state == platform::kServiceRunning;
}

// A failure is traced, as either an open error or a write error, and is not passed back to the
// caller.
void EventWatchLog(RunContext& run, std::string_view source, EventLevel level,
                   std::string_view text, std::string_view code) {
  const std::string line = FormatEventLine(source, level, Cp932(text), code);
  // The line goes in whole or not at all: a log watcher never meets part of one.
  const platform::AppendedBytes appended = platform::AppendToFile(run.EventLogPath(), line);
  const int error = static_cast<int>(appended.error);
  if (appended.error == 0) return;
  if (appended.opened) {
    DRIVER_TRACE(run, "hconqdx.log File Write Error [Ret=%d][FuncName=%s]", error, "EventWatchLog");
  } else {
    DRIVER_TRACE(run, "hconqdx.log File Open Error [Ret=%d][FuncName=%s]", error, "EventWatchLog");
  }
}

// The event line always carries the same ended-abnormally text; only the code tells failures
// apart, and the console gets the separate text.
void ReportFailure(RunContext& run, std::string_view code, std::string_view console) {
  EventWatchLog(run, kEventSource, kEventError, texts::kEndedAbnormally, code);
  PrintMessage(console);
}

// JudgeStartDate fills fields, and those values are traced only for the per-field verdicts that
// reach the default branch.
int CheckDate(RunContext& run, std::string_view start) {
  const std::string value(start);
  const char* kName = "CheckDate";
  DateFields fields;
  const DateVerdict verdict = JudgeStartDate(start, run.operation_time, &fields);
  switch (verdict) {
    case DateVerdict::kAccepted:
      return 0;
    case DateVerdict::kWrongLength:
      DRIVER_TRACE(run, "-s Parameter Value[szStartData=%s] Invalid Error [FuncName=%s]",
                   value.c_str(), kName);
      return 2;
    case DateVerdict::kNotBeforeOperation:
      DRIVER_TRACE(run, "-s Parameter Value[szStardData=%s , szOpetime=%s] Error [FuncName=%s]",
                   value.c_str(), run.operation_time.c_str(), kName);
      return 2;
    case DateVerdict::kOutOfBounds:
    case DateVerdict::kNotDigits:
      DRIVER_TRACE(run, "-s Parameter Value[szStartDate=%s] Invalid Error [FuncName=%s]",
                   value.c_str(), kName);
      return 2;
    default:
      TraceFieldVerdict(run, verdict, fields);
      DRIVER_TRACE(run, "-s Parameter Value Invalid Error [FuncName=%s]", kName);
      return 2;
  }
}

// Fills run.start_date with STARTDATE cut to the day field, or leaves it empty when the key is
// absent.
void ReadStartDate(RunContext& run) {
  platform::GetPrivateProfileString(kQdxSection, "STARTDATE", "", &run.start_date,
                                    kStartDateDayField, run.SettingsPath());
}

// Three results: 2 when no start date was read, 1 when it falls on another day than the operation
// time, and 0 on the same day.
int StartDateDayChanged(RunContext& run) {
  if (run.start_date.empty()) {
    DRIVER_TRACE(run, "Get STARTDATE Error[Length=%d]", 0);
    return 2;
  }
  return IsAnotherDay(run.start_date, run.operation_time) ? 1 : 0;
}

// A failed write goes to the event log only, with no console message.
int initialize(RunContext& run, std::string_view start_date) {
  if (!platform::WritePrivateProfileString(kQdxSection, "STARTDATE", start_date,
                                           run.SettingsPath())) {
    DRIVER_TRACE(run, "Write Operation Time Error [FuncName=%s]", "initialize");
    EventWatchLog(run, kEventSource, kEventError, texts::kEndedAbnormally,
                  codes::kStartDateNotWritten);
    return 2;
  }
  return 0;
}

// A missing key reads as "OFF", so only an explicit, exact "ON" enables a kind.
bool IsLogOn(const std::string& settings_path, std::string_view key) {
  std::string value;
  platform::GetPrivateProfileString(kLogSection, key, "OFF", &value, kLogSwitchField,
                                    settings_path);
  return value == "ON";
}

// Each enabled kind sets the bit at its position in DriverKindTable.
uint32_t ReadLogSwitches(const std::string& settings_path) {
  uint32_t mask = 0;
  for (size_t bit = 0; bit < DriverKindTable.size(); ++bit) {
    if (IsLogOn(settings_path, DriverKindTable[bit].key)) mask |= 1u << bit;
  }
  return mask;
}

// An open failure is traced as a missing service or as a manager error, and both return 2 before
// any stop or start is tried.
int ControlProductService(RunContext& run, ServiceMode mode, std::string_view service_name,
                          bool running_is_started) {
  const std::string name(service_name);
  if (uint32_t error = run.environment.OpenService(name)) {
    if (error == platform::kErrorServiceDoesNotExist) {
      DRIVER_TRACE(run, "Service Open Error [dwRet=%d]", static_cast<int>(error));
    } else {
      DRIVER_TRACE(run, "Service Manager Error [dwRet=%d]", static_cast<int>(error));
    }
    return 2;
  }
  return mode == ServiceMode::kStop ? StopService(run, name)
                                    : StartService(run, name, running_is_started);
}

}  // namespace hconqdx
