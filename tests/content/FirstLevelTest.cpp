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
  // Running the first frames of the battle keeps the scene alive. The waves themselves belong to
  // the simulation; a test of a few waves joins here once it steps them.
  app.Advance(3.0f);
  EXPECT_TRUE(native::GsMgr::GetGameScene());
}

}  // namespace
