#include "platform/process_signals.h"

#include <signal.h>
#include <unistd.h>

namespace platform {

void IgnoreFileSizeLimitSignal() { ::signal(SIGXFSZ, SIG_IGN); }

#ifdef HCON_TEST_HOOKS
void KillOwnProcess() {
  ::kill(::getpid(), SIGKILL);
  ::_exit(137);  // not reached: SIGKILL cannot be caught
}
#endif

}  // namespace platform
