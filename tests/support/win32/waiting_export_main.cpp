// hcon_waiting_export: a stand-in for the export command in the driver's tests. It writes its
// process id and a line end to export.pid in its current folder (the driver's own folder),
// whole (written beside it and renamed), and then waits 30 s before it exits with 0. A test so
// knows when the export runs and which process to watch. Ctrl+C ends it with 0xC000013A, the
// code Windows leaves for a console program that Ctrl+C ended (Wine leaves 0, the code of a
// success, so the stand-in ends itself). With HCON_WAITING_EXPORT_IGNORES_CTRL_C set it ignores
// Ctrl+C, as an export that does not end when asked to.
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

constexpr UINT kControlCExit = 0xC000013A;

BOOL WINAPI EndAtCtrlC(DWORD) {
  TerminateProcess(GetCurrentProcess(), kControlCExit);
  return TRUE;
}

}  // namespace

int main() {
  if (std::getenv("HCON_WAITING_EXPORT_IGNORES_CTRL_C") != nullptr) {
    SetConsoleCtrlHandler(nullptr, TRUE);
  } else {
    SetConsoleCtrlHandler(EndAtCtrlC, TRUE);
  }
  const std::string line = std::to_string(GetCurrentProcessId()) + "\n";
  HANDLE file = CreateFileA("export.pid.new", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  const bool whole =
      WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
      written == line.size();
  CloseHandle(file);
  if (!whole || !MoveFileExA("export.pid.new", "export.pid", MOVEFILE_REPLACE_EXISTING)) return 3;
  Sleep(30000);
  return 0;
}
