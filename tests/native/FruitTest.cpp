#include <gtest/gtest.h>

#include "SimTestSupport.h"

using native::EGameObjectType;
using native::FruitPtr;

class FruitTest : public nativetest::SimTest {};

// A pick-up's life runs with battle time: Fruit_OnTime3 10 s before its "Life" is over (at once
// for a life of 10 s or less), Fruit_OnTimeout at its end, each once, twice as fast at double
// speed, never while paused. The game removes it unless it was taken.
TEST_F(FruitTest, LifeWarningAndTimeOut) {
  struct Case {
    const char* type;
    bool doubleSpeed;
    double time3, timeout;
  };
  for (const Case& c :
       {Case{"Honey", false, 5, 15}, Case{"Honey", true, 2.5, 7.5}, Case{"Pill", false, 0, 5}}) {
    SCOPED_TRACE(std::string(c.type) + (c.doubleSpeed ? " at double speed" : ""));
    ASSERT_TRUE(StartBattle(950));
    native::GetCallbacks().Fruit_OnTimeout = [this](const FruitPtr& f) {
      if (f->GetExtraArg(0) == 0) scene->RemoveObject(f);
    };
    scene->SetSpeedUp(c.doubleSpeed);
    native::GameObjectPtr fruit =
        scene->CreateObjectAt(EGameObjectType::Fruit, c.type, scene->GetPointByTilePos({3, 0}));
    ASSERT_TRUE(fruit);
    const std::string id = "#" + std::to_string(fruit->GetObjectId());
    scene->SetPause(true);
    Run(20, {"Fruit_OnTime3"});
    EXPECT_EQ(Count("Fruit_OnTime3"), 0);
    scene->SetPause(false);
    Run(16, {"Fruit_OnTime3", "Fruit_OnTimeout"});
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Fruit_OnTime3(" + id + ")",
                                                 "Fruit_OnTimeout(" + id + ")"}));
    const double frame = 1.5 / 60;
    EXPECT_NEAR(TimeOf("Fruit_OnTime3(" + id + ")"), c.time3 * (c.doubleSpeed ? 2 : 1),
                frame * 2 + (c.time3 == 0 ? 0.04 : 0));
    EXPECT_NEAR(TimeOf("Fruit_OnTimeout(" + id + ")"), c.timeout * (c.doubleSpeed ? 2 : 1),
                frame * 2);
    EXPECT_TRUE(fruit->IsRemoved());
  }
}

// A taken pick-up is left on the map by the time-out of the game, and the layer calls nothing more.
TEST_F(FruitTest, TakenPickUpOutlivesItsTimeOut) {
  ASSERT_TRUE(StartBattle(950));
  native::GetCallbacks().Fruit_OnTimeout = [this](const FruitPtr& f) {
    if (f->GetExtraArg(0) == 0) scene->RemoveObject(f);
  };
  native::GameObjectPtr fruit =
      scene->CreateObjectAt(EGameObjectType::Fruit, "Pill", scene->GetPointByTilePos({3, 0}));
  ASSERT_TRUE(fruit);
  fruit->SetExtraArg(0, 1);
  Run(12);
  EXPECT_FALSE(fruit->IsRemoved());
  EXPECT_EQ(Count("Fruit_OnTimeout"), 1);
  EXPECT_EQ(Count("Fruit_OnTime3"), 1);
}
