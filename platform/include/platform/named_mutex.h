#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace platform {

/// A named mutex of the local machine, used to mark a running instance: it is never waited on,
/// only created and held until released or until the process ends. On Linux it is an exclusive
/// flock on $HCON_ROOT/run/<name>.lock (run/ is made when missing), opened close-on-exec so that
/// a child process never keeps it after its creator has died. On Windows it is the kernel mutex
/// Global\<name>, one for every session of the machine; one that this account may not open
/// (another account's) counts as held.
class NamedMutex {
 public:
  virtual ~NamedMutex() = default;

  /// Creates (or opens) the mutex. 0 with `*mutex` set when this process now holds it;
  /// 183 (already exists) when another process holds it; any other Win32 error code when it
  /// cannot be made at all.
  static uint32_t Create(std::string_view name, std::unique_ptr<NamedMutex>* mutex);
};

/// Whether some process (this one too) holds the named mutex, found without taking it even for
/// a moment: on Linux from the flock table of /proc/locks for the lock file's inode, on Windows
/// by opening the mutex by name. False when it cannot be told (no lock file, no lock table).
bool NamedMutexIsHeld(std::string_view name);

}  // namespace platform
