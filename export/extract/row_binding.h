#pragma once

#include <cstdint>
#include <vector>

#include "dataaccess/fields.h"
#include "export/extract/log_kind_catalogue.h"
#include "export/extract/record_formatter.h"

namespace qdxbkup {

/// The columns of a log kind found by name in the fields of an open record set, once per
/// record set, so each row's values are taken by position.
class RowBinding {
 public:
  /// Binds every column of `kind_row` to the field of the same name (ignoring case). Raises
  /// ado::ComError when a column is missing. `fields` must outlive the binding.
  RowBinding(const LogKindDef& kind_row, ado::Fields& fields);

  /// The current row's values in the order of the kind's columns, valid until the record set
  /// moves. Raises ado::ComError when there is no current row.
  RowValues Values();

 private:
  std::vector<ado::Field*> fields_;
  std::vector<const ado::Variant*> values_;
};

}  // namespace qdxbkup
