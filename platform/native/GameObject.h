// Game objects of the battle: every thing on the map (towers, monsters, bullets, buildings, the
// home and the monster entrance, pick-ups, plain objects and monster makers) is a GameObject with
// an id above 0, a kind, a type name, a logical position, hit points, five numeric script slots,
// a list of buffs and a model node on the map.
//
// Ownership: objects are held by std::shared_ptr. The scene's tables and the object manager hold
// the objects that are on the map; a factory gives an object that is on no map yet (the caller
// adds it with GameScene::AddObject). Code that keeps an object across a delay keeps its id and
// fetches it again through ObjMgr::GetObject.
//
// Kind-specific parts: Tower and Bullet are components (GetTower, GetBullet); Monster, Building
// and Fruit are subclasses. Every kind answers the kind-specific reads: an object of another kind
// gives nothing, "" or 0, so the game may ask any object.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "native/ConfigNode.h"
#include "native/Types.h"

namespace engine {
class Node;
}

namespace native {

class Model;
class Building;
class Tower;
class Bullet;
class MonsterMove;
class FlyBossMove;
class GameObject;
using GameObjectPtr = std::shared_ptr<GameObject>;
using ModelPtr = std::shared_ptr<Model>;

// A buff on an object. The thirteen values are kept as given (AddBuffScript) and read back in the
// same order; which of them the simulation acts on is the simulation's business.
struct Buff {
  int type = 0;  // EBuffType
  double value = 0;
  double life = 0;  // seconds; 10000 or more lasts for ever
  int conflictId = 0;
  int priority = 0;
  int stack = 0;
  std::string towerType;
  int bulletObjectId = 0;
  std::string effectName;
  int casterId = 0;
  double ticker = 0;
  double executeTime = 0;
  double addPower = 0;
  int effectTag = -1;  // model child tag of the buff's effect node, -1 without one
  std::weak_ptr<engine::Node> effectNode;

  int GetType() const { return type; }
  double GetValue() const { return value; }
  double GetLife() const { return life; }
  int GetConflictId() const { return conflictId; }
  int GetPriority() const { return priority; }
  int GetStack() const { return stack; }
  const std::string& GetTowerType() const { return towerType; }
  int GetBulletObjectId() const { return bulletObjectId; }
  const std::string& GetEffectName() const { return effectName; }
  int GetCasterId() const { return casterId; }
  double GetTicker() const { return ticker; }
  double GetExecuteTime() const { return executeTime; }
  double GetAddPower() const { return addPower; }
  bool IsPermanent() const { return life >= 10000; }
};

class GameObject : public std::enable_shared_from_this<GameObject> {
 public:
  static constexpr int kSlotCount = 5;

  // Takes a fresh id from the object manager.
  GameObject(EGameObjectType kind, std::string typeName);
  virtual ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  // A plain object (kind Object or MonsterCreater) with a model of `animFile` / `armature`; it
  // calls GameObject_OnInit before it returns. Other kinds give a log line and nothing.
  static GameObjectPtr Create(EGameObjectType kind, const std::string& animFile,
                              const std::string& armature, bool pooled);

  int GetObjectId() const { return id_; }
  EGameObjectType GetObjectType() const { return kind_; }
  const std::string& GetTypeName() const { return typeName_; }
  void SetTypeName(const std::string& name) {
    typeName_ = name;
    fortName_ = typeName_ == "Fort";
  }

  // The display position is the logical (fix) position raised by the vertical offset; the model
  // stands at the display position.
  engine::Vec2 GetPosition() const { return {fixPos_.x, fixPos_.y + offsetY_}; }
  // Moves the object so that its display position becomes `p`.
  void SetPosition(engine::Vec2 p);
  engine::Vec2 GetFixPosition() const { return fixPos_; }
  virtual void SetFixPosition(engine::Vec2 p);
  float GetOffsetY() const { return offsetY_; }
  void SetOffsetY(float dy);

  // The model node (never null for objects made by the factories).
  ModelPtr GetModel() const { return model_; }
  // The same without taking a reference, for reads within the call.
  Model* GetModelPtr() const { return model_.get(); }
  void SetModel(ModelPtr model);
  int GetZOrder() const { return zOrder_; }
  void SetZOrder(int z);
  engine::Size GetCollideSize() const { return collide_; }
  void SetCollideSize(engine::Size s) { collide_ = s; }

  // Hit points are plain numbers: nothing clamps them (pick-ups keep their drop point in them).
  double GetHP() const { return hp_; }
  void SetHP(double hp) { hp_ = hp; }
  double GetMaxHP() const { return maxHp_; }
  void SetMaxHP(double hp) { maxHp_ = hp; }
  // Sets the HP bar (model child tag 1) from HP / max HP.
  void UpdateStatus();

  // The five script slots (0..4); other indexes read 0 and are not written.
  double GetExtraArg(int index) const;
  void SetExtraArg(int index, double value);

  // ---- buffs ----
  bool HasBuff(int type) const {
    for (const Buff& b : buffs_)
      if (b.type == type) return true;
    return false;
  }
  // Adds a buff with the thirteen values in this order. A non-empty effect name puts that effect
  // on the model at the first free tag in 10..200.
  void AddBuffScript(int type, double value, double life, int conflictId, int priority, int stack,
                     const std::string& towerType, int bulletObjectId,
                     const std::string& effectName, int casterId, double ticker, double executeTime,
                     double addPower);
  void AddBuff(const Buff& buff);
  // Removes up to `count` buffs of the type, whatever their value, first added first.
  void RemoveBuffByTypeAndValue(int type, int count);
  int GetBuffCount() const { return static_cast<int>(buffs_.size()); }
  // The buff at a 0-based index, or null.
  const Buff* GetBuffByIndex(int index) const;
  std::vector<Buff>& GetBuffs() { return buffs_; }
  const std::vector<Buff>& GetBuffs() const { return buffs_; }
  void ClearBuffs();
  // Removes the buff at a 0-based index together with its effect node.
  void RemoveBuffAt(int index);
  // Removes every buff whose caster is the object `casterId`.
  void RemoveBuffsByCaster(int casterId);
  // The model child tag of the first buff effect of that name, or -1.
  int GetEffectTagByName(const std::string& name) const;

  // Joins the native per-frame update (buildings, makers, monsters made by the game).
  void RegisterUpdate() { updateRegistered_ = true; }
  bool IsUpdateRegistered() const { return updateRegistered_; }
  // Seconds since the object's last timed act in that update (a maker's last monster).
  float GetUpdateTimer() const { return updateTimer_; }
  void SetUpdateTimer(float s) { updateTimer_ = s; }

  // True for a building named "Fort" (the fort of fort levels).
  bool IsFortBuilding() const { return fortName_ && kind_ == EGameObjectType::Building; }

  // True once the object was taken off the map (GameScene::RemoveObject).
  bool IsRemoved() const { return removed_; }
  bool IsOnMap() const { return onMap_; }

  // ---- kind-specific reads (nothing for other kinds) ----
  Tower* GetTower() { return partTower_; }
  const Tower* GetTower() const { return partTower_; }
  Bullet* GetBullet() { return partBullet_; }
  const Bullet* GetBullet() const { return partBullet_; }
  MonsterMove* GetMove() { return partMove_; }
  FlyBossMove* GetMoveFlyBoss() { return partFly_; }
  // The object as a Building, or null.
  Building* AsBuilding() { return partBuilding_; }
  virtual std::string GetMonsterType() const { return ""; }
  virtual ConfigNodePtr GetMonsterConfig() const { return nullptr; }
  virtual ConfigNodePtr GetExtraConfig() const { return nullptr; }
  virtual ConfigNodePtr GetBuildingConfig() const { return nullptr; }
  virtual ConfigNodePtr GetFruitConfig() const { return nullptr; }
  // Monsters take up their path again from where they stand; others do nothing.
  virtual void UpdateCurrentStep() {}

  // Counts the changes of where monsters stand and of which monsters are on the map (a monster
  // moved, added to or removed from a scene); what is worked out from the monsters' places (the
  // towers' grid of monsters) is valid while the count stays.
  static uint64_t GetMonstersEpoch() { return monstersEpoch_; }
  static void NoteMonstersChanged() { ++monstersEpoch_; }

  // Internal: the scene marks objects it adds and removes.
  void MarkOnMap(bool on) { onMap_ = on; }
  void MarkRemoved() { removed_ = true; }

 protected:
  void PlaceModel();
  // The kinds' parts, set once by the kinds' constructors (they live as long as the object).
  void SetParts(Tower* tower, Bullet* bullet, MonsterMove* move, FlyBossMove* flyBoss) {
    partTower_ = tower;
    partBullet_ = bullet;
    partMove_ = move;
    partFly_ = flyBoss;
  }
  void SetBuildingPart(Building* building) { partBuilding_ = building; }

 private:
  static inline uint64_t monstersEpoch_ = 1;

  // What the battle step reads of every object comes first, close together.
  int id_;
  EGameObjectType kind_;
  bool onMap_ = false;
  bool removed_ = false;
  bool fortName_ = false;
  bool updateRegistered_ = false;
  engine::Vec2 fixPos_;
  float offsetY_ = 0;
  int zOrder_ = 0;
  std::vector<Buff> buffs_;
  Tower* partTower_ = nullptr;
  Bullet* partBullet_ = nullptr;
  MonsterMove* partMove_ = nullptr;
  FlyBossMove* partFly_ = nullptr;
  Building* partBuilding_ = nullptr;
  ModelPtr model_;
  double hp_ = 0, maxHp_ = 0;
  std::string typeName_;
  std::array<double, kSlotCount> extra_{};
  engine::Size collide_;
  float updateTimer_ = 0;
};

// The model of `file` / `armature` for an object, or a bare model when the file is empty.
ModelPtr MakeObjectModel(const std::string& file, const std::string& armature, bool pooled);

}  // namespace native
