// The window's focus hook on a real battle: losing the focus writes the save record and pauses a
// running battle through the game's pause switch, and nothing else.
#include "BattleTest.h"
#include "Record.h"
#include "automation/WindowFrontend.h"

namespace {

class FocusPauseTest : public pwtest::BattleTest {};

TEST_F(FocusPauseTest, LosingTheFocusPausesOnlyARunningBattle) {
  // Losing the focus writes what the save record holds unwritten, battle or not.
  Record::GetInstance().SetTowerIntr("YuSan");
  ASSERT_TRUE(Record::GetInstance().IsDirty());
  automation::PauseBattleOnFocusLoss(false);  // no battle: nothing to pause
  EXPECT_FALSE(Record::GetInstance().IsDirty());
  native::GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  ASSERT_TRUE(PlayThroughIntro());
  ASSERT_TRUE(scene->IsBattleRunning());

  automation::PauseBattleOnFocusLoss(true);
  EXPECT_FALSE(scene->IsPause());
  automation::PauseBattleOnFocusLoss(false);
  EXPECT_TRUE(scene->IsPause());
  EXPECT_TRUE(app.LogContains("the battle is paused"));
  // Coming back leaves it paused for the player to resume.
  automation::PauseBattleOnFocusLoss(true);
  EXPECT_TRUE(scene->IsPause());

  // A decided battle is left alone.
  GameScene_SetPause(false);
  ASSERT_FALSE(scene->IsPause());
  scene->SetResult(1);
  automation::PauseBattleOnFocusLoss(false);
  EXPECT_FALSE(scene->IsPause());
}

}  // namespace
