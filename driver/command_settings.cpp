/*
 * Reads the [QDX] keys of the settings file into DriverSettings, each value cut to its field
 * width, and checks them in a fixed order: CSV folder, save number, start date, user name and
 * password, then sleep time and the log switches. The first failure reports its event code and
 * console message and returns 2, so later fields stay unread while earlier ones are already
 * stored. Success returns 0. ReadServiceSetting reads its single digit separately.
 */
#include <cctype>

#include "driver/command.h"
#include "driver/common.h"
#include "driver/driver_texts.h"
#include "platform/cp932_text.h"
#include "platform/profile.h"

namespace hconqdx {
namespace {

constexpr char kTraceUnit[] = "command.cpp";

/// A value cut to its field, byte by byte as the profile function cuts: a double-byte
/// character split by the cut loses its lone lead byte, which would otherwise take the blank
/// or quote after it on the export command's command line.
std::string ReadQdxValue(RunContext& run, std::string_view key, std::string_view fallback,
                         size_t field) {
  std::string value;
  platform::GetPrivateProfileString(kQdxSection, key, fallback, &value, field, run.SettingsPath());
  return std::string(platform::DropLoneLeadByte(value));
}

/// A key that must have a value has none: event code HCONQDX-003 and its console message.
int KeyMissing(RunContext& run, std::string_view key) {
  ReportFailure(
      run, "HCONQDX-003",
      Cp932(texts::kKeyMissingBefore) + std::string(key) + Cp932(texts::kKeyMissingAfter));
  return 2;
}

}  // namespace

// Fields are written into *settings as each passes its check, so a caller that gets 2 may still
// find the earlier fields filled.
int ReadSettings(RunContext& run, DriverSettings* settings) {
  std::string csv_folder = ReadQdxValue(run, "CSVFOLDER", "", kCsvFolderField);
  if (csv_folder.empty()) {
    DRIVER_TRACE(run, "Get CSVFOLDERPATH Error");
    return KeyMissing(run, "CSVFOLDER");
  }
  // The path is checked as read, trailing backslashes included; trimming comes only afterwards, so
  // "D:\" is checked as given and stored as "D:".
  if (!CheckCsvFolderPath(csv_folder)) {
    DRIVER_TRACE(run, "CSV Folder Path Name Error");
    ReportFailure(run, "HCONQDX-004", csv_folder + Cp932(texts::kFolderNotCreated));
    return 2;
  }
  settings->csv_folder = std::string(platform::TrimTrailingBackslashes(csv_folder));
  // The length limit applies to the trimmed path, so trailing backslashes never count against it.
  if (settings->csv_folder.size() > kMaxCsvFolderBytes) {
    DRIVER_TRACE(run, "MAX CSV Folder Error [Length=%d]",
                 static_cast<int>(settings->csv_folder.size()));
    ReportFailure(run, "HCONQDX-008", Cp932(texts::kCsvFolderTooLong));
    return 2;
  }

  // "7" stands in only when the key is absent. Only the exact text "0" is refused: per the tests,
  // "00" and an empty value both reach DecimalValue and give 0.
  std::string save_number = ReadQdxValue(run, "SAVENUMBER", "7", kSaveNumberField);
  if (save_number == "0") {
    DRIVER_TRACE(run, "Get SaveNumber Error [szSaveNumber=%s]", save_number.c_str());
    ReportFailure(run, "HCONQDX-009", Cp932(texts::kSaveNumberZero));
    return 2;
  }
  // A value with any non-digit, such as "abc", falls back to 7 and is traced rather than refused.
  if (!IsAllDigits(save_number)) {
    save_number = "7";
    DRIVER_TRACE(run, "SAVENUMBER invalid value. Default Setting SAVENUMBER 7");
  }
  settings->save_number = DecimalValue(save_number);

  settings->start_date = ReadQdxValue(run, "STARTDATE", "", kStartDateField);
  if (settings->start_date.empty()) {
    DRIVER_TRACE(run, "Get STARTDATE Error");
    return KeyMissing(run, "STARTDATE");
  }
  // The start date must pass CheckDate against this run's operation time; every refusal there maps
  // to HCONQDX-010.
  if (CheckDate(run, settings->start_date) != 0) {
    DRIVER_TRACE(run, "Date Error");
    ReportFailure(run, "HCONQDX-010", Cp932(texts::kStartDateInvalid));
    return 2;
  }

  settings->user_name = ReadQdxValue(run, "USERNAME", "", kUserNameField);
  if (settings->user_name.empty()) {
    DRIVER_TRACE(run, "Get USERNAME Error");
    return KeyMissing(run, "USERNAME");
  }
  settings->password = ReadQdxValue(run, "PASSWORD", "", kPasswordField);
  if (settings->password.empty()) {
    DRIVER_TRACE(run, "Get PASSWORD Error");
    return KeyMissing(run, "PASSWORD");
  }

  // SLEEPTIME is read as an integer with no field cut and no check; a missing key gives 0.
  settings->sleep_time =
      platform::GetPrivateProfileInt(kQdxSection, "SLEEPTIME", 0, run.SettingsPath());
  settings->kind_mask = ReadLogSwitches(run.SettingsPath());
  return 0;
}

// Only the first character counts, so "12" yields 1. An empty value or one that starts with a
// non-digit becomes 0, so the result is always between 0 and 9.
int ReadServiceSetting(RunContext& run) {
  std::string setting = ReadQdxValue(run, "QDXSERVICESETTING", "0", kServiceSettingField);
  if (setting.empty() || !std::isdigit(static_cast<unsigned char>(setting[0]))) {
    setting = "0";
    DRIVER_TRACE(run, "QDXSERVICESETTING Invalid Value. Default Setting QDXSERVICESETTING 0");
  }
  return setting[0] - '0';
}

}  // namespace hconqdx
