#pragma once

#include <cstdint>

namespace platform {

/// Win32 error codes that callers distinguish. The numbers are the system's own.
enum Win32Error : uint32_t {
  kErrorSuccess = 0,
  kErrorFileNotFound = 2,
  kErrorPathNotFound = 3,
  kErrorAccessDenied = 5,
  kErrorInvalidParameter = 87,
  kErrorMoreData = 234,
  kErrorIoDevice = 1117,
  kErrorAppWrongOs = 1151,    // no terminal services on this system
  kRpcInvalidBinding = 1702,  // the terminal services are not reachable
};

}  // namespace platform
