// The program runner on Windows: a StartedProgram in the test's console, waited for.
#include "tests/support/run_program.h"

#include <windows.h>

#include <cstring>

#include "tests/support/win32/started_program.h"

namespace hcon_test {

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
  StartedProgram started(program, args, env, false, input);
  return started.Wait(INFINITE);
}

}  // namespace hcon_test
