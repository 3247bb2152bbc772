/*
 * Checks how the driver reads dates: a STARTDATE is tested against a faked local clock, the
 * operation time is taken from that clock, and the event log is started afresh on a new day. Each
 * run goes through DriverTest::Run with a faketime string. The trace lines it leaves are compared
 * with expected lists after the first two lines are dropped. Every test is skipped when faketime
 * is missing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/driver_fixture.h"

namespace hcon_test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;

// Each case sets only STARTDATE and runs at `now`; a non-empty reason means the date is rejected
// with exactly these trace lines. The operation time is cut to the minute, so at 10:30:20 a start
// of 1030 is not earlier and is rejected, while 1029 passes. 000000000000 is accepted. Of the 29
// February dates, 2004 passes, 2001 fails the day check and 2000 fails with the szStartDate
// message.
TEST_F(DriverTest, StartDatesAreCheckedAgainstTheClock) {
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  const std::string kInvalid = " Invalid Error [FuncName=CheckDate] [common]";
  const struct {
    std::string now;
    std::string start_date;
    std::vector<std::string> reason;  // empty: accepted
  } cases[] = {
      {"2024-01-15 10:30:20",
       "202401151030",
       {"-s Parameter Value[szStardData=202401151030 , szOpetime=202401151030] Error "
        "[FuncName=CheckDate] [common]"}},
      {"2024-01-15 10:30:00",
       "202401151031",
       {"-s Parameter Value[szStardData=202401151031 , szOpetime=202401151030] Error "
        "[FuncName=CheckDate] [common]"}},
      {"2024-01-15 10:30:00", "202401151029", {}},
      {"2024-01-15 10:30:00", "000000000000", {}},
      {"2024-01-15 10:30:00",
       "200102290000",
       {"Input Day[day=29] Parameter Error [common]",
        "-s Parameter Value Invalid Error [FuncName=CheckDate] [common]"}},
      {"2024-01-15 10:30:00", "200402290000", {}},
      {"2024-01-15 10:30:00",
       "200002290000",
       {"-s Parameter Value[szStartDate=200002290000]" + kInvalid}},
      {"2035-01-01 00:05:00", "203412312359", {}},
      {"2035-01-01 00:05:00",
       "203501010000",
       {"-s Parameter Value[szStartDate=203501010000]" + kInvalid}},
      {"2024-01-15 10:30:00",
       "200601002400",
       {"Input Hour[hour=24] Parameter Error [common]",
        "-s Parameter Value Invalid Error [FuncName=CheckDate] [common]"}},
      {"2024-01-15 10:30:00",
       "200613010000",
       {"Input Month[month=13] Parameter Error [common]",
        "-s Parameter Value Invalid Error [FuncName=CheckDate] [common]"}},
      {"2024-01-15 10:30:00",
       "20240115102a",
       {"-s Parameter Value[szStartDate=20240115102a]" + kInvalid}},
  };
  for (const auto& c : cases) {
    WriteSettings({{"STARTDATE", c.start_date}});
    ProgramResult result = Run({}, c.now);
    // The first two trace lines hold the start line and the operation time, which differ per run,
    // so only what follows is compared.
    std::vector<std::string> lines = TraceLines();
    ASSERT_GE(lines.size(), 2u) << result.err;
    lines.erase(lines.begin(), lines.begin() + 2);
    std::vector<std::string> expected = c.reason;
    if (c.reason.empty()) {
      EXPECT_EQ(result.exit_code, 0) << c.start_date << " " << result.err;
      // An accepted date ends with these two lines and exit code 0.
      expected.insert(expected.end(), {"All logs are turning off [command]", "END [Main]"});
    } else {
      EXPECT_EQ(result.exit_code, 2) << c.start_date;
      // Every rejection is exit code 2, with HCONQDX-010 after the start line in the event log.
      EXPECT_EQ(EventLog(), StartLine() + ErrorLine("HCONQDX-010")) << c.start_date;
      expected.insert(expected.end(),
                      {"Date Error [command]", "Operation Error[iRet=2] [Main]", "END [Main]"});
    }
    EXPECT_THAT(lines, ElementsAreArray(expected)) << c.start_date;
    // The trace and event log accumulate across runs, so both are removed to let the next case
    // start from empty files.
    fs::remove(OwnFile("trace1.txt"));
    fs::remove(OwnFile("hconqdx.log"));
  }
}

TEST_F(DriverTest, OperationTimeIsTakenFromTheLocalClock) {
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  // The run at 07:09:30 gives operation time 202403050709, so a -s of 0708 lies one minute before
  // it and is accepted.
  ProgramResult result = Run({"-s", "202403050708"}, "2024-03-05 07:09:30");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  std::vector<std::string> lines = TraceLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], "Operation Time 202403050709 [Main]");
  // faketime's clock runs on from 07:09:30: a slow start may see a later second.
  EXPECT_EQ(ReadFile(OwnFile("trace1.txt")).substr(0, 17), "2024/03/05 07:09:");
}

TEST_F(DriverTest, TheEventLogStartsAfreshOnTheFirstRunOfADay) {
  if (!HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  WriteFile(OwnFile("hconqdx.log"), "yesterday\r\n");
  WriteSettings({{"STARTDATE", "202401150800"}});
  EXPECT_EQ(Run({}, "2024-01-15 10:30:00").exit_code, 0);
  // STARTDATE is on the run's own day, so the earlier line stays and this run's two lines are
  // appended.
  EXPECT_EQ(EventLog(), "yesterday\r\n" + StartLine() + SuccessLine());  // same day: kept

  // STARTDATE on the previous day makes this the first run of a new day, and the "yesterday" line
  // is dropped.
  WriteSettings({{"STARTDATE", "202401142359"}});
  EXPECT_EQ(Run({}, "2024-01-15 10:30:00").exit_code, 0);
  EXPECT_EQ(EventLog(), StartLine() + SuccessLine());
}

}  // namespace
}  // namespace hcon_test
