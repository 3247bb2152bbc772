/*
 * Builds the test machine for the driver and runs it. The constructor installs the binary, writes
 * the registry and the settings file, and creates the prompt-log folder. Run assembles argv and
 * environment, optionally putting faketime and a wrapper command in front. TraceLines checks each
 * trace line's format and reduces it to "message [unit]". Free helpers search those lines and sort
 * CSV lines.
 */
#include "tests/e2e/driver_fixture.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace hcon_test {

// InstallIn runs first: it sets folder_, which OwnFile and so WriteSettings depend on.
DriverTest::DriverTest() {
  InstallIn(folder_);
  WriteRegistry("\"iSvProductID\"=dword:00000001\n\"LogFilePath\"=\"C:\\\\PromptLog\"\n",
                "\"State\"=dword:00000004\n");
  fs::create_directories(machine_.DriveC("PromptLog"));
  WriteSettings();
}

void DriverTest::InstallIn(const std::string& folder) {
  folder_ = folder;
  fs::create_directories(machine_.DriveC(folder));
  // overwrite_existing lets InstallIn run again on a folder that already holds the binary.
  fs::copy_file(BinDir() + "/HCON_QDX", OwnFile("HCON_QDX"), fs::copy_options::overwrite_existing);
}

void DriverTest::WriteRegistry(const std::string& product_values,
                               const std::optional<std::string>& service_values) {
  std::string body =
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Varnell\\VKV01Device\\Service]\n" + product_values + "\n";
  // The service section is written only when values are given, so a nullopt leaves the machine
  // without the service key.
  if (service_values) {
    body += "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Tolbarn RDB ZOREV]\n" +
            *service_values;
  }
  machine_.WriteRegistry(body);
}

void DriverTest::WriteSettings(const QdxValues& changes, const std::string& log_lines) {
  QdxValues values{{"CSVFOLDER", "C:\\csv"},
                   {"SAVENUMBER", "3"},
                   {"STARTDATE", "202401010000"},
                   {"USERNAME", "ADMIN"},
                   {"PASSWORD", "admin-pa"}};
  // A change replaces a default or adds a new key; a change to nullopt keeps the key in the map
  // but makes the loop below skip it.
  for (const auto& [key, value] : changes) values[key] = value;
  std::string text = "[QDX]\r\n";
  for (const auto& [key, value] : values) {
    if (value) text += key + "=" + *value + "\r\n";
  }
  // The [LOG] section always follows [QDX], with log_lines inserted verbatim, so each must end in
  // CR LF.
  WriteSettingsText(text + "[LOG]\r\n" + log_lines);
}

void DriverTest::WriteSettingsText(const std::string& text) {
  WriteFile(OwnFile("hcon_qdxbkup.ini"), text);
}

ProgramResult DriverTest::Run(const std::vector<std::string>& args, const std::string& fake_time) {
  const std::string program = OwnFile("HCON_QDX");
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  // extra_env_ comes after these two entries and is appended, not merged, so a test's own entries
  // are added to the environment.
  std::vector<std::string> env{"LC_ALL=C", "HCON_ROOT=" + machine_.root()};
  env.insert(env.end(), extra_env_.begin(), extra_env_.end());
  std::string runner = program;
  // With a fake time, argv becomes faketime, the time, then the program and its arguments. TZ=UTC
  // keeps the faked time as the local time the driver reads, so "07:09:30" shows as 07:09 in the
  // trace.
  if (!fake_time.empty()) {
    argv.insert(argv.begin(), {"faketime", fake_time});
    runner = "/usr/bin/faketime";
    env.push_back("TZ=UTC");
    // The sanitizer runtime does not mind coming after the preloaded clock library.
    env.push_back("ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0");
  }
  // The wrapper goes in front of whatever was about to run: with wrapper {"strace","-f"} and a
  // fake time, argv is strace -f /usr/bin/faketime <time> <program> ... and runner becomes
  // "strace".
  if (!wrapper_.empty()) {
    argv.front() = runner;
    argv.insert(argv.begin(), wrapper_.begin(), wrapper_.end());
    runner = wrapper_.front();
  }
  return RunProgram(runner, argv, env);
}

std::string DriverTest::OwnFile(const std::string& name) const {
  return machine_.DriveC(folder_ + "/" + name);
}

std::vector<std::string> DriverTest::TraceLines(const std::string& file) const {
  // A line is "YYYY/MM/DD hh:mm:ss message [Main.cpp N]" ending in CR; the unit name without .cpp
  // and the message are kept.
  static const std::regex line_format(
      R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} (.*) \[(Main|command|common)\.cpp \d+\]\r$)");
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(OwnFile(file)));
  std::string line;
  while (std::getline(in, line)) {
    std::smatch match;
    // A malformed line fails the test but is skipped, so the remaining lines are still returned.
    if (!std::regex_match(line, match, line_format)) {
      ADD_FAILURE() << "not a trace line: " << line;
      continue;
    }
    lines.push_back(match[1].str() + " [" + match[2].str() + "]");
  }
  return lines;
}

bool HaveFaketime() { return fs::exists("/usr/bin/faketime"); }

bool Traced(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool TracedPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  // rfind with position 0 only matches at the start, so this is a starts-with test.
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
}

std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  // Lines are split after each CR LF and keep it; a tail without CR LF becomes a line of its own,
  // e.g. "a\r\nb" gives "a\r\n" and "b", so a cut-off last line still shows up.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find("\r\n", start);
    end = end == std::string::npos ? text.size() : end + 2;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace hcon_test
