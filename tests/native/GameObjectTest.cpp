/*
 * Checks game objects from creation to lookup: buffs and their effects, slots and positions, the
 * factories of each kind, and the manager that finds objects by id. Creating an object gives it an
 * id but does not register it, so tests of the manager call Register themselves. Factories also
 * leave entries in a call trace, which one test compares line by line; the order of creation
 * therefore matters there. The manager is a singleton, and the test that depends on exact ids
 * clears it first.
 */
#include <gtest/gtest.h>

#include "NativeTestSupport.h"
#include "engine/Log.h"
#include "native/Building.h"
#include "native/Bullet.h"
#include "native/Fruit.h"
#include "native/GameObject.h"
#include "native/Model.h"
#include "native/Monster.h"
#include "native/ObjMgr.h"
#include "native/Tower.h"

using native::EGameObjectType;
using native::GameObjectPtr;

class GameObjectTest : public nativetest::NativeTest {};

// AddBuffScript keeps the thirteen values in order and GetBuffByIndex gives them back.
TEST_F(GameObjectTest, BuffsRoundTripAndRemoveByType) {
  auto obj = native::GameObject::Create(EGameObjectType::Object, "", "star", false);
  ASSERT_TRUE(obj);
  // Neighbouring arguments of the same kind get different values, so two that were swapped on the
  // way would show up below.
  obj->AddBuffScript(14, 0.5, 10000, 7, 2, 3, "Bottle", 42, "Skill_shield", 9, 0.25, 1.5, 2);
  obj->AddBuffScript(1, 0.8, 3, 0, 0, 0, "", 0, "", 0, 0, 0, 0);
  // A second buff of type 14, with a buff of another type in between, lets the removals below show
  // which one goes and which stay.
  obj->AddBuffScript(14, 0.1, 5, 0, 0, 0, "", 0, "", 0, 0, 0, 0);
  ASSERT_EQ(obj->GetBuffCount(), 3);
  const native::Buff* b = obj->GetBuffByIndex(0);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->GetType(), 14);
  EXPECT_EQ(b->GetValue(), 0.5);
  EXPECT_EQ(b->GetLife(), 10000);
  // No separate flag is passed in: a life of 10000 is enough to make the buff permanent.
  EXPECT_TRUE(b->IsPermanent());
  EXPECT_EQ(b->GetConflictId(), 7);
  EXPECT_EQ(b->GetPriority(), 2);
  EXPECT_EQ(b->GetStack(), 3);
  EXPECT_EQ(b->GetTowerType(), "Bottle");
  EXPECT_EQ(b->GetBulletObjectId(), 42);
  EXPECT_EQ(b->GetEffectName(), "Skill_shield");
  EXPECT_EQ(b->GetCasterId(), 9);
  EXPECT_EQ(b->GetTicker(), 0.25);
  EXPECT_EQ(b->GetExecuteTime(), 1.5);
  EXPECT_EQ(b->GetAddPower(), 2);
  EXPECT_EQ(obj->GetBuffByIndex(3), nullptr);
  EXPECT_EQ(obj->GetBuffByIndex(-1), nullptr);

  // The buff's effect sits on the model at the first free effect tag.
  const int tag = obj->GetEffectTagByName("Skill_shield");
  EXPECT_EQ(tag, 10);
  EXPECT_NE(obj->GetModel()->GetChildByTag(tag), nullptr);
  EXPECT_EQ(obj->GetEffectTagByName("select"), -1);

  // Up to n buffs of the type go, whatever their value; the effect goes with its buff.
  obj->RemoveBuffByTypeAndValue(14, 1);
  // With two buffs of type 14 and a count of 1, the one added first goes: its shield effect
  // disappears while HasBuff(14) stays true.
  EXPECT_EQ(obj->GetBuffCount(), 2);
  EXPECT_EQ(obj->GetModel()->GetChildByTag(tag), nullptr);
  EXPECT_EQ(obj->GetEffectTagByName("Skill_shield"), -1);
  EXPECT_TRUE(obj->HasBuff(14));
  // Asking for more buffs than exist is fine; the single one left is removed and type 1 is not
  // touched.
  obj->RemoveBuffByTypeAndValue(14, 5);
  EXPECT_FALSE(obj->HasBuff(14));
  EXPECT_TRUE(obj->HasBuff(1));
  obj->ClearBuffs();
  EXPECT_EQ(obj->GetBuffCount(), 0);
}

TEST_F(GameObjectTest, SlotsPositionsAndHitPoints) {
  auto obj = native::GameObject::Create(EGameObjectType::MonsterCreater, "", "maker", false);
  ASSERT_TRUE(obj);
  for (int i = 0; i < 5; ++i) obj->SetExtraArg(i, i + 0.5);
  // The slots run from 0 to 4. Writes outside that range are ignored, and reading the five slots
  // back afterwards shows that no neighbour was overwritten.
  obj->SetExtraArg(5, 99);
  obj->SetExtraArg(-1, 99);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(obj->GetExtraArg(i), i + 0.5);
  EXPECT_EQ(obj->GetExtraArg(5), 0);
  EXPECT_EQ(obj->GetExtraArg(-1), 0);

  obj->SetFixPosition({10, 20});
  obj->SetOffsetY(5);
  // The shown position is the fixed position plus the vertical offset, 20 + 5 = 25, and the model
  // follows it.
  EXPECT_EQ(obj->GetPosition(), engine::Vec2(10, 25));
  EXPECT_EQ(obj->GetModel()->GetPosition(), engine::Vec2(10, 25));
  // The reverse direction: setting the shown position works the fixed one out by taking the offset
  // away, 0 - 5 = -5.
  obj->SetPosition({0, 0});
  EXPECT_EQ(obj->GetFixPosition(), engine::Vec2(0, -5));
  // Pick-ups keep a drop point in their HP: nothing clamps them.
  obj->SetMaxHP(-3);
  obj->SetHP(1234.5);
  EXPECT_EQ(obj->GetHP(), 1234.5);
  EXPECT_EQ(obj->GetMaxHP(), -3);
  // Kind-specific reads on another kind give nothing.
  EXPECT_EQ(obj->GetTower(), nullptr);
  // Callers can use these null and empty results to tell kinds apart without looking at the object
  // type.
  EXPECT_EQ(obj->GetMove(), nullptr);
  EXPECT_EQ(obj->GetMonsterConfig(), nullptr);
  EXPECT_EQ(obj->GetMonsterType(), "");
}

TEST_F(GameObjectTest, FactoriesCallBackOrGiveNothing) {
  // The trace compared further down names objects by id in creation order: this tower is #1, the
  // hero #2, the monster #3 and the pick-up #4. Another object created in between would shift
  // those numbers.
  GameObjectPtr tower = native::Tower::Create("Bottle", 2);
  ASSERT_TRUE(tower);
  EXPECT_EQ(tower->GetObjectType(), EGameObjectType::Tower);
  EXPECT_FLOAT_EQ(tower->GetTower()->GetRange(), 140);
  EXPECT_EQ(tower->GetTower()->GetBulletConfig(), nullptr);  // level 2 has no bullet node
  tower->GetTower()->SetLevel(9);                            // beyond the table: the last entry
  EXPECT_EQ(tower->GetTower()->GetLevelPropertyString("AnimName"), "bottle2");
  // Changing the level also changes the armature the model is based on, not just the values read
  // from the table.
  EXPECT_EQ(tower->GetModel()->GetBaseArmatureName(), "bottle2");

  GameObjectPtr hero = native::Tower::Create("Bear1", 2);
  ASSERT_TRUE(hero);
  EXPECT_TRUE(hero->GetTower()->IsAnimal());
  // Without a level argument the read uses the tower's current level, here 2.
  EXPECT_EQ(hero->GetTower()->GetSkillLevelPropertyInt("Time"), 4);
  EXPECT_EQ(hero->GetTower()->GetSkillLevelPropertyInt("Time", 1), 3);
  EXPECT_FLOAT_EQ(hero->GetTower()->GetSkillBulletPropertyFloat("Time1"), 0);
  hero->GetTower()->SetLevel(1);
  // The same read gave 0 at level 2, so skill bullet values are looked up by the current level on
  // each call and not fixed at creation.
  EXPECT_FLOAT_EQ(hero->GetTower()->GetSkillBulletPropertyFloat("Time1"), 2.5f);

  auto monster = native::Monster::ScriptCreate(nullptr, "Beetle", 0);
  ASSERT_TRUE(monster);
  EXPECT_EQ(monster->GetMonsterType(), "Beetle");
  EXPECT_EQ(monster->GetHP(), 30);
  EXPECT_EQ(monster->GetCollideSize(), engine::Size(40, 40));
  // A mover for flying bosses exists only for monsters that need one; for others the getter gives
  // null.
  EXPECT_EQ(monster->GetMoveFlyBoss(), nullptr);

  auto fruit = native::Fruit::Create("Honey");
  ASSERT_TRUE(fruit);
  EXPECT_EQ(fruit->GetFruitConfig()->GetInt("Life"), 20);

  auto net = native::Building::CreateScript("Net", nullptr);
  ASSERT_TRUE(net);
  EXPECT_FALSE(net->HasExtraProperty());
  EXPECT_EQ(net->GetBuildingType(), "Net");
  EXPECT_EQ(net->GetTileObject(), nullptr);
  auto cave = native::Building::CreateScript("Cave", nullptr);
  // The building type comes from the configuration and can differ from the name the building was
  // created with.
  EXPECT_EQ(cave->GetBuildingType(), "XiongDong");
  EXPECT_EQ(cave->GetBuildingProperty("MoneyCD"), 10);
  EXPECT_EQ(cave->GetBuildingProperty("Missing"), 0);
  EXPECT_EQ(cave->GetExtraPropertyDouble("MoneyGet"), 0);

  // The level table counts from 0, so index 0 is level 1. That entry has a bullet node, while
  // level 2, checked above, has none.
  auto bullet = native::Bullet::ScriptCreate(
      "Bottle", 1, native::Tower::GetTowerConfig()->GetChildByName("Bottle"),
      tower->GetTower()->GetConfig()->GetChildByIndex("Levels", 0)->GetChildByName("Bullet"),
      nullptr);
  ASSERT_TRUE(bullet && bullet->GetBullet());
  EXPECT_EQ(bullet->GetBullet()->GetBulletConfig()->GetString("Sound"), "bottle.wav");
  EXPECT_FLOAT_EQ(bullet->GetBullet()->GetSpeed(), 300);

  // Creation callbacks in order; the script-made building gets none.
  EXPECT_EQ(native::GetCallTraceLines(),
            (std::vector<std::string>{"Tower_BeforeCreate(tower#1)", "Tower_OnCreate(#1, false)",
                                      "Tower_BeforeCreate(tower#2)", "Tower_OnCreate(#2, false)",
                                      "Monster_OnCreate(#3)", "Fruit_OnCreate(#4)"}));

  // Unknown types and kinds: a log line and nothing.
  native::ClearCallTrace();
  EXPECT_FALSE(native::Tower::Create("Nope", 1));
  // An equipment entry sits in the same tree as the towers, so finding the name there is not
  // enough to make a tower.
  EXPECT_FALSE(native::Tower::Create("Equip1", 1));
  EXPECT_FALSE(native::Monster::ScriptCreate(nullptr, "Nope", 0));
  EXPECT_FALSE(native::Fruit::Create("Nope"));
  EXPECT_FALSE(native::Building::CreateScript("Nope", nullptr));
  // The general factory refuses kinds such as Tower that have a factory of their own.
  EXPECT_FALSE(native::GameObject::Create(EGameObjectType::Tower, "", "", false));
  // An empty trace shows that a refused creation stops before the first callback, so the game does
  // not hear of an object that never comes to exist.
  EXPECT_TRUE(native::GetCallTrace().empty());
  EXPECT_TRUE(engine::LogContains("no tower type \"Nope\""));
  EXPECT_TRUE(engine::LogContains("no pick-up type"));
  // Objects made but never added are not in the manager.
  EXPECT_EQ(native::ObjMgr::GetInstance().GetObject(tower->GetObjectId()), nullptr);
}

TEST_F(GameObjectTest, PauseHoldsModels) {
  auto obj = native::GameObject::Create(EGameObjectType::Object, "", "star", false);
  // The manager pauses only what is registered with it, and Create does not do that.
  native::ObjMgr::GetInstance().Register(obj);
  native::ObjMgr::GetInstance().OnPause(true);
  EXPECT_TRUE(obj->GetModel()->IsPaused());
  native::ObjMgr::GetInstance().OnPause(false);
  EXPECT_FALSE(obj->GetModel()->IsPaused());
}

// The manager finds objects by id through a list for the ids a battle uses and through a map for
// ids far above them; both count, unregister, pause and clear alike.
TEST_F(GameObjectTest, ManagerFindsLowAndHighIds) {
  native::ObjMgr& mgr = native::ObjMgr::GetInstance();
  // Clear also restarts the id counter, so the low object gets id 1 whatever ran before.
  mgr.Clear();
  auto low = native::GameObject::Create(EGameObjectType::Object, "", "star", false);
  // Uses up 1048581 ids without making objects. With the low object at 1, the high one gets
  // 1048583, just above 1 << 20 = 1048576.
  for (int i = 0; i < (1 << 20) + 5; ++i) mgr.GetNextObjectId();
  auto high = native::GameObject::Create(EGameObjectType::Object, "", "star", false);
  ASSERT_GT(high->GetObjectId(), 1 << 20);
  // Having been given an id is not enough to be found; the object has not been registered yet.
  EXPECT_EQ(mgr.FindObject(high->GetObjectId()), nullptr);
  for (const auto& obj : {low, high}) mgr.Register(obj);
  mgr.Register(high);  // again: still one object
  EXPECT_EQ(mgr.GetObjectCount(), 2u);
  for (const auto& obj : {low, high}) {
    EXPECT_EQ(mgr.GetObject(obj->GetObjectId()), obj);
    EXPECT_EQ(mgr.FindObject(obj->GetObjectId()), obj.get());
  }
  EXPECT_EQ(mgr.FindObject(0), nullptr);
  EXPECT_EQ(mgr.FindObject(-3), nullptr);
  // This id was handed out in the loop above but belongs to no object, so the lookup must give
  // null.
  EXPECT_EQ(mgr.FindObject(low->GetObjectId() + 1), nullptr);
  mgr.OnPause(true);
  EXPECT_TRUE(low->GetModel()->IsPaused() && high->GetModel()->IsPaused());
  mgr.OnPause(false);
  mgr.Unregister(high->GetObjectId());
  // A second removal of the same id has no effect: the count stays at 1 and does not drop again.
  mgr.Unregister(high->GetObjectId());
  EXPECT_EQ(mgr.GetObjectCount(), 1u);
  EXPECT_EQ(mgr.GetObject(high->GetObjectId()), nullptr);
  // Registered again so that Clear has both a low and a high id to forget.
  mgr.Register(high);
  mgr.Clear();
  EXPECT_EQ(mgr.GetObjectCount(), 0u);
  EXPECT_EQ(mgr.FindObject(low->GetObjectId()), nullptr);
  EXPECT_EQ(mgr.FindObject(high->GetObjectId()), nullptr);
  EXPECT_EQ(mgr.GetNextObjectId(), 1);
}

// Whether a building is the fort follows its type name, also when the name changes.
TEST_F(GameObjectTest, FortFollowsTheTypeName) {
  // Built through the constructor, not a factory, because only the kind and the type name matter
  // here.
  auto b = std::make_shared<native::GameObject>(EGameObjectType::Building, "Fort");
  auto plain = std::make_shared<native::GameObject>(EGameObjectType::Object, "Fort");
  EXPECT_TRUE(b->IsFortBuilding());
  // The name alone does not make a fort; the object must also be of the Building kind.
  EXPECT_FALSE(plain->IsFortBuilding());
  b->SetTypeName("Stone1");
  EXPECT_FALSE(b->IsFortBuilding());
  // Renaming takes a different path from construction, so the kind has to be checked there as
  // well.
  plain->SetTypeName("Fort");
  b->SetTypeName("Fort");
  EXPECT_TRUE(b->IsFortBuilding());
  EXPECT_FALSE(plain->IsFortBuilding());
}
