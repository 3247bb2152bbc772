#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "driver/digits.h"

namespace hconqdx {

/// The settings file of the driver, in its own folder.
inline constexpr std::string_view kSettingsFileName = "hcon_qdxbkup.ini";
inline constexpr std::string_view kQdxSection = "QDX";
inline constexpr std::string_view kLogSection = "LOG";

/// Field sizes of the settings values, terminator included: a longer value is cut to the
/// field, and the cut value is what the run uses.
inline constexpr size_t kCsvFolderField = 260;
inline constexpr size_t kSaveNumberField = 4;
inline constexpr size_t kStartDateField = 15;
inline constexpr size_t kStartDateDayField = 260;  // the day comparison reads more

/// A value as a profile read into a smaller field would give: cut to `field` - 1 bytes.
inline std::string_view CutToField(std::string_view value, size_t field) {
  return value.substr(0, field - 1);
}
inline constexpr size_t kUserNameField = 85;
inline constexpr size_t kPasswordField = 9;
inline constexpr size_t kServiceSettingField = 2;
inline constexpr size_t kLogSwitchField = 4;

/// The longest CSV folder, in bytes, once its trailing backslashes are removed.
inline constexpr size_t kMaxCsvFolderBytes = 200;

/// One log kind the driver collects: its [LOG] key, which is also the base name of its CSV
/// files, and the kind number the export command is given. The position in the table is the
/// kind's bit in KindMask and the order of export and merge.
struct DriverKind {
  std::string_view key;
  int kind;
};

inline constexpr std::array<DriverKind, 17> DriverKindTable = {{
    {"Application_Startup_Log", 1},
    {"Application_Termination_Log", 2},
    {"Application_Startup_Suppression_Log", 3},
    {"Window_Title_Log", 4},
    {"E-Mail_Sending_Log", 5},
    {"CommandPrompt_Log", 6},
    {"Device_Configuration_Change_Log", 7},
    {"Printing_Log", 8},
    {"Printing_Suppression_Log", 9},
    {"Logon_Suppression_Log", 10},
    {"File_Export_Log", 11},
    {"Disabling_PrintScreen_Key_Log", 12},
    {"File_Operation_Log", 13},
    {"External_Application_Log", 90},
    {"E-Mail_Attached_Suppression_Log", 16},
    {"Window_Title_Log_with_URL", 17},
    {"Logon_Logoff_Log", 14},
}};

/// The kinds whose bits KindMask sets, in the table's order (the order of export and merge).
inline std::vector<DriverKind> EnabledKinds(uint32_t kind_mask) {
  std::vector<DriverKind> kinds;
  for (size_t bit = 0; bit < DriverKindTable.size(); ++bit) {
    if (kind_mask & (1u << bit)) kinds.push_back(DriverKindTable[bit]);
  }
  return kinds;
}

/// CheckCsvFolderPath: at least three characters, a colon second and a backslash third, and
/// none of / : * ? " < > | as a character of the rest. The first character is not examined.
bool CheckCsvFolderPath(std::string_view path);

}  // namespace hconqdx
