#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace platform {

/// Current states of a service, numbered as the Windows service manager numbers them.
enum ServiceState : uint32_t {
  kServiceStopped = 1,
  kServiceStartPending = 2,
  kServiceStopPending = 3,
  kServiceRunning = 4,
};

/// Win32 error codes of the service functions.
inline constexpr uint32_t kErrorServiceDoesNotExist = 1060;
/// The service manager cannot be reached (on Linux: systemctl is missing or fails).
inline constexpr uint32_t kErrorServiceManagerUnavailable = 1722;
/// A start was asked of a service that is running already.
inline constexpr uint32_t kErrorServiceAlreadyRunning = 1056;
/// A stop was asked of a service that is not running.
inline constexpr uint32_t kErrorServiceNotActive = 1062;

/// What a status query reports.
struct ServiceStatus {
  uint32_t state = kServiceStopped;
  uint32_t wait_hint_ms = 0;  // how long a pending state is expected to last before a new query
};

/// A service of the local machine. On Linux a service is the registry key
/// HKLM\SYSTEM\CurrentControlSet\Services\<name>: with a text value "Unit" it is that systemd
/// unit (asked through systemctl: active is running, activating start-pending, deactivating
/// stop-pending, anything else stopped; wait hint 1000 ms; stop and start are asked with
/// --no-block and take effect when the unit gets there); without it the service is held in
/// the registry as DWORD "State" (a missing State reads as stopped; wait hint 0; stop and start
/// rewrite State at once).
class Service {
 public:
  virtual ~Service() = default;

  /// Opens the service by name. 0 with `*service` set; 1060 when no such service exists (a
  /// unit whose LoadState is not-found); 1722 when the service manager cannot be reached.
  static uint32_t Open(std::string_view name, std::unique_ptr<Service>* service);

  /// QueryServiceStatus: the state as it is now. 0, or a Win32 error code (1722 when the
  /// service manager cannot be reached).
  virtual uint32_t QueryStatus(ServiceStatus* status) const = 0;

  /// ControlService with the stop control: 0 when the stop was asked, 1062 when the service
  /// is stopped already, another Win32 error code when the manager cannot be reached.
  virtual uint32_t Stop() = 0;

  /// StartService without arguments: 0 when the start was asked, 1056 when the service is
  /// running or starting already, another Win32 error code when the manager cannot be reached.
  virtual uint32_t Start() = 0;
};

}  // namespace platform
