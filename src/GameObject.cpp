/*
 * Passes deaths, hits and knock-backs of battle objects on to the handler for their type, and
 * keeps the idle hint over the fort. GameObject_OnLoad enters the four callbacks in the native
 * table, and the battle layer drives them from then on. The hint hangs on one shared time stamp: a
 * hit on the fort runs through GameObject_OnDamage to GameObject_ClearFortHitMeTip, which renews
 * the stamp and takes the hint away, while GameObject_AttStatusUpdate compares the stamp with the
 * clock and puts it up.
 */
#include "GameObject.h"

#include "Boss.h"
#include "Building.h"
#include "Enum.h"
#include "Fort.h"
#include "GameInterface.h"
#include "GameScene.h"
#include "Main.h"
#include "Model.h"
#include "Monster.h"
#include "Stat.h"
#include "engine/Actions.h"
#include "engine/Clock.h"
#include "native/Effect.h"
#include "native/GsMgr.h"
#include "native/Model.h"
#include "native/Tower.h"

namespace {
// The module's changeable state in one struct, so that GameObject_Reset restores it with a single
// assignment.
struct GameObjectState {
  double g_LastAttTime = 0;
};
GameObjectState g_State;
}  // namespace

// A reference into g_State, not a copy: the reset assigns the struct in place, so users of this
// name see the new value.
double& g_LastAttTime = g_State.g_LastAttTime;

namespace {

bool IsRastok(const std::string& type) {
  return type == "Rastok" || type == "FlyRastok" || type == "BossRastok";
}

void PlayEffectAt(const char* name, engine::Vec2 point) {
  if (GameScene* scene = GsMgr::GetGameScene().get())
    GameInterface::AddSceneEffect(scene, name, point);
}

// Seconds of the knock-back: "Life" of the "Buff" of the battle equipment's level entry, or
// nothing when any of it is missing.
std::optional<float> KnockBackSeconds(const GameScene& scene) {
  const std::string& equip = scene.GetUseEquip();
  auto towers = native::Tower::GetTowerConfig();
  // From here each lookup yields null when the one before it did, so a missing link ends at the
  // single test of `buff`.
  auto cfg = towers && !equip.empty() ? towers->GetChildByName(equip) : nullptr;
  auto levels = cfg ? cfg->GetChildByName("Levels") : nullptr;
  // Levels count from 1 and children from 0: level 3 reads child 2.
  auto entry = levels ? levels->GetChildByIndex(scene.GetUseEquipLevel() - 1) : nullptr;
  auto buff = entry ? entry->GetChildByName("Buff") : nullptr;
  if (!buff || !buff->HasKey("Life")) return std::nullopt;
  return buff->GetFloat("Life");
}

}  // namespace

void GameObject_Reset() { g_State = {}; }

// ---- battle layer callbacks ----

void GameObject_OnInit(const native::GameObjectPtr& obj) { (void)obj; }

void GameObject_OnDead(const native::GameObjectPtr& obj, int unused,
                       const std::string& killerTowerType) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!obj || !scene) return;
  // The towers' chosen target is gone: its marker goes with it.
  if (scene->GetSelectTargetId() == obj->GetObjectId()) Model_DisSelected();
  const bool open = scene->GetResult() == 0;
  const std::string type = obj->GetTypeName();
  // Taken before the handlers run, so the effect plays where the object stood whatever they do to
  // it.
  const engine::Vec2 pos = obj->GetPosition();
  switch (obj->GetObjectType()) {
    case native::EGameObjectType::Building:
      if (open) {
        if (type == "Fort") {
          Fort_OnDestroy(*obj);
        } else {
          Building_OnDestroy(*obj);
          Stat::GetInstance().OnDestroyBuilding(*obj);
        }
      }
      PlayEffectAt("Project_die", pos);
      break;
    case native::EGameObjectType::Monster:
      if (open) {
        if (type == "FlyRastok")
          Fort_OnDestroy(*obj);
        else if (type == "BossRastok")
          Boss_OnDead();
        else
          Monster_OnDead(*obj, unused, killerTowerType);
      }
      PlayEffectAt("monster_disappear", pos);
      break;
    default:
      break;
  }
}

// Compares the share of HP before and after the hit. With maxHp 200, a hit from 120 to 90 goes
// from 0.6 to 0.45 and plays the face; the next hit starts at 0.45 and does not.
void GameObject_OnDamage(const native::GameObjectPtr& obj, const std::string& attackerTowerType,
                         double damage, double maxHp, double hpBefore) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!obj || !scene) return;
  if (scene->GetResult() == 0) Stat::GetInstance().OnTowerDamage(*obj, attackerTowerType, damage);
  const std::string& type = obj->GetTypeName();
  const auto kind = obj->GetObjectType();
  // Rastok pulls a face once, when a hit takes him from above half his HP to half or less.
  if (kind == native::EGameObjectType::Monster && IsRastok(type) && maxHp > 0 &&
      hpBefore / maxHp > 0.5 && obj->GetHP() / maxHp <= 0.5)
    if (auto model = obj->GetModel()) model->RunAnim("3bq", -1, -1);
  const bool fort = kind == native::EGameObjectType::Building && type == "Fort";
  // Stands before the level-type test, so a hit on a fort restarts the idle time on a level of any
  // type.
  if (fort) GameObject_ClearFortHitMeTip();
  const int level = scene->GetLevelType();
  if (level == ELevelType::Fort && (fort || type == "FlyRastok"))
    Fort_OnDamage(*obj);
  else if (level == ELevelType::Boss && type == "BossRastok")
    Boss_OnDamage(*obj);
}

void GameObject_AttackBackAction(const native::GameObjectPtr& monster) {
  GameScene* scene = GsMgr::GetGameScene().get();
  auto model = monster ? monster->GetModel() : nullptr;
  auto body = model ? model->GetSprite() : nullptr;
  if (!scene || !body) return;
  std::optional<float> secs = KnockBackSeconds(*scene);
  if (!secs || !(*secs > 0)) return;
  float t = *secs;
  if (scene->IsSpeedUp()) t /= 2;
  // A new spin replaces one still running, from upright, so the body always ends upright.
  body->StopActionByTag(kKnockBackSpinTag);
  body->SetRotation(0);
  auto spin = engine::RotateBy::Create(t, 360);
  spin->SetTag(kKnockBackSpinTag);
  body->RunAction(spin);
  // The rise ends where it began; one already running is left to finish.
  auto cfg = monster->GetMonsterConfig();
  const float rise = cfg ? cfg->GetFloat("BackOffsetY") : 0.f;
  if (rise > 0 && !body->GetActionByTag(kKnockBackRiseTag)) {
    // Each half takes t / 2, so a rise begun together with a spin ends with it: for t 0.6 it is
    // 0.3 s up and 0.3 s down.
    auto up = engine::Sequence::Create(engine::MoveBy::Create(t / 2, {0, rise}),
                                       engine::MoveBy::Create(t / 2, {0, -rise}));
    // The test above finds a running rise by this tag; without it, rises from quick hits would add
    // up.
    up->SetTag(kKnockBackRiseTag);
    body->RunAction(up);
  }
}

// ---- the fort ----

GameObject* GameObject_GetFort() {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return nullptr;
  for (const auto& b : scene->GetObjectTable(native::EGameObjectType::Building))
    if (b->GetTypeName() == "Fort") return b.get();
  return nullptr;
}

void GameObject_AttStatusUpdate(float dt) {
  (void)dt;
  GameScene* scene = GsMgr::GetGameScene().get();
  auto data = scene ? scene->GetLevelData() : nullptr;
  if (!data || data->GetInt("HitMe") != 1) return;
  // Measured on the clock and not by summing dt, so double speed does not shorten the wait.
  if (engine::GetClock().Now() - g_LastAttTime <= kHitMeIdleSeconds) return;
  GameObject* fort = GameObject_GetFort();
  auto map = scene->GetTmxLayer();
  // The child under this tag is itself the record that the hint is up; no separate flag has to be
  // kept in step.
  if (!fort || !map || map->GetChildByTag(EGameLayerTag::HitMe)) return;
  auto hint = native::Effect::Create("HitMe", 0, 0, 0, true);
  if (!hint) return;
  const engine::Vec2 p = fort->GetPosition();
  hint->SetPosition({p.x, p.y + data->GetFloat("HitMeOffY")});
  map->AddChild(hint, kHitMeZOrder, EGameLayerTag::HitMe);
}

void GameObject_ClearFortHitMeTip() {
  // Stamped before the scene is looked up, so the idle time restarts even when there is no map to
  // clear.
  g_LastAttTime = engine::GetClock().Now();
  GameScene* scene = GsMgr::GetGameScene().get();
  if (auto map = scene ? scene->GetTmxLayer() : nullptr)
    map->RemoveChildByTag(EGameLayerTag::HitMe);
}

void GameObject_OnLoad() {
  // When either module fails to load, the function leaves before touching the table, and none of
  // these callbacks is registered.
  if (!Load("Enum")) return;
  if (!Load("Building")) return;
  g_LastAttTime = 0;
  native::Callbacks& cb = native::GetCallbacks();
  cb.GameObject_OnInit = GameObject_OnInit;
  cb.GameObject_OnDead = GameObject_OnDead;
  cb.GameObject_OnDamage = GameObject_OnDamage;
  cb.GameObject_AttackBackAction = GameObject_AttackBackAction;
}
