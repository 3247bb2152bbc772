#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "driver/run_context.h"
#include "tests/support/fake_environment.h"
#include "tests/support/machine_folder.h"

namespace hconqdx {

/// A run for the step tests: a machine folder whose C:\ is the own folder, a fake
/// environment and OperationTime 202401151030.
class DriverStepTest : public ::testing::Test {
 protected:
  /// trace1.txt's messages, each followed by its unit in brackets: "Message [command]".
  std::vector<std::string> Trace() const {
    static const std::regex line(R"(^\S+ \S+ (.*) \[(\w+)\.cpp \d+\]\r?$)");
    std::vector<std::string> messages;
    std::istringstream in(hcon_test::ReadFile(machine_.DriveC("trace1.txt")));
    for (std::string text; std::getline(in, text);) {
      std::smatch match;
      if (std::regex_match(text, match, line))
        messages.push_back(match[1].str() + " [" + match[2].str() + "]");
    }
    return messages;
  }

  hcon_test::MachineFolder machine_;
  FakeEnvironment environment_;
  TraceFiles trace_{machine_.WindowsPath(), [] { return platform::LocalTime{}; }, [] { FAIL(); }};
  RunContext run_{environment_, trace_, machine_.WindowsPath(), "202401151030", "", ""};
};

}  // namespace hconqdx
