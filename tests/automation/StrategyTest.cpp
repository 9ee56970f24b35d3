// The player's reading of a goal's conditions and its spending under them, on the battle of the
// level 1 fixture. The player as a whole is proved by the content tests and the autoplay runs.
#include <gtest/gtest.h>

#include "BattleTest.h"
#include "Quest.h"
#include "automation/Strategy.h"

namespace {

using automation::ChooseSpend;
using automation::GoalRules;
using automation::Move;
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

}  // namespace
