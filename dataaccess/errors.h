#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ado {

/// One diagnostic record of a provider. Texts are in code page 932.
class Error {
 public:
  Error() = default;
  Error(std::string sql_state, int32_t number, std::string source, std::string description)
      : sql_state_(std::move(sql_state)),
        number_(number),
        source_(std::move(source)),
        description_(std::move(description)) {}

  const std::string& SQLState() const { return sql_state_; }
  /// The provider's native error number.
  int32_t Number() const { return number_; }
  /// The provider or driver that reported it.
  const std::string& Source() const { return source_; }
  const std::string& Description() const { return description_; }

 private:
  std::string sql_state_;
  int32_t number_ = 0;
  std::string source_;
  std::string description_;
};

/// The diagnostics of the last failing call on a connection, first record first.
class Errors {
 public:
  int32_t Count() const { return static_cast<int32_t>(records_.size()); }
  /// Record `index` (0 is the first); an index out of range raises kErrorItemNotFound.
  const Error& Item(int32_t index) const;

  void Clear() { records_.clear(); }
  void Assign(std::vector<Error> records) { records_ = std::move(records); }

 private:
  std::vector<Error> records_;
};

}  // namespace ado
