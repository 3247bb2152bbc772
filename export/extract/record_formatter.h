#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "dataaccess/variant.h"
#include "export/extract/extra_field.h"
#include "export/extract/log_kind_catalogue.h"
#include "export/extract/message_assembler.h"
#include "export/extract/number_conversion.h"

namespace platform {
class TextFile;
}  // namespace platform

namespace qdxbkup {

class CDebugLog;

/// The values of one result row, one per column of the kind's catalogue row and in that order.
/// A null pointer counts as a NULL value.
using RowValues = std::span<const ado::Variant* const>;

/// Turns the rows of one log kind into export lines: fourteen fields, quoted and separated by
/// commas for database type 1, separated by tabs otherwise, each empty field written as " ",
/// ended by "\n" (which the text-mode export file writes as CR LF). Templates and fixed texts
/// are converted once at construction; the per-row buffers are reused, so formatting row after
/// row does not allocate once they have grown.
class RecordFormatter {
 public:
  /// Prepares `kind_row` (referenced, not copied) for a database of type `rdb_type`.
  /// ConvLOGLEVEL's start markers go to `trace` (may be null).
  RecordFormatter(const LogKindDef& kind_row, int rdb_type, CDebugLog* trace = nullptr);

  /// Replaces `*line` with the line of one row. 0 on success; 1 when the record fails (a value
  /// count that is not the column count, an unknown value type or conversion code). A record
  /// that no later run could write either is written all the same and traced (always, under
  /// "WriteRecord", with its number in the run, time and computer): a message longer than 5119
  /// bytes is cut at a character boundary, and a value without a number in a numeric column
  /// is written as NULL is.
  int Format(RowValues values, std::string* line);

  /// Formats one row and writes its line to `file`. 0 when written; 1 when the record fails, and
  /// after printing message 12 when the write fails.
  int WriteRecord(RowValues values, platform::TextFile* file);

  /// Kind 6: the command-prompt detail file named by the row formatted last (its MESSAGE2 with
  /// blanks around it removed), or "" when it names none. The export run copies it.
  const std::string& SavedFileName() const { return saved_file_name_; }

 private:
  /// Where a column's text goes besides its output field.
  enum class ExtraRole { kNone, kConnection, kTerminal, kPositional };

  int ConvertColumn(const ColumnDef& column, const ado::Variant& value);
  void ConvertText(const ColumnDef& column, const ado::Variant& value, std::string* target);
  int ConvertArgText(const ColumnDef& column, const ado::Variant& value);
  int ConvertNumber(const ColumnDef& column, const ado::Variant& value);
  int ConvertDateTime(const ColumnDef& column, const ado::Variant& value);
  /// Cleans a text that the catalogue leaves as stored and doubles its quotes in quoted lines:
  /// no value may split a line. A text that needs neither, the empty one included, stays as it
  /// is.
  void MakeFieldSafe(std::string* text);
  void DoubleQuotes(std::string* text);
  /// The number of a numeric column's value; 0 (as NULL), noted for the trace, when it has none.
  int64_t NumberIn(const ColumnDef& column, const ado::Variant& value);
  void TraceNotes() const;
  /// Stores `local_` as the column's argument, or makes it the work text; assembles the
  /// message once the record's last argument is stored.
  int StoreArgument(const ColumnDef& column);
  void SaveFileName(const ado::Variant& value);
  void TakeWorkText(std::size_t index, const ColumnDef& column, const ado::Variant& value);
  void WriteFields(std::string* line) const;

  const LogKindDef& kind_row_;
  const bool quoted_;  // database type 1
  CDebugLog* const trace_;
  const MessageAssembler assembler_;
  const ConversionTexts texts_;
  const ExtraFieldFormatter extra_formatter_;
  std::vector<ExtraRole> extra_roles_;  // per column
  std::vector<int> extra_slots_;        // per column: index into extra_values_ or -1

  // Per-record storage, emptied at the start of each record.
  std::array<std::string, kOutputFieldCount> output_fields_;
  ArgSlots arg_slots_;
  ExtraValues extra_values_;
  std::string work_;
  std::string local_;
  std::string scratch_;
  std::string saved_file_name_;
  std::string line_;
  std::vector<std::string> notes_;  // what the trace says about the record
  int64_t record_number_ = 0;
  int arg_count_now_ = 0;
  int sub_kind_ = 0;  // KIND of the last logon-kind record; kept across records
};

}  // namespace qdxbkup
