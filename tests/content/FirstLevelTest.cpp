// Chapter 1 level 1 goes through the battle layer's set-up from the committed files.
#include <gtest/gtest.h>

#include "engine/FileUtils.h"
#include "native/Callbacks.h"
#include "native/GameScene.h"
#include "native/GsMgr.h"
#include "native/Level.h"
#include "native/NativeTestSupport.h"

namespace {

class FirstLevelTest : public nativetest::NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    engine::FileUtils::GetInstance().SetResourceRoot(PW_SOURCE_ROOT);
    engine::FileUtils::GetInstance().AddSearchPath("res");
  }
};

TEST_F(FirstLevelTest, SetsUpHeadlessWithEveryObjectOfItsMap) {
  auto level = native::LoadLevel(1);
  ASSERT_TRUE(level);
  int buildings = 0, towers = 0;
  for (const auto& o : level->objects) {
    buildings += o.kind == native::LevelObjectKind::Building;
    towers += o.kind == native::LevelObjectKind::Tower;
  }
  // The game hands the battle its hero first; the level's hero spot then holds it.
  native::Callbacks callbacks;
  callbacks.GameScene_BeforeInit = [](native::GameScene& scene) {
    scene.SetUseTower("Bear1");
    scene.SetUseTowerLevel(1);
  };
  native::SetCallbacks(std::move(callbacks));
  app.Boot();
  ASSERT_TRUE(native::GsMgr::CreateLevel(1, 1, 1));
  app.StepFrames(1);
  auto scene = native::GsMgr::GetGameScene();
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->GetLevel(), 1);
  EXPECT_EQ(scene->GetLevelType(), 1);
  EXPECT_EQ(scene->GetSizePix(), engine::Size(910, 630));
  EXPECT_EQ(scene->GetMoney(), level->data->GetInt("Money"));
  ASSERT_TRUE(scene->GetHome());
  ASSERT_TRUE(scene->GetBorn());
  ASSERT_TRUE(scene->GetWayPath(0));
  EXPECT_EQ(scene->GetWayPath(0)->GetTileCount(), level->paths[0].GetTileCount());
  EXPECT_EQ(scene->GetObjectCount(native::EGameObjectType::Building), buildings);
  EXPECT_EQ(scene->GetObjectCount(native::EGameObjectType::Tower), towers);
  EXPECT_EQ(native::GetCallTraceLines({"GameScene_OnInitBuilding"}).size(),
            static_cast<size_t>(buildings));
  EXPECT_EQ(native::GetCallTraceLines({"GameScene_OnInit"}).size(), 1u);
  // The map's tile atlases load, and nothing the level names is unknown to the configuration.
  EXPECT_FALSE(engine::LogContains("tiles.png"));
  EXPECT_FALSE(engine::LogContains("ground1.png"));
  EXPECT_FALSE(engine::LogContains("no configuration"));
  EXPECT_FALSE(engine::LogContains("unknown"));
  EXPECT_FALSE(engine::LogContains("is missing"));  // every model and image of the level is there
  app.Advance(3.0f);
  EXPECT_TRUE(native::GsMgr::GetGameScene());
}

TEST_F(FirstLevelTest, ThreeTowersHoldItsFirstWaves) {
  native::Callbacks callbacks;
  callbacks.GameScene_BeforeInit = [](native::GameScene& scene) { scene.SetUseTower("Bear1"); };
  callbacks.GameScene_OnStartAnimUpdate = [](float dt) {
    auto s = native::GsMgr::GetGameScene();
    s->SetStartAnimTimer(s->GetStartAnimTimer() + dt);
  };
  native::SetCallbacks(std::move(callbacks));
  app.Boot();
  ASSERT_TRUE(native::GsMgr::CreateLevel(1, 1, 1));
  app.StepFrames(1);
  auto scene = native::GsMgr::GetGameScene();
  ASSERT_TRUE(scene);
  app.StepFrames(1, 2.0f);  // the start animation
  app.StepFrames(1);
  scene->SetCountDown(false);  // the intro's end
  const int life = 5;
  scene->SetLife(life, true);
  // What a new player builds with the starting money: the first match on the lesson's spot, two
  // more at the corners of the road.
  for (engine::Vec2 at : {engine::Vec2{385, 175}, engine::Vec2{175, 455}, engine::Vec2{665, 385}}) {
    auto tile = scene->GetTilePosByPoint(at);
    ASSERT_TRUE(tile);
    EXPECT_EQ(scene->GetPhyPropAt(*tile), 0) << "a free spot";
    ASSERT_TRUE(scene->CreateObjectAt(native::EGameObjectType::Tower, "HuoChai",
                                      scene->GetPointByTilePos(*tile), 1));
  }
  native::ClearCallTrace();
  // Three waves: wave 4 starts once the third has ended.
  for (int frame = 0;
       frame < 60 * 240 && native::GetCallTraceLines({"MonsterCreater_OnRoundChanged"}).size() < 4;
       ++frame)
    app.StepFrames(1);
  EXPECT_GE(native::GetCallTraceLines({"MonsterCreater_OnRoundChanged"}).size(), 4u)
      << "the waves run";
  EXPECT_GE(native::GetCallTraceLines({"MonsterCreater_OnCreateMonster"}).size(), 20u);
  EXPECT_GE(native::GetCallTraceLines({"GameObject_OnDead"}).size(), 15u) << "the towers kill";
  EXPECT_GT(scene->GetLife(), life - 2) << "and hardly a monster reaches the tree";
  EXPECT_GT(scene->GetMoney(), 0);
}

}  // namespace
