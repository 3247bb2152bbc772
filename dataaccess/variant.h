#pragma once

#include <cstdint>
#include <string>

namespace ado {

/// A field value: null, a 32-bit integer, or text in code page 932.
class Variant {
 public:
  enum class Kind { kNull, kInt32, kText };

  Variant() = default;
  explicit Variant(int32_t value) { SetInt32(value); }
  explicit Variant(std::string text) : kind_(Kind::kText), text_(std::move(text)) {}

  Kind kind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::kNull; }
  bool IsInt32() const { return kind_ == Kind::kInt32; }
  bool IsText() const { return kind_ == Kind::kText; }

  /// The integer; 0 unless the value is one.
  int32_t Int32() const { return kind_ == Kind::kInt32 ? int_ : 0; }
  /// The text; empty unless the value is text.
  const std::string& Text() const;

  /// Coerces to text: an integer in decimal, text as it is. Null raises kErrorTypeMismatch.
  std::string ChangeToText() const;
  /// Coerces to an integer: text must be a decimal number (blanks around allowed), else
  /// kErrorTypeMismatch; outside 32 bits raises kErrorOverflow. Null raises kErrorTypeMismatch.
  int32_t ChangeToInt32() const;

  void SetNull() { kind_ = Kind::kNull; }
  void SetInt32(int32_t value) {
    kind_ = Kind::kInt32;
    int_ = value;
  }
  /// Makes the value an empty text and returns it for filling; its storage is reused, so
  /// reading row after row into one Variant does not allocate.
  std::string& SetText() {
    kind_ = Kind::kText;
    text_.clear();
    return text_;
  }

  friend bool operator==(const Variant& a, const Variant& b);

 private:
  Kind kind_ = Kind::kNull;
  int32_t int_ = 0;
  std::string text_;  // kept across kinds for its capacity
};

}  // namespace ado
