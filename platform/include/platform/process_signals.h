#pragma once

namespace platform {

/// Makes a write past the process's file-size limit fail with an error (as a full disk does)
/// instead of ending the process with a signal.
void IgnoreFileSizeLimitSignal();

#ifdef HCON_TEST_HOOKS
/// Ends the process at once, as an outside kill would (no clean-up, no exit handlers). Used by
/// the driver's test hook that interrupts a run at a chosen step; built with the tests only.
[[noreturn]] void KillOwnProcess();
#endif

}  // namespace platform
