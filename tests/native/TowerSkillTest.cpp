#include <gtest/gtest.h>

#include "SimTestSupport.h"
#include "native/BuffRules.h"

using native::BuffRules;
using native::EBuffType;
using native::EGameObjectType;
using native::GameObjectPtr;
using native::ObjMgr;
using native::Tower;

namespace {

const std::vector<std::string> kSkillCallbacks = {"Tower_OnUseSkill",     "Tower_ResetCD",
                                                  "Tower_OnSkillExecute", "Tower_OnSkillConter",
                                                  "Tower_ClearCD",        "Tower_OnSkillIsReady"};

}  // namespace

class TowerSkillTest : public nativetest::SimTest {
 protected:
  // The game's animated skill (as for "Bear1"): a use of the skill bullet's "Time1", the
  // "UseSkill" movement once, the skill counter set to "Time"; at the hit the targets become the
  // monsters within "AOERange" and the skill fires.
  void FillAnimatedSkill() {
    native::GetCallbacks().Tower_OnSkillExecute = [this](Tower& t) {
      t.ClearSkillTargetIds();
      for (int id : scene->ScriptGetObjectsByRange(t.GetGameObject(),
                                                   t.GetSkillLevelPropertyFloat("AOERange"),
                                                   EGameObjectType::Monster))
        t.AddSkillTargetId(id);
      t.OnAnimSkill();
    };
  }
  static void UseAnimated(Tower& t) {
    t.StartUseSkill(t.GetSkillBulletPropertyFloat("Time1"));
    t.GetGameObject().GetModel()->RunAnim("UseSkill", -1, 0);
    t.SetSkillCounter(t.GetSkillLevelPropertyFloat("Time"));
  }
  // A monster out of the heroes' reach at (4, 1) but in their skill's area, that does not walk.
  std::shared_ptr<native::Monster> StandingTank() {
    auto m = AddMonsterAt("Tank", 0);
    if (m)
      m->AddBuffScript(static_cast<int>(EBuffType::CantMove), 0, 10000, 0, 0, 0, "", 0, "", 0, 0, 0,
                       0);
    return m;
  }
  std::string Tw(const GameObjectPtr& o) const {
    return "tower#" + std::to_string(o->GetObjectId());
  }
};

// One use of an animated skill: the use and its cool-down at once, the hit when the "UseSkill"
// movement ends (0.5 s), the end of the skill time (3 s), the end of the cool-down (10 s).
TEST_F(TowerSkillTest, TimelineOfOneUse) {
  ASSERT_TRUE(StartBattle(950));
  FillAnimatedSkill();
  GameObjectPtr hero = AddTower("Bear1", {4, 1});
  auto m = StandingTank();
  ASSERT_TRUE(hero && m);
  Tower& t = *hero->GetTower();
  ASSERT_TRUE(t.IsAnimal());
  native::ClearCallTrace();
  UseAnimated(t);
  Stamp(kSkillCallbacks);
  EXPECT_TRUE(t.IsUsingSkill());
  EXPECT_EQ(hero->GetModel()->GetArmatureName(), "UseSkill");
  Run(0.4, kSkillCallbacks);
  EXPECT_EQ(hero->GetModel()->GetArmatureName(), "UseSkill");
  Run(11, kSkillCallbacks);
  const std::string h = Tw(hero);
  EXPECT_DOUBLE_EQ(m->GetHP(), 975);
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "Tower_OnUseSkill(" + h + ")", "Tower_ResetCD(" + h + ", none)",
                         "Tower_OnSkillExecute(" + h + ")", "Tower_OnSkillConter(" + h + ")",
                         "Tower_ClearCD(#" + std::to_string(hero->GetObjectId()) + ")",
                         "Tower_OnSkillIsReady(Bear1)"}));
  const double frame = 1.5 / 60;
  EXPECT_NEAR(TimeOf("Tower_OnUseSkill(" + h + ")"), 0, 1e-9);
  EXPECT_NEAR(TimeOf("Tower_OnSkillExecute(" + h + ")"), 0.5, frame);
  EXPECT_NEAR(TimeOf("Tower_OnSkillConter(" + h + ")"), 3, frame);
  EXPECT_NEAR(TimeOf("Tower_OnSkillIsReady(Bear1)"), 10, frame);
  EXPECT_FALSE(t.IsUsingSkill());
  EXPECT_FALSE(t.IsCoolingDown());
  EXPECT_EQ(hero->GetModel()->GetArmatureName(), "hero");
}

// Each frame event of the skill movement is a hit; the battle layer fires the skill itself when
// the game does not. A hero without an armature hits on the next step.
TEST_F(TowerSkillTest, EveryFrameEventHitsAndTheLayerFiresWhenTheGameDoesNot) {
  struct Case {
    const char* name;
    const char* type;
    bool plainModel;
    int hits;
  };
  for (const Case& c :
       {Case{"two frame events", "Bear4", false, 2}, Case{"movement end", "Bear1", false, 1},
        Case{"no armature", "Bear1", true, 1}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(StartBattle(950));
    GameObjectPtr hero = AddTower(c.type, {4, 1});
    auto m = StandingTank();
    ASSERT_TRUE(hero && m);
    if (c.plainModel) hero->GetModel()->CreateModel("", "bare", false);
    Tower& t = *hero->GetTower();
    t.AddSkillTargetId(m->GetObjectId());
    t.SetIsUsingSkill(true);
    t.SetSkillCounter(t.GetSkillLevelPropertyFloat("Time"));
    hero->GetModel()->RunAnim("UseSkill", -1, 0);
    Run(1.2);
    EXPECT_EQ(Count("Tower_OnSkillExecute"), c.hits);
    const double damage = t.GetSkillLevelPropertyFloat("Damage");
    EXPECT_DOUBLE_EQ(m->GetHP(), 1000 - c.hits * damage);
    EXPECT_EQ(Count("Tower_OnUseSkill"), 1);
    EXPECT_NE(hero->GetModel()->GetArmatureName(), "UseSkill");
  }
}

// While the objects are held (a time stop) only the skill counter runs: the skill ends on time,
// monsters stand, the cool-down waits; a use that fires at once counts as a use.
TEST_F(TowerSkillTest, TimeStopAndFireAtOnce) {
  ASSERT_TRUE(StartBattle(950));
  GameObjectPtr hero = AddTower("Bear1", {4, 1});
  auto m = AddMonsterAt("Tank", 1);
  ASSERT_TRUE(hero && m);
  Tower& t = *hero->GetTower();
  native::GetCallbacks().Tower_OnSkillConter = [](Tower&) { ObjMgr::GetInstance().OnPause(false); };
  t.SetIsUsingSkill(true);
  t.SetSkillCounter(2);
  ObjMgr::GetInstance().OnPause(true);
  const engine::Vec2 at = m->GetPosition();
  Run(1.5);
  EXPECT_EQ(m->GetPosition(), at);
  EXPECT_FLOAT_EQ(t.GetCdCounter(), 10);
  EXPECT_TRUE(t.IsUsingSkill());
  Run(0.6);
  EXPECT_EQ(Count("Tower_OnSkillConter"), 1);
  EXPECT_FALSE(t.IsUsingSkill());
  EXPECT_FALSE(ObjMgr::GetInstance().IsPaused());
  EXPECT_NE(m->GetPosition(), at);
  EXPECT_LT(t.GetCdCounter(), 10);

  // Not in use: firing at once is a use too, and starts the cool-down again.
  native::ClearCallTrace();
  t.ClearSkillTargetIds();
  t.AddSkillTargetId(m->GetObjectId());
  t.OnAnimSkill();
  EXPECT_EQ(native::GetCallTraceLines({"Tower_OnUseSkill", "Tower_ResetCD"}),
            (std::vector<std::string>{"Tower_OnUseSkill(" + Tw(hero) + ")",
                                      "Tower_ResetCD(" + Tw(hero) + ", none)"}));
  EXPECT_FLOAT_EQ(t.GetCdCounter(), 10);
  EXPECT_DOUBLE_EQ(m->GetHP(), 975);
  EXPECT_FALSE(t.IsUsingSkill());
  // The rewind's reset: StartUseSkill(0) is no use.
  native::ClearCallTrace();
  t.StartUseSkill(0);
  EXPECT_TRUE(native::GetCallTrace().empty());
  EXPECT_FALSE(t.IsUsingSkill());
}

// The hero's aura: the towers on its aura tiles, its buff with the hero as caster (once, however
// often refreshed) and gone again with OnOtherTowerRemove; FindMonsterNearHome.
TEST_F(TowerSkillTest, AuraBuffAndNearestMonster) {
  ASSERT_TRUE(StartBattle(950));
  GameObjectPtr hero = AddTower("Bear1", {4, 0});
  GameObjectPtr inAura = AddTower("Gun", {5, 0});
  GameObjectPtr outside = AddTower("Gun", {7, 0});
  GameObjectPtr plainHero = AddTower("Bear4", {1, 0});
  ASSERT_TRUE(hero && inAura && outside && plainHero);
  EXPECT_EQ(scene->ScriptGetTowersByAnimal(*hero), std::vector<int>{inAura->GetObjectId()});
  Tower& h = *hero->GetTower();
  h.RefreshBuff(*inAura);
  h.RefreshBuff(*inAura);
  ASSERT_EQ(inAura->GetBuffCount(), 1);
  const native::Buff* b = inAura->GetBuffByIndex(0);
  // The level's "AnimalBuff" change of -0.2: the attack interval x 0.8.
  EXPECT_EQ(b->GetType(), static_cast<int>(EBuffType::AttackCD));
  EXPECT_DOUBLE_EQ(b->GetValue(), 0.8);
  EXPECT_EQ(b->GetCasterId(), hero->GetObjectId());
  EXPECT_TRUE(b->IsPermanent());
  EXPECT_FLOAT_EQ(BuffRules::Multiplier(*inAura, EBuffType::AttackCD), 0.8f);
  EXPECT_FLOAT_EQ(inAura->GetTower()->GetShotDamage(), 10);
  // Another hero's buff stays when this one's goes.
  plainHero->GetTower()->RefreshBuff(*inAura);
  ASSERT_EQ(inAura->GetBuffCount(), 2);
  EXPECT_DOUBLE_EQ(inAura->GetBuffByIndex(1)->GetValue(), 1.0);  // no aura entry: no change
  inAura->GetTower()->OnOtherTowerRemove(*hero);
  ASSERT_EQ(inAura->GetBuffCount(), 1);
  EXPECT_EQ(inAura->GetBuffByIndex(0)->GetCasterId(), plainHero->GetObjectId());
  outside->GetTower()->RefreshBuff(*inAura);  // no hero: nothing
  EXPECT_EQ(inAura->GetBuffCount(), 1);

  EXPECT_EQ(h.FindMonsterNearHome(), nullptr);
  auto back = AddMonsterAt("Tank", 2);
  auto front = AddMonsterAt("Tank", 7);
  EXPECT_EQ(h.FindMonsterNearHome(), front);
  scene->RemoveObject(front);
  EXPECT_EQ(h.FindMonsterNearHome(), back);
}
