#include <gtest/gtest.h>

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
