// The player's reading of a goal's conditions and its spending under them, on the battle of the
// level 1 fixture. The player as a whole is proved by the content tests and the autoplay runs.
#include <gtest/gtest.h>

#include <algorithm>

#include "BattleTest.h"
#include "Quest.h"
#include "TimeBack.h"
#include "automation/Strategy.h"
#include "native/Combat.h"
#include "native/GsMgr.h"
#include "native/Level.h"

namespace {

using automation::ChooseSpend;
using automation::GoalRules;
using automation::Move;
using automation::ObstacleSight;
using automation::SpendRules;

QuestRecord Row(int state, int type, std::vector<std::string> args, double time = 0) {
  QuestRecord r;
  r.State = state;
  r.Type = type;
  r.Args = std::move(args);
  r.Time = time;
  return r;
}

class StrategyTest : public pwtest::BattleTest {};

TEST_F(StrategyTest, GoalRulesComeFromTheRecordsThatStillBind) {
  using namespace EQuestState;
  Quest::GetInstance().m_Data = {
      Row(Running, EQuest::BuildTowerMost, {"8"}),
      Row(Broken, EQuest::BuildTowerMost, {"3"}),  // broken: no longer binds
      Row(Running, EQuest::BuildTowerLimit, {"HuoChai", "2"}),
      Row(Running, EQuest::NoBuildTower, {"LengDong"}),
      Row(Running, EQuest::BuildTowerTopLevel, {"MoneyBox", "1"}),
      Row(Achieved, EQuest::DestroyBuilding, {"Barrel", "1"}),  // met: nothing more to do
      Row(Running, EQuest::DestroyBuilding, {"Stone1", "2"}),
      Row(Running, EQuest::NoUseMoneyInTime, {}, 40),
      Row(Running, EQuest::FullHP, {}),
  };
  const GoalRules g = automation::ReadGoalRules();
  ASSERT_TRUE(g.maxTowers);
  EXPECT_EQ(*g.maxTowers, 8);
  EXPECT_EQ(g.typeLimit.at("HuoChai"), 2);
  EXPECT_EQ(g.typeLimit.at("LengDong"), 0);
  EXPECT_EQ(g.topLevelWanted.at("MoneyBox"), 1);
  EXPECT_EQ(g.obstaclesWanted, (std::set<std::string>{"Stone1"}));
  ASSERT_TRUE(g.holdMoneyFor);
  EXPECT_EQ(*g.holdMoneyFor, 40);
  EXPECT_TRUE(g.fullLife);
  EXPECT_TRUE(g.targetsPending);

  const struct {
    const char* type;
    int standing, ofType;
    bool may;
  } cases[] = {
      {"HuoChai", 6, 1, true},       // within both limits
      {"HuoChai", 6, 2, false},      // the kind's limit
      {"HuiXuanBiao", 8, 0, false},  // the tower cap
      {"HuiXuanBiao", 7, 0, true},   // the last tower the cap allows
      {"LengDong", 0, 0, false},     // a forbidden kind
  };
  for (const auto& c : cases)
    EXPECT_EQ(g.MayAdd(c.type, c.standing, c.ofType), c.may)
        << c.type << " with " << c.standing << " standing, " << c.ofType << " of its kind";

  // Only bans and the full life are left to the end: nothing else must be met before it.
  Quest::GetInstance().m_Data = {Row(Running, EQuest::BuildTowerMost, {"8"}),
                                 Row(Running, EQuest::FullHP, {})};
  EXPECT_FALSE(automation::ReadGoalRules().targetsPending);
}

TEST_F(StrategyTest, SpendingKeepsToTheGoal) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  scene->SetMoney(400);
  SpendRules rules;
  rules.offered = {"HuoChai", "LengDong"};

  std::optional<Move> m = ChooseSpend(*scene, rules);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->kind, Move::Kind::Build);
  EXPECT_EQ(m->type, "HuoChai") << "the most damage over the road per coin";

  rules.goal.typeLimit["HuoChai"] = 0;
  m = ChooseSpend(*scene, rules);
  ASSERT_TRUE(m);
  EXPECT_FALSE(m->kind == Move::Kind::Build && m->type == "HuoChai")
      << "a forbidden kind is never built (a tower of it that stands may be upgraded)";

  // A tower the goal wants at the top level: built first, and the money saved for it while it is
  // short, unless the road leaks.
  rules.goal = {};
  ASSERT_TRUE(BuildOnFirstFreeTile(*scene, "HuoChai"));
  ASSERT_TRUE(BuildOnFirstFreeTile(*scene, "HuoChai"));
  rules.goal.topLevelWanted["LengDong"] = 1;
  m = ChooseSpend(*scene, rules);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->type, "LengDong");
  scene->SetMoney(150);  // below its price
  EXPECT_FALSE(ChooseSpend(*scene, rules)) << "saved for";
  rules.mayWaitForWanted = false;
  m = ChooseSpend(*scene, rules);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->type, "HuoChai");

  // With every tower the cap allows standing, the money goes into upgrades.
  rules = {};
  rules.offered = {"HuoChai", "LengDong"};
  rules.goal.maxTowers = 2;
  scene->SetMoney(400);
  m = ChooseSpend(*scene, rules);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->kind, Move::Kind::Upgrade);
}

// What the player keeps of a battle between its looks (what each obstacle may release) agrees with
// a fresh look after the changes that matter: a tower built, an obstacle shot down, a rewind that
// brings it back as a new object, and another battle, with other contents under the same ids,
// seen by the same player.
TEST_F(StrategyTest, WhatThePlayerKeepsOfABattleAgreesWithAFreshLook) {
  for (const char* m : {"GsMgr", "GameInterface", "Stat", "Quest", "Model", "TimeBack"})
    ASSERT_TRUE(Load(m)) << m;
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  automation::Strategy player;
  player.Begin(*scene);
  GoalRules goal;
  goal.releasesWanted = {"Honey"};
  auto agree = [&](const std::string& when) {
    const std::vector<ObstacleSight> fresh = automation::SeeObstacles(*scene, goal);
    EXPECT_EQ(player.SeeObstacles(*scene, goal), fresh) << when;
    return fresh;
  };
  auto releasing = [](const std::vector<ObstacleSight>& seen) {
    auto it = std::find_if(seen.begin(), seen.end(),
                           [](const ObstacleSight& o) { return o.towerReleases > 0; });
    return it == seen.end() ? 0 : it->objectId;
  };

  const std::vector<ObstacleSight> start = agree("at the start");
  const int victim = releasing(start);
  ASSERT_TRUE(victim) << "the level has an obstacle that holds a tower";
  EXPECT_TRUE(std::any_of(start.begin(), start.end(), [](auto& o) { return o.wanted; }))
      << "and one that holds honey";
  TimeBack::GetInstance().StartRecord();
  ASSERT_TRUE(BuildOnFirstFreeTile(*scene, "HuoChai"));
  agree("after a build");
  ASSERT_TRUE(
      native::Combat::ApplyDamage(*scene, ObjMgr::GetInstance().GetObject(victim), "HuoChai", 1e7));
  app.StepFrames(1);
  const std::vector<ObstacleSight> fallen = agree("after an obstacle fell");
  EXPECT_TRUE(
      std::none_of(fallen.begin(), fallen.end(), [&](auto& o) { return o.objectId == victim; }));
  ASSERT_TRUE(TimeBack::GetInstance().Restart());
  const std::vector<ObstacleSight> rewound = agree("after the rewind");
  EXPECT_EQ(rewound.size(), start.size()) << "the obstacle is back";

  // The next battle: its objects take the same ids, but the obstacles hold other things.
  auto level = native::LoadLevel(1);
  ASSERT_TRUE(level);
  int changed = 0;
  for (native::LevelObject& lo : level->objects) {
    if (lo.kind != native::LevelObjectKind::Building || !lo.source) continue;
    auto copy = std::make_shared<engine::TmxObject>(*lo.source);
    for (auto& [key, value] : copy->properties)
      if (key.rfind("Tower", 0) == 0) {
        value = value.find("Honey") == std::string::npos ? "Honey,0,1" : "LengDong,1,1";
        ++changed;
      }
    lo.source = copy;
  }
  ASSERT_GT(changed, 0);
  ASSERT_TRUE(native::GsMgr::CreateLevelWith(1, 1, std::move(*level)));
  app.StepFrames(1);
  scene = native::GsMgr::GetGameScene().get();
  ASSERT_TRUE(scene);
  const std::vector<ObstacleSight> next = agree("in the next battle");
  EXPECT_NE(next, start);
}

}  // namespace
