/*
 * Checks the replaceable clock and the local-time helpers against fixed Unix times, so results do
 * not depend on when the tests run. Clock and time zone are global settings, which the fixture
 * puts back after each test. Zones are selected only after their data file is found; cases for
 * other zones are passed over when it is missing, while UTC is required where it is asserted.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Clock.h"
#include "engine/Log.h"

namespace {

constexpr int64_t kT = 1700000000;  // 2023-11-14 22:13:20 UTC

// The error_code overload makes a missing path return false instead of throwing.
bool HasZone(const std::string& tz) {
  const char* dir = std::getenv("TZDIR");
  std::string base = dir ? dir : "/usr/share/zoneinfo";
  std::error_code ec;
  return std::filesystem::is_regular_file(base + "/" + tz, ec);
}

class ClockTest : public ::testing::Test {
 protected:
  // gtest runs this even when a fatal assertion ends the test early, so a zone or virtual clock
  // does not leak into the next one.
  void TearDown() override {
    engine::SetTimeZone("");
    engine::SetClock(nullptr);
  }
  // Sets a zone, or reports false when its data is not installed.
  static bool UseZone(const std::string& tz) {
    if (!HasZone(tz)) return false;
    engine::SetTimeZone(tz);
    return true;
  }
};

TEST_F(ClockTest, VirtualClockMovesOnlyWhenTold) {
  // The test keeps its own pointer so it can move the time after handing the clock to the engine.
  auto clock = std::make_shared<engine::VirtualClock>(1000.75);
  engine::SetClock(clock);
  EXPECT_DOUBLE_EQ(engine::GetClock().Now(), 1000.75);
  EXPECT_EQ(engine::GetClock().UnixSeconds(), 1000);
  clock->Advance(0.5);
  EXPECT_DOUBLE_EQ(engine::GetClock().Now(), 1001.25);
  clock->Set(-0.5);
  EXPECT_EQ(engine::GetClock().UnixSeconds(), -1);  // floor, not truncation

  engine::SetLogCapture(true);
  engine::ClearCapturedLog();
  // Non-finite input is logged and ignored: the time stays at the -0.5 set before.
  clock->Set(NAN);
  clock->Advance(INFINITY);
  EXPECT_DOUBLE_EQ(clock->Now(), -0.5);
  EXPECT_TRUE(engine::LogContains("non-finite"));
  engine::SetLogCapture(false);

  // A null clock brings back the system clock. The five-second tolerance covers the gap between
  // the two readings.
  engine::SetClock(nullptr);
  double real = engine::GetClock().Now();
  EXPECT_NEAR(real, static_cast<double>(std::time(nullptr)), 5.0);
}

// Shanghai is eight hours ahead, so 22:13:20 on the 14th becomes 06:13:20 on the 15th, and a wrong
// zone shows in the day as well as the hour.
TEST_F(ClockTest, FormatsInTwoZones) {
  struct Case {
    const char* fmt;
    const char* utc;
    const char* shanghai;
  } cases[] = {
      {"%m/%d/%y", "11/14/23", "11/15/23"},
      {"%x", "11/14/23", "11/15/23"},
      {"%m", "11", "11"},
      {"%Y-%m", "2023-11", "2023-11"},
      {"%Y-%m-%d %H:%M", "2023-11-14 22:13", "2023-11-15 06:13"},
      {"%Y-%m-%d %H:%M:%S", "2023-11-14 22:13:20", "2023-11-15 06:13:20"},
      {"", "", ""},
  };
  ASSERT_TRUE(UseZone("UTC")) << "no tzdata for UTC";
  for (const auto& c : cases) EXPECT_EQ(engine::FormatLocalTime(kT, c.fmt), c.utc) << c.fmt;
  // Comes after the UTC loop, so that half is still checked when the test is skipped here.
  if (!UseZone("Asia/Shanghai")) GTEST_SKIP() << "no tzdata for Asia/Shanghai";
  for (const auto& c : cases) EXPECT_EQ(engine::FormatLocalTime(kT, c.fmt), c.shanghai) << c.fmt;
}

TEST_F(ClockTest, DateConversionIsFixedWhateverTheLocale) {
  ASSERT_TRUE(UseZone("UTC"));
  // Copied into a string because a later setlocale call may overwrite the buffer the returned
  // pointer refers to.
  const std::string old = std::setlocale(LC_TIME, nullptr);
  // Locales whose own date form differs from month/day/year, when the machine has one.
  for (const char* loc : {"en_GB.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "ja_JP.UTF-8"})
    if (std::setlocale(LC_TIME, loc)) break;
  EXPECT_EQ(engine::FormatLocalTime(kT, "%x"), "11/14/23");
  EXPECT_EQ(engine::FormatLocalTime(kT, "%Ex"), "11/14/23");
  EXPECT_EQ(engine::FormatLocalTime(kT, "[%x %H]"), "[11/14/23 22]");
  EXPECT_EQ(engine::FormatLocalTime(kT, "%%x"), "%x");  // an escaped percent stays literal
  // A lone percent at the end has no conversion letter after it and must come through unchanged.
  EXPECT_EQ(engine::FormatLocalTime(kT, "100%"), "100%");
  std::setlocale(LC_TIME, old.c_str());
}

// Out-of-range fields carry over: day 32 of December becomes 1 January of the next year.
// Converting back with LocalTime shows that the hour survives the trip.
TEST_F(ClockTest, MakeLocalTimeNormalisesAndRoundTrips) {
  for (const char* zone : {"UTC", "Asia/Shanghai", "America/New_York"}) {
    if (!UseZone(zone)) continue;
    SCOPED_TRACE(zone);
    std::tm t{};
    t.tm_year = 2023 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 31 + 1;  // Dec 31 + 1 day
    t.tm_hour = 12;
    std::tm got = engine::LocalTime(engine::MakeLocalTime(t));
    EXPECT_EQ(got.tm_year, 2024 - 1900);
    EXPECT_EQ(got.tm_mon, 0);
    EXPECT_EQ(got.tm_mday, 1);
    EXPECT_EQ(got.tm_hour, 12);

    t = std::tm{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 1;
    t.tm_mday = 28 + 1;  // leap year
    got = engine::LocalTime(engine::MakeLocalTime(t));
    EXPECT_EQ(got.tm_mon, 1);
    EXPECT_EQ(got.tm_mday, 29);

    // A stale daylight flag does not shift the result by an hour.
    std::tm summer = engine::LocalTime(1720000000);  // July 2024
    // This matters in New York, where July is on daylight time. Taken literally, the 0 would mean
    // standard time and give 1720003600, an hour late.
    summer.tm_isdst = 0;
    EXPECT_EQ(engine::MakeLocalTime(summer), 1720000000);
  }
}

TEST_F(ClockTest, SecondsToNextLocalDay) {
  // The target is the given time on the next calendar day, even if that time is still ahead today:
  // at midnight, 00:00:01 is 86401 seconds away, not 1. Both New York cases start at 00:30 local.
  // An ordinary day would leave 84601 seconds; the short day takes off 3600 and the long one adds
  // 3600.
  struct Case {
    const char* zone;
    int64_t now;
    int hour, min, sec;
    int64_t want;
  } cases[] = {
      {"UTC", 1704067199, 0, 0, 1, 2},        // 2023-12-31 23:59:59 -> 2024-01-01 00:00:01
      {"UTC", 1704067200, 0, 0, 1, 86401},    // midnight counts as today
      {"UTC", 1704067201, 0, 0, 1, 86400},    // exactly the target time of day
      {"UTC", kT, 5, 0, 0, 24400},            // 22:13:20 -> 05:00:00
      {"Asia/Shanghai", kT, 0, 0, 1, 64001},  // 06:13:20 local on the 15th
      // Daylight saving: 2024-03-10 is 23 hours long in New York, 2024-11-03 is 25.
      {"America/New_York", 1710048600, 0, 0, 1, 81001},
      {"America/New_York", 1730608200, 0, 0, 1, 88201},
  };
  for (const auto& c : cases) {
    if (!UseZone(c.zone)) continue;
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.now));
    EXPECT_EQ(engine::SecondsToNextLocalDay(c.now, c.hour, c.min, c.sec), c.want);
  }
  ASSERT_TRUE(UseZone("UTC"));
  EXPECT_EQ(engine::SecondsToNextLocalDay(1704067199), 2);  // defaults: 00:00:01
}

}  // namespace
