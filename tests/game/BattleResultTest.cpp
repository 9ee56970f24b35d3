// Battle callbacks on the real level 1: money, the home bite, the result hand-over, host queries.
#include "BattleTest.h"
#include "Enum.h"
#include "Record.h"
#include "Stat.h"
#include "native/KeyedFileStore.h"

namespace {

using pwtest::BattleTest;

// Drives battle callbacks directly and checks what they leave behind in the statistics, the scene,
// the host's call list and the running result screen. The result tests set the outcome on the
// scene first, then call GameScene_OnResult, then advance the app clock, since the hand-over
// depends on timers. ResultShown itself steps a frame, so each query also moves time on a little.
// The scene pointer from StartBattle is valid only until the next battle or a shutdown.
class BattleResultTest : public BattleTest {
 protected:
  static double Earned() { return Stat::GetInstance().m_GetMoney; }
};

TEST_F(BattleResultTest, MoneyReachesStatOnlyWhenEarnedAndPopsOnlyWithAPoint) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  auto map = scene->GetTmxLayer();
  size_t children = map->GetChildren().size();
  const double before = Earned();
  // The flag and the zero point are both set here, so neither the total nor the map's children may
  // change; the next call reverses both.
  scene->AddMoney(10, true, {0, 0});
  EXPECT_EQ(Earned(), before);
  EXPECT_EQ(map->GetChildren().size(), children);
  scene->AddMoney(25, false, {100, 100});
  EXPECT_EQ(Earned(), before + 25);
  EXPECT_EQ(map->GetChildren().size(), children + 1);
}

TEST_F(BattleResultTest, HomeBiteLaughsOnceWithinThreeSeconds) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  auto m = scene->CreateObjectAt(native::EGameObjectType::Monster, "Mushroom",
                                 scene->GetHome()->GetPosition(), 0);
  ASSERT_TRUE(m);
  // Selected beforehand so that the bite visibly clears the selection to 0.
  scene->SetSelectTargetId(m->GetObjectId());
  GameScene_OnMonsterAttack(m, 1);
  EXPECT_EQ(scene->GetSelectTargetId(), 0);
  EXPECT_TRUE(g_PlaySoundTabel.eatSound);
  EXPECT_EQ(scene->GetBorn()->GetModel()->GetAnimName(), "L");
  app.Advance(3.1f);
  EXPECT_FALSE(g_PlaySoundTabel.eatSound);
}

TEST_F(BattleResultTest, LossesHandOverAtOnceOrAfterOneSecondAtLifeZero) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  scene->SetResult(EResult::Lose);
  GameScene_OnResult();
  EXPECT_EQ(ResultShown(), "Lose");
  auto shown = app.Scene();
  GameScene_OnResult();  // one result screen per battle
  // A full-screen UI takes over on the next frame, so a second result screen would have replaced
  // the first by now.
  app.StepFrames(2);
  EXPECT_EQ(app.Scene(), shown);

  scene = StartBattle();
  ASSERT_TRUE(scene);
  scene->SetResult(EResult::Lose);
  scene->SetLife(0, false);
  GameScene_OnResult();
  // At 0.9 s nothing shows yet; the further 0.2 s crosses the one-second mark.
  app.Advance(0.9f);
  EXPECT_EQ(ResultShown(), "");
  app.Advance(0.2f);
  EXPECT_EQ(ResultShown(), "Lose");
}

TEST_F(BattleResultTest, LossTimerDoesNothingOnceTheBattleIsGone) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  scene->SetResult(EResult::Lose);
  scene->SetLife(0, false);
  GameScene_OnResult();
  // Leaves the timer pending without its battle; scene must not be used from here on.
  native::GsMgr::Shutdown();
  app.Advance(1.5f);
  EXPECT_EQ(ResultShown(), "");
}

TEST_F(BattleResultTest, WinStarIsPickedOnceByTapOrTimer) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  scene->SetResult(EResult::Win);
  // Emptied first, so any content found afterwards was written by this call.
  native::Util::WriteFile(kFightInfoFile, "", false);
  GameScene_OnResult();
  // The win is booked: the fight report is written.
  EXPECT_NE(native::Util::ReadFile(kFightInfoFile).value_or(""), "");
  app.Advance(1.3f);  // the flight is over
  engine::Size ms = scene->GetMapSize(), ts = scene->GetTileSize();
  // With 15 x 10 tiles of 64 px this is (480, 320).
  engine::Vec2 c{ms.width * ts.width / 2, ms.height * ts.height / 2};
  EXPECT_EQ(scene->GetPhyProp(c), EPhy::Star);
  // Picking takes the star off the map, so the pointer is kept for Star_OnSelected.
  GameObject* star = GameScene_GetStar(c);
  ASSERT_TRUE(star);
  EXPECT_FALSE(GameScene_GetStar(c));  // picked already
  EXPECT_TRUE(Star_OnSelected(star));
  app.Advance(0.6f);
  EXPECT_EQ(ResultShown(), "Win");
  auto shown = app.Scene();
  app.Advance(5.f);  // the star's own timer finds nothing to pick
  EXPECT_EQ(app.Scene(), shown);
}

TEST_F(BattleResultTest, WinStarPicksItselfAfterFiveSeconds) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  scene->SetResult(EResult::Win);
  GameScene_OnResult();
  app.Advance(1.3f + 4.8f);
  EXPECT_EQ(ResultShown(), "");
  // Covers the rest of the wait plus the short delay between the pick and the screen.
  app.Advance(0.8f);
  EXPECT_EQ(ResultShown(), "Win");
}

TEST_F(BattleResultTest, ChapterTypeQueryParsesStrictly) {
  // A lenient parser such as atoi would read "1x" and " 1" as 1.
  for (const char* text : {"9", "", "x", "0", "-1", "1x", " 1"}) {
    host->ClearCalls();
    GameScene_GetChapterType(text);
    auto calls = host->CallsOf("SetChapterType");
    ASSERT_EQ(calls.size(), 1u) << text;
    ASSERT_FALSE(calls[0].args.empty());
    EXPECT_EQ(host::ToInt(calls[0].args[0]), 0) << text;
  }
  host->ClearCalls();
  GameScene_GetChapterType("1");
  auto calls = host->CallsOf("SetChapterType");
  ASSERT_EQ(calls.size(), 1u);
  // Compared with the record, so the test holds whether or not chapter 1 is passed.
  EXPECT_EQ(host::ToInt(calls[0].args[0]), Record::GetInstance().IsChapterPass(1) ? 1 : 0);
}

}  // namespace
