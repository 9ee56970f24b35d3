/*
 * Runs the tower component: values picked from the configuration by level, a hero's skill and
 * cool-down timers, held items and an aura buff. Create builds the object, lets a callback adjust
 * it and then chooses the model for the resulting level. SetIsUsingSkill, StartUseSkill and
 * OnAnimSkill all start a skill use through BeginUse, and StepSkill counts both timers down. The
 * hit comes separately, from the model's event through FireSkillExecute. Callbacks may remove the
 * tower, so removal is tested before further steps are taken.
 */
#include "native/Tower.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "native/BuffRules.h"
#include "native/Bullet.h"
#include "native/Callbacks.h"
#include "native/Combat.h"
#include "native/ConfigTrees.h"
#include "native/GameScene.h"
#include "native/GsMgr.h"
#include "native/Model.h"
#include "native/ObjMgr.h"
#include "native/Targeting.h"

namespace native {

namespace {

// Counters this close to 0 have run out (fixed steps add up to round times).
constexpr float kSkillEps = 1e-4f;

// The entry of a 1-based level in the array `key`, the last one above its end.
ConfigNodePtr LevelEntry(const ConfigNodePtr& config, const char* key, int level) {
  if (!config) return nullptr;
  const int count = config->GetArrayCount(key);
  // This return also protects the clamp, whose upper bound must not be below its lower one. With 3
  // entries, level 5 gives index 2 and level 0 gives index 0.
  if (count <= 0) return nullptr;
  return config->GetChildByIndex(key, std::clamp(level - 1, 0, count - 1));
}

}  // namespace

Tower::Tower(GameObject& owner, std::string type, int level, ConfigNodePtr config)
    : owner_(owner),
      level_(std::max(1, level)),
      type_(std::move(type)),
      config_(std::move(config)) {
  isAnimal_ = config_ && config_->GetInt("IsAnimal") != 0;
  // Compares the member, since the parameter type has been moved from by now.
  moneyBox_ = type_ == "MoneyBox";
}

// The component keeps a reference to the object that contains it, so both share one lifetime. The
// base class is built before tower_ receives *this.
TowerObject::TowerObject(const std::string& type, int level, ConfigNodePtr config)
    : GameObject(EGameObjectType::Tower, type), tower_(*this, type, level, std::move(config)) {
  SetParts(&tower_, nullptr, nullptr, nullptr);
}

ConfigNodePtr Tower::GetTowerConfig() { return ConfigTrees::GetInstance().GetTowerTree(); }

bool Tower::IsTower(const std::string& type) {
  ConfigNodePtr cfg = GetTowerConfig()->GetChildByName(type);
  return cfg && cfg->IsObject() && cfg->GetInt("IsEquip") == 0;
}

std::string Tower::GetIcon(const std::string& type) {
  ConfigNodePtr cfg = GetTowerConfig()->GetChildByName(type);
  return cfg ? cfg->GetString("Icon") : "";
}

GameObjectPtr Tower::Create(const std::string& type, int level) {
  if (!IsTower(type)) {
    engine::Log("Tower::Create: no tower type \"%s\"", type.c_str());
    return nullptr;
  }
  auto obj = std::make_shared<TowerObject>(type, level, GetTowerConfig()->GetChildByName(type));
  Tower& tower = *obj->GetTower();
  NATIVE_CALLBACK(Tower_BeforeCreate, tower);
  // The model follows the level the creation callback may have set (a hero's skill level).
  std::string file, armature;
  if (ConfigNodePtr entry = tower.GetLevelConfig()) {
    file = entry->GetString("Anim");
    armature = entry->GetString("AnimName");
  }
  // Without a level "Anim", both names come from the type's entry; a level "AnimName" on its own
  // is dropped.
  if (file.empty()) {
    file = tower.GetConfig()->GetString("Anim");
    armature = tower.GetConfig()->GetString("AnimName");
  }
  obj->SetModel(MakeObjectModel(file, armature, true));
  GameObjectPtr asObject = obj;
  // Runs after SetModel, so the callback gets an object that already has its model.
  NATIVE_CALLBACK(Tower_OnCreate, asObject, false);
  return asObject;
}

// The cached stats need no reset here: GetCombatStats compares their level with level_ and reloads
// on a difference.
void Tower::SetLevel(int level) { level_ = std::max(1, level); }

ConfigNodePtr Tower::GetLevelConfig() const { return LevelEntry(config_, "Levels", level_); }

std::string Tower::GetLevelPropertyString(const std::string& key) const {
  ConfigNodePtr entry = GetLevelConfig();
  return entry ? entry->GetString(key) : "";
}

float Tower::GetLevelPropertyFloat(const std::string& key) const {
  ConfigNodePtr entry = GetLevelConfig();
  return entry ? entry->GetFloat(key) : 0.0f;
}

ConfigNodePtr Tower::GetBulletConfig() const {
  ConfigNodePtr entry = GetLevelConfig();
  return entry ? entry->GetChildByName("Bullet") : nullptr;
}

const Tower::CombatStats& Tower::LoadCombatStats() const {
  // Starting from defaults means a level without an entry yields zeros and no bullet instead of
  // the previous level's values. A fresh cache has level 0, which level_ can't be, so the first
  // read loads. The returned reference shows the new values after a later reload.
  stats_ = CombatStats();
  stats_.level = level_;
  if (ConfigNodePtr entry = GetLevelConfig()) {
    stats_.range = entry->GetFloat("Range");
    stats_.damage = entry->GetFloat("Damage");
    stats_.attackCd = entry->GetFloat("AttackCD");
    stats_.bullet = entry->GetChildByName("Bullet");
  }
  return stats_;
}

namespace {

// The level entry of the battle's equipment, for a hero; null otherwise.
ConfigNodePtr EquipEntry(const Tower& tower) {
  if (!tower.IsAnimal()) return nullptr;
  std::shared_ptr<GameScene> scene = GsMgr::GetGameScene();
  if (!scene || scene->GetUseEquip().empty()) return nullptr;
  ConfigNodePtr equip = Tower::GetTowerConfig()->GetChildByName(scene->GetUseEquip());
  return LevelEntry(equip, "Levels", scene->GetUseEquipLevel());
}

}  // namespace

float Tower::GetShotDamage() const {
  float damage = GetCombatStats().damage * BuffRules::Multiplier(owner_, EBuffType::Damage);
  // "Power" is added after the buffs and isn't multiplied by them: damage 50, multiplier 1.2 and
  // Power 10 give 70.
  if (ConfigNodePtr entry = EquipEntry(*this)) damage += entry->GetFloat("Power");
  return damage;
}

float Tower::GetKnockBack() const {
  ConfigNodePtr entry = EquipEntry(*this);
  if (!entry || entry->GetInt("AttackBack") == 0) return 0;
  ConfigNodePtr buff = entry->GetChildByName("Buff");
  return buff ? std::max(0.0f, buff->GetFloat("Life")) : 0.0f;
}

void Tower::OnRemoveBullet(bool all) {
  (void)all;
  std::shared_ptr<GameScene> scene = GsMgr::GetGameScene();
  if (!scene) return;
  // The tower's own bullets are picked out first (removing them may run code that reads the
  // table); the table itself is not copied.
  std::vector<GameObjectPtr> own;
  for (const GameObjectPtr& b : scene->TableRef(EGameObjectType::Bullet))
    if (b->GetBullet() && b->GetBullet()->GetOwnerTowerId() == owner_.GetObjectId())
      own.push_back(b);
  for (const GameObjectPtr& b : own) scene->RemoveObject(b);
}

// The cool-down is set before the callbacks, so they see it running and a counter they set
// themselves is kept. StepSkill later counts it down.
void Tower::BeginUse() {
  cdCounter_ = GetSkillLevelPropertyFloat("CD");
  cdActive_ = true;
  NATIVE_CALLBACK(Tower_OnUseSkill, *this);
  if (owner_.IsRemoved()) return;
  NATIVE_CALLBACK(Tower_ResetCD, *this, std::optional<float>());
}

void Tower::SetIsUsingSkill(bool on) {
  if (!on) {
    usingSkill_ = false;
    return;
  }
  if (usingSkill_) return;
  // skillCounter_ is left as it is. If it is still 0, the next StepSkill ends this use, so a
  // duration has to come from SetSkillCounter or StartUseSkill.
  usingSkill_ = true;
  BeginUse();
}

void Tower::StartUseSkill(float seconds) {
  // The negated test also sends NaN down the reset path.
  if (!(seconds > 0)) {
    usingSkill_ = false;
    skillCounter_ = 0;
    return;
  }
  // Set before the early return, so a call during a use replaces the remaining time without
  // restarting the cool-down.
  skillCounter_ = seconds;
  if (usingSkill_) return;
  usingSkill_ = true;
  BeginUse();
}

void Tower::OnAnimSkill() {
  // Tells FireSkillExecute that the callback has already fired the skill, so it doesn't hit twice.
  animSkillFired_ = true;
  if (!usingSkill_) BeginUse();
  std::shared_ptr<GameScene> scene = GsMgr::GetGameScene();
  if (!scene || owner_.IsRemoved()) return;
  const double damage = GetSkillLevelPropertyFloat("Damage");
  // Iterates over a copy, so the loop stays valid if code run by the damage changes the target
  // list.
  const std::vector<int> targets = skillTargets_;
  for (int id : targets) {
    GameObjectPtr obj = ObjMgr::GetInstance().GetObject(id);
    // Targets are kept as ids, so one that has gone since it was chosen is simply passed over.
    if (!obj) continue;
    const EGameObjectType kind = obj->GetObjectType();
    if (kind != EGameObjectType::Monster &&
        !(kind == EGameObjectType::Building && obj->GetHP() > 0))
      continue;
    Combat::ApplyDamage(*scene, obj, type_, damage);
    // A hit can end the battle; the remaining targets must then be left alone.
    if (scene->IsShutDown()) return;
  }
}

GameObjectPtr Tower::FindMonsterNearHome() const {
  std::shared_ptr<GameScene> scene = GsMgr::GetGameScene();
  if (!scene) return nullptr;
  return Targeting::NearestToHome(*scene, [](GameObject&) { return true; });
}

void Tower::FireSkillExecute() {
  // Cleared before the callback, so the test below reflects this hit and not an earlier one.
  animSkillFired_ = false;
  NATIVE_CALLBACK(Tower_OnSkillExecute, *this);
  if (!animSkillFired_ && owner_.IsOnMap()) OnAnimSkill();
}

void Tower::OnSkillAnimEvent(int objectId) {
  GameObjectPtr obj = ObjMgr::GetInstance().GetObject(objectId);
  Tower* tower = obj ? obj->GetTower() : nullptr;
  if (tower && tower->IsAnimal()) tower->FireSkillExecute();
}

void Tower::StepSkill(float dt, bool heldOnly) {
  // Keeps the object alive through the callbacks.
  GameObjectPtr self = owner_.shared_from_this();
  if (!heldOnly) {
    // A model without an armature ends its one-shot movements on the next step.
    if (ModelPtr model = owner_.GetModel()) model->CompletePlainMovement();
    if (owner_.IsRemoved()) return;
  }
  if (usingSkill_) {
    skillCounter_ -= dt;
    // Rounding can leave a tiny rest, such as 0.00000001 after three steps of 0.1 from 0.3.
    // Without the tolerance the use would last one step longer.
    if (skillCounter_ <= kSkillEps) {
      skillCounter_ = 0;
      NATIVE_CALLBACK(Tower_OnSkillConter, *this);
      // Cleared after the callback, so during Tower_OnSkillConter the hero still counts as using
      // the skill.
      usingSkill_ = false;
      if (owner_.IsRemoved()) return;
    }
  }
  // While the objects are held the cool-down stands still, although the skill counter above has
  // moved on.
  if (heldOnly || !cdActive_) return;
  cdCounter_ -= dt;
  if (cdCounter_ > kSkillEps) return;
  cdCounter_ = 0;
  // Cleared before the callback: if that starts a new use, the fresh cool-down stays active.
  cdActive_ = false;
  NATIVE_CALLBACK(Tower_ClearCD, self);
  if (owner_.IsRemoved()) return;
  NATIVE_CALLBACK(Tower_OnSkillIsReady, type_);
}

ConfigNodePtr Tower::GetSkillLevelConfig(int level) const {
  // A level of 0 or less means the tower's own level.
  return LevelEntry(config_, "Skills", level > 0 ? level : level_);
}

std::string Tower::GetSkillLevelPropertyString(const std::string& key, int level) const {
  ConfigNodePtr entry = GetSkillLevelConfig(level);
  return entry ? entry->GetString(key) : "";
}

int Tower::GetSkillLevelPropertyInt(const std::string& key, int level) const {
  ConfigNodePtr entry = GetSkillLevelConfig(level);
  return entry ? entry->GetInt(key) : 0;
}

float Tower::GetSkillLevelPropertyFloat(const std::string& key, int level) const {
  ConfigNodePtr entry = GetSkillLevelConfig(level);
  return entry ? entry->GetFloat(key) : 0.0f;
}

float Tower::GetSkillBulletPropertyFloat(const std::string& key) const {
  ConfigNodePtr entry = GetSkillLevelConfig();
  ConfigNodePtr bullet = entry ? entry->GetChildByName("Bullet") : nullptr;
  return bullet ? bullet->GetFloat(key) : 0.0f;
}

bool Tower::HasSkillAnim() const { return config_ && !config_->GetString("SkillAnim").empty(); }

int Tower::GetTotalFruitCount() const {
  int n = 0;
  for (const auto& [type, count] : fruits_) n += count;
  return n;
}

int Tower::GetFruitCount(const std::string& type) const {
  auto it = fruits_.find(type);
  return it == fruits_.end() ? 0 : it->second;
}

void Tower::AddFruitByName(const std::string& type) {
  if (!type.empty()) ++fruits_[type];
}

std::vector<std::string> Tower::GetFruitList() const {
  std::vector<std::string> out;
  // GetFruitCountList walks the same ordered map, so index i matches in both lists as long as
  // fruits_ doesn't change between the calls.
  for (const auto& [type, count] : fruits_) out.push_back(type);
  return out;
}

std::vector<int> Tower::GetFruitCountList() const {
  std::vector<int> out;
  for (const auto& [type, count] : fruits_) out.push_back(count);
  return out;
}

std::vector<Tile> Tower::GetAuraOffsets() const {
  std::vector<Tile> out;
  ConfigNodePtr range = config_ ? config_->GetChildByName("AnimalBuffRange") : nullptr;
  if (!range) return out;
  for (int i = 0; i < range->GetChildCount(); ++i)
    if (ConfigNodePtr o = range->GetChildByIndex(i))
      out.push_back({o->GetInt("x"), o->GetInt("y")});
  return out;
}

void Tower::RefreshBuff(GameObject& obj) {
  if (!IsAnimal()) return;
  const int heroId = owner_.GetObjectId();
  // Removing the hero's earlier buff first keeps repeated calls from stacking the aura.
  obj.RemoveBuffsByCaster(heroId);
  // "Value" of the level's "AnimalBuff" entry is the change of the attack interval: -0.2 makes
  // the towers attack every 0.8 of their interval. None: no change.
  double change = 0;
  if (ConfigNodePtr buff = LevelEntry(config_, "AnimalBuff", level_))
    change = buff->GetDouble("Value");
  // A change of -1 or less would make the interval factor zero or negative. Written as a negation,
  // the test catches NaN as well, and isfinite catches infinity.
  if (!(change > -1) || !std::isfinite(change)) {
    engine::Log("Tower %s: aura change %g at level %d is out of range; no change", type_.c_str(),
                change, level_);
    change = 0;
  }
  // Added even when change is 0, as a neutral factor of 1. The hero's id as caster is what lets
  // RemoveBuffsByCaster find it again.
  obj.AddBuffScript(static_cast<int>(EBuffType::AttackCD), 1 + change, 10000, 0, 0, 0, type_, 0, "",
                    heroId, 0, 0, 0);
}

void Tower::OnOtherTowerRemove(const GameObject& heroObj) {
  // owner_ is the buffed tower here, and the argument is the hero whose buffs go.
  owner_.RemoveBuffsByCaster(heroObj.GetObjectId());
}

bool Tower::IsInAnimalRange(const GameObject& obj) const {
  std::shared_ptr<GameScene> scene = GsMgr::GetGameScene();
  if (!scene || !IsAnimal()) return false;
  auto mine = scene->GetTilePosByPoint(owner_.GetFixPosition());
  auto theirs = scene->GetTilePosByPoint(obj.GetFixPosition());
  if (!mine || !theirs) return false;
  for (const Tile& o : GetAuraOffsets())
    if (mine->x + o.x == theirs->x && mine->y + o.y == theirs->y) return true;
  return false;
}

}  // namespace native
