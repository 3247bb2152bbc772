#include "tests/e2e/export_command_fixture.h"

#include <regex>
#include <sstream>

namespace hcon_test {

ExportCommandTest::ExportCommandTest() {
  WriteServiceKey();
  WriteSettings("RDBTYPE=0\r\nTolbarnDB=QDXDB\r\n");
  WriteFile(machine_.DriveC("ProgramData/Varnell/Kelvora Wardline/.keep"), "");
  WriteFile(machine_.DriveC("out/.keep"), "");
}

void ExportCommandTest::WriteServiceKey(const std::string& extra_values) {
  machine_.WriteRegistry(
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnell\\VKV01Device\\Service]\n"
      "\"DBINIPATH\"=\"C:\\\\hcon\\\\db.ini\"\n" +
      extra_values);
}

void ExportCommandTest::WriteSettings(const std::string& lines) {
  WriteFile(machine_.DriveC("hcon/db.ini"), "[ADO]\r\n" + lines);
}

ProgramResult ExportCommandTest::Run(const std::vector<std::string>& args,
                                     const std::vector<std::string>& env) {
  std::string program = BinDir() + "/hcon_qdxbkup";
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> environment{"LC_ALL=C", "HCON_ROOT=" + machine_.root()};
  environment.insert(environment.end(), env.begin(), env.end());
  return RunProgram(program, argv, environment);
}

std::string ExportCommandTest::Trace() const {
  return ReadFile(machine_.DriveC("ProgramData/Varnell/Kelvora Wardline/hcon_qdxbkup.log"));
}

std::vector<std::string> StripTimePrefixes(const std::string& text) {
  static const std::regex prefix(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}  )");
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::smatch match;
    EXPECT_TRUE(std::regex_search(line, match, prefix)) << "no time prefix: " << line;
    lines.push_back(match.empty() ? line : match.suffix().str());
  }
  return lines;
}

}  // namespace hcon_test
