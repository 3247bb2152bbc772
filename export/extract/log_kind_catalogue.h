#pragma once

#include <array>
#include <span>
#include <string_view>

namespace qdxbkup {

/// `ColumnDef::ValueType` codes: how a column's value becomes text.
inline constexpr int kValueText = 0;       ///< plain text
inline constexpr int kValueNumber = 1;     ///< integer printed with "%d" (no row uses it)
inline constexpr int kValueArgText = 2;    ///< text that may be a message argument
inline constexpr int kValueConverted = 3;  ///< integer turned into text by `Conversion`
inline constexpr int kValueDateTime = 4;   ///< date-time text
inline constexpr int kValueLogLevel = 5;   ///< log-level text

/// `ColumnDef::Alias` values: which table of the statement the column belongs to.
inline constexpr int kAliasLog = 0;          ///< the log table, alias A
inline constexpr int kAliasLevelObject = 1;  ///< LEVELOBJECT, alias B

/// `ColumnDef::ArgNo` of a column that is not a message argument.
inline constexpr int kNoArg = 11;

/// `ColumnDef::Conversion` codes for value type 3.
inline constexpr int kConvPlain = 0;
inline constexpr int kConvKindName = 1;
inline constexpr int kConvLegality = 2;
inline constexpr int kConvPageCount = 3;
inline constexpr int kConvLogonAction = 4;
inline constexpr int kConvResult = 5;
inline constexpr int kConvEncryption = 6;
inline constexpr int kConvDriveLetter = 7;
inline constexpr int kConvDriveType = 8;
inline constexpr int kConvOperation = 9;
inline constexpr int kConvGroupedNumber = 10;
inline constexpr int kConvConnection = 11;

/// Number of fields of an export line (`ColumnDef::OutputField` is 0 to 13).
inline constexpr int kOutputFieldCount = 14;
/// Text slots of a message template; also the `ArgCount` of an empty template.
inline constexpr int kTemplatePieceSlots = 11;
/// Message templates per catalogue row.
inline constexpr int kTemplatesPerKind = 6;

/// One selected column of a log kind.
struct ColumnDef {
  std::string_view Name;  ///< column name (ASCII), select list and result-row lookup
  int ValueType;          ///< kValue* code
  bool Sanitize;          ///< clean control and broken double-byte characters
  bool DoubleQuotes;      ///< double each double quote when the database type is 1
  int Alias;              ///< kAliasLog or kAliasLevelObject
  int ArgNo;              ///< message argument 1 to 6, or kNoArg
  int Conversion;         ///< kConv* code, meaningful for kValueConverted
  int OutputField;        ///< 0 to 13: the export field that receives the text
};

/// A message text in pieces, each a format with at most one "%s". Pieces are UTF-16, like the
/// message catalogue; slots after the used ones are empty.
struct MessageTemplate {
  int ArgCount;  ///< message arguments of a record using it; kNoArg for an empty template
  std::array<std::u16string_view, kTemplatePieceSlots> Pieces;
};

/// Everything that differs between exported log kinds.
struct LogKindDef {
  int Kind;                            ///< KIND value of the row
  int FileNameId;                      ///< message id of the kind's standard CSV file name
  std::string_view TableName;          ///< log table, read under alias A
  int ColumnCount;                     ///< Columns.size()
  std::span<const ColumnDef> Columns;  ///< select order
  int JoinCount;                       ///< tables joined after the log table (always 1)
  std::string_view JoinTable;          ///< read under alias B ("LEVELOBJECT")
  std::string_view SelectClause;       ///< join and kind condition, ending in " AND "
  std::array<MessageTemplate, kTemplatesPerKind> Templates;  ///< first: the normal template
  int TitleId;  ///< message id of the title line of the export
};

/// The 18 rows, ordered by kind: 1 to 14, 16, 17, 22, 90. Constant for the process.
extern const std::array<LogKindDef, 18> LogKindCatalogue;

/// The row exported for `kind`, or nullptr. Kinds 15 and 18 to 21 have no row of their own
/// (kind 14's row selects them); kind 7 has its row, though the export reads it through 22.
const LogKindDef* FindLogKind(int kind);

}  // namespace qdxbkup
