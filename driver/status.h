#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace hconqdx {

// "HCON_QDX --status": what the driver's folder says about its runs, read without a lock and
// without changing anything. Writes no trace or event line.

/// The command-line argument that asks for the status.
inline constexpr std::string_view kStatusOption = "--status";

/// The last run as the event log tells it: its last INFO or ERROR line.
struct LastRun {
  enum class Result {
    kNoLog,        // no event log (or nothing in it)
    kSucceeded,    // the end line of a successful run
    kFailed,       // an ERROR line: `code` holds its code
    kStartedOnly,  // the start line: a run in progress, or one that was killed
    kOther,        // a line of no known form
  };
  Result result = Result::kNoLog;
  std::string code;  // "HCONQDX-006" of a failure
  std::string line;  // the line itself (code page 932), without its line end
};

/// Judges the event log's text (code page 932, CR LF); nullopt text means no log.
LastRun JudgeEventLog(const std::optional<std::string>& text);

/// How long ago `start_date` (YYYYMMDDhhmm) was at `now`: "2 d 3 h 4 min ago", "0 min ago",
/// "in the future", "from the beginning" for 000000000000, "not a time" for anything else.
std::string DescribeAge(std::string_view start_date, const platform::LocalTime& now);

/// The status report of the driver in `own_folder` (a Windows path ending with a backslash):
/// its text (code page 932, LF line ends) and its exit code, 0 when the last run succeeded,
/// 1 otherwise. `machine_folder` is $HCON_ROOT where there is one; `run_in_progress` whether
/// the instance lock is held.
struct StatusReport {
  std::string text;
  int exit_code = 1;
};
StatusReport BuildStatusReport(const std::string& own_folder,
                               const std::optional<std::string>& machine_folder,
                               const platform::LocalTime& now, bool run_in_progress);

}  // namespace hconqdx
