// The driver's start-time check (CheckDate's rules): a start time is accepted exactly when it
// is twelve digits before OperationTime, and either "000000000000" or a real minute from 2001
// to 2034.
#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <string>

#include "driver/date_check.h"
#include "fuzz/fuzz_support.h"

namespace {

bool AllDigits(std::string_view text) {
  return text.find_first_not_of("0123456789") == std::string_view::npos;
}

int Number(std::string_view digits) { return std::stoi(std::string(digits)); }

/// The rules written out another way: the calendar of <chrono>.
bool IsValidStart(std::string_view start, std::string_view operation_time) {
  if (start.size() != 12 || !AllDigits(start) || !(start < operation_time)) return false;
  if (start == "000000000000") return true;
  int year = Number(start.substr(0, 4));
  if (year < 2001 || year > 2034) return false;
  std::chrono::year_month_day day{
      std::chrono::year(year),
      std::chrono::month(static_cast<unsigned>(Number(start.substr(4, 2)))),
      std::chrono::day(static_cast<unsigned>(Number(start.substr(6, 2))))};
  return day.ok() && Number(start.substr(8, 2)) < 24 && Number(start.substr(10, 2)) < 60;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  // OperationTime is always the program's own twelve digits.
  const std::string operation_time = input.ConsumeBool() ? "203412312359" : "202401151030";
  const std::string start = input.ConsumeRemainingBytesAsString();
  hconqdx::DateFields fields;
  bool accepted =
      hconqdx::JudgeStartDate(start, operation_time, &fields) == hconqdx::DateVerdict::kAccepted;
  hcon_fuzz::Require(accepted == IsValidStart(start, operation_time),
                     "a start time is accepted exactly when it is a valid time before now");
  return 0;
}
