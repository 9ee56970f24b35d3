// The content tests' player and the autoplay are one player: on the same level, goal and seed the
// direct player (moves carried out on the battle) and the autoplay (the same moves through touches
// on the real screens, from the title screen) make the same moves at the same battle times and
// reach the same end. The levels: the first, a boss level with two bosses, and fort levels with
// flying bosses; PW_AGREE_ALL=1 plays every campaign level instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ChapterConfig.h"
#include "PlayerTest.h"
#include "automation/Autoplay.h"
#include "automation/DirectPlayer.h"

namespace {

// The battle's move lines of a transcript ("battle 3 s: ..."), the tap and result lines left out.
std::vector<std::string> MoveLines(const std::string& transcript) {
  std::vector<std::string> out;
  std::istringstream in(transcript);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("battle ", 0) == 0 && line.rfind("battle: ", 0) != 0) out.push_back(line);
  return out;
}

// Where two players' moves part, for the message of a disagreement.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (size_t i = 0; i < a.size() || i < b.size(); ++i) {
    const std::string x = i < a.size() ? a[i] : "(no more moves)";
    const std::string y = i < b.size() ? b[i] : "(no more moves)";
    if (x != y)
      return "move " + std::to_string(i + 1) + ": autoplay '" + x + "', direct '" + y + "'";
  }
  return "the same moves";
}

std::vector<int> AgreeLevels() {
  if (std::getenv("PW_AGREE_ALL")) {
    std::vector<int> ids;
    for (const ChapterRow& c : g_Chapters)
      for (const LevelRow& l : c.Levels) ids.push_back(l.Id);
    return ids;
  }
  return {1, 507, 407, 807};
}

class PlayersAgree : public contenttest::PlayerTest, public ::testing::WithParamInterface<int> {};

TEST_P(PlayersAgree, MoveForMoveAtGoalOne) {
  const int level = GetParam();
  ASSERT_TRUE(Boot(1));
  std::ostringstream touchedMoves, directMoves;
  automation::Autoplay autoplay(frontend, "", &touchedMoves);
  const automation::AutoplayResult touched = autoplay.Play({level, 1});

  Restart();
  ASSERT_TRUE(Boot(1));
  automation::DirectPlayer player(frontend);
  player.SetTranscript(&directMoves);
  const automation::DirectResult direct = player.Play(level, 1);

  EXPECT_EQ(touched.result, "win") << touched.where;
  EXPECT_EQ(direct.result, touched.result)
      << "autoplay: wave " << touched.wave << ", " << touched.battleSeconds << " s, life "
      << touched.life << "; direct: wave " << direct.wave << ", " << direct.battleSeconds
      << " s, life " << direct.life;
  // Move for move: the same moves at the same battle times, and the same end.
  EXPECT_EQ(FirstDifference(MoveLines(touchedMoves.str()), MoveLines(directMoves.str())),
            "the same moves");
  EXPECT_EQ(direct.life, touched.life);
  EXPECT_EQ(direct.wave, touched.wave);
}

INSTANTIATE_TEST_SUITE_P(Levels, PlayersAgree, ::testing::ValuesIn(AgreeLevels()),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Level" + std::to_string(info.param);
                         });

}  // namespace
