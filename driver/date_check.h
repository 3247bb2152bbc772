#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"

namespace hconqdx {

/// Start times are twelve characters YYYYMMDDhhmm of local time, compared as text.
inline constexpr std::string_view kFromTheBeginning = "000000000000";

/// OperationTime: the local time formatted "%d%02d%02d%02d%02d" (year to minute).
std::string FormatOperationTime(const platform::LocalTime& time);

/// The numbers of a twelve-digit start time.
struct DateFields {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
};

/// Why a start time is refused, in the order the rules are applied.
enum class DateVerdict {
  kAccepted,
  kWrongLength,         // not exactly twelve characters
  kNotBeforeOperation,  // not lower than OperationTime (an equal time is refused)
  kOutOfBounds,         // below 200100000000 or above 203499999999
  kNotDigits,
  kBadMonth,
  kBadHour,
  kBadMinute,
  kBadDay,
};

/// CheckDateFields: month 1 to 12, hour up to 23, minute up to 59, then the day within its
/// month (leap years for February). `*fields` holds the numbers read.
DateVerdict JudgeDateFields(std::string_view start, DateFields* fields);

/// CheckDate: the rules in order; the first one that fails decides.
DateVerdict JudgeStartDate(std::string_view start, std::string_view operation_time,
                           DateFields* fields);

/// The minute before a twelve-digit time, by the calendar (no time zone, leap years for
/// February): the last minute of a collection window that ends where the next one begins,
/// since the export takes both ends of its window as whole minutes.
std::string MinuteBefore(std::string_view time);

/// StartDateDayChanged's comparison: whether the first eight characters (YYYYMMDD) differ.
bool IsAnotherDay(std::string_view start_date, std::string_view operation_time);

}  // namespace hconqdx
