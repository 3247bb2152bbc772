#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace ado {

/// Failure codes raised by this component.
inline constexpr uint32_t kErrorUnspecified = 0x80004005;         // provider failure
inline constexpr uint32_t kErrorTypeMismatch = 0x80020005;        // value cannot be converted
inline constexpr uint32_t kErrorOverflow = 0x8002000A;            // value out of range
inline constexpr uint32_t kErrorInvalidArgument = 0x800A0BB9;     // bad property or argument
inline constexpr uint32_t kErrorNoCurrentRecord = 0x800A0BCD;     // BOF or EOF
inline constexpr uint32_t kErrorItemNotFound = 0x800A0CC1;        // no such field or error
inline constexpr uint32_t kErrorObjectClosed = 0x800A0E78;        // object is closed
inline constexpr uint32_t kErrorObjectOpen = 0x800A0E79;          // object is already open
inline constexpr uint32_t kErrorConnectionUnusable = 0x800A0E7D;  // active connection closed

/// The system text of an HRESULT: a built-in table, else "IDispatch error #n" for
/// 0x80040201..0x8004FFFF, else "Unknown error 0x<HEX>".
std::string SystemErrorText(uint32_t hresult);

/// The exception every failing data-access call raises. The provider's diagnostics, when there
/// are any, are in the Errors of the connection involved.
class ComError : public std::exception {
 public:
  explicit ComError(uint32_t hresult);

  /// The HRESULT.
  uint32_t Error() const { return hresult_; }
  /// The system text of the HRESULT (code page 932).
  std::string ErrorMessage() const { return message_; }

  const char* what() const noexcept override { return message_.c_str(); }

 private:
  uint32_t hresult_;
  std::string message_;
};

}  // namespace ado
