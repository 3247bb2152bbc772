// The trace's "[unit line]" is the support engineer's way into the code, so it must point at
// exactly one statement: only the units Main.cpp, command.cpp and common.cpp write trace
// lines, each from the file of its own name, and no two trace statements share a line (the
// compiler gives a macro call the line it starts on).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace hconqdx {
namespace {

namespace fs = std::filesystem;

TEST(TraceUnitsTest, EachUnitTracesFromItsOwnFileAndEachStatementHasItsOwnLine) {
  const std::set<std::string> units = {"Main.cpp", "command.cpp", "common.cpp"};
  const std::regex declaration("kTraceUnit\\[\\]\\s*=\\s*\"([^\"]*)\"");
  std::set<std::string> seen;
  for (const auto& entry : fs::directory_iterator(fs::path(HCON_SOURCE_DIR) / "driver")) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".cpp" || name.find("_test.cpp") != std::string::npos) {
      continue;
    }
    std::ifstream file(entry.path());
    std::stringstream text;
    text << file.rdbuf();
    const std::string source = text.str();
    std::smatch match;
    if (std::regex_search(source, match, declaration)) {
      EXPECT_EQ(match[1].str(), name) << "a trace unit declared outside its own file";
      EXPECT_TRUE(units.count(name)) << name << " is no trace unit of the driver";
      seen.insert(name);
    } else {
      EXPECT_EQ(source.find("DRIVER_TRACE("), std::string::npos) << name;
    }
    std::istringstream lines(source);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
      size_t calls = 0;
      for (size_t at = line.find("DRIVER_TRACE("); at != std::string::npos;
           at = line.find("DRIVER_TRACE(", at + 1)) {
        ++calls;
      }
      EXPECT_LE(calls, 1u) << name << ":" << number;
    }
  }
  EXPECT_EQ(seen, units);
}

}  // namespace
}  // namespace hconqdx
