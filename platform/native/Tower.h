// The tower component of a tower object (GameObject::GetTower) and the tower factory.
//
// A tower's type names its entry in the tower configuration (Data/Tower.json); hero towers carry
// "IsAnimal": 1, equipment types "IsEquip": 1 (they are entries of the same tree but no towers).
// The tower level is 1-based and picks the entry "Levels"[level - 1] (the last one for higher
// levels); a hero's skill level picks "Skills"[level - 1] the same way.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "native/ConfigNode.h"
#include "native/GameObject.h"

namespace native {

class Tower {
 public:
  Tower(GameObject& owner, std::string type, int level, ConfigNodePtr config);

  // A tower object of that type and level with its model, not yet on the map. It calls
  // Tower_BeforeCreate and then Tower_OnCreate before it returns. An unknown type (or an
  // equipment type) gives a log line and nothing.
  static GameObjectPtr Create(const std::string& type, int level);
  // The tower configuration: one child per tower type (equipment types included).
  static ConfigNodePtr GetTowerConfig();
  // True for a type with a tower entry that is no equipment.
  static bool IsTower(const std::string& type);
  // The type's "Icon", "" without one.
  static std::string GetIcon(const std::string& type);

  GameObject& GetGameObject() const { return owner_; }
  int GetObjectId() const { return owner_.GetObjectId(); }
  const std::string& GetTowerType() const { return type_; }
  // The "MoneyBox" type: it stores money and never shoots.
  bool IsMoneyBox() const { return moneyBox_; }
  int GetLevel() const { return level_; }
  void SetLevel(int level);
  bool IsAnimal() const { return isAnimal_; }
  bool IsEnable() const { return enabled_; }
  void SetEnable(bool on) { enabled_ = on; }
  bool IsExChange() const { return exChange_; }
  void SetExChange(bool on) { exChange_ = on; }
  ConfigNodePtr GetConfig() const { return config_; }

  // The current level's entry of "Levels", or nothing.
  ConfigNodePtr GetLevelConfig() const;
  std::string GetLevelPropertyString(const std::string& key) const;
  float GetLevelPropertyFloat(const std::string& key) const;
  // The current level's "Bullet" node, or nothing.
  ConfigNodePtr GetBulletConfig() const;

  // The component's own number (the money box's store).
  double GetExtraArg() const { return extraArg_; }
  void SetExtraArg(double v) { extraArg_ = v; }

  // ---- combat state ----
  // The shooting values of the current level, read once per level.
  struct CombatStats {
    int level = 0;
    float range = 0;       // "Range" in pixels; 10000 or more covers the whole map
    float damage = 0;      // "Damage"
    float attackCd = 0;    // "AttackCD" in seconds
    ConfigNodePtr bullet;  // "Bullet", or null: the tower does not shoot
  };
  const CombatStats& GetCombatStats() const {
    return stats_.level == level_ ? stats_ : LoadCombatStats();
  }
  // Range in pixels from the level entry ("Range"); 10000 or more covers the whole map.
  float GetRange() const { return GetCombatStats().range; }
  float GetDamage() const { return GetCombatStats().damage; }
  float GetAttackCD() const { return GetCombatStats().attackCd; }
  // The damage of one shot now: "Damage" times the Damage buffs, plus the "Power" of the
  // battle's equipment level for a hero.
  float GetShotDamage() const;
  // For a hero riding an equipment whose battle level has "AttackBack" 1: the seconds its
  // bullets knock monsters back (that level's "Buff" "Life"); else 0.
  float GetKnockBack() const;
  int GetAttackTargetId() const { return attackTargetId_; }
  void SetAttackTargetId(int id) { attackTargetId_ = id; }
  float GetAttackCounter() const { return attackCounter_; }
  void SetAttackCounter(float s) { attackCounter_ = s; }
  float GetAngle() const { return angle_; }
  void SetAngle(float a) { angle_ = a; }
  // Takes the bullets in flight that this tower shot off the map.
  void OnRemoveBullet(bool all);

  // ---- hero skill ----
  // A skill use: from not in use to in use, Tower_OnUseSkill(tower) and the cool-down starts:
  // Tower_ResetCD(tower, none) and the cool-down counter takes the skill's "CD". No use is
  // refused; a new use starts the cool-down again. While in use the skill counter runs down with
  // battle time (also while the objects are held); at its end Tower_OnSkillConter(tower) and the
  // in-use flag is cleared. At the cool-down's end Tower_ClearCD(tower object) and
  // Tower_OnSkillIsReady(type).
  // The hit: a frame event of the hero's "UseSkill" movement, or its end when it has none, calls
  // Tower_OnSkillExecute(tower); when the game does not fire the skill in that callback
  // (OnAnimSkill), the battle layer fires it after it.
  bool IsUsingSkill() const { return usingSkill_; }
  // true from not in use: a use (see above); false: not in use, no callback.
  void SetIsUsingSkill(bool on);
  float GetSkillCounter() const { return skillCounter_; }
  void SetSkillCounter(float s) { skillCounter_ = s; }
  float GetCdCounter() const { return cdCounter_; }
  void SetCdCounter(float s) { cdCounter_ = s; }
  bool IsCoolingDown() const { return cdActive_; }
  // seconds > 0: in use for `seconds` (a use when it was not in use). 0 or less: back to not in
  // use with the counter at 0, without a callback (the wave rewind's reset).
  void StartUseSkill(float seconds);
  // Fires the skill at the skill targets: monsters and buildings with HP take the skill entry's
  // "Damage". A hero not in use counts this as a use (Tower_OnUseSkill, cool-down).
  void OnAnimSkill();
  // The monster with the least of its path left, or nothing.
  GameObjectPtr FindMonsterNearHome() const;
  // One battle step of the skill and cool-down counters; `heldOnly`: only the skill counter
  // (the objects are held).
  void StepSkill(float dt, bool heldOnly);
  // Internal (models): the "UseSkill" movement of the model of object `objectId` hit.
  static void OnSkillAnimEvent(int objectId);
  // The skill entry of the current level, or of `level` (1-based) when above 0.
  ConfigNodePtr GetSkillLevelConfig(int level = 0) const;
  std::string GetSkillLevelPropertyString(const std::string& key, int level = 0) const;
  int GetSkillLevelPropertyInt(const std::string& key, int level = 0) const;
  float GetSkillLevelPropertyFloat(const std::string& key, int level = 0) const;
  // A value of the current skill entry's "Bullet" node ("Time1": the skill bullet's duration).
  float GetSkillBulletPropertyFloat(const std::string& key) const;
  // True when the configuration names a skill movement ("SkillAnim").
  bool HasSkillAnim() const;
  void ClearSkillTargetIds() { skillTargets_.clear(); }
  void AddSkillTargetId(int id) { skillTargets_.push_back(id); }
  const std::vector<int>& GetSkillTargetIds() const { return skillTargets_; }

  // ---- items held by a hero ----
  int GetTotalFruitCount() const;
  int GetFruitCount(const std::string& type) const;
  // The hero takes the pick-up (counted by its type name).
  void AddFruit(const GameObject& pickup) { AddFruitByName(pickup.GetTypeName()); }
  void AddFruitByName(const std::string& type);
  // Parallel lists of the types held and their counts, types in name order.
  std::vector<std::string> GetFruitList() const;
  std::vector<int> GetFruitCountList() const;
  void ClearFruits() { fruits_.clear(); }

  // ---- aura ----
  // Tile offsets of the hero's aura ("AnimalBuffRange": x to the right, y down the map rows).
  std::vector<Tile> GetAuraOffsets() const;
  // True when `obj` stands on a tile of this hero's aura (the hero's tile plus an offset).
  bool IsInAnimalRange(const GameObject& obj) const;
  // A hero puts its aura buff on `obj` anew (its earlier aura buff there goes): an AttackCD buff
  // of 1 + v, v the "Value" of the "AnimalBuff" entry of the hero's level (the change of the
  // attack interval; no entry, or v not above -1 (logged): 0), for ever, with the hero's id as
  // caster. Nothing for a tower that is no hero.
  void RefreshBuff(GameObject& obj);
  // Takes the aura buffs that the hero `heroObj` put on this tower off it.
  void OnOtherTowerRemove(const GameObject& heroObj);

 private:
  void BeginUse();
  void FireSkillExecute();
  const CombatStats& LoadCombatStats() const;

  // What the battle step reads of every tower comes first, close together.
  GameObject& owner_;
  int level_;
  bool isAnimal_ = false;
  bool moneyBox_ = false;
  bool enabled_ = true;
  bool exChange_ = false;
  int attackTargetId_ = 0;
  float attackCounter_ = 0;
  mutable CombatStats stats_;
  float angle_ = 0;
  bool usingSkill_ = false;
  bool cdActive_ = false;
  bool animSkillFired_ = false;
  float skillCounter_ = 0;
  float cdCounter_ = 0;
  std::string type_;
  ConfigNodePtr config_;
  double extraArg_ = 0;
  std::vector<int> skillTargets_;
  std::map<std::string, int> fruits_;
};

// A game object that carries a tower component.
class TowerObject : public GameObject {
 public:
  TowerObject(const std::string& type, int level, ConfigNodePtr config);

 private:
  Tower tower_;
};

}  // namespace native
