#pragma once

#include <cstdint>

namespace platform {

/// Local time with milliseconds (SYSTEMTIME without the day of the week).
struct LocalTime {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

/// The current local time (TZ); false when it cannot be converted.
bool NowLocal(LocalTime* now);

/// The calling thread's id, as the trace records show it.
int32_t CurrentThreadId();

}  // namespace platform
