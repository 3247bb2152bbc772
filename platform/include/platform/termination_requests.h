#pragma once

#include <cstdint>

namespace platform {

/// From now on a request to end the process is noted instead of ending it, so that a program
/// can finish its step and end in order: on Linux SIGTERM, SIGINT and SIGHUP (a systemd stop,
/// Ctrl+C, a closed terminal); on Windows Ctrl+C, Ctrl+Break and the closing of the console
/// (the process then has a few seconds before the system ends it). A write to a closed pipe
/// fails instead of ending the process.
void NoteTerminationRequests();

/// The first request noted: its signal number (Windows: 2 for Ctrl+C, 21 for Ctrl+Break, 1 for
/// the console's close, a log-off or a shut-down), 0 while none came.
int TerminationRequest();

/// Waits `milliseconds`, or less when a termination request comes; true when one came.
bool WaitUnlessTerminated(uint64_t milliseconds);

/// How long a child process has after the termination request passed on to it before it is
/// ended by force (RunProcessAndWait).
inline constexpr uint64_t kChildGraceMilliseconds = 5000;

}  // namespace platform
