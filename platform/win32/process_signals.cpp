#include "platform/process_signals.h"

#include "windows_api.h"

namespace platform {

// Windows has no file-size signal: a write past a limit simply fails.
void IgnoreFileSizeLimitSignal() {}

#ifdef HCON_TEST_HOOKS
void KillOwnProcess() {
  TerminateProcess(GetCurrentProcess(), 1);  // the code Task Manager's "End task" leaves
  for (;;) Sleep(INFINITE);
}
#endif

}  // namespace platform
