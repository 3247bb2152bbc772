#include "platform/termination_requests.h"

#include <signal.h>
#include <time.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace platform {
namespace {

volatile sig_atomic_t g_request = 0;

void Note(int signal) {
  if (g_request == 0) g_request = signal;
}

}  // namespace

void NoteTerminationRequests() {
  ::signal(SIGPIPE, SIG_IGN);
  struct sigaction action;
  std::memset(&action, 0, sizeof(action));
  action.sa_handler = Note;
  sigfillset(&action.sa_mask);
  // No SA_RESTART: a wait in progress returns, so the waiter sees the request at once.
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

int TerminationRequest() { return g_request; }

bool WaitUnlessTerminated(uint64_t milliseconds) {
  // In slices, so that a request that comes between the check and the sleep is seen soon.
  constexpr uint64_t kSlice = 100;
  while (milliseconds > 0 && g_request == 0) {
    const uint64_t slice = milliseconds < kSlice ? milliseconds : kSlice;
    struct timespec pause = {static_cast<time_t>(slice / 1000),
                             static_cast<long>(slice % 1000) * 1000000L};
    ::nanosleep(&pause, nullptr);  // a signal ends it early
    milliseconds -= slice;
  }
  return g_request != 0;
}

}  // namespace platform
