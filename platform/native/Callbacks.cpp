/*
 * Keeps the process-wide table of game callbacks and the trace of the calls made through it. The
 * Call template in the header asks whether tracing is on, turns the arguments into text with the
 * TraceArg overloads, stores them through Record and then runs the slot. Table, flag and trace
 * live in one shared state without a lock, so threads must not use them at the same time.
 */
#include "native/Callbacks.h"

#include <algorithm>

#include "native/GameObject.h"
#include "native/Tower.h"

namespace native {

namespace {

struct State {
  Callbacks table;
  bool tracing = false;
  std::vector<TraceEntry> trace;
};

State& Get() {
  // Made on first use and never deleted, so the table can be reached from static initialisers and
  // from destructors that run at exit.
  static State* state = new State();
  return *state;
}

}  // namespace

Callbacks& GetCallbacks() { return Get().table; }
// Assigns into the same table object, so references from GetCallbacks stay valid. Nothing is
// merged: a slot left empty in the new table is empty afterwards, even if it was filled before.
void SetCallbacks(Callbacks callbacks) { Get().table = std::move(callbacks); }

std::vector<std::string> EmptyCallbacks(const Callbacks& c) {
  // Every member, by name; the size check below catches a member added to the table but not here.
  const std::pair<const char*, bool> members[] = {
      {"GameScene_BeforeInit", static_cast<bool>(c.GameScene_BeforeInit)},
      {"GameScene_OnInitBuilding", static_cast<bool>(c.GameScene_OnInitBuilding)},
      {"GameScene_AddLevelBg", static_cast<bool>(c.GameScene_AddLevelBg)},
      {"GameScene_OnInit", static_cast<bool>(c.GameScene_OnInit)},
      {"GameScene_OnStartAnimUpdate", static_cast<bool>(c.GameScene_OnStartAnimUpdate)},
      {"Tower_BeforeCreate", static_cast<bool>(c.Tower_BeforeCreate)},
      {"Tower_OnCreate", static_cast<bool>(c.Tower_OnCreate)},
      {"Tower_InitOnBuild", static_cast<bool>(c.Tower_InitOnBuild)},
      {"Tower_OnAttack", static_cast<bool>(c.Tower_OnAttack)},
      {"Tower_OnUseSkill", static_cast<bool>(c.Tower_OnUseSkill)},
      {"Tower_OnSkillExecute", static_cast<bool>(c.Tower_OnSkillExecute)},
      {"Tower_OnSkillConter", static_cast<bool>(c.Tower_OnSkillConter)},
      {"Tower_ResetCD", static_cast<bool>(c.Tower_ResetCD)},
      {"Tower_ClearCD", static_cast<bool>(c.Tower_ClearCD)},
      {"Tower_OnSkillIsReady", static_cast<bool>(c.Tower_OnSkillIsReady)},
      {"Building_OnCreate", static_cast<bool>(c.Building_OnCreate)},
      {"GameObject_OnInit", static_cast<bool>(c.GameObject_OnInit)},
      {"GameObject_OnDead", static_cast<bool>(c.GameObject_OnDead)},
      {"GameObject_OnDamage", static_cast<bool>(c.GameObject_OnDamage)},
      {"GameObject_AttackBackAction", static_cast<bool>(c.GameObject_AttackBackAction)},
      {"Bullet_OnAttackJianshe", static_cast<bool>(c.Bullet_OnAttackJianshe)},
      {"Bullet_PlaySound", static_cast<bool>(c.Bullet_PlaySound)},
      {"Monster_OnCreate", static_cast<bool>(c.Monster_OnCreate)},
      {"MonsterCreater_BeginCreateMonster", static_cast<bool>(c.MonsterCreater_BeginCreateMonster)},
      {"MonsterCreater_OnCreateMonster", static_cast<bool>(c.MonsterCreater_OnCreateMonster)},
      {"MonsterCreater_OnCreateBoss", static_cast<bool>(c.MonsterCreater_OnCreateBoss)},
      {"MonsterCreater_OnNewTypeMonster", static_cast<bool>(c.MonsterCreater_OnNewTypeMonster)},
      {"MonsterCreater_OnOnRoundMonsterFinish",
       static_cast<bool>(c.MonsterCreater_OnOnRoundMonsterFinish)},
      {"MonsterCreater_OnOneRoundFinish", static_cast<bool>(c.MonsterCreater_OnOneRoundFinish)},
      {"MonsterCreater_OnRoundChanged", static_cast<bool>(c.MonsterCreater_OnRoundChanged)},
      {"Fort_IsCanSelect", static_cast<bool>(c.Fort_IsCanSelect)},
      {"Fort_BossPrepareSkill", static_cast<bool>(c.Fort_BossPrepareSkill)},
      {"Fort_BossExecuteSkill", static_cast<bool>(c.Fort_BossExecuteSkill)},
      {"Fort_OnBossFlyAway", static_cast<bool>(c.Fort_OnBossFlyAway)},
      {"Fort_BossTimeout", static_cast<bool>(c.Fort_BossTimeout)},
      {"Fort_OnCreateMonster", static_cast<bool>(c.Fort_OnCreateMonster)},
      {"Fruit_OnCreate", static_cast<bool>(c.Fruit_OnCreate)},
      {"Fruit_OnTime3", static_cast<bool>(c.Fruit_OnTime3)},
      {"Fruit_OnTimeout", static_cast<bool>(c.Fruit_OnTimeout)},
      {"Util_AddHpBar", static_cast<bool>(c.Util_AddHpBar)},
      {"Model_FixHpBarPos", static_cast<bool>(c.Model_FixHpBarPos)},
      {"GameScene_OnAddMoney", static_cast<bool>(c.GameScene_OnAddMoney)},
      {"GameScene_OnDecMoney", static_cast<bool>(c.GameScene_OnDecMoney)},
      {"GameScene_OnMonsterAttack", static_cast<bool>(c.GameScene_OnMonsterAttack)},
      {"GameScene_OnUpdate", static_cast<bool>(c.GameScene_OnUpdate)},
      {"GameScene_CheckIsWin", static_cast<bool>(c.GameScene_CheckIsWin)},
      {"GameScene_BossDead", static_cast<bool>(c.GameScene_BossDead)},
      {"GameScene_OnResult", static_cast<bool>(c.GameScene_OnResult)},
      {"DialogBox_RePlaying", static_cast<bool>(c.DialogBox_RePlaying)},
      {"Tutorial_Run", static_cast<bool>(c.Tutorial_Run)},
      {"SetHpBarPercent", static_cast<bool>(c.SetHpBarPercent)},
  };
  // Relies on Callbacks holding nothing but std::function members, all of one size whatever their
  // signature, so that its size gives their number. A member of another type would upset the sum.
  // Only the number is compared, not the names, so each new member needs its own row above.
  static_assert(sizeof(Callbacks) == std::size(members) * sizeof(std::function<void()>),
                "EmptyCallbacks must name every member of Callbacks");
  std::vector<std::string> empty;
  for (const auto& [name, filled] : members)
    if (!filled) empty.push_back(name);
  return empty;
}

// The separator goes before each argument but the first, giving "GameObject_OnDead(#7, 0,
// Cannon)", or "GameScene_OnResult()" without arguments. Text is neither quoted nor escaped, so a
// comma inside an argument looks like a separator.
std::string TraceEntry::ToString() const {
  std::string s = name + "(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) s += ", ";
    s += args[i];
  }
  return s + ")";
}

// Switching the trace on or off keeps the entries recorded so far; they pile up until
// ClearCallTrace.
void SetCallTrace(bool on) { Get().tracing = on; }
bool IsCallTraceOn() { return Get().tracing; }
// Refers to the live trace. A traced callback appends to it and can move its storage, so don't
// hold iterators or entry references across battle calls.
const std::vector<TraceEntry>& GetCallTrace() { return Get().trace; }
void ClearCallTrace() { Get().trace.clear(); }

// An empty filter lets all entries through, so it can't be used to ask for none. Names must match
// in full, and the lines keep the order of the calls.
std::vector<std::string> GetCallTraceLines(const std::vector<std::string>& only) {
  std::vector<std::string> lines;
  for (const TraceEntry& e : Get().trace)
    if (only.empty() || std::find(only.begin(), only.end(), e.name) != only.end())
      lines.push_back(e.ToString());
  return lines;
}

namespace detail {

std::string TraceArg(const GameScene&) { return "scene"; }
// The prefix tells a tower component, passed by reference, from an object pointer: "tower#12"
// here, plain "#12" below.
std::string TraceArg(const Tower& t) {
  std::string s = "tower#";
  s += std::to_string(t.GetObjectId());
  return s;
}
// Shared pointers to objects end up here, since the header's template casts them to GameObject.
// That cast needs the full class definition where the callback is made, not just a forward
// declaration.
std::string TraceArg(const GameObject* o) {
  if (!o) return "null";
  std::string s = "#";
  s += std::to_string(o->GetObjectId());
  return s;
}
std::string TraceArg(const engine::Node&) { return "node"; }
// Records presence only; an address would differ between runs and spoil comparisons of the text.
std::string TraceArg(const engine::Node* n) { return n ? "node" : "null"; }
std::string TraceArg(const std::string& s) { return s; }
// Without this overload a string literal would pick the bool one, because the language prefers the
// built-in pointer-to-bool conversion to building a std::string.
std::string TraceArg(const char* s) { return s ? s : ""; }
std::string TraceArg(bool b) { return b ? "true" : "false"; }
// %g keeps six significant digits: 12.5 stays "12.5", while 1234567 becomes "1.23457e+06". Floats
// are widened and come here too, so 0.1f still reads "0.1".
std::string TraceArg(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Call records before it runs the callback, so calls nested inside a callback follow the outer
// one: the trace is in order of start, not of finish.
void Record(const char* name, std::vector<std::string> args) {
  Get().trace.push_back({name, std::move(args)});
}

}  // namespace detail

}  // namespace native
