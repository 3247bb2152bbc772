#pragma once

#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace hconqdx {

// The driver's fixed Japanese texts, written here in UTF-8 and handed out in code page 932
// (the console writer and the event log take code page 932).
namespace texts {

inline constexpr std::string_view kVersion = "1.0.0";
inline constexpr std::string_view kUsage = "HCON_QDX Version 1.0.0\nUsage: HCON_QDX.exe\n";

// Event-log texts.
inline constexpr std::string_view kStarted = "処理を開始します";
inline constexpr std::string_view kEndedNormally = "処理が正常終了しました";
inline constexpr std::string_view kEndedAbnormally = "処理が異常終了しました";

// Console messages.
inline constexpr std::string_view kInstallFolderNotAlphanumeric =
    "インストール先に半角英数字以外を指定することができません。\n";
inline constexpr std::string_view kInstallFolderTooLong =
    "インストール先のフォルダに8文字以上を指定することができません。\n";
inline constexpr std::string_view kProductNotInstalled =
    "Kelvora Wardlineがインストールされていません。\n";
inline constexpr std::string_view kDatabaseStopped =
    "Kelvora Wardlineのデータベースが動作していません。\n";
inline constexpr std::string_view kPromptLogFolderMissing =
    "コマンドプロンプト詳細ログ格納先が存在しません。\n";
inline constexpr std::string_view kFolderNotCreated =
    "フォルダの作成に失敗しました。\n";  // after the path
inline constexpr std::string_view kKeyMissingBefore = "設定ファイル内の";
inline constexpr std::string_view kKeyMissingAfter = "が指定されていません。\n";
inline constexpr std::string_view kCsvFolderTooLong =
    "設定ファイルの”CSVFOLDER”に201バイト以上の値が設定されています。\n";
inline constexpr std::string_view kSaveNumberZero =
    "設定ファイルの”SAVENUMBER”に0が設定されています。\n"
    "SAVENUMBERには、1以上を設定してください。\n";
// Three lines; the last one has no line end.
inline constexpr std::string_view kStartDateInvalid =
    "設定ファイルの”STARTDATE” の指定方法が間違っています。\n"
    "STARTDATEには、YYYYMMDDhhmmの12桁(200101010000～203412312359)を指定してください。\n"
    "また、”STARTDATE”に設定した値がシステム時間より大きくならないように設定してください。";
inline constexpr std::string_view kCollectionFailed = "ログ取得に失敗しました。\n";
inline constexpr std::string_view kSettingsNotWritten = "設定ファイルの書き込みに失敗しました。\n";

}  // namespace texts

/// A fixed text in code page 932.
inline std::string Cp932(std::string_view utf8) { return platform::Utf8ToCp932(utf8); }

/// The event log's error codes, named by what they report.
namespace codes {
inline constexpr std::string_view kBadCommandLine = "HCONQDX-001";
inline constexpr std::string_view kKeyMissing = "HCONQDX-003";
inline constexpr std::string_view kCsvFolderRefused = "HCONQDX-004";  // also: no temporary folder
inline constexpr std::string_view kCollectionFailed = "HCONQDX-006";
inline constexpr std::string_view kStartDateNotWritten = "HCONQDX-007";
inline constexpr std::string_view kCsvFolderTooLong = "HCONQDX-008";
inline constexpr std::string_view kSaveNumberZero = "HCONQDX-009";
inline constexpr std::string_view kStartDateRefused = "HCONQDX-010";
inline constexpr std::string_view kDatabaseStopped = "HCONQDX-011";
inline constexpr std::string_view kProductMissing = "HCONQDX-012";
inline constexpr std::string_view kPromptLogFolderMissing = "HCONQDX-013";
}  // namespace codes

}  // namespace hconqdx
