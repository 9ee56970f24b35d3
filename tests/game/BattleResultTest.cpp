// Battle callbacks on the real level 1: money, the home bite, the result hand-over, host queries.
#include "BattleTest.h"
#include "Enum.h"
#include "Record.h"

namespace {

using pwtest::BattleTest;

class BattleResultTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    GameScene_Seams().ResultUI_Create = [this](bool win, int, int, int) { results.push_back(win); };
    GameScene_Seams().Stat_OnGetMoney = [this](int n) { earned += n; };
  }
  std::vector<bool> results;
  int earned = 0;
};

TEST_F(BattleResultTest, MoneyReachesStatOnlyWhenEarnedAndPopsOnlyWithAPoint) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  auto map = scene->GetTmxLayer();
  size_t children = map->GetChildren().size();
  scene->AddMoney(10, true, {0, 0});
  EXPECT_EQ(earned, 0);
  EXPECT_EQ(map->GetChildren().size(), children);
  scene->AddMoney(25, false, {100, 100});
  EXPECT_EQ(earned, 25);
  EXPECT_EQ(map->GetChildren().size(), children + 1);
  EXPECT_GE(IndexOf("LevelSceneUI.SetMoney(435)"), 0);
  EXPECT_TRUE(scene->DecMoney(35));
  EXPECT_GE(IndexOf("Quest:OnUseMoney(35)"), 0);
}

TEST_F(BattleResultTest, HomeBiteLaughsOnceWithinThreeSeconds) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  auto m = scene->CreateObjectAt(native::EGameObjectType::Monster, "Mushroom",
                                 scene->GetHome()->GetPosition(), 0);
  ASSERT_TRUE(m);
  scene->SetSelectTargetId(m->GetObjectId());
  GameScene_OnMonsterAttack(m, 1);
  EXPECT_EQ(scene->GetSelectTargetId(), 0);
  EXPECT_TRUE(g_PlaySoundTabel.eatSound);
  EXPECT_EQ(scene->GetBorn()->GetModel()->GetAnimName(), "L");
  EXPECT_GE(IndexOf("Quest:OnMonsterAttack(#" + std::to_string(m->GetObjectId())), 0);
  app.Advance(3.1f);
  EXPECT_FALSE(g_PlaySoundTabel.eatSound);
}

TEST_F(BattleResultTest, LossesHandOverAtOnceOrAfterOneSecondAtLifeZero) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  scene->SetResult(EResult::Lose);
  GameScene_OnResult();
  EXPECT_EQ(results, std::vector<bool>{false});
  GameScene_OnResult();  // one result screen per battle
  EXPECT_EQ(results.size(), 1u);

  scene = StartBattle();
  ASSERT_TRUE(scene);
  results.clear();
  scene->SetResult(EResult::Lose);
  scene->SetLife(0, false);
  GameScene_OnResult();
  app.Advance(0.9f);
  EXPECT_TRUE(results.empty());
  app.Advance(0.2f);
  EXPECT_EQ(results, std::vector<bool>{false});
}

TEST_F(BattleResultTest, LossTimerDoesNothingOnceTheBattleIsGone) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  scene->SetResult(EResult::Lose);
  scene->SetLife(0, false);
  GameScene_OnResult();
  native::GsMgr::Shutdown();
  app.Advance(1.5f);
  EXPECT_TRUE(results.empty());
}

TEST_F(BattleResultTest, WinStarIsPickedOnceByTapOrTimer) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  scene->SetResult(EResult::Win);
  GameScene_OnResult();
  EXPECT_GE(IndexOf("Stat:OnWin"), 0);
  app.Advance(1.3f);  // the flight is over
  engine::Size ms = scene->GetMapSize(), ts = scene->GetTileSize();
  engine::Vec2 c{ms.width * ts.width / 2, ms.height * ts.height / 2};
  EXPECT_EQ(scene->GetPhyProp(c), EPhy::Star);
  GameObject* star = GameScene_GetStar(c);
  ASSERT_TRUE(star);
  EXPECT_FALSE(GameScene_GetStar(c));  // picked already
  EXPECT_TRUE(Star_OnSelected(star));
  app.Advance(0.6f);
  EXPECT_EQ(results, std::vector<bool>{true});
  app.Advance(5.f);  // the star's own timer finds nothing to pick
  EXPECT_EQ(results.size(), 1u);
}

TEST_F(BattleResultTest, WinStarPicksItselfAfterFiveSeconds) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  scene->SetResult(EResult::Win);
  GameScene_OnResult();
  app.Advance(1.3f + 4.8f);
  EXPECT_TRUE(results.empty());
  app.Advance(0.8f);
  EXPECT_EQ(results, std::vector<bool>{true});
}

TEST_F(BattleResultTest, ChapterTypeQueryParsesStrictly) {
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
  EXPECT_EQ(host::ToInt(calls[0].args[0]), Record::GetInstance().IsChapterPass(1) ? 1 : 0);
}

}  // namespace
