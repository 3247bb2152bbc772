#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

/// The logged-on sessions of the local machine, as listed when the list was opened.
/// On Linux the list is the utmp database ($HCON_UTMP, or the system's file): one session per
/// USER_PROCESS entry, in file order. Results are Win32 error codes (win32_error.h).
class SessionList {
 public:
  virtual ~SessionList() = default;

  /// Lists the sessions. 1151 (or 1702 on Windows) when the machine has no session service
  /// at all (on Linux: no utmp file); any other code when the listing itself failed.
  static uint32_t Open(std::unique_ptr<SessionList>* list);

  /// Number of listed sessions.
  virtual size_t Count() const = 0;

  /// The logged-on user of session `index` (empty for a session without a user), in code page 932.
  virtual uint32_t UserName(size_t index, std::string* name) const = 0;

  /// The name of the remote client that session `index` was opened from; empty for a session
  /// at the machine itself (on Linux: no host, or a local X display such as ":0").
  virtual uint32_t ClientName(size_t index, std::string* name) const = 0;
};

/// True on systems of version 5.0 and older, which can judge only the program's own session
/// (IsOwnSessionRemote) instead of listing every session. Always false on Linux.
bool IsSystemVersion50OrOlder();

/// Whether the program's own session is a remote desktop session; asked only where
/// IsSystemVersion50OrOlder() holds.
bool IsOwnSessionRemote();

}  // namespace platform
