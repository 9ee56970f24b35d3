#include <gtest/gtest.h>

#include "SimTestSupport.h"
#include "native/FlyBossMove.h"

using native::EGameObjectType;
using native::GameObjectPtr;

class FortTest : public nativetest::SimTest {
 protected:
  // The game's side of the flying boss, cut down: its id and moves at its spawn, a target per
  // move from its "Skill" row (1: the tower at (3, 0); 2: maker point 0), a start off the map on
  // the side of its half, a wait of 2 s; it leaves the map when it flies away.
  void FillFortScript() {
    native::GetCallbacks().MonsterCreater_OnCreateMonster = [this](const native::MonsterPtr& m) {
      if (m->GetTypeName() != "FlyRastok") return;
      scene->SetFlyBossId(m->GetObjectId());
      m->GetMoveFlyBoss()->SetTotalMoveCount(m->GetExtraConfig()->GetInt("MoveCount"));
      m->GetMoveFlyBoss()->InitPoints();
    };
    native::GetCallbacks().Fort_BossPrepareSkill = [this](const GameObjectPtr& boss, int move) {
      native::ConfigNodePtr row = boss->GetExtraConfig()->GetChildByIndex("Skill", move - 1);
      native::FlyBossMove* fly = boss->GetMoveFlyBoss();
      const int type = row ? row->GetInt("SkillType") : 0;
      engine::Vec2 target =
          type == 1 ? scene->GetPointByTilePos({3, 0}) : *scene->GetMonsterCreaterPoint(0);
      fly->SetSkillType(type);
      fly->SetTargetPos(target);
      fly->SetDelayTime(2);
      const float w = scene->GetSizePix().width;
      boss->SetFixPosition({boss->GetFixPosition().x < w / 2 ? -200 : w + 200, target.y});
      fly->InitPoints();
      prepared.push_back(boss->GetFixPosition());
    };
    native::GetCallbacks().Fort_BossExecuteSkill = [this](const GameObjectPtr& boss, int, int) {
      executedAt.push_back(boss->GetFixPosition());
    };
    native::GetCallbacks().Fort_OnBossFlyAway = [this](const GameObjectPtr& boss) {
      scene->SetFlyBossId(0);
      scene->RemoveObject(boss);
    };
  }
  std::vector<engine::Vec2> prepared, executedAt;
};

// A flying boss with two moves: prepare, fly to the target, wait, execute, fly off the other
// side, twice; then it flies away. It never walks to the home.
TEST_F(FortTest, FlyingBossMakesItsMovesAndFliesAway) {
  ASSERT_TRUE(StartBattle(951));
  FillFortScript();
  Run(12, {"Fort_BossPrepareSkill", "Fort_BossExecuteSkill", "Fort_OnBossFlyAway",
           "Fort_BossTimeout", "GameScene_OnMonsterAttack"});
  ASSERT_FALSE(timeline.empty());
  const std::string b = timeline[0].line.substr(22, 2);  // "#n"
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{
                "Fort_BossPrepareSkill(" + b + ", 1)", "Fort_BossExecuteSkill(" + b + ", 1, 1)",
                "Fort_BossPrepareSkill(" + b + ", 2)", "Fort_BossExecuteSkill(" + b + ", 2, 2)",
                "Fort_OnBossFlyAway(" + b + ")"}));
  const float w = scene->GetSizePix().width;
  ASSERT_EQ(prepared.size(), 2u);
  EXPECT_FLOAT_EQ(prepared[0].x, -200);     // spawned in the left half
  EXPECT_FLOAT_EQ(prepared[1].x, w + 200);  // the first move ended off the right side
  ASSERT_EQ(executedAt.size(), 2u);
  EXPECT_EQ(executedAt[0], scene->GetPointByTilePos({3, 0}));
  EXPECT_EQ(executedAt[1], *scene->GetMonsterCreaterPoint(0));
  // Flight at 400 px/s: 340 px in, 2 s over the target.
  const double spawn = 1, flight = 340.0 / 400;
  EXPECT_NEAR(timeline[1].time, spawn + flight + 2, 3.0 / 60);
  EXPECT_EQ(scene->GetFlyBossId(), 0);
  EXPECT_EQ(scene->GetObjectCount(EGameObjectType::Monster), 0);
}

// A move whose prepare step sets no skill type crosses the map without a stop and executes
// nothing.
TEST_F(FortTest, MoveWithoutSkillCrossesTheMap) {
  ASSERT_TRUE(StartBattle(951));
  FillFortScript();
  native::GetCallbacks().Fort_BossPrepareSkill = [](const GameObjectPtr&, int) {};
  Run(6, {"Fort_BossPrepareSkill", "Fort_BossExecuteSkill", "Fort_OnBossFlyAway"});
  ASSERT_GE(timeline.size(), 3u);
  EXPECT_EQ(timeline[0].line.substr(0, 22), "Fort_BossPrepareSkill(");
  EXPECT_EQ(timeline[1].line.substr(0, 22), "Fort_BossPrepareSkill(");
  EXPECT_EQ(timeline.back().line.substr(0, 19), "Fort_OnBossFlyAway(");
  EXPECT_EQ(Count("Fort_BossExecuteSkill"), 0);
}

// A monster maker with "MonsterCount" 3 and "MonsterTime" 1: Fort_OnCreateMonster three times a
// second apart with slot 2 at 2, 1 and 0; the game removes it after the third.
TEST_F(FortTest, MakerSpawnsItsCount) {
  ASSERT_TRUE(StartBattle(950));
  GameObjectPtr maker = native::GameObject::Create(EGameObjectType::MonsterCreater,
                                                   "anim/units.ExportJson", "unit", true);
  ASSERT_TRUE(maker);
  maker->SetFixPosition(scene->GetPointByTilePos({4, 1}));
  ASSERT_TRUE(scene->AddObject(maker));
  maker->RegisterUpdate();
  maker->SetExtraArg(0, 1);
  maker->SetExtraArg(2, 3);
  maker->SetExtraArg(3, 10);
  maker->SetExtraArg(4, 60);
  maker->SetTypeName("Runner");
  std::vector<double> slots;
  native::GetCallbacks().Fort_OnCreateMonster = [&](const GameObjectPtr& mk) {
    slots.push_back(mk->GetExtraArg(2));
    auto m = native::Monster::ScriptCreate(nullptr, mk->GetTypeName(), 0);
    const double hp = scene->GetMonsterCreater()->GetMonsterFinalHP(mk->GetExtraArg(3));
    m->SetHP(hp);
    m->SetMaxHP(hp);
    m->SetSpeed(static_cast<float>(mk->GetExtraArg(4)));
    m->SetFixPosition(mk->GetFixPosition());
    m->RegisterUpdate();
    scene->AddObject(m);
    m->UpdateCurrentStep();
    if (mk->GetExtraArg(2) <= 0) scene->RemoveObject(mk);
  };
  Run(1.9, {"Fort_OnCreateMonster"});
  EXPECT_EQ(slots, std::vector<double>{2});
  Run(1.2, {"Fort_OnCreateMonster"});
  EXPECT_EQ(slots, (std::vector<double>{2, 1, 0}));
  ASSERT_EQ(timeline.size(), 3u);
  EXPECT_NEAR(timeline[0].time, 1, 1.5 / 60);
  EXPECT_NEAR(timeline[2].time, 3, 1.5 / 60);
  EXPECT_TRUE(maker->IsRemoved());
  // The monsters join the path below the maker and walk on towards the home.
  int runners = 0;
  for (const GameObjectPtr& m : scene->GetObjectTable(EGameObjectType::Monster)) {
    if (m->GetTypeName() != "Runner") continue;
    ++runners;
    EXPECT_GT(m->GetPosition().x, scene->GetPointByTilePos({4, 2}).x);
    EXPECT_DOUBLE_EQ(m->GetMaxHP(), 10);
  }
  EXPECT_EQ(runners, 3);
}
