#include <gtest/gtest.h>

#include "SimTestSupport.h"

using native::EGameObjectType;

class BuildingTest : public nativetest::SimTest {};

// A bear cave that joined the update pays slot 0 every slot 1 seconds at its position, counted
// as earned; without the update, or without an interval, it pays nothing.
TEST_F(BuildingTest, BearCavePaysItsIncome) {
  ASSERT_TRUE(StartBattle(950));
  auto cave = std::dynamic_pointer_cast<native::Building>(
      scene->CreateObjectAt(EGameObjectType::Building, "Cave", scene->GetPointByTilePos({3, 0})));
  auto idle = std::dynamic_pointer_cast<native::Building>(
      scene->CreateObjectAt(EGameObjectType::Building, "Cave", scene->GetPointByTilePos({5, 0})));
  ASSERT_TRUE(cave && idle);
  EXPECT_EQ(cave->GetBuildingType(), "XiongDong");
  // What the game's Building_OnCreate does for a cave.
  cave->RegisterUpdate();
  cave->SetExtraArg(0, 5);
  cave->SetExtraArg(1, 2);
  idle->SetExtraArg(0, 5);
  idle->SetExtraArg(1, 2);
  Run(5, {"GameScene_OnAddMoney"});
  char line[64];
  std::snprintf(line, sizeof line, "GameScene_OnAddMoney(5, 0, %g, %g)", cave->GetPosition().x,
                cave->GetPosition().y);
  EXPECT_EQ(Lines(), std::vector<std::string>(2, line));
  EXPECT_NEAR(timeline[0].time, 2, 1.5 / 60);
  EXPECT_NEAR(timeline[1].time, 4, 1.5 / 60);
  EXPECT_EQ(scene->GetMoney(), 110);
  cave->SetExtraArg(1, 0);
  native::ClearCallTrace();
  Run(5);
  EXPECT_EQ(Count("GameScene_OnAddMoney"), 0);
}
