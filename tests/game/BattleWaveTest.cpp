// Waves and monsters on the real level 1: the wave callbacks in order, the wave-end texts, a
// kill that pays and drops, and a headless run in which a tower kills monsters.
#include "BattleTest.h"
#include "Enum.h"
#include "Monster.h"
#include "MonsterCreater.h"
#include "Record.h"
#include "Stat.h"
#include "TimeBack.h"
#include "Tower.h"
#include "native/Combat.h"
#include "native/Monster.h"

namespace {

using pwtest::BattleTest;

class BattleWaveTest : public BattleTest {
 protected:
  void SetUp() override { BattleTest::SetUp(); }
  void TearDown() override {
    // The trace is a global switch that one test turns on; left on, it would keep recording in the
    // tests that follow.
    native::SetCallTrace(false);
    BattleTest::TearDown();
  }
  // Level 1 past its start animation with the count-down over.
  GameScene* RunningBattle() {
    GameScene* scene = StartBattle();
    // Callers must check for null before they use the scene.
    if (!scene) return nullptr;
    app.Advance(2.f);
    scene->SetCountDown(false);
    return scene;
  }
  // This is a running total, so tests compare it with a value read just before the kill.
  static int Kills() { return Stat::GetInstance().GetTotalKillMonsterCount(); }
};

TEST_F(BattleWaveTest, FirstWaveCallbacksInOrder) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  // Switched on before the intro plays, because the first callback can come while it is still
  // running.
  native::SetCallTrace(true);
  app.Advance(2.f);
  scene->SetCountDown(false);  // the intro may already have ended it
  app.Advance(0.1f);
  // Reading the tips also empties them, so each check sees just what came since the last one.
  EXPECT_EQ(TakeTips(), std::vector<std::string>{"第1波开始"});
  EXPECT_TRUE(scene->GetBorn()->GetModel()->GetChildByTag(1));  // the count-down
  app.Advance(10.f);
  auto lines = native::GetCallTraceLines(
      {"MonsterCreater_OnOneRoundFinish", "MonsterCreater_OnRoundChanged",
       "MonsterCreater_BeginCreateMonster", "MonsterCreater_OnNewTypeMonster"});
  // The list is compared as a whole, so a callback that is missing, repeated or out of order
  // fails. The 10 is the length of the count-down in seconds, which the advance above plays out.
  EXPECT_EQ(lines, (std::vector<std::string>{"MonsterCreater_OnOneRoundFinish(10, 0)",
                                             "MonsterCreater_OnRoundChanged(1)",
                                             "MonsterCreater_BeginCreateMonster(1)",
                                             "MonsterCreater_OnNewTypeMonster(Mushroom, )"}));
  EXPECT_EQ(scene->GetBorn()->GetModel()->GetAnimName(), "A");
  EXPECT_TRUE(TimeBack::GetInstance().HasSnapshot());  // the wave's start is recorded
  // A new monster pops in at a third of its scale and is flipped toward the path.
  auto monsters = scene->GetObjectTable(native::EGameObjectType::Monster);
  ASSERT_FALSE(monsters.empty());
  app.Advance(6.f);  // all five are out
  EXPECT_EQ(scene->GetBorn()->GetModel()->GetAnimName(), "I");
}

TEST_F(BattleWaveTest, WaveEndTextsByWaveAndLevelKind) {
  struct Row {
    const char* name;
    int type;
    // Level 1 has five waves, so wave 5 after one full loop is announced as 1 x 5 + 5 = 10, while
    // wave 4 with no loop stays 4.
    int wave, loops;  // the generator is put back so that `wave` comes next
    bool snapshot;
    float secs;
    std::vector<std::string> tips;
    bool countDown;
  } rows[] = {
      {"too short", ELevelType::Normal, 5, 0, true, 0.5f, {}, false},
      {"last wave", ELevelType::Normal, 5, 0, true, 10, {"最后一波了！坚持住！"}, false},
      {"last wave, no snapshot", ELevelType::Normal, 5, 0, false, 10, {}, false},
      {"wave 4 comes", ELevelType::Normal, 4, 0, true, 10, {"第4波开始"}, true},
      {"fort loop", ELevelType::Fort, 5, 1, true, 10, {"第10波开始"}, true},
      {"boss banner", ELevelType::Boss, 5, 0, true, 10, {}, false},
  };
  for (const Row& r : rows) {
    GameScene* scene = StartBattle(1, r.type);
    ASSERT_TRUE(scene) << r.name;
    // The snapshot decides whether the last-wave text appears: the two last-wave rows differ in
    // nothing else.
    if (r.snapshot)
      TimeBack::GetInstance().StartRecord();
    else
      TimeBack::GetInstance().Clear();
    scene->GetMonsterCreater()->OnTimeBack(r.wave, r.loops, 1);
    auto born = scene->GetBorn()->GetModel();
    // The battle's own start may have left a count-down, a banner and tips. They are cleared so
    // that what is found below comes from the one call under test.
    born->RemoveChildByTag(1);
    app.Scene()->RemoveChildByTag(kDoActionLabelTag);
    TakeTips();
    MonsterCreater_OnOneRoundFinish(r.secs, 0);
    EXPECT_EQ(TakeTips(), r.tips) << r.name;
    EXPECT_EQ(born->GetChildByTag(1) != nullptr, r.countDown) << r.name;
    // The boss level's count-down banner.
    EXPECT_EQ(app.Scene()->GetChildByTag(kDoActionLabelTag) != nullptr,
              std::string(r.name) == "boss banner")
        << r.name;
    // A break of half a second is too short to announce anything, so that row says nothing about
    // the animation; neither does the boss row.
    if (r.secs >= 1 && r.type != ELevelType::Boss) {
      EXPECT_EQ(born->GetAnimName(), "R") << r.name;
    }
  }
}

TEST_F(BattleWaveTest, EntranceInA2KeepsIt) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  MonsterCreater_OnCreateBoss();
  MonsterCreater_BeginCreateMonster(1);
  MonsterCreater_OnOnRoundMonsterFinish();
  scene->GetMonsterCreater()->OnTimeBack(3, 0, 1);
  MonsterCreater_OnOneRoundFinish(10, 0);
  EXPECT_EQ(scene->GetBorn()->GetModel()->GetAnimName(), "A2");
}

TEST_F(BattleWaveTest, KillPaysAndRollsTheDropOncePerKey) {
  GameScene* scene = RunningBattle();
  ASSERT_TRUE(scene);
  // Entries are split by '#', each a type and its rate. Both rates are 1, yet one fruit is
  // expected, the first in the list.
  auto extra = native::ConfigNode::FromJson(
      {{"Type", "Mushroom"}, {"Drop", "Honey,1#Pill,1"}, {"DropOnceKey", "TestOnce"}});
  // Both monsters are made from the same `extra` and so share one drop key, which the second kill
  // depends on.
  auto spawn = [&] {
    auto m = native::Monster::ScriptCreate(extra, "Mushroom", 0);
    if (m) scene->AddObject(m);
    return m;
  };
  auto m1 = spawn();
  ASSERT_TRUE(m1);
  int money = scene->GetMoney();
  const int kills = Kills();
  size_t fruits = scene->GetObjectCount(native::EGameObjectType::Fruit);
  // The damage is far above what a Mushroom can take, so a single hit kills.
  EXPECT_TRUE(native::Combat::ApplyDamage(*scene, m1, "HuoChai", 1e6));
  // `m1` is still read after the kill, here for its pay and below for its position, so the test
  // has to hold on to it.
  EXPECT_EQ(scene->GetMoney(), money + m1->GetKillMoney());
  EXPECT_EQ(Kills(), kills + 1);
  auto dropped = scene->GetObjectTable(native::EGameObjectType::Fruit);
  // This has to stop the test on failure, since `back()` on an empty list is undefined.
  ASSERT_EQ(dropped.size(), fruits + 1);
  EXPECT_EQ(dropped.back()->GetTypeName(), "Honey");
  auto tile = scene->GetTilePosByPoint(m1->GetFixPosition());
  ASSERT_TRUE(tile);
  // The fruit lands on the point of the tile the monster died on, not on the monster's exact
  // position.
  EXPECT_EQ(dropped.back()->GetPosition(), scene->GetPointByTilePos(*tile));
  // A dropped fruit's HP holds its x position, so it must not be read as health.
  EXPECT_DOUBLE_EQ(dropped.back()->GetHP(), dropped.back()->GetPosition().x);
  EXPECT_TRUE(Record::GetInstance().HasDropRecord("TestOnce"));

  auto m2 = spawn();  // the key is spent: no roll
  ASSERT_TRUE(m2);
  EXPECT_TRUE(native::Combat::ApplyDamage(*scene, m2, "HuoChai", 1e6));
  EXPECT_EQ(Kills(), kills + 2);
  EXPECT_EQ(scene->GetObjectCount(native::EGameObjectType::Fruit), fruits + 1);
}

TEST_F(BattleWaveTest, DropRollRules) {
  GameScene* scene = RunningBattle();
  ASSERT_TRUE(scene);
  auto m = native::Monster::ScriptCreate(nullptr, "Mushroom", 0);
  ASSERT_TRUE(m);
  struct Row {
    const char* drop;
    // How many fruits the row adds. A rate of 0 drops nothing, and neither do Gift, Gift3 and
    // Bear5TryOut at a rate of 1; an unknown type also leaves an error in the log.
    int drops;
  } rows[] = {{"Honey,0", 0},      {"Gift,1", 0},   {"Gift3,1", 0}, {"Bear5TryOut,1", 0},
              {"Honey#Pill,1", 1}, {"NoSuch,1", 0}, {"", 0}};
  for (const Row& r : rows) {
    // Counted anew for each row, because fruits from earlier rows stay on the map.
    size_t before = scene->GetObjectCount(native::EGameObjectType::Fruit);
    Monster_CreateFruit(*m, r.drop, {100, 100});
    EXPECT_EQ(scene->GetObjectCount(native::EGameObjectType::Fruit), before + r.drops) << r.drop;
  }
  EXPECT_GE(IndexOf("Monster_CreateFruit fruitType error:NoSuch"), 0);
}

TEST_F(BattleWaveTest, HeadlessWavesWithATowerKillMonsters) {
  GameScene* scene = RunningBattle();
  ASSERT_TRUE(scene);
  // A tower on the Empty tile nearest to the second tile of the path.
  const native::WayPath* path = scene->GetWayPath(0);
  ASSERT_TRUE(path && path->GetTileCount() > 2);
  // Aims at the tile with index count / 2, so index 4 of 9, about halfway along the path.
  engine::Vec2 near = scene->GetPointByTilePos(*path->GetTile(path->GetTileCount() / 2));
  engine::Size ms = scene->GetMapSize();
  std::optional<engine::Vec2> spot;
  for (int y = 0; y < static_cast<int>(ms.height); ++y)
    for (int x = 0; x < static_cast<int>(ms.width); ++x)
      if (scene->GetPhyPropAt({x, y}) == EPhy::Empty) {
        engine::Vec2 p = scene->GetPointByTilePos({x, y});
        // Only a strictly shorter distance replaces the choice, so on a tie the first tile in row
        // order wins.
        if (!spot || p.Distance(near) < spot->Distance(near)) spot = p;
      }
  ASSERT_TRUE(spot);
  ASSERT_TRUE(Tower_Create("HuoChai", 1, *spot));
  int money = scene->GetMoney();
  const int kills = Kills();
  app.Advance(40.f, 1.f / 30);
  // Lower bounds only, as the exact numbers hang on the timing of movement and shots.
  EXPECT_GE(scene->GetMonsterCreater()->GetCurRound(), 2);
  EXPECT_GT(Kills(), kills);
  EXPECT_GT(scene->GetMoney(), money);
}

}  // namespace
