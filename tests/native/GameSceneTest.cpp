#include <gtest/gtest.h>

#include "NativeTestSupport.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "native/GameScene.h"
#include "native/GsMgr.h"
#include "native/Model.h"
#include "native/ObjMgr.h"

using engine::Vec2;
using native::EGameObjectType;
using native::GameObjectPtr;
using native::GsMgr;

class GameSceneTest : public nativetest::NativeTest {
 protected:
  // Boots a plain scene, asks for the fixture level and steps the frame in which it enters.
  std::shared_ptr<native::GameScene> StartFixture(int levelId = 901) {
    app.Boot();
    if (!GsMgr::CreateLevel(1, levelId, 1)) return nullptr;
    app.StepFrames(1);
    return GsMgr::GetGameScene();
  }
  // Stands in for the game's start animation: the first call starts the timer, later calls
  // advance it and start the intro once it passes 1.8 s.
  void FillStartAnim() {
    native::GetCallbacks().GameScene_OnStartAnimUpdate = [this](float dt) {
      auto scene = GsMgr::GetGameScene();
      const float t = scene->GetStartAnimTimer();
      scene->SetStartAnimTimer(t + dt);
      if (t > 0 && t + dt > native::GameScene::kStartAnimSeconds) ++intros;
    };
  }
  int intros = 0;
};

// The set-up of a level with a pre-placed tower, a 2 x 2 obstacle and a pick-up calls the game
// back in the documented order; ids follow the creation order (home 1, entrance 2, ...).
TEST_F(GameSceneTest, SetUpCallbackOrder) {
  native::GetCallbacks().Util_AddHpBar = [](const GameObjectPtr&, engine::Node* parent) {
    parent->AddChild(engine::Node::Create(), 1, 1);
  };
  float barPercent = -1;
  native::GetCallbacks().SetHpBarPercent = [&](engine::Node&, float p) { barPercent = p; };
  app.Boot();
  ASSERT_TRUE(GsMgr::CreateLevel(1, 901, 1));
  EXPECT_TRUE(native::GetCallTrace().empty());  // the set-up runs when the scene enters
  app.StepFrames(1);
  const std::vector<std::string> expected = {
      "GameScene_BeforeInit(scene)", "Tower_BeforeCreate(tower#3)",  "Tower_OnCreate(#3, false)",
      "Tower_InitOnBuild(tower#3)",  "Util_AddHpBar(#4, node)",      "Model_FixHpBarPos(node, #4)",
      "Building_OnCreate(#4)",       "GameScene_OnInitBuilding(#4)", "Fruit_OnCreate(#5)",
      "GameScene_AddLevelBg()",      "GameScene_OnInit(scene)",
  };
  EXPECT_EQ(native::GetCallTraceLines(), expected);

  auto scene = GsMgr::GetGameScene();
  ASSERT_TRUE(scene);
  EXPECT_EQ(engine::Director::GetInstance().GetRunningScene(), scene);
  EXPECT_EQ(scene->GetMoney(), 400);
  EXPECT_EQ(scene->GetLevelType(), 1);
  EXPECT_TRUE(scene->IsCountDown());
  EXPECT_FLOAT_EQ(barPercent, 100);
  // Where the objects stand (6 x 4 tiles of 40 px).
  EXPECT_EQ(scene->GetHome()->GetPosition(), Vec2(220, 100));
  ASSERT_EQ(scene->GetObjectCount(EGameObjectType::Tower), 1);
  GameObjectPtr tower = scene->GetObjectByIndex(EGameObjectType::Tower, 0);
  EXPECT_EQ(tower->GetPosition(), scene->GetPointByTilePos({1, 0}));
  EXPECT_EQ(tower->GetTower()->GetLevel(), 2);
  EXPECT_EQ(scene->GetPhyPropAt({1, 0}), static_cast<int>(native::EPhy::Tower));
  EXPECT_EQ(tower->GetModel()->GetParent(), scene->GetTmxLayer().get());
  auto stone = std::dynamic_pointer_cast<native::Building>(
      scene->GetObjectByIndex(EGameObjectType::Building, 0));
  ASSERT_TRUE(stone);
  EXPECT_EQ(stone->GetPosition(), Vec2(120, 40));  // centre of tiles (2..3, 2..3)
  EXPECT_EQ(stone->GetExtraProperty("x"), 80);
  EXPECT_EQ(stone->GetExtraProperty("y"), 0);
  EXPECT_EQ(stone->GetExtraPropertyString("Tower1"), "Bottle,2,1");
  EXPECT_EQ(stone->GetExtraPropertyString("Tower4"), "");
  EXPECT_EQ(stone->GetTileObject()->name, "Stone");
  EXPECT_EQ(scene->GetObjectCount(EGameObjectType::Object), 1);
  EXPECT_EQ(scene->GetObjectCount(EGameObjectType::Fruit), 1);
  EXPECT_EQ(scene->GetObjectByIndex(EGameObjectType::Fruit, 0)->GetPosition(), Vec2(220, 20));
  EXPECT_EQ(scene->GetRandomTowerTypes(), (std::vector<std::string>{"Bottle", "Bear1"}));
  EXPECT_EQ(scene->GetRandomTowerRates(), (std::vector<int>{3, 1}));
  EXPECT_EQ(native::ObjMgr::GetInstance().GetObject(4), stone);
}

// The start animation runs until the call that found the timer above 0 and left it above 1.8 s;
// a long first frame only starts the timer, so the hand-over comes once, with the next call.
TEST_F(GameSceneTest, StartAnimationHandsOverOnce) {
  struct Case {
    float firstDt;
    int expectedCalls;  // 0: not checked
    const char* firstCall;
  };
  for (const Case& c : {Case{2.0f, 2, "GameScene_OnStartAnimUpdate(2)"},
                        Case{1.8f, 2, "GameScene_OnStartAnimUpdate(1.8)"},
                        Case{0.5f, 0, "GameScene_OnStartAnimUpdate(0.5)"}}) {
    SCOPED_TRACE(c.firstDt);
    FillStartAnim();
    intros = 0;
    auto scene = StartFixture();
    ASSERT_TRUE(scene);
    native::ClearCallTrace();
    app.StepFrames(1, c.firstDt);
    app.StepFrames(200);
    EXPECT_EQ(intros, 1);
    EXPECT_TRUE(scene->IsStartAnimDone());
    const auto calls = native::GetCallTraceLines({"GameScene_OnStartAnimUpdate"});
    if (c.expectedCalls) {
      EXPECT_EQ(static_cast<int>(calls.size()), c.expectedCalls);
    }
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), c.firstCall);
  }
}

TEST_F(GameSceneTest, BattleTimeRunsAfterCountDownTwiceAsFastAtDoubleSpeed) {
  FillStartAnim();
  auto scene = StartFixture();
  ASSERT_TRUE(scene);
  app.StepFrames(1, 2.0f);
  app.StepFrames(1);
  ASSERT_TRUE(scene->IsStartAnimDone());
  app.StepFrames(30);
  EXPECT_EQ(scene->GetRunningTime(), 0);  // still counting down
  scene->SetCountDown(false);
  app.StepFrames(60);
  EXPECT_NEAR(scene->GetRunningTime(), 1.0, 1e-4);
  scene->SetSpeedUp(true);
  app.StepFrames(60);
  EXPECT_NEAR(scene->GetRunningTime(), 3.0, 1e-4);
  scene->SetPause(true);
  app.StepFrames(60);
  EXPECT_NEAR(scene->GetRunningTime(), 3.0, 1e-4);
}

// RemoveObject unregisters at once; the object stays readable until the end of the step and is
// freed after it.
TEST_F(GameSceneTest, RemovedObjectIsReadableUntilTheStepEnds) {
  auto scene = StartFixture();
  ASSERT_TRUE(scene);
  std::weak_ptr<native::GameObject> weak;
  int id = 0;
  bool readable = false;
  native::GetCallbacks().GameScene_OnStartAnimUpdate = [&](float) {
    if (id) return;
    GameObjectPtr tower = scene->GetObjectByIndex(EGameObjectType::Tower, 0);
    id = tower->GetObjectId();
    weak = tower;
    auto model = tower->GetModel();
    scene->RemoveObject(tower);
    tower.reset();
    // Same step: gone from the manager, the table and the map, yet still readable.
    auto still = weak.lock();
    readable = still && still->GetTypeName() == "Bottle" && still->IsRemoved() &&
               still->GetPosition() == scene->GetPointByTilePos({1, 0}) &&
               native::ObjMgr::GetInstance().GetObject(id) == nullptr &&
               scene->GetObjectCount(EGameObjectType::Tower) == 0 && model->GetParent() == nullptr;
  };
  app.StepFrames(1);
  EXPECT_TRUE(readable);
  EXPECT_TRUE(weak.expired());
  // Ids are not reused.
  EXPECT_GT(native::ObjMgr::GetInstance().GetNextObjectId(), id);
}

TEST_F(GameSceneTest, DamagedLevelGivesALogLineAndNoBattle) {
  app.Boot();
  auto boot = app.Scene();
  for (int id : {902, 903, 777}) {
    SCOPED_TRACE(id);
    engine::ClearCapturedLog();
    EXPECT_FALSE(GsMgr::CreateLevel(1, id, 1));
    app.StepFrames(1);
    EXPECT_TRUE(engine::LogContains("no battle"));
    EXPECT_EQ(GsMgr::GetGameScene(), nullptr);
    EXPECT_EQ(app.Scene(), boot);
  }
  // A running battle survives a failed restart.
  ASSERT_TRUE(GsMgr::CreateLevel(1, 901, 1));
  app.StepFrames(1);
  auto scene = GsMgr::GetGameScene();
  EXPECT_FALSE(GsMgr::CreateLevel(1, 902, 1));
  EXPECT_EQ(GsMgr::GetGameScene(), scene);
  EXPECT_FALSE(scene->IsShutDown());
}

TEST_F(GameSceneTest, NewLevelShutsTheOldOneDown) {
  auto first = StartFixture();
  ASSERT_TRUE(first);
  const int homeId = first->GetHome()->GetObjectId();
  ASSERT_TRUE(GsMgr::CreateLevel(1, 901, 2));
  EXPECT_TRUE(first->IsShutDown());
  auto second = GsMgr::GetGameScene();
  EXPECT_NE(second, first);
  EXPECT_EQ(native::ObjMgr::GetInstance().GetObject(homeId), nullptr);
  app.StepFrames(1);
  EXPECT_EQ(app.Scene(), second);
  EXPECT_EQ(second->GetStar(), 2);
  EXPECT_EQ(second->GetHome()->GetObjectId(), 1);  // ids start again with each battle

  // Leaving the screen ends the battle too.
  engine::Director::GetInstance().ReplaceScene(engine::Scene::Create());
  app.StepFrames(1);
  EXPECT_EQ(GsMgr::GetGameScene(), nullptr);
  EXPECT_EQ(native::ObjMgr::GetInstance().GetObjectCount(), 0u);
}

TEST_F(GameSceneTest, MoneyCallbacksAndSilentSetters) {
  auto scene = StartFixture();
  ASSERT_TRUE(scene);
  native::ClearCallTrace();
  scene->AddMoney(25, true, {10, 20});
  scene->DecMoney(5);
  scene->SetMoney(7);
  scene->SetLife(3, true);
  scene->SetResult(2);
  scene->SetResultStep(1);
  EXPECT_EQ(
      native::GetCallTraceLines(),
      (std::vector<std::string>{"GameScene_OnAddMoney(25, 1, 10, 20)", "GameScene_OnDecMoney(5)"}));
  EXPECT_EQ(scene->GetMoney(), 7);
  EXPECT_EQ(scene->GetLife(), 3);
  EXPECT_TRUE(scene->IsFullLife());

  // The factory a rewind uses: an object of a kind and type at a point, added to the map.
  GameObjectPtr net = scene->CreateObjectAt(EGameObjectType::Building, "Net", {60, 140});
  ASSERT_TRUE(net);
  EXPECT_EQ(native::ObjMgr::GetInstance().GetObject(net->GetObjectId()), net);
  EXPECT_EQ(net->GetModel()->GetParent(), scene->GetTmxLayer().get());
  EXPECT_EQ(scene->GetObjectCount(EGameObjectType::Building), 2);
  EXPECT_FALSE(scene->CreateObjectAt(EGameObjectType::Home, "HomeTree", {0, 0}));
  EXPECT_FALSE(scene->CreateObjectAt(EGameObjectType::Tower, "Nope", {0, 0}));
  EXPECT_FALSE(scene->AddObject(net));  // already on the map
}
