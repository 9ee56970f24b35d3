// The game's own battle resources under res/: the configuration trees name what the levels use,
// and the first level builds a battle.
#include <gtest/gtest.h>

#include "NativeTestSupport.h"
#include "engine/FileUtils.h"
#include "native/ConfigTrees.h"
#include "native/Effect.h"
#include "native/GameScene.h"
#include "native/GsMgr.h"
#include "native/Level.h"
#include "native/Tower.h"
#include "support/GameEffects.h"

class ResourcesTest : public nativetest::NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    // As in play: names resolve from the source root and through the search path "res".
    engine::FileUtils::GetInstance().SetResourceRoot(PW_SOURCE_ROOT);
    engine::FileUtils::GetInstance().AddSearchPath("res");
  }
};

TEST_F(ResourcesTest, TreesHoldWhatTheLevelsAndEffectsName) {
  auto& trees = native::ConfigTrees::GetInstance();
  ASSERT_TRUE(trees.Load());
  for (const char* t : {"HuoChai", "LengDong", "HuiXuanBiao", "PingGuoZhaDan", "YuSan", "LengGuang",
                        "HuoGuo", "MoneyBox", "YanHua", "PenSheQi", "MuChui", "ZuQiu", "Random",
                        "Bomb", "Bear1", "Bear2", "Bear3", "Bear4", "Bear5"})
    EXPECT_TRUE(native::Tower::IsTower(t)) << t;
  for (int i = 1; i <= 5; ++i) {
    auto equip = trees.GetTowerTree()->GetChildByName("Equip" + std::to_string(i));
    ASSERT_TRUE(equip);
    EXPECT_EQ(equip->GetArrayCount("Levels"), 10);
  }
  EXPECT_TRUE(trees.GetHomeTree()->GetChildByName("HomeTree"));
  for (const char* name : pwtest::kGameEffectNames)
    EXPECT_TRUE(native::Effect::Create(name)) << name;

  // Every type level 1 names exists in its tree.
  auto level = native::LoadLevel(1);
  ASSERT_TRUE(level);
  auto data = level->data;
  for (const char* key : {"Towers", "HideTowers"})
    for (int i = 0; i < data->GetArrayCount(key); ++i)
      EXPECT_TRUE(native::Tower::IsTower(data->GetStringFromArray(key, i)));
  auto waves = data->GetChildByName("Monsters");
  ASSERT_TRUE(waves);
  for (int w = 0; w < waves->GetChildCount(); ++w)
    for (int e = 0; e < waves->GetChildByIndex(w)->GetChildCount(); ++e)
      EXPECT_TRUE(trees.GetMonsterTree()->GetChildByName(
          waves->GetChildByIndex(w)->GetChildByIndex(e)->GetString("Type")));
  for (const auto& o : level->objects) {
    auto type = o.source->properties.find("Type");
    native::ConfigNodePtr tree;
    if (o.kind == native::LevelObjectKind::Building) tree = trees.GetBuildingTree();
    if (o.kind == native::LevelObjectKind::Fruit) tree = trees.GetFruitTree();
    if (!tree) continue;
    ASSERT_NE(type, o.source->properties.end());
    EXPECT_TRUE(tree->GetChildByName(type->second)) << type->second;
  }
}

TEST_F(ResourcesTest, FirstLevelBuildsABattle) {
  app.Boot();
  ASSERT_TRUE(native::GsMgr::CreateLevel(1, 1, 1));
  app.StepFrames(1);
  auto scene = native::GsMgr::GetGameScene();
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->GetSizePix(), engine::Size(910, 630));  // 13 x 9 tiles of 70 px
  EXPECT_EQ(scene->GetWayPath(0)->GetTileCount(), 27);
  EXPECT_TRUE(scene->GetHome());
  EXPECT_FALSE(engine::LogContains("tiles.png"));  // the map's tile atlas is there
  EXPECT_TRUE(scene->GetBorn());
  // The level's one tower is the hero's spot, which holds the hero the game hands the battle;
  // with an empty callback table there is none.
  EXPECT_EQ(scene->GetObjectCount(native::EGameObjectType::Tower), 0);
  EXPECT_EQ(scene->GetObjectCount(native::EGameObjectType::Building), 6);
  EXPECT_EQ(scene->GetObjectCount(native::EGameObjectType::Fruit), 0);
  EXPECT_EQ(native::GetCallTraceLines({"GameScene_OnInitBuilding"}).size(), 6u);
  // The home's tile is Block, so a tap on it opens the home menu.
  auto homeTile = scene->GetTilePosByPoint(scene->GetHome()->GetPosition());
  ASSERT_TRUE(homeTile);
  EXPECT_EQ(scene->GetPhyPropAt(*homeTile), static_cast<int>(native::EPhy::Block));
}
