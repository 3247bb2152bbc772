#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace qdxbkup {

/// The export command's trace file "hcon_qdxbkup.log" below the common application-data folder.
/// Progress lines are always copied into it; other records only when the switch is on and the
/// level is high enough. Every record is one open-append-close cycle; a record that cannot be
/// written is dropped without notice.
class CDebugLog {
 public:
  /// Reads the TRACELOG switch and rewrites it as "TRUE" or "FALSE"; the level starts at 999.
  CDebugLog();
  virtual ~CDebugLog() = default;
  CDebugLog(const CDebugLog&) = delete;
  CDebugLog& operator=(const CDebugLog&) = delete;

  /// One record when the switch is on.
  void WriteLine(std::string_view label, std::string_view text);
  /// One record whatever the switch and level say.
  void WriteLineAlways(std::string_view label, std::string_view text);
  /// printf-style record when the switch is on and the level is above 0 and at least `level`.
  void TracePrintf(int level, std::string_view label, const char* format, ...)
      __attribute__((format(printf, 4, 5)));
  /// printf-style record whatever the switch and level say.
  void TracePrintfAlways(std::string_view label, const char* format, ...)
      __attribute__((format(printf, 3, 4)));
  /// "===== START =====" under `label` when the switch is on and the level is 5 or more.
  void WriteStartMarker(std::string_view label);

  void SetLevel(int level);
  void SetEnabled(bool enabled);
  int level() const { return level_; }
  bool enabled() const { return enabled_ != 0; }
  const std::string& file_path() const { return file_path_; }

  /// 1 only when TRACELOG holds exactly "TRUE".
  static int ReadTraceSwitch();
  /// Stores TRACELOG as "TRUE" (flag nonzero) or "FALSE"; failures are ignored.
  static void WriteTraceSwitch(int flag);

 private:
  void Output(const std::string& record);

  int output_mode_ = 2;  // 0 standard output, 1 debugger, 2 the trace file
  int enabled_ = 0;
  std::string file_path_;
  std::recursive_mutex lock_;
  int level_ = 999;
};

/// The process's one trace object, made on first use (the entry touches it before anything else).
CDebugLog& TraceLog();

/// The registry key of the product's service settings.
inline constexpr std::string_view kServiceKey = "SOFTWARE\\Varnell\\VKV01Device\\Service";

}  // namespace qdxbkup
