#pragma once

#include <cstdint>

namespace platform {

/// Win32 error codes that callers distinguish. The numbers are the system's own.
enum Win32Error : uint32_t {
  kErrorSuccess = 0,
  kErrorFileNotFound = 2,
  kErrorPathNotFound = 3,
  kErrorTooManyOpenFiles = 4,
  kErrorAccessDenied = 5,
  kErrorNotEnoughMemory = 8,
  kErrorNotSameDevice = 17,
  kErrorGenFailure = 31,
  kErrorSharingViolation = 32,
  kErrorFileExists = 80,
  kErrorInvalidParameter = 87,
  kErrorDiskFull = 112,
  kErrorDirNotEmpty = 145,
  kErrorAlreadyExists = 183,
  kErrorFilenameExceedsRange = 206,
  kErrorFileTooLarge = 223,
  kErrorDirectory = 267,  // the name is not a reachable folder
  kErrorMoreData = 234,
  kErrorFileInvalid = 1006,  // the file is no longer the one it was
  kErrorIoDevice = 1117,
  kErrorCantResolveFilename = 1921,
  kErrorAppWrongOs = 1151,    // no terminal services on this system
  kRpcInvalidBinding = 1702,  // the terminal services are not reachable
};

/// Whether a code says that nothing is at a path (the file, or a folder on the way, is missing).
inline constexpr bool IsNotFound(uint32_t error) {
  return error == kErrorFileNotFound || error == kErrorPathNotFound;
}

}  // namespace platform
