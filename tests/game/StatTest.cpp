// Battle statistics on the real level 1: the counters of a small scripted battle and the fight
// report that a won battle appends to "FightInfo.txt".
#include "BattleTest.h"
#include "Enum.h"
#include "GameInterface.h"
#include "Quest.h"
#include "Record.h"
#include "Stat.h"
#include "Tower.h"
#include "engine/Clock.h"
#include "native/KeyedFileStore.h"
#include "native/Level.h"

namespace {

using Json = native::ConfigNode::Json;

class StatTest : public pwtest::BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    ASSERT_TRUE(Load("Stat"));
    ASSERT_TRUE(Load("Quest"));
  }
  // The floating tips shown since the last call, without the wave texts.
  std::vector<std::string> Tips() {
    std::vector<std::string> out;
    for (const auto& t : TakeTips())
      if (t.find("波") == std::string::npos) out.push_back(t);
    return out;
  }
  // Level 1 without waves, so the end test can run at once.
  GameScene* Start() {
    if (!app.Scene()) app.Boot();
    auto level = native::LoadLevel(1);
    if (!level) return nullptr;
    Json data = level->data->GetJson();
    data["Monsters"] = Json::array();
    level->data = native::ConfigNode::FromJson(std::move(data));
    if (!native::GsMgr::CreateLevelWith(1, 1, std::move(*level))) return nullptr;
    app.StepFrames(1);
    return native::GsMgr::GetGameScene().get();
  }
  static GameObject* Build(GameScene& scene, const std::string& type) {
    return BuildOnFirstFreeTile(scene, type);
  }
  static std::string Report() {
    return native::Util::ReadFile(kFightInfoFile).value_or("<no file>");
  }
};

TEST_F(StatTest, CountsASmallScriptedBattle) {
  GameScene* scene = Start();
  ASSERT_TRUE(scene);
  Stat& stat = Stat::GetInstance();
  // The level's own tower was counted at set-up.
  EXPECT_EQ(stat.GetBuildTowerCount("HuoChai"), 1);
  EXPECT_EQ(stat.m_MaxTowerCount, 1);

  GameObject* a = Build(*scene, "HuoChai");
  GameObject* b = Build(*scene, "LengDong");
  GameObject* hero = Build(*scene, "Bear1");
  ASSERT_TRUE(a && b && hero);
  Tower_LevelUp(*a);
  Tower_LevelUp(*a);
  Tower_Remove(*b->GetTower());
  EXPECT_EQ(stat.GetBuildTowerCount("HuoChai"), 2);
  EXPECT_EQ(stat.GetBuildTowerCount("LengDong"), 1);
  EXPECT_EQ(stat.GetBuildTowerCount("NoSuchTower"), 0);
  EXPECT_EQ(stat.m_MaxTowerCount, 3);  // the hero does not count
  EXPECT_EQ(stat.GetCurrentTowerCount(), 2);
  EXPECT_EQ(stat.GetTowerCount("HuoChai"), 2);
  EXPECT_EQ(stat.GetTowerCount("HuoChai", 3), 1);
  EXPECT_EQ(stat.GetTowerCount("Bear1"), 1);

  // Kills per killer, earned money only, attacks and damage per wave.
  stat.OnKillMonster("HuoChai", 0);
  stat.OnKillMonster("HuoChai", 0);
  stat.OnKillMonster("Bear1", 0);
  scene->AddMoney(30, false, {0, 0});
  scene->AddMoney(80, true, {0, 0});  // a sale
  EXPECT_EQ(stat.m_KillMonsters, (std::map<std::string, int>{{"Bear1", 1}, {"HuoChai", 2}}));
  EXPECT_EQ(stat.GetTotalKillMonsterCount(), 3);
  EXPECT_EQ(stat.m_GetMoney, 30);
  Tower_OnAttack(*a->GetTower());
  Tower_OnAttack(*a->GetTower());
  auto monster = scene->CreateObjectAt(native::EGameObjectType::Monster, "Mushroom",
                                       scene->GetBorn()->GetPosition(), 0);
  ASSERT_TRUE(monster);
  auto stone = scene->GetObjectTable(native::EGameObjectType::Building).front();
  stat.OnTowerDamage(*monster, "HuoChai", 30);
  stat.OnTowerDamage(*monster, "Bear1", 10);
  stat.OnTowerDamage(*stone, "HuoChai", 5);
  const TowerDamage& d = stat.m_TowerDamages[0]["HuoChai"];
  EXPECT_EQ(d.AttackCount, 2);
  EXPECT_EQ(d.TotalDamage, 35);
  EXPECT_EQ(stat.m_FightInfo.m_MonsterDamage, 40);
  EXPECT_EQ(stat.m_FightInfo.m_AnimalMonsterDamage, 10);

  // Pick-ups other than honey; towers released from obstacles.
  stat.OnGetFruit("Honey");
  stat.OnGetFruit("Gun");
  stat.OnGetTowerFromBuilding("LengDong");
  EXPECT_EQ(stat.m_GetFruits, (std::map<std::string, int>{{"Gun", 1}}));
  EXPECT_EQ(stat.GetTowerCountFromBuilding(), 1);

  // Destroyed obstacles by building type; the clear time is set when the last ordinary one falls,
  // not when a net falls last.
  auto buildings = scene->GetObjectTable(native::EGameObjectType::Building);
  scene->SetRunningTime(12);
  stat.OnDestroyBuilding(*buildings.front());
  EXPECT_TRUE(Tips().empty());
  for (const auto& o : buildings) scene->RemoveObject(o);
  auto net = native::Building::CreateScript("Net", nullptr);
  ASSERT_TRUE(net);
  stat.OnDestroyBuilding(*net);
  EXPECT_TRUE(Tips().empty());
  EXPECT_EQ(stat.m_FightInfo.m_ClearBuildingTime, 0);
  scene->SetRunningTime(65.5);
  stat.OnDestroyBuilding(*buildings.back());
  EXPECT_EQ(Tips(), std::vector<std::string>{"障碍物已被清空"});
  EXPECT_EQ(stat.m_FightInfo.m_ClearBuildingTime, 65.5);
  EXPECT_EQ(stat.m_DestroyBuildings,
            (std::map<std::string, int>{{"Cage", 1}, {"Net", 1}, {"Stone1", 1}}));

  // A new battle starts from nothing.
  ASSERT_TRUE(Start());
  EXPECT_TRUE(stat.m_KillMonsters.empty());
  EXPECT_EQ(stat.m_GetMoney, 0);
  EXPECT_EQ(stat.m_FightInfo.m_MonsterDamage, 0);
}

TEST_F(StatTest, AWinAppendsTheFightReportAndALossWritesNothing) {
  engine::SetTimeZone("UTC");
  engine::SetClock(std::make_shared<engine::VirtualClock>(1700000000.0));  // 2023-11-14 22:13
  GameScene* scene = Start();
  ASSERT_TRUE(scene);
  scene->SetResult(EResult::Lose);
  GameScene_OnResult();
  EXPECT_FALSE(native::Util::FileExists(kFightInfoFile));

  scene = Start();
  ASSERT_TRUE(scene);
  Stat& stat = Stat::GetInstance();
  stat.OnUseTimeBack();
  stat.OnUseTimeBack();
  scene->SetRunningTime(125.7);
  GameScene_CheckIsWin();
  ASSERT_EQ(scene->GetResult(), EResult::Win);
  GameScene_OnResult();
  const std::string first =
      "2023-11-14 22:13\nChapter=1\nLevel=1\nStar=1\nUseTime=02:05\nMonsterDamage=0\n"
      "AnimalType=Bear1\nAnimalLevel=1\nEquipType=Equip1\nEquipLevel=1\nUseSkillCount=0\n"
      "UseTimeBackCount=2\nLife=" +
      std::to_string(scene->GetLife()) + "\nClearBuildingTime=00:00\n\n";
  EXPECT_EQ(Report(), first);

  // The next win adds its own block after an empty line, with the hero's share of the damage.
  scene = Start();
  ASSERT_TRUE(scene);
  auto monster = scene->CreateObjectAt(native::EGameObjectType::Monster, "Mushroom",
                                       scene->GetBorn()->GetPosition(), 0);
  ASSERT_TRUE(monster);
  stat.OnTowerDamage(*monster, "HuoChai", 30.9);
  stat.OnTowerDamage(*monster, "Bear1", 10);
  scene->RemoveObject(monster);
  GameScene_CheckIsWin();
  ASSERT_EQ(scene->GetResult(), EResult::Win);
  GameScene_OnResult();
  const std::string all = Report();
  ASSERT_EQ(all.rfind(first, 0), 0u);
  const std::string second = all.substr(first.size());
  EXPECT_NE(second.find("\nMonsterDamage=40\nAnimalMonsterDamage=0.244499\nAnimalType=Bear1\n"),
            std::string::npos)
      << second;
  EXPECT_NE(second.find("\nUseTimeBackCount=0\n"), std::string::npos);
  EXPECT_EQ(second.substr(second.size() - 2), "\n\n");
}

}  // namespace
