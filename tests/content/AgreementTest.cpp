// The content tests' player and the autoplay are one player: on the same level, goal and seed the
// direct player (moves carried out on the battle) and the autoplay (the same moves through touches
// on the real screens, from the title screen) reach the same result. The levels: the first, a boss
// level with two bosses, and fort levels with flying bosses.
#include <gtest/gtest.h>

#include "PlayerTest.h"
#include "automation/Autoplay.h"
#include "automation/DirectPlayer.h"

namespace {

class PlayersAgree : public contenttest::PlayerTest, public ::testing::WithParamInterface<int> {};

TEST_P(PlayersAgree, OnTheResultAtGoalOne) {
  const int level = GetParam();
  ASSERT_TRUE(Boot(1));
  automation::Autoplay autoplay(frontend, "", nullptr);
  const automation::AutoplayResult touched = autoplay.Play({level, 1});

  Restart();
  ASSERT_TRUE(Boot(1));
  automation::DirectPlayer player(frontend);
  const automation::DirectResult direct = player.Play(level, 1);

  EXPECT_EQ(touched.result, "win") << touched.where;
  EXPECT_EQ(direct.result, touched.result)
      << "autoplay: wave " << touched.wave << ", " << touched.battleSeconds << " s, life "
      << touched.life << "; direct: wave " << direct.wave << ", " << direct.battleSeconds
      << " s, life " << direct.life;
  // Both broke the boss's shields, or neither met one.
  EXPECT_EQ(direct.counts.shields > 0, touched.counts.shields > 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, PlayersAgree, ::testing::Values(1, 507, 407, 807),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Level" + std::to_string(info.param);
                         });

}  // namespace
