#pragma once

#include <cstdint>
#include <string>

#include "driver/run_context.h"

namespace hconqdx {

/// The settings a collection run holds from its first step on.
struct DriverSettings {
  std::string csv_folder;  // without trailing backslashes
  int save_number = 7;     // generations kept of each CSV file
  std::string start_date;  // the start of the collection window
  std::string user_name;
  std::string password;
  int sleep_time = 0;      // seconds
  uint32_t kind_mask = 0;  // KindMask
};

/// Reads and checks the settings file. 0, or 2 after the failure's trace line, event line and
/// console message.
int ReadSettings(RunContext& run, DriverSettings* settings);

/// QDXSERVICESETTING: 1 when the product's services are to be stopped around the exports.
int ReadServiceSetting(RunContext& run);

}  // namespace hconqdx
