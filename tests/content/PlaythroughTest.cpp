// Every level of the campaign played at goal 1 by the player the autoplay uses
// (automation/Strategy.h), carried out on the battle directly (automation/DirectPlayer.h) with the
// game's own battle scripts: the boss's nets and shields, the fort's flying boss, the goals.
//
// The survey below plays chosen levels and goals and prints what the player leaves of the home and
// the largest multiple of the monsters' hit points it still beats:
//   content_tests --gtest_also_run_disabled_tests --gtest_filter='*Survey*'
// PW_LEVELS = "1,2,107" narrows it to some levels, PW_GOAL picks the goal (1 by default), PW_SEED
// the seed (1), PW_SEARCH adds the hit-point search, PW_MOVES prints the player's moves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "ChapterConfig.h"
#include "PlayerTest.h"
#include "automation/DirectPlayer.h"

namespace {

std::vector<int> CampaignLevels() {
  std::vector<int> ids;
  for (const ChapterRow& chapter : g_Chapters)
    for (const LevelRow& level : chapter.Levels) ids.push_back(level.Id);
  return ids;
}

class EveryLevel : public contenttest::PlayerTest, public ::testing::WithParamInterface<int> {};

TEST_P(EveryLevel, IsWonAtGoalOne) {
  ASSERT_TRUE(Boot(1));
  automation::DirectPlayer player(frontend);
  const automation::DirectResult r = player.Play(GetParam(), 1);
  EXPECT_EQ(r.result, "win") << "wave " << r.wave << " of " << r.waves << ", " << r.battleSeconds
                             << " s, life " << r.life;
  EXPECT_GT(r.life, 0);
}

INSTANTIATE_TEST_SUITE_P(Campaign, EveryLevel, ::testing::ValuesIn(CampaignLevels()),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Level" + std::to_string(info.param);
                         });

class Survey : public contenttest::PlayerTest {
 protected:
  automation::DirectResult PlayOnce(int id, int goal, uint64_t seed, double hpScale,
                                    std::ostream* moves = nullptr) {
    Restart();
    if (!Boot(seed)) return {};
    automation::DirectPlayer player(frontend);
    player.SetMonsterHpScale(hpScale);
    player.SetTranscript(moves);
    return player.Play(id, goal);
  }
};

TEST_F(Survey, DISABLED_LevelsWithThePlayer) {
  std::vector<int> ids = CampaignLevels();
  if (const char* only = std::getenv("PW_LEVELS")) {
    ids.clear();
    std::stringstream in(only);
    std::string item;
    while (std::getline(in, item, ',')) ids.push_back(std::stoi(item));
  }
  const int goal = std::getenv("PW_GOAL") ? std::atoi(std::getenv("PW_GOAL")) : 1;
  const uint64_t seed =
      std::getenv("PW_SEED") ? std::strtoull(std::getenv("PW_SEED"), nullptr, 10) : 1;
  const bool search = std::getenv("PW_SEARCH") != nullptr;
  const bool moves = std::getenv("PW_MOVES") != nullptr;
  std::cout << "level goal result wave/waves life   time  hp-limit\n";
  for (int id : ids) {
    const automation::DirectResult r = PlayOnce(id, goal, seed, 1, moves ? &std::cout : nullptr);
    double limit = 0;
    if (search) {
      double lo = 0.5, hi = 4;
      for (int i = 0; i < 6; ++i) {
        const double mid = std::sqrt(lo * hi);
        (PlayOnce(id, goal, seed, mid).result == "win" ? lo : hi) = mid;
      }
      limit = lo;
    }
    char line[200];
    std::snprintf(line, sizeof line, "%5d %4d %6s %4d/%-4d %4d %6.0f  %5.2f\n", id, goal,
                  r.result.c_str(), r.wave, r.waves, r.life, r.battleSeconds, limit);
    std::cout << line << std::flush;
  }
}

}  // namespace
