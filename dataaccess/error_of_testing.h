#pragma once

#include <cstdint>
#include <functional>

#include "dataaccess/com_error.h"

namespace ado {

/// For tests: the HRESULT that `call` raises, or 0 when it raises nothing.
inline uint32_t ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const ComError& error) {
    return error.Error();
  }
  return 0;
}

}  // namespace ado
