#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dataaccess/variant.h"

namespace ado {

class Recordset;

/// One column of a recordset.
class Field {
 public:
  /// The column name as the provider reports it (code page 932).
  const std::string& Name() const { return name_; }
  /// The column's value in the current row, read from the provider once per row. Raises
  /// kErrorNoCurrentRecord when the recordset has no current row.
  const Variant& Value() const;

 private:
  friend class Fields;
  Field(Recordset* owner, int32_t index, std::string name)
      : owner_(owner), index_(index), name_(std::move(name)) {}

  Recordset* owner_;
  int32_t index_;
  std::string name_;
};

/// The columns of an open recordset. References to its Field objects stay valid until the
/// recordset is closed or opened again.
class Fields {
 public:
  int32_t Count() const { return static_cast<int32_t>(fields_.size()); }
  /// The field named `name`, ignoring ASCII case; raises kErrorItemNotFound when there is none.
  Field& Item(std::string_view name);
  /// The field at `index` (0 is the first column); raises kErrorItemNotFound when out of range.
  Field& Item(int32_t index);
  /// The index of the field named `name`, ignoring ASCII case, or -1.
  int32_t IndexOf(std::string_view name) const;

 private:
  friend class Recordset;
  void Reset(Recordset* owner, const std::vector<std::string>& names);
  void Clear() { fields_.clear(); }

  std::vector<Field> fields_;
  // Callers read a row's fields in column order, so the search starts after the last hit.
  mutable size_t next_guess_ = 0;
};

}  // namespace ado
