#include <gtest/gtest.h>

#include "SimTestSupport.h"
#include "native/Model.h"

using native::EGameObjectType;

class HpBarTest : public nativetest::SimTest {};

// An object the game put back on the map gets its HP bar drawn anew: the old bar goes, the
// game's bar maker runs, the bar shows HP / max HP and is placed by the game; without a bar
// maker there is no bar and the answer is false.
TEST_F(HpBarTest, AddHpBarDrawsTheBarAnew) {
  ASSERT_TRUE(StartBattle(950));
  auto monster = AddMonster("Beetle");
  ASSERT_TRUE(monster);
  EXPECT_FALSE(scene->AddHpBar(monster));
  EXPECT_FALSE(monster->GetModel()->GetChildByTag(native::Model::kHpTag));

  std::vector<float> percents;
  native::Callbacks& cb = native::GetCallbacks();
  cb.Util_AddHpBar = [](const native::GameObjectPtr&, engine::Node* parent) {
    parent->AddChild(engine::Node::Create(), 0, native::Model::kHpTag);
  };
  cb.SetHpBarPercent = [&](engine::Node&, float p) { percents.push_back(p); };
  auto old = engine::Node::Create();
  monster->GetModel()->AddChild(old, 0, native::Model::kHpTag);
  monster->SetMaxHP(40);
  monster->SetHP(10);
  native::ClearCallTrace();
  EXPECT_TRUE(scene->AddHpBar(monster));
  auto bar = monster->GetModel()->GetChildByTag(native::Model::kHpTag);
  ASSERT_TRUE(bar);
  EXPECT_NE(bar, old);
  EXPECT_FALSE(old->GetParent());
  EXPECT_EQ(percents, std::vector<float>{25});
  const std::string id = "#" + std::to_string(monster->GetObjectId());
  EXPECT_EQ(native::GetCallTraceLines({"Util_AddHpBar", "Model_FixHpBarPos"}),
            (std::vector<std::string>{"Util_AddHpBar(" + id + ", node)",
                                      "Model_FixHpBarPos(node, " + id + ")"}));
  EXPECT_FALSE(scene->AddHpBar(nullptr));
}
