// Battle set-up and start animation on the real level 1, and the pause switch.
#include <cmath>
#include <numbers>

#include "BattleTest.h"
#include "Enum.h"
#include "Quest.h"
#include "Record.h"
#include "Stat.h"
#include "TimeBack.h"
#include "Tutorial.h"
#include "native/Building.h"

namespace {

using pwtest::BattleTest;

TEST_F(BattleTest, SetUpFillsTheSceneBuildListsHomeAndTablesInOrder) {
  // What an earlier battle left in the statistics, the goals and the rewind.
  Stat::GetInstance().OnCreateTower("Stale");
  Quest::GetInstance().m_Data.resize(3);
  TimeBack::GetInstance().m_GameScene = TimeBackScene{};
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  // Hero, equipment and honey come from the record; life from the life tree.
  EXPECT_EQ(scene->GetUseTower(), Record::GetInstance().GetUseTower());
  EXPECT_EQ(scene->GetUseEquip(), "Equip1");
  EXPECT_EQ(scene->GetLife(), Record::GetInstance().getTree().life);
  EXPECT_TRUE(scene->IsFullLife());
  // The hero heads the build list; hidden towers apart.
  std::vector<std::string> towers{scene->GetUseTower(), "HuoChai"};
  EXPECT_EQ(g_BuildTowers.Towers, towers);
  EXPECT_EQ(g_BuildTowers.HideTowers, std::vector<std::string>{"LengDong"});
  EXPECT_FALSE(g_CurHomeConfig.BitedSnd.empty());
  // The per-battle reset runs before the objects exist: the statistics count the level's own
  // towers and nothing older; the goals are this level's (none at goal 1); no snapshot yet.
  int built = 0;
  for (const auto& [type, n] : Stat::GetInstance().m_BuildTowers) built += n;
  EXPECT_EQ(built, scene->GetObjectCount(native::EGameObjectType::Tower));
  EXPECT_EQ(Stat::GetInstance().GetBuildTowerCount("Stale"), 0);
  EXPECT_TRUE(Quest::GetInstance().m_Data.empty());
  EXPECT_FALSE(TimeBack::GetInstance().HasSnapshot());
  EXPECT_GE(IndexOf("tower:HuoChai"), 0);
  EXPECT_GE(IndexOf("hidetower:LengDong"), 0);
  EXPECT_FALSE(host->CallsOf("LevelInfo").empty());
  // Level 1 names no "Bg": the chapter's background, which the map root holds when it loads.
  EXPECT_EQ(GameScene_GetChapterBgPath(1), "Level/Chapter_1.jpg");
  EXPECT_TRUE(scene->GetRootNode()->GetChildByTag(EMapTag::Bg) ||
              app.LogContains("no image Level/Chapter_1.jpg"));

  // The 1x1 bush keeps a 3:1 table; the 2x2 stone one table under its four tiles.
  const native::GameObjectPtr* bush = nullptr;
  auto buildings = scene->GetObjectTable(native::EGameObjectType::Building);
  std::shared_ptr<RandomTable> stone;
  int stoneTiles = 0;
  for (const auto& b : buildings) {
    if (b->GetTypeName() == "Bush1") bush = &b;
  }
  ASSERT_TRUE(bush);
  auto t = GameScene_GetRandomTable((*bush)->GetPosition());
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Total, 4);
  ASSERT_EQ(t->Towers.size(), 2u);
  EXPECT_EQ(t->Towers[0].TowerType, "HuoChai");
  EXPECT_EQ(t->Towers[0].Rate, 3);
  for (const auto& [key, table] : g_RandomTowerRates)
    if (table != t) {
      if (!stone) stone = table;
      stoneTiles += table == stone;
    }
  ASSERT_TRUE(stone);
  EXPECT_EQ(stone->Total, 1);
  EXPECT_EQ(stoneTiles, 4);
}

TEST_F(BattleTest, RandomTowerSpecSkipsEntriesWithoutThreeFields) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  struct Case {
    const char* spec;
    int total;  // 0: nothing stored
  };
  const Case cases[] = {{"A,1,3#B,1", 3}, {"A,3#B,1", 0}, {"A,1,0", 0}, {"A,1,x#B,0,2", 2}};
  for (const Case& c : cases) {
    g_RandomTowerRates.clear();
    auto b = native::Building::CreateScript("Bush1", nullptr);
    ASSERT_TRUE(b);
    b->SetPosition(scene->GetPointByTilePos({3, 3}));
    b->SetExtraProperty("RandomTower", std::string(c.spec));
    GameScene_OnInitBuilding(b);
    auto t = GameScene_GetRandomTable(scene->GetPointByTilePos({3, 3}));
    EXPECT_EQ(t ? t->Total : 0, c.total) << c.spec;
  }
}

TEST_F(BattleTest, StartAnimationTipsThePathAndHandsOverOnce) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  app.StepFrames(1);
  ASSERT_TRUE(g_StartAnimData.m_StartAnimTag);
  auto container = scene->GetTmxLayer()->GetChildByTag(*g_StartAnimData.m_StartAnimTag);
  ASSERT_TRUE(container);
  int n = scene->GetWayPath(0)->GetTileCount();
  EXPECT_EQ(static_cast<int>(container->GetChildren().size()), n - 1);
  EXPECT_FALSE(container->GetChildByTag(0));
  app.Advance(1.7f);
  EXPECT_EQ(CountLog("GsMgr_OnSceneIntro"), 0);
  app.Advance(0.3f);
  EXPECT_EQ(CountLog("GsMgr_OnSceneIntro"), 1);
  EXPECT_FALSE(g_StartAnimData.m_StartAnimTag);
  app.Advance(1.f);
  EXPECT_EQ(CountLog("GsMgr_OnSceneIntro"), 1);
}

TEST_F(BattleTest, OneLongFirstFrameHandsOverOnTheNextCall) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  scene->SetStartAnimTimer(0);
  GameScene_OnStartAnimUpdate(2.f);
  EXPECT_EQ(CountLog("GsMgr_OnSceneIntro"), 0);
  GameScene_OnStartAnimUpdate(0.01f);
  EXPECT_EQ(CountLog("GsMgr_OnSceneIntro"), 1);
}

TEST_F(BattleTest, PauseSwitchReportsEveryCallAndRefusesResumeInTutorial) {
  GameScene_SetPause(true);  // no battle: nothing
  EXPECT_TRUE(host->CallsOf("Event").empty());
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  host->ClearCalls();
  struct Step {
    bool pause;
    bool tutorial;
    bool pausedAfter;
  };
  const Step steps[] = {
      {true, false, true}, {true, false, true}, {false, true, true}, {false, false, false}};
  TutorialRow dummy;
  for (const Step& s : steps) {
    g_CurTutorial = s.tutorial ? &dummy : nullptr;
    GameScene_SetPause(s.pause);
    EXPECT_EQ(scene->IsPause(), s.pausedAfter);
  }
  EXPECT_EQ(host->CallsOf("Event").size(), 4u);
  EXPECT_EQ(CountLog("GameScene_SetPause(true)"), 1);
  EXPECT_EQ(CountLog("GameScene_SetPause(false)"), 1);
}

TEST_F(BattleTest, PlaneLineFollowsTheTilt) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  auto anim = CreatePlaneAnim(0);
  ASSERT_TRUE(anim);
  auto map = scene->GetTmxLayer();
  EXPECT_EQ(map->GetChildByTag(EPhy::Boss), anim->plane);
  // Level 1's entrance lies in the left half: the plane enters from the right, flipped, level.
  EXPECT_TRUE(g_bossTypeFlip);
  engine::Vec2 s = map->ConvertToWorldSpace(anim->start);
  engine::Vec2 d = map->ConvertToWorldSpace(anim->drop);
  engine::Vec2 w = map->ConvertToWorldSpace(scene->GetBorn()->GetPosition());
  EXPECT_NEAR(d.x, w.x, 0.01);
  EXPECT_NEAR(std::abs(d.y - w.y), 100, 0.01);
  EXPECT_NEAR(s.y, d.y, 0.01);
  EXPECT_GT(s.x, d.x);
  auto tilted = CreatePlaneAnim(15);
  ASSERT_TRUE(tilted);
  engine::Vec2 e = map->ConvertToWorldSpace(tilted->end);  // x = -200 on the left
  EXPECT_NEAR(e.y, d.y + std::tan(15 * std::numbers::pi / 180) * (200 + d.x), 0.05);
}

}  // namespace
