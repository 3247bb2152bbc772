#pragma once

#include <cstdint>
#include <string_view>

#include "platform/file_operations.h"

namespace platform {

/// The step of an append that failed.
enum class AppendStep { kNone, kOpenSource, kOpenTarget, kCopy };

/// What an append did: `error` is 0 or the Windows error code of the failed `step`;
/// `target_size_before` is the size the target had before anything was appended.
struct AppendResult {
  uint32_t error = 0;
  AppendStep step = AppendStep::kNone;
  uint64_t target_size_before = 0;
};

/// Appends the whole of `source` byte for byte to the end of `target` (Windows or host
/// paths). A missing source is created empty, a missing target is created. Neither is opened
/// through a link (or a reparse point): a link at either path fails the open. The copy runs in
/// the kernel where it can, in large blocks otherwise; the target is synced before success
/// is reported. On a failed copy the target may hold part of the source: the caller cuts it
/// back with TruncateFile to `target_size_before`.
AppendResult AppendFile(std::string_view source, std::string_view target);

/// Cuts (or extends) the file to `size` bytes and syncs it; a Windows error code.
uint32_t TruncateFile(std::string_view path, uint64_t size);

/// Cuts the file back to `size` bytes and syncs it, only when it is the file `identity`
/// names (1006 otherwise) and longer than that (a shorter file is left as it is). The file is
/// not opened through a link.
uint32_t CutBackFile(std::string_view path, const FileIdentity& identity, uint64_t size);

}  // namespace platform
