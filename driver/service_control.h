#pragma once

#include <string_view>

#include "driver/run_context.h"

namespace hconqdx {

/// The product's services stopped around the exports, in the order of both sequences.
inline constexpr std::string_view kLevelControlService = "vkv21sj1";  // KVLevelControl
inline constexpr std::string_view kDoRovezaService = "vkv21sj0";      // DORoveza

enum class ServiceMode { kStart = 0, kStop = 1 };

/// Stops a service and polls every 3 seconds until it is no longer stop-pending (a service
/// that is not running refuses the stop, which counts as success; any other refusal is a
/// failure), or starts it and polls at its wait hint until it is no longer start-pending (with
/// `running_is_started`, a service that runs already counts as started). 0, or 2 after the
/// failure's trace line.
int ControlProductService(RunContext& run, ServiceMode mode, std::string_view service_name,
                          bool running_is_started = false);

/// The stop sequence before the exports: KVLevelControl, then DORoveza; when one fails, what
/// was stopped is started again. Before anything is stopped a marker is written into the own
/// folder, so that a run that cannot start the services again (killed, or failing to start
/// them) leaves them to the next run. 0 or 2.
int StopProductServices(RunContext& run);

/// The start sequence after the exports: KVLevelControl, then DORoveza; when the first fails
/// the second is still started. The marker goes once both started. 0 or 2.
int StartProductServices(RunContext& run);

/// When the marker of a run that stopped the services is there (that run was killed or could
/// not start them), starts them again (a service that runs already counts as started) and
/// removes the marker once both run; a failure is only traced, and the marker stays.
void RestartServicesLeftStopped(RunContext& run);

}  // namespace hconqdx
