#pragma once

#include <string>

#include "driver/environment.h"
#include "driver/event_line.h"
#include "driver/settings_rules.h"
#include "driver/trace_files.h"

namespace hconqdx {

/// The marker of a run that stopped the product's services and has not started them again.
inline constexpr std::string_view kServiceMarkerFileName = "hconqdx.svc";

/// What every step of one run shares: its environment, its trace, the own folder (a Windows
/// path ending with a backslash) and the run's OperationTime once it has been taken.
struct RunContext {
  Environment& environment;
  TraceFiles& trace;
  std::string own_folder;
  std::string operation_time;
  /// STARTDATE as the previous runs left it, when "-s" has overwritten it for this run: an
  /// interrupted run is judged committed or not by this value.
  std::string start_date_before_override;
  /// STARTDATE, read once when the run starts (at most 259 bytes) and set to the "-s" value
  /// once that is written: the day comparison and the settings take it from here.
  std::string start_date;

  std::string SettingsPath() const { return own_folder + std::string(kSettingsFileName); }
  std::string EventLogPath() const { return own_folder + std::string(kEventLogFileName); }
  std::string ServiceMarkerPath() const { return own_folder + std::string(kServiceMarkerFileName); }
};

}  // namespace hconqdx
