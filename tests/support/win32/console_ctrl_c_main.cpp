// hcon_console_ctrl_c PID: types Ctrl+C in the console of process PID, as a user does in its
// window: the event reaches every process attached to that console. The sender leaves its own
// console, attaches to that one and ignores the event itself. Exits with 0, or with the system
// error code of the step that failed.
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) return ERROR_INVALID_PARAMETER;
  const DWORD process_id = static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10));
  FreeConsole();
  if (!AttachConsole(process_id)) return static_cast<int>(GetLastError());
  SetConsoleCtrlHandler(nullptr, TRUE);
  if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) return static_cast<int>(GetLastError());
  return 0;
}
