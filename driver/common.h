#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "driver/run_context.h"

namespace hconqdx {

// The shared routines of the driver: checks, services, the event log, dates and the settings
// values that more than one step reads. Results are 0 for success and 2 for failure unless
// stated otherwise.

/// The product's registry key under HKEY_LOCAL_MACHINE.
inline constexpr std::string_view kProductKey = "SOFTWARE\\Varnell\\VKV01Device\\Service";
inline constexpr std::string_view kDatabaseService = "Tolbarn RDB ZOREV";

/// Writes a console message (code page 932) to standard error.
void PrintMessage(std::string_view text);

/// Refuses an install folder that is not alphanumeric or is longer than one folder of eight
/// characters under the drive root, with its console message. Writes no trace or event line.
int CheckInstallFolder(std::string_view directory);

/// Reads a value of the product key into `*value` (at most `size` bytes); 0 when found, else
/// the registry's error code. The value's type is not examined.
uint32_t ReadRegistryValue(std::string_view name, std::string* value, uint32_t size);

/// Whether the service answers that it is running; every failure counts as not running.
bool IsServiceRunning(RunContext& run, std::string_view service_name);

/// Appends one whole line to the event log, or nothing of it; when the log cannot be opened or
/// written, traces that and goes on.
void EventWatchLog(RunContext& run, std::string_view source, EventLevel level,
                   std::string_view text, std::string_view code);

/// The event ERROR line with `code`, then `console` (code page 932) on standard error.
void ReportFailure(RunContext& run, std::string_view code, std::string_view console);

/// CheckDate: a start time against the run's OperationTime; every refusal is traced.
int CheckDate(RunContext& run, std::string_view start);

/// Reads STARTDATE into the run, once: every later step takes it from there.
void ReadStartDate(RunContext& run);

/// 0 when STARTDATE lies on the day of OperationTime, 1 on another day, 2 when it cannot be read.
int StartDateDayChanged(RunContext& run);

/// Writes the "-s" value as STARTDATE; on failure traces it and writes event code HCONQDX-007.
int initialize(RunContext& run, std::string_view start_date);

/// Whether the [LOG] key enables its kind: the value is exactly "ON".
bool IsLogOn(const std::string& settings_path, std::string_view key);

/// KindMask: bit n set when kind n of DriverKindTable is enabled.
uint32_t ReadLogSwitches(const std::string& settings_path);

}  // namespace hconqdx
