#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

/// CreateProcess without an application name, followed by a wait without time limit.
/// `command_line` (code page 932) is split into arguments as the Microsoft C runtime splits
/// it; its first argument names the program, which is looked up in the caller's own folder,
/// then the current folder, then PATH (a name ending in ".exe" is also tried without it). The
/// child runs in `current_folder` (a Windows path) with the caller's environment and standard
/// streams, and inherits no other handle. Returns 0 with the child's exit code in `*exit_code`
/// (128 + the signal number when a signal ended it), or the Windows error code of the failure
/// to create it: 2 when the program is not found, 267 when the folder is not reachable.
///
/// The child never outlives the caller: on Linux it is ended with SIGKILL when the caller
/// ends (the caller must call this from its main thread), on Windows it runs in a job that is
/// ended when the caller's handle to it closes. A termination request that the caller notes
/// (termination_requests.h) during the wait is passed on to the child (SIGTERM; on Windows
/// the job is ended), which is ended by force after kChildGraceMilliseconds.
uint32_t RunProcessAndWait(std::string_view command_line, std::string_view current_folder,
                           uint32_t* exit_code);

}  // namespace platform
