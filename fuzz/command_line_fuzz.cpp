// Microsoft command-line splitting: any arguments joined into a command line split back into
// the same arguments, and splitting any text never fails.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/command_line.h"
#include "platform/cp932_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<std::string> arguments;
  while (input.remaining_bytes() > 0 && arguments.size() < 16) {
    arguments.push_back(input.ConsumeRandomLengthString(64));
  }
  platform::SplitCommandLine(std::string(reinterpret_cast<const char*>(data), size));
  if (arguments.empty()) return 0;
  for (const std::string& argument : arguments) {
    if (argument.find('\0') != std::string::npos) return 0;  // a command line holds no NUL
  }
  // The program name holds no double quote (a file name cannot).
  if (arguments[0].find('"') != std::string::npos) return 0;
  // A lead byte takes the byte after it, whatever that is: an argument ending in a lone lead
  // byte would take the blank or quote that follows it, and no joining can write it. The
  // driver never makes one: it cuts the values of its settings file at a character boundary.
  for (const std::string& argument : arguments) {
    if (platform::EndsInLoneLeadByte(argument)) return 0;
  }
  std::string line = platform::JoinCommandLine(arguments);
  hcon_fuzz::Note("line: " + line);
  hcon_fuzz::Require(platform::SplitCommandLine(line) == arguments, "split(join(args)) == args");
  return 0;
}
