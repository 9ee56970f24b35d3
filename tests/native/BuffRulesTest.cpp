#include <gtest/gtest.h>

#include "SimTestSupport.h"
#include "native/BuffRules.h"
#include "native/Combat.h"
#include "native/Targeting.h"

using native::BuffRules;
using native::EBuffType;
using native::EGameObjectType;
using native::GameObjectPtr;

class BuffRulesTest : public nativetest::SimTest {
 protected:
  static void Add(native::GameObject& o, EBuffType type, double value, double life = 10000,
                  const std::string& effect = "") {
    o.AddBuffScript(static_cast<int>(type), value, life, 0, 0, 0, "", 0, effect, 0, 0, 0, 0);
  }
};

// Buff lives run with battle time: twice as fast at double speed, not while paused; a buff of
// 10000 s stays; a buff that runs out takes its effect with it.
TEST_F(BuffRulesTest, LivesRunWithBattleTime) {
  ASSERT_TRUE(StartBattle(950));
  auto m = AddMonsterAt("Tank", 1);
  ASSERT_TRUE(m);
  Add(*m, EBuffType::Speed, 0.5, 2.0, "boom");
  Add(*m, EBuffType::DamageReduce, 0.5);
  const int tag = m->GetEffectTagByName("boom");
  EXPECT_GE(tag, static_cast<int>(native::EModelTag::EftStart));
  scene->SetPause(true);
  Run(3);
  EXPECT_EQ(m->GetBuffCount(), 2);
  scene->SetPause(false);
  scene->SetSpeedUp(true);
  Run(0.9);
  EXPECT_EQ(m->GetBuffCount(), 2);
  EXPECT_NEAR(m->GetBuffByIndex(0)->GetLife(), 0.2, 0.02);
  Run(0.2);
  ASSERT_EQ(m->GetBuffCount(), 1);
  EXPECT_EQ(m->GetBuffByIndex(0)->GetType(), static_cast<int>(EBuffType::DamageReduce));
  EXPECT_EQ(m->GetEffectTagByName("boom"), -1);
  EXPECT_EQ(m->GetModel()->GetChildByTag(tag), nullptr);
  Run(5);
  EXPECT_EQ(m->GetBuffCount(), 1);
}

// What reaches an object: damage x (1 - DamageReduce) for each reduce; nothing at all, no
// callback either, under CantBeAttack.
TEST_F(BuffRulesTest, DamageReduceAndCantBeAttack) {
  ASSERT_TRUE(StartBattle(950));
  auto m = AddMonsterAt("Tank", 1);
  ASSERT_TRUE(m);
  Add(*m, EBuffType::DamageReduce, 0.5);
  EXPECT_FALSE(native::Combat::ApplyDamage(*scene, m, "Gun", 100));
  EXPECT_DOUBLE_EQ(m->GetHP(), 950);
  Add(*m, EBuffType::DamageReduce, 0.5);
  native::Combat::ApplyDamage(*scene, m, "Gun", 100);
  EXPECT_DOUBLE_EQ(m->GetHP(), 925);
  EXPECT_EQ(native::GetCallTraceLines({"GameObject_OnDamage"}).back(),
            "GameObject_OnDamage(#" + std::to_string(m->GetObjectId()) + ", Gun, 25, 1000, 950)");
  Add(*m, EBuffType::CantBeAttack, 0);
  native::ClearCallTrace();
  EXPECT_FALSE(native::Combat::ApplyDamage(*scene, m, "Gun", 5000));
  EXPECT_DOUBLE_EQ(m->GetHP(), 925);
  EXPECT_TRUE(native::GetCallTrace().empty());
  // Killing blows beat the reduction too.
  m->RemoveBuffByTypeAndValue(static_cast<int>(EBuffType::CantBeAttack), 1);
  EXPECT_TRUE(native::Combat::ApplyDamage(*scene, m, "Gun", 4000));
  EXPECT_TRUE(m->IsRemoved());
}

// A tower's Damage, AttackRange and AttackCD buffs scale its shot, its reach and its reload.
TEST_F(BuffRulesTest, TowerBuffsScaleShotReachAndReload) {
  ASSERT_TRUE(StartBattle(950));
  GameObjectPtr gun = AddTower("Gun", {2, 0});
  ASSERT_TRUE(gun);
  native::Tower& t = *gun->GetTower();
  EXPECT_FLOAT_EQ(native::Targeting::Reach(t), 100);
  Add(*gun, EBuffType::AttackRange, 2);
  Add(*gun, EBuffType::Damage, 1.5);
  Add(*gun, EBuffType::AttackCD, 0.5);
  Add(*gun, EBuffType::Power, 9);  // kept, does nothing
  EXPECT_FLOAT_EQ(native::Targeting::Reach(t), 200);
  EXPECT_FLOAT_EQ(t.GetShotDamage(), 15);
  auto m = AddMonsterAt("Tank", 6);  // 170 px away
  ASSERT_TRUE(m);
  Run(2);
  EXPECT_EQ(Count("Tower_OnAttack"), 4);
  EXPECT_NEAR(m->GetHP(), 1000 - 3 * 15, 15.01);
  // Names and numbers of buff kinds, as the configuration may give them.
  EXPECT_EQ(BuffRules::TypeFromName("AttackCD"), 6);
  EXPECT_EQ(BuffRules::TypeFromName("12"), 12);
  EXPECT_EQ(BuffRules::TypeFromName("Faster"), std::nullopt);
  EXPECT_EQ(BuffRules::TypeFromName("15"), std::nullopt);
}
