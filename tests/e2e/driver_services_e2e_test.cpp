// The product's services around the exports: registry-held services and systemd units asked
// through a fake systemctl first on PATH.
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/collection_fixture.h"

namespace fs = std::filesystem;

namespace hcon_test {
namespace {

using Strings = std::vector<std::string>;

class ServicesTest : public CollectionTest {
 protected:
  Strings ServiceLines() {
    Strings lines;
    for (const std::string& line : TraceLines()) {
      if (line.find("Service") != std::string::npos ||
          line.find("QDXSERVICESETTING") != std::string::npos) {
        lines.push_back(line);
      }
    }
    return lines;
  }

  /// Both product services as systemd units, asked through a fake systemctl that keeps each
  /// unit's state in a file; `script` handles the requests ("$1" is the verb; the unit is "$4"
  /// of a stop or start and "$6" of a show) but the LoadState query, which finds every unit.
  void UseFakeSystemctl(const std::string& script) {
    WriteServices(ServiceSection("vkv21sj1", "\"Unit\"=\"level.service\"\n") +
                  ServiceSection("vkv21sj0", "\"Unit\"=\"doroveza.service\"\n"));
    const std::string bin = machine_.root() + "/bin";
    // Opening a unit asks whether the manager knows it.
    WriteFile(bin + "/systemctl",
              "#!/bin/sh\nS=" + machine_.root() +
                  "/units\n[ \"$3\" = LoadState ] && { echo loaded; exit 0; }\n" + script);
    fs::permissions(bin + "/systemctl", fs::perms::owner_all | fs::perms::group_read |
                                            fs::perms::group_exec | fs::perms::others_read |
                                            fs::perms::others_exec);
    fs::create_directories(machine_.root() + "/units");
    extra_env_ = {"PATH=" + bin + ":/usr/bin:/bin"};
  }
  void SetUnit(const std::string& unit, const std::string& state) {
    WriteFile(machine_.root() + "/units/" + unit, state + "\n");
  }
};

TEST_F(ServicesTest, TheSettingDecidesWhetherTheServicesAreStopped) {
  const struct {
    const char* setting;
    Strings lines;
  } cases[] = {
      {"0", {}},
      {"2", {}},
      {"x", {"QDXSERVICESETTING Invalid Value. Default Setting QDXSERVICESETTING 0 [command]"}},
      {"10",  // the first character only: 1
       {"Service STOP Success [ServiceName=vkv21sj1] [common]",
        "Service STOP Success [ServiceName=vkv21sj0] [common]"}},
  };
  for (const auto& c : cases) {
    fs::remove(OwnFile("trace1.txt"));
    Collect({"Window_Title_Log"}, {{"QDXSERVICESETTING", c.setting}});
    const ProgramResult run = Run({}, "2024-01-20 12:00:00");
    EXPECT_EQ(run.exit_code, 0) << c.setting << run.err;
    EXPECT_EQ(ServiceLines(), c.lines) << c.setting;
    EXPECT_EQ(ServiceState("vkv21sj1"), "00000004") << c.setting;
    EXPECT_EQ(ServiceState("vkv21sj0"), "00000004") << c.setting;
  }
}

TEST_F(ServicesTest, ServicesStoppedBeforeTheRunCountAsStoppedAndAreStartedAfterIt) {
  WriteServices(ServiceSection("vkv21sj1", "\"State\"=dword:00000001\n") +
                ServiceSection("vkv21sj0", "\"State\"=dword:00000001\n"));
  Collect({"Window_Title_Log"}, {{"QDXSERVICESETTING", "1"}});
  const ProgramResult run = Run({}, "2024-01-20 12:00:00");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ServiceLines(), Strings{});
  EXPECT_EQ(ServiceState("vkv21sj1"), "00000004");
  EXPECT_EQ(ServiceState("vkv21sj0"), "00000004");
  EXPECT_FALSE(Csv("Window_Title_Log.csv").empty());
}

TEST_F(ServicesTest, AStopOfSevenSecondsIsPolledThreeTimes) {
  // level.service stays deactivating for the first two polls after its stop (about seven
  // seconds at the driver's pace); doroveza is stopped. Counting polls, not seconds, keeps the
  // test sure on a loaded machine; the times of the polls show their 3-second spacing.
  UseFakeSystemctl(
      "case $1 in\n"
      "show) echo \"$6 $(date +%s%N)\" >> $S/shows; st=$(cat $S/$6)\n"
      "  if [ \"$st\" = deactivating ]; then n=$(( $(cat $S/$6.polls) + 1 )); echo $n > "
      "$S/$6.polls\n"
      "    if [ $n -ge 3 ]; then st=inactive; echo inactive > $S/$6; fi; fi; echo $st ;;\n"
      "stop) echo deactivating > $S/$4; echo 0 > $S/$4.polls ;;\n"
      "start) echo active > $S/$4 ;;\n"
      "esac\n");
  SetUnit("level.service", "active");
  SetUnit("doroveza.service", "inactive");
  Collect({"Window_Title_Log"}, {{"QDXSERVICESETTING", "1"}});
  const ProgramResult run = Run();  // the real clock: the polls are spaced by real sleeps
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ServiceLines(), Strings{"Service STOP Success [ServiceName=vkv21sj1] [common]"})
      << ReadFile(OwnFile("trace1.txt"));
  // Each stop or start asks the state first; the three polls come between them.
  std::istringstream shows(ReadFile(machine_.root() + "/units/shows"));
  std::vector<long long> level_times;
  int count = 0;
  std::string unit;
  long long nanoseconds = 0;
  while (shows >> unit >> nanoseconds) {
    ++count;
    if (unit == "level.service") level_times.push_back(nanoseconds);
  }
  EXPECT_EQ(count, 1 + 3 + 1 + 1 + 1 + 1 + 1);
  ASSERT_GE(level_times.size(), 4u);
  for (int poll = 1; poll <= 3; ++poll) {
    EXPECT_GE(level_times[poll] - level_times[poll - 1], 2'900'000'000LL) << "poll " << poll;
  }
  EXPECT_EQ(ReadFile(machine_.root() + "/units/level.service"), "active\n");
  EXPECT_EQ(ReadFile(machine_.root() + "/units/doroveza.service"), "active\n");
}

TEST_F(ServicesTest, AStartFailureSkipsTheMerge) {
  UseFakeSystemctl(
      "case $1 in\n"
      "show) cat $S/$6 ;;\n"
      "start) exit 1 ;;\n"
      "esac\n");
  SetUnit("level.service", "inactive");
  SetUnit("doroveza.service", "inactive");
  Collect({"Window_Title_Log"}, {{"QDXSERVICESETTING", "1"}});
  const ProgramResult run = Run({}, "2024-01-20 12:00:00");
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(ServiceLines(),
            (Strings{"Service Start Error [ServiceName=vkv21sj1] [dwRet=1722] [common]",
                     "Kelvora Wardline KVLevelControl Service Start Error [command]",
                     "Service Start Error [ServiceName=vkv21sj0] [dwRet=1722] [common]"}));
  EXPECT_FALSE(fs::exists(CsvPath("Window_Title_Log.csv")));
  EXPECT_TRUE(fs::exists(CsvPath("hcqdxTmp/Window_Title_Log.csv")));
  EXPECT_NE(Settings().find("STARTDATE=202401010000"), std::string::npos);
  EXPECT_EQ(EventLog(), StartLine());  // service failures write no event line
}

}  // namespace
}  // namespace hcon_test
