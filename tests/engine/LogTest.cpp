#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/Log.h"

TEST(Log, CaptureCollectsFormattedLinesAndLongOnes) {
  engine::SetLogCapture(true);
  engine::ClearCapturedLog();
  engine::Log("value %d of %s", 7, "x");
  std::string big(3000, 'a');
  engine::Log("%s", big.c_str());
  ASSERT_EQ(engine::CapturedLog().size(), 2u);
  EXPECT_EQ(engine::CapturedLog()[0], "value 7 of x");
  EXPECT_EQ(engine::CapturedLog()[1].size(), 3000u);
  EXPECT_TRUE(engine::LogContains("of x"));
  engine::SetLogCapture(false);
}

// Lines for stderr may wait a moment, but none is lost: FlushLog writes them all, in order.
TEST(Log, HeldLinesReachStderrInOrder) {
  engine::SetLogCapture(false);
  engine::FlushLog();  // what earlier tests logged
  testing::internal::CaptureStderr();
  for (int i = 0; i < 200; ++i) engine::Log("held line %d", i);
  engine::FlushLog();
  const std::string err = testing::internal::GetCapturedStderr();
  std::string expect;
  for (int i = 0; i < 200; ++i) expect += "held line " + std::to_string(i) + "\n";
  EXPECT_EQ(err, expect);
}

// The tee's buffer goes out with the held lines: at FlushLog, and once a line has waited its
// while, at the next frame's check even when no further line comes.
TEST(Log, TeeFlushFollowsHeldLines) {
  int flushes = 0;
  std::vector<std::string> teed;
  engine::SetLogCapture(true);
  engine::SetLogTee([&](const std::string& line) { teed.push_back(line); }, [&] { ++flushes; });
  engine::Log("first");
  engine::FlushLogIfDue();
  EXPECT_EQ(flushes, 0);
  engine::FlushLog();
  EXPECT_EQ(flushes, 1);
  engine::FlushLog();
  EXPECT_EQ(flushes, 1) << "nothing waited";
  engine::Log("second");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  engine::FlushLogIfDue();
  EXPECT_EQ(flushes, 2);
  EXPECT_EQ(teed, (std::vector<std::string>{"first", "second"}));
  engine::SetLogTee(nullptr);
  engine::SetLogCapture(false);
  engine::ClearCapturedLog();
}

// A program that dies still leaves its last held lines on stderr.
TEST(LogDeathTest, HeldLinesSurviveAnAbort) {
  EXPECT_DEATH(
      {
        engine::SetLogCapture(false);
        engine::Log("last words before the abort");
        std::abort();
      },
      "last words before the abort");
}
