// The battle-layer entry points and the stand-ins of modules that come later.
#include "Enum.h"
#include "GameTest.h"
#include "GsMgr.h"
#include "Native.h"
#include "PayProcess.h"
#include "Ui/BuyUI.h"

namespace {

using pwtest::GameTest;

// Drives the battle layer's free functions with no battle running: full-screen UI, purchases,
// timer pausing and object lookups. Each test calls an entry point, steps frames where the effect
// is deferred, then reads the result back through the director, a global or a return value.
TEST_F(GameTest, FullscreenUiReplacesTheRunningScene) {
  auto first = engine::Node::Create();
  GsMgr_CreateFullscreenUI(first);  // no scene yet: runs at once
  auto scene1 = app.Scene();
  ASSERT_TRUE(scene1);
  EXPECT_EQ(scene1->GetChildByTag(ESceneTag::UI), first);

  auto second = engine::Node::Create();
  GsMgr_CreateFullscreenUI(second);
  // With a scene already running, the replacement shows only after a frame, unlike the first call
  // above.
  app.StepFrames(1);
  ASSERT_NE(app.Scene(), scene1);
  EXPECT_EQ(app.Scene()->GetChildByTag(ESceneTag::UI), second);

  // Null arguments are ignored, so the second scene's UI is still in place a frame later.
  GsMgr_CreateFullscreenUI(nullptr);
  GsMgr_RunScene(nullptr);
  app.StepFrames(1);
  EXPECT_EQ(app.Scene()->GetChildByTag(ESceneTag::UI), second);
  EXPECT_FALSE(GsMgr_GetTipUI());
}

TEST_F(GameTest, BuyGoodsRunsTheBuybackCallbackOnce) {
  int runs = 0;
  g_buybackFun = PopupOptions{};
  g_buybackFun->closeFun = [&](const std::string&, const std::string&) { ++runs; };
  BuyGoods(1003);
  // The first purchase emptied g_buybackFun, so this one finds no callback and runs stays 1.
  BuyGoods(1003);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(g_buybackFun);
}

TEST_F(GameTest, BattleTimersHoldWhileNodeActionsAndOtherTimersRun) {
  auto& sched = engine::Director::GetInstance().GetScheduler();
  int battle = 0, plain = 0;
  sched.Schedule([&](float) { ++battle; }, 0, true);
  sched.Schedule([&](float) { ++plain; }, 0, false);
  SchedulerSetPause(true);
  app.StepFrames(5);
  EXPECT_EQ(battle, 0);
  EXPECT_EQ(plain, 5);
  SchedulerSetPause(false);
  // Frames missed during the pause are not made up: battle ends at 2, not 7.
  app.StepFrames(2);
  EXPECT_EQ(battle, 2);
}

TEST_F(GameTest, TheBattleLayerWithoutABattle) {
  EXPECT_EQ(GsMgr::GetGameScene(), nullptr);
  EXPECT_FALSE(GsMgr::CreateLevel(1, 1, 1));  // without the game's resources no level reads
  EXPECT_EQ(ObjMgr::GetInstance().GetObject(1), nullptr);
  EXPECT_GT(ObjMgr::GetInstance().GetNextObjectId(), 0);
}

}  // namespace
