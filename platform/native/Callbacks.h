// The battle layer calls the game back through this table of named functions, which the game
// fills at start-up. Every member keeps the name of the game function it stands for. An empty
// member is skipped (a callback with a result then gives its default: false). Callbacks run
// synchronously and may re-enter the battle layer (create or remove objects, add money, pause).
//
// Arguments: the scene and tower components by reference, objects by shared pointer (valid for
// the call; keep the id, not the pointer, beyond it).
//
// For tests, a trace records every callback the layer makes (filled or not) with its arguments
// as text: objects as "#<id>", the scene as "scene", numbers in %g form, an absent value as
// "none".
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {
class Node;
}

namespace native {

class GameScene;
class GameObject;
class Tower;
class Building;
class Monster;
class Fruit;
using GameObjectPtr = std::shared_ptr<GameObject>;
using BuildingPtr = std::shared_ptr<Building>;
using MonsterPtr = std::shared_ptr<Monster>;
using FruitPtr = std::shared_ptr<Fruit>;

struct Callbacks {
  // ---- set-up and start ----
  std::function<void(GameScene&)> GameScene_BeforeInit;
  std::function<void(const BuildingPtr&)> GameScene_OnInitBuilding;
  std::function<void()> GameScene_AddLevelBg;
  std::function<void(GameScene&)> GameScene_OnInit;
  std::function<void(float dt)> GameScene_OnStartAnimUpdate;

  // ---- towers and hero skills ----
  std::function<void(Tower&)> Tower_BeforeCreate;
  std::function<void(const GameObjectPtr& towerObj, bool showEffect)> Tower_OnCreate;
  std::function<void(Tower&)> Tower_InitOnBuild;
  std::function<void(Tower&)> Tower_OnAttack;
  std::function<void(Tower&)> Tower_OnUseSkill;
  std::function<void(Tower&)> Tower_OnSkillExecute;
  std::function<void(Tower&)> Tower_OnSkillConter;
  // A cool-down starts: the battle layer passes no seconds (the game reads the skill's "CD").
  std::function<void(Tower&, std::optional<float> seconds)> Tower_ResetCD;
  std::function<void(const GameObjectPtr& towerObj)> Tower_ClearCD;
  std::function<void(const std::string& towerType)> Tower_OnSkillIsReady;

  // ---- objects, buildings and bullets ----
  std::function<void(const BuildingPtr&)> Building_OnCreate;
  std::function<void(const GameObjectPtr&)> GameObject_OnInit;
  std::function<void(const GameObjectPtr&, int unused, const std::string& killerTowerType)>
      GameObject_OnDead;
  std::function<void(const GameObjectPtr&, const std::string& attackerTowerType, double damage,
                     double maxHp, double hpBefore)>
      GameObject_OnDamage;
  std::function<void(const GameObjectPtr& monster)> GameObject_AttackBackAction;
  std::function<void(const GameObjectPtr& bullet, const GameObjectPtr& target,
                     const std::string& effectName, float scale)>
      Bullet_OnAttackJianshe;
  std::function<void(const std::string& fileName)> Bullet_PlaySound;

  // ---- monsters and waves ----
  std::function<void(const MonsterPtr&)> Monster_OnCreate;
  std::function<void(int unused)> MonsterCreater_BeginCreateMonster;
  std::function<void(const MonsterPtr&)> MonsterCreater_OnCreateMonster;
  std::function<void()> MonsterCreater_OnCreateBoss;
  std::function<void(const std::string& monsterType, const std::string& soundKey)>
      MonsterCreater_OnNewTypeMonster;
  std::function<void()> MonsterCreater_OnOnRoundMonsterFinish;
  std::function<void(float secondsToNext, int unused)> MonsterCreater_OnOneRoundFinish;
  std::function<void(int newWave)> MonsterCreater_OnRoundChanged;

  // ---- fort, pick-ups, HP bars ----
  std::function<bool()> Fort_IsCanSelect;
  std::function<void(const GameObjectPtr& flyBoss, int move)> Fort_BossPrepareSkill;
  std::function<void(const GameObjectPtr& flyBoss, int skillType, int move)> Fort_BossExecuteSkill;
  std::function<void(const GameObjectPtr& flyBoss)> Fort_OnBossFlyAway;
  std::function<void(const GameObjectPtr& flyBoss)> Fort_BossTimeout;
  std::function<void(const GameObjectPtr& maker)> Fort_OnCreateMonster;
  std::function<void(const FruitPtr&)> Fruit_OnCreate;
  std::function<void(const FruitPtr&)> Fruit_OnTime3;
  std::function<void(const FruitPtr&)> Fruit_OnTimeout;
  std::function<void(const GameObjectPtr&, engine::Node* parent)> Util_AddHpBar;
  std::function<void(engine::Node& hpBar, const GameObjectPtr&)> Model_FixHpBarPos;

  // ---- money, battle flow and result ----
  std::function<void(int amount, int notEarned, float x, float y)> GameScene_OnAddMoney;
  std::function<void(int amount)> GameScene_OnDecMoney;
  std::function<void(const GameObjectPtr& monster, int count)> GameScene_OnMonsterAttack;
  std::function<void(float dt)> GameScene_OnUpdate;
  std::function<void()> GameScene_CheckIsWin;
  std::function<void()> GameScene_BossDead;
  std::function<void()> GameScene_OnResult;
  std::function<void(GameScene&)> DialogBox_RePlaying;
  std::function<void()> Tutorial_Run;
  // (The button sound after any widget's touch end goes through the widget toolkit's global
  // hook, ui::SetGlobalTouchEndedHook, not through this table.)

  // ---- hooks of the game's widgets (not traced) ----
  // Sets an HP bar made by Util_AddHpBar to `percent` (0..100).
  std::function<void(engine::Node& hpBar, float percent)> SetHpBarPercent;
};

// The table in use.
Callbacks& GetCallbacks();
// Replaces the whole table.
void SetCallbacks(Callbacks callbacks);
// The names of the members of `callbacks` that are empty, in declaration order.
std::vector<std::string> EmptyCallbacks(const Callbacks& callbacks);

struct TraceEntry {
  std::string name;
  std::vector<std::string> args;
  // "name(arg1, arg2)"
  std::string ToString() const;
};

void SetCallTrace(bool on);
bool IsCallTraceOn();
const std::vector<TraceEntry>& GetCallTrace();
void ClearCallTrace();
// The trace as "name(args)" lines, optionally only the entries whose name is in `only`.
std::vector<std::string> GetCallTraceLines(const std::vector<std::string>& only = {});

namespace detail {

std::string TraceArg(const GameScene&);
std::string TraceArg(const Tower&);
std::string TraceArg(const GameObject*);
std::string TraceArg(const engine::Node&);
std::string TraceArg(const engine::Node*);
std::string TraceArg(const std::string& s);
std::string TraceArg(const char* s);
std::string TraceArg(bool b);
std::string TraceArg(double v);
template <typename T>
std::string TraceArg(const std::shared_ptr<T>& p) {
  return TraceArg(static_cast<const GameObject*>(p.get()));
}
template <typename T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) std::string TraceArg(T v) {
  return std::to_string(v);
}
inline std::string TraceArg(float v) { return TraceArg(static_cast<double>(v)); }
inline std::string TraceArg(std::nullopt_t) { return "none"; }
template <typename T>
std::string TraceArg(const std::optional<T>& v) {
  return v ? TraceArg(*v) : "none";
}

void Record(const char* name, std::vector<std::string> args);

template <typename R, typename... P, typename... A>
R Call(const char* name, const std::function<R(P...)>& slot, A&&... args) {
  if (IsCallTraceOn()) Record(name, {TraceArg(args)...});
  if (!slot) return R();
  // A copy, so a callback that refills the table does not destroy the function it runs in.
  std::function<R(P...)> fn = slot;
  return fn(std::forward<A>(args)...);
}

}  // namespace detail

// Calls the game callback `name` of the table with the arguments (and traces it).
#define NATIVE_CALLBACK(name, ...) \
  ::native::detail::Call(#name, ::native::GetCallbacks().name __VA_OPT__(, ) __VA_ARGS__)

}  // namespace native
