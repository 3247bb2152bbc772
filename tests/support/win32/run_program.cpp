// The program runner on Windows: CreateProcess with the standard streams in files. The
// programs' console streams are in text mode there, so their lines end in CR LF.
#include "tests/support/run_program.h"

#include <windows.h>

#include <cstring>
#include <stdexcept>

#include "platform/command_line.h"
#include "tests/support/machine_folder.h"
#include "tests/support/temporary_folder.h"

namespace hcon_test {
namespace {

/// An inheritable handle of a file, closed when the object goes.
class InheritedFile {
 public:
  InheritedFile(const std::string& path, bool writing) {
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    handle_ = CreateFileA(path.c_str(), writing ? GENERIC_WRITE : GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                          writing ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
  }
  ~InheritedFile() { CloseHandle(handle_); }
  InheritedFile(const InheritedFile&) = delete;
  InheritedFile& operator=(const InheritedFile&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

/// The environment block of CreateProcess: "NAME=value" strings, each ending in a null, and one
/// more null after the last.
std::string EnvironmentBlock(const std::vector<std::string>& environment) {
  std::string block;
  for (const std::string& entry : environment) block += entry + '\0';
  return block + '\0';
}

}  // namespace

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& env) {
  std::vector<std::string> merged;
  if (char* strings = GetEnvironmentStringsA()) {
    for (const char* entry = strings; *entry != '\0'; entry += std::strlen(entry) + 1) {
      if (entry[0] != '=') merged.emplace_back(entry);  // "=C:=C:\\..." are the drives' folders
    }
    FreeEnvironmentStringsA(strings);
  }
  merged.insert(merged.end(), env.begin(), env.end());
  return LastEntryOfEachName(merged, true);
}

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env, const std::string& input) {
  ProgramResult result;
  const TemporaryFolder temporary("hcon-run");
  const std::string in_path = temporary.path() + "\\in";
  const std::string out_path = temporary.path() + "\\out";
  const std::string err_path = temporary.path() + "\\err";
  WriteFile(in_path, input);
  {
    const InheritedFile in(in_path, false);
    const InheritedFile out(out_path, true);
    const InheritedFile err(err_path, true);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.get();
    startup.hStdOutput = out.get();
    startup.hStdError = err.get();
    std::vector<std::string> arguments = args;
    if (!arguments.empty()) arguments[0] = program;
    std::string command_line = platform::JoinCommandLine(arguments);
    std::string environment = EnvironmentBlock(EnvironmentWith(env));
    PROCESS_INFORMATION child{};
    if (CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, environment.data(),
                       nullptr, &startup, &child)) {
      WaitForSingleObject(child.hProcess, INFINITE);
      DWORD code = 0;
      if (GetExitCodeProcess(child.hProcess, &code)) result.exit_code = static_cast<int>(code);
      CloseHandle(child.hThread);
      CloseHandle(child.hProcess);
    }
  }
  result.out = ReadFile(out_path);
  result.err = ReadFile(err_path);
  return result;
}

}  // namespace hcon_test
