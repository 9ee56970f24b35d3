#include <gtest/gtest.h>

#include "SimTestSupport.h"
#include "native/Bullet.h"
#include "native/Targeting.h"

using native::EBuffType;
using native::EGameObjectType;
using native::GameObjectPtr;
using native::ObjMgr;

class TargetingTest : public nativetest::SimTest {
 protected:
  static void Shield(native::GameObject& o) {
    o.AddBuffScript(static_cast<int>(EBuffType::CantBeAttack), 0, 10000, 0, 0, 0, "", 0, "", 0, 0,
                    0, 0);
  }
  void ChooseLikeTheWholeTable(int count);
};

// Of the monsters in reach the one with the least of its path left is shot; the tower keeps its
// target while it stays in reach; a monster under CantBeAttack is never chosen, and is once the
// shield is gone.
TEST_F(TargetingTest, ChoosesTheMonsterNearestHome) {
  ASSERT_TRUE(StartBattle(950));
  auto far = AddMonsterAt("Tank", 3);
  auto near = AddMonsterAt("Tank", 6);
  GameObjectPtr gun = AddTower("Gun", {5, 1});
  ASSERT_TRUE(far && near && gun);
  native::Tower& t = *gun->GetTower();
  EXPECT_EQ(native::Targeting::ChooseTarget(*scene, t), near);
  Run(1.0 / 60);
  EXPECT_EQ(t.GetAttackTargetId(), near->GetObjectId());
  EXPECT_EQ(
      native::GetCallTraceLines({"Tower_OnAttack"}),
      std::vector<std::string>{"Tower_OnAttack(tower#" + std::to_string(gun->GetObjectId()) + ")"});
  ASSERT_EQ(scene->GetObjectCount(EGameObjectType::Bullet), 1);
  const native::Bullet* b = scene->GetObjectByIndex(EGameObjectType::Bullet, 0)->GetBullet();
  EXPECT_EQ(b->GetTargetId(), near->GetObjectId());
  EXPECT_FLOAT_EQ(b->GetDamage(), 10);
  EXPECT_FLOAT_EQ(t.GetAttackCounter(), 1.0f);

  // A shielded monster is passed over.
  Shield(*near);
  EXPECT_EQ(native::Targeting::ChooseTarget(*scene, t), far);
  Shield(*far);
  native::ClearCallTrace();
  Run(3);
  EXPECT_EQ(Count("Tower_OnAttack"), 0);
  EXPECT_EQ(t.GetAttackCounter(), 0);  // waits, loaded
  far->RemoveBuffByTypeAndValue(static_cast<int>(EBuffType::CantBeAttack), 1);
  Run(1.0 / 60);
  EXPECT_EQ(Count("Tower_OnAttack"), 1);
  EXPECT_EQ(t.GetAttackTargetId(), far->GetObjectId());
}

// A killing bullet: OnDamage with the HP already lowered, the monster's money, then OnDead with
// the monster already out of its table and of the object manager, yet readable.
TEST_F(TargetingTest, KillingBulletDamagesThenPaysThenKills) {
  ASSERT_TRUE(StartBattle(950));
  auto beetle = AddMonsterAt("Beetle", 6);
  GameObjectPtr gun = AddTower("Gun", {6, 1});
  ASSERT_TRUE(beetle && gun);
  const int id = beetle->GetObjectId();
  double hpSeen = -1;
  native::GetCallbacks().GameObject_OnDamage = [&](const GameObjectPtr& o, const std::string&,
                                                   double, double, double) { hpSeen = o->GetHP(); };
  bool outOfTable = false;
  native::GetCallbacks().GameObject_OnDead = [&](const GameObjectPtr& o, int, const std::string&) {
    const auto table = scene->GetObjectTable(EGameObjectType::Monster);
    outOfTable = std::find(table.begin(), table.end(), o) == table.end() &&
                 ObjMgr::GetInstance().GetObject(o->GetObjectId()) == nullptr &&
                 o->GetTypeName() == "Beetle";
  };
  Run(2.5, {"GameObject_OnDamage", "GameScene_OnAddMoney", "GameObject_OnDead"});
  const std::string m = "#" + std::to_string(id);
  const engine::Vec2 at = beetle->GetPosition();
  char money[64];
  std::snprintf(money, sizeof money, "GameScene_OnAddMoney(10, 0, %g, %g)", at.x, at.y);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"GameObject_OnDamage(" + m + ", Gun, 10, 30, 30)",
                                               "GameObject_OnDamage(" + m + ", Gun, 10, 30, 20)",
                                               "GameObject_OnDamage(" + m + ", Gun, 10, 30, 10)",
                                               money, "GameObject_OnDead(" + m + ", 0, Gun)"}));
  EXPECT_EQ(hpSeen, 0);
  EXPECT_TRUE(outOfTable);
  EXPECT_EQ(scene->GetMoney(), 110);
  EXPECT_EQ(scene->GetObjectCount(EGameObjectType::Bullet), 0);
}

// A splash bullet that arrives at once: its hit sound, Bullet_OnAttackJianshe with the splash
// effect, and the same damage to the monsters within the splash radius of the target only.
TEST_F(TargetingTest, SplashDamagesTheMonstersAround) {
  ASSERT_TRUE(StartBattle(950));
  auto a = AddMonsterAt("Tank", 6);
  auto b = AddMonsterAt("Tank", 7);
  auto c = AddMonsterAt("Tank", 3);
  GameObjectPtr mortar = AddTower("Mortar", {0, 0});
  ASSERT_TRUE(a && b && c && mortar);
  Run(1.0 / 60, {"Bullet_PlaySound", "Bullet_OnAttackJianshe"});
  ASSERT_EQ(timeline.size(), 2u);
  EXPECT_EQ(timeline[0].line, "Bullet_PlaySound(boom.wav)");
  EXPECT_EQ(timeline[1].line.substr(0, 23), "Bullet_OnAttackJianshe(");
  EXPECT_NE(timeline[1].line.find(", #" + std::to_string(b->GetObjectId()) + ", boom, 1.5)"),
            std::string::npos);
  EXPECT_DOUBLE_EQ(b->GetHP(), 988);
  EXPECT_DOUBLE_EQ(a->GetHP(), 988);
  EXPECT_DOUBLE_EQ(c->GetHP(), 1000);
  EXPECT_EQ(scene->GetObjectCount(EGameObjectType::Bullet), 0);
}

// The player's chosen obstacle is shot before any monster; its death is seen by the game after
// it left the building table, so an all-cleared test inside GameObject_OnDead holds.
TEST_F(TargetingTest, ChosenObstacleAndTheLastObstaclesDeath) {
  ASSERT_TRUE(StartBattle(950));
  GameObjectPtr stone =
      scene->CreateObjectAt(EGameObjectType::Building, "Stone", scene->GetPointByTilePos({7, 0}));
  GameObjectPtr cover =
      scene->CreateObjectAt(EGameObjectType::Building, "Stone", scene->GetPointByTilePos({1, 0}));
  auto beetle = AddMonsterAt("Tank", 5);
  GameObjectPtr gun = AddTower("Gun", {7, 1});
  ASSERT_TRUE(stone && cover && beetle && gun);
  Shield(*cover);
  scene->SetSelectTargetId(stone->GetObjectId());
  auto allClear = [this] {
    for (const GameObjectPtr& b : scene->GetObjectTable(EGameObjectType::Building))
      if (b->GetTypeName() != "Net" && !b->HasBuff(static_cast<int>(EBuffType::CantBeAttack)))
        return false;
    return true;
  };
  int deaths = 0;
  bool clearInside = false;
  native::GetCallbacks().GameObject_OnDead = [&](const GameObjectPtr& o, int, const std::string&) {
    ++deaths;
    if (o == stone) clearInside = allClear();
  };
  Run(1.0 / 60);
  EXPECT_EQ(gun->GetTower()->GetAttackTargetId(), stone->GetObjectId());
  Run(5);
  EXPECT_EQ(deaths, 1);
  EXPECT_TRUE(clearInside);
  EXPECT_EQ(scene->GetMoney(), 100);  // an obstacle's money is the game's to pay
  EXPECT_DOUBLE_EQ(beetle->GetHP(), 1000);
  // With the obstacle gone the tower turns to the monster.
  Run(1.1);
  EXPECT_LT(beetle->GetHP(), 1000);
}

// On a fort level a tower without a monster in reach shoots the fort, but only while
// Fort_IsCanSelect answers true.
TEST_F(TargetingTest, FortIsShotWhileItCanBeSelected) {
  ASSERT_TRUE(StartBattle(951));
  GameObjectPtr gun = AddTower("Gun", {6, 1});
  ASSERT_TRUE(gun);
  GameObjectPtr fort = scene->GetObjectByIndex(EGameObjectType::Building, 0);
  ASSERT_TRUE(fort);
  ASSERT_EQ(fort->GetTypeName(), "Fort");
  bool selectable = false;
  native::GetCallbacks().Fort_IsCanSelect = [&] { return selectable; };
  Run(0.4);
  EXPECT_EQ(Count("Tower_OnAttack"), 0);
  selectable = true;
  Run(0.4);
  EXPECT_EQ(Count("Tower_OnAttack"), 1);
  EXPECT_EQ(gun->GetTower()->GetAttackTargetId(), fort->GetObjectId());
  EXPECT_DOUBLE_EQ(fort->GetHP(), 490);
}

// A hero's shot adds its equipment level's "Power"; an equipment with "AttackBack" knocks the
// monsters it hits back: GameObject_AttackBackAction and a halt of the equipment's buff life.
TEST_F(TargetingTest, HeroShotsFollowTheEquipment) {
  struct Case {
    const char* equip;
    float damage;
    bool knockBack;
  };
  for (const Case& c : {Case{"", 5, false}, Case{"Equip1", 8, false}, Case{"Equip2", 5, true}}) {
    SCOPED_TRACE(c.equip);
    ASSERT_TRUE(StartBattle(950));
    scene->SetUseEquip(c.equip);
    scene->SetUseEquipLevel(1);
    GameObjectPtr hero = AddTower("Bear1", {4, 1});
    auto m = AddMonsterAt("Tank", 4);
    ASSERT_TRUE(hero && m);
    EXPECT_FLOAT_EQ(hero->GetTower()->GetShotDamage(), c.damage);
    Run(0.3);
    EXPECT_DOUBLE_EQ(m->GetHP(), 1000 - c.damage);
    EXPECT_EQ(Count("GameObject_AttackBackAction"), c.knockBack ? 1 : 0);
    if (c.knockBack) {
      EXPECT_NEAR(m->GetMove()->GetDelayTime(), 1.5, 0.3);
    }
  }
}

// A bullet whose target leaves the map flies on to where it was and hits nothing there.
TEST_F(TargetingTest, BulletOfAVanishedTargetHitsNothing) {
  ASSERT_TRUE(StartBattle(950));
  auto a = AddMonsterAt("Tank", 6);
  auto b = AddMonsterAt("Tank", 7);
  GameObjectPtr gun = AddTower("Gun", {5, 0});
  ASSERT_TRUE(a && b && gun);
  Run(1.0 / 60);
  ASSERT_EQ(scene->GetObjectCount(EGameObjectType::Bullet), 1);
  GameObjectPtr bullet = scene->GetObjectByIndex(EGameObjectType::Bullet, 0);
  const GameObjectPtr target = bullet->GetBullet()->GetTargetId() == a->GetObjectId() ? a : b;
  const engine::Vec2 last = target->GetPosition();
  scene->RemoveObject(target);
  Run(0.5);
  EXPECT_TRUE(bullet->IsRemoved());
  EXPECT_EQ(bullet->GetFixPosition(), last);
  EXPECT_EQ(Count("GameObject_OnDamage"), 0);
}

// Towers look only at the monsters near them; what they choose is what a walk of the whole
// monster table chooses (least path left in reach, ties to the first in the table), with the
// monsters moved (by their place and by their height), shielded, hidden, removed and added
// between the choices, and with two monsters standing on one spot; from many monsters and from
// a few (these are walked unsorted), and across the change from one to the other.
TEST_F(TargetingTest, ChoosingFromNearbyMonstersMatchesTheWholeTable) {
  for (const int count : {150, 9}) {
    SCOPED_TRACE(count);
    ChooseLikeTheWholeTable(count);
  }
}

void TargetingTest::ChooseLikeTheWholeTable(int count) {
  ASSERT_TRUE(StartBattle(952));
  const native::WayPath& path = *scene->GetWayPath(0);
  uint32_t seed = 7;
  auto next = [&seed](int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  };
  std::vector<std::shared_ptr<native::Monster>> monsters;
  for (int i = 0; i < count; ++i) {
    auto m = AddMonster("Tank");
    ASSERT_TRUE(m);
    monsters.push_back(m);
  }
  std::vector<GameObjectPtr> towers;
  const engine::Size map = scene->GetMapSize();
  for (int i = 0; i < 30; ++i) {
    const native::Tile t{next(static_cast<int>(map.width)), next(static_cast<int>(map.height))};
    if (GameObjectPtr g = AddTower(i % 7 ? "Gun" : "Mortar", t, 1 + i % 2)) towers.push_back(g);
  }
  ASSERT_GT(towers.size(), 10u);
  auto scatter = [&] {
    for (auto& m : monsters) {
      if (m->IsRemoved()) continue;
      const native::Tile t = *path.GetTile(next(path.GetTileCount()));
      m->SetFixPosition(scene->GetPointByTilePos(t) +
                        engine::Vec2(static_cast<float>(next(41) - 20), 0));
      m->UpdateCurrentStep();
    }
  };
  auto check = [&](int round) {
    int chosen = 0;
    for (const GameObjectPtr& g : towers) {
      native::Tower& t = *g->GetTower();
      t.SetAttackTargetId(0);
      const float reach = native::Targeting::Reach(t);
      GameObjectPtr whole = native::Targeting::NearestToHome(*scene, [&](native::GameObject& m) {
        return native::Targeting::InReach(*g, reach, m) &&
               native::Targeting::IsAttackable(*scene, m);
      });
      EXPECT_EQ(native::Targeting::ChooseTarget(*scene, t), whole) << "round " << round;
      chosen += whole != nullptr;
    }
    return chosen;
  };
  auto removeEvery = [&](int step) {
    for (size_t i = 0; i < monsters.size(); i += static_cast<size_t>(step))
      scene->RemoveObject(monsters[i]);
  };
  int chosen = 0;
  for (int round = 0; round < 12; ++round) {
    scatter();
    if (round == 3) Shield(*monsters[5]);
    if (round == 4) monsters[6]->GetModel()->SetVisible(false);
    if (round == 5) removeEvery(3);
    if (round == 6)
      for (int i = 0; i < 20; ++i) {
        auto m = AddMonster("Tank");
        ASSERT_TRUE(m);
        monsters.push_back(m);
      }
    if (round == 7) {
      // Two monsters on one spot: the first in the table wins.
      monsters[10]->SetFixPosition(monsters[11]->GetFixPosition());
      monsters[10]->UpdateCurrentStep();
    }
    if (round == 9) removeEvery(2);
    chosen += check(round);
    // Moves after a choice, by height and then by the display place, are seen by the next one.
    for (size_t i = 0; i < monsters.size(); i += 2)
      if (!monsters[i]->IsRemoved()) monsters[i]->SetOffsetY(static_cast<float>(next(200)));
    chosen += check(round);
    for (size_t i = 1; i < monsters.size(); i += 2)
      if (!monsters[i]->IsRemoved())
        monsters[i]->SetPosition(monsters[i]->GetPosition() +
                                 engine::Vec2(static_cast<float>(next(300) - 150), 0));
    chosen += check(round);
  }
  EXPECT_GT(chosen, count > 100 ? 50 : 5) << "the layouts put monsters in reach";
}
