#include "platform/termination_requests.h"

#include "windows_api.h"

#include "noted_termination.h"

namespace platform {
namespace {

// Set by the console's handler thread, read by the program's thread.
volatile LONG g_request = 0;
// Signalled with the first request, so that a wait ends at once.
HANDLE g_requested = nullptr;

int SignalOf(DWORD control) {
  switch (control) {
    case CTRL_C_EVENT:
      return 2;
    case CTRL_BREAK_EVENT:
      return 21;
    default:
      return 1;  // the console's close, a log-off or a shut-down
  }
}

BOOL WINAPI Note(DWORD control) {
  InterlockedCompareExchange(&g_request, SignalOf(control), 0);
  if (g_requested != nullptr) SetEvent(g_requested);
  // Returning from a close, log-off or shut-down event lets the system end the process: the
  // handler keeps it alive for the few seconds the system grants, while the run ends itself.
  if (control != CTRL_C_EVENT && control != CTRL_BREAK_EVENT) Sleep(INFINITE);
  return TRUE;
}

}  // namespace

void NoteTerminationRequests() {
  if (g_requested == nullptr) g_requested = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(Note, TRUE);
}

bool NotingTerminationRequests() { return g_requested != nullptr; }

int TerminationRequest() { return static_cast<int>(InterlockedCompareExchange(&g_request, 0, 0)); }

bool WaitUnlessTerminated(uint64_t milliseconds) {
  if (TerminationRequest() != 0) return true;
  const DWORD wait = milliseconds >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(milliseconds);
  if (g_requested != nullptr) {
    WaitForSingleObject(g_requested, wait);
  } else {
    Sleep(wait);
  }
  return TerminationRequest() != 0;
}

}  // namespace platform
