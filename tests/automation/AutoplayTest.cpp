// The autoplay's target argument; the autoplay itself plays the first level in the app test
// app_autoplay_wins_first_level.
#include <gtest/gtest.h>

#include "automation/Autoplay.h"

namespace {

TEST(AutoplayTest, TargetArgument) {
  struct Case {
    const char* text;
    bool ok;
    int level, goal;
  } cases[] = {
      {"1", true, 1, 1},
      {"107:3", true, 107, 3},
      {"all", true, 0, 1},
      {"all:2", true, 0, 2},
      {"5:0", false, 0, 0},
      {"5:4", false, 0, 0},
      {"0", false, 0, 0},
      {"-1", false, 0, 0},
      {"", false, 0, 0},
      {"1:", false, 0, 0},
      {"1x", false, 0, 0},
      {"all:x", false, 0, 0},
      {"99999999999", false, 0, 0},
  };
  for (const Case& c : cases) {
    const auto t = automation::ParseAutoplayTarget(c.text);
    ASSERT_EQ(t.has_value(), c.ok) << c.text;
    if (!t) continue;
    EXPECT_EQ(t->levelId, c.level) << c.text;
    EXPECT_EQ(t->goal, c.goal) << c.text;
  }
}

}  // namespace
