// The wave rewind: a snapshot of the battle taken when the intro ends and at every wave change
// (boss levels: only when the intro ends), and the restore that puts the battle back into it.
//
// The snapshot holds the scene's life, honey, money and running time, the build lists, the wave
// counters, one record per tower, bullet, building, monster, pick-up and plain object (with its
// script slots and buffs), the statistics and the quest records. The restore compares the objects
// on the map with the records: objects that did not exist at the snapshot are removed, recorded
// objects that are gone are created again, and objects that lived through are set back.
//
// The rewind itself is free; its callers decide what it costs (a restart card, or nothing while
// an unlimited-restart period runs). While a restore runs, the statistics and quest feeds are
// muted (Stat and Quest ignore them): what the restore books comes from the snapshot only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "GameScene.h"
#include "Native.h"
#include "Quest.h"
#include "Stat.h"
#include "engine/Geometry.h"
#include "engine/TmxData.h"
#include "native/ConfigNode.h"
#include "native/GameObject.h"
#include "native/Types.h"

// The records hold only what the restore uses, names (types, files) as pointers to strings the
// rewind keeps once for the whole battle, and the kind-specific parts, buffs and lists in tables
// of the scene record, so that a snapshot taken again reuses the storage of the one before.
using TimeBackName = const std::string*;

// The model of a recorded plain object (the one kind that is made again from its model).
struct TimeBackModel {
  TimeBackName m_FileName = nullptr;  // model file
  TimeBackName m_AnimName = nullptr;  // armature name
  bool m_IsUseResPool = false;
};

// A hero's own state; its items are m_FruitsCount entries of TimeBackScene::m_Fruits.
struct TimeBackAnimal {
  float m_SkillCounter = 0;
  uint32_t m_FruitsBegin = 0, m_FruitsCount = 0;
};

// The tower component of a recorded object.
struct TimeBackTower {
  TimeBackName m_TowerType = nullptr;
  float m_Angle = 0;
  float m_AttackCounter = 0;
  int m_Level = 1;
  double m_ExtraArg = 0;  // the component's own number (the money box's store)
  bool m_IsEnable = true;
  std::optional<TimeBackAnimal> Animal;
};

// A monster: its type, the wave entry it was made from (the battle layer keeps it valid for
// the whole battle) and the index of its path.
struct TimeBackMonster {
  TimeBackName m_MonsterName = nullptr;
  native::ConfigNodePtr m_MonsterExtraConfig;
  int m_WayPathIndex = 0;
};

// A building: the map object it was placed from (none for a scripted building), its extra
// properties ("x", "y", ...: m_ExtraCount entries of TimeBackScene::m_BuildingExtra) and its
// collide box.
struct TimeBackBuilding {
  std::shared_ptr<const engine::TmxObject> m_TileObject;
  uint32_t m_ExtraBegin = 0, m_ExtraCount = 0;
  engine::Size m_CollideSize;
};

// A "Bomb" bullet; holding the three nodes keeps them alive while the snapshot lasts.
struct TimeBackBullet {
  TimeBackName m_TowerType = nullptr;
  int m_Level = 1;
  native::ConfigNodePtr m_Config, m_BulletConfig, m_BulletPropertyConfig;
};

// A buff's thirteen values, as AddBuffScript takes them.
struct TimeBackBuff {
  int m_Type = 0;
  double m_Value = 0, m_Life = 0;
  int m_ConflictId = 0, m_Priority = 0, m_Stack = 0;
  TimeBackName m_TowerType = nullptr;
  int m_BulletObjectId = 0;
  TimeBackName m_EffectName = nullptr;
  int m_CasterId = 0;
  double m_Ticker = 0, m_ExecuteTime = 0, m_AddPower = 0;
};

// One recorded object. Its kind's part is the entry m_Part of the scene record's table for the
// kind (m_TowerParts for towers, m_MonsterParts, m_BuildingParts, m_BulletParts for "Bomb"
// bullets, m_ModelParts for plain objects); a tower component, on whatever kind, is entry
// m_Tower of m_TowerParts.
struct TimeBackObject {
  int ObjectId = 0;
  native::EGameObjectType ObjectType = native::EGameObjectType::Object;
  double m_HP = 0, m_MaxHP = 0;  // a pick-up keeps its drop point here (x, y)
  std::array<double, GameObject::kSlotCount> m_ExtraArg{};  // script slots 0..4
  TimeBackName m_TypeName = nullptr;
  engine::Vec2 Position;  // the object's fixed position
  float m_Offset_y = 0;
  uint32_t m_BuffsBegin = 0, m_BuffsCount = 0;  // in TimeBackScene::m_Buffs, in buff order
  int32_t m_Tower = -1;
  int32_t m_Part = -1;
  // Its place in TimeBackScene::m_ById; kNotIndexed for a second record of the same id.
  static constexpr uint32_t kNotIndexed = UINT32_MAX;
  uint32_t m_Index = kNotIndexed;
};

// The snapshot's scene record. Only "Bomb" bullets are recorded: no other bullet comes back.
struct TimeBackScene {
  std::optional<int> m_Life;
  int m_Honey = 0;  // recorded only: honey is a saved currency and stays as spent
  int m_Money = 0;
  double m_RunningTime = 0;
  std::vector<TimeBackObject> m_Towers, m_Bullets, m_Buildings, m_Monsters, m_GameObjects;
  std::vector<TimeBackTower> m_TowerParts;
  std::vector<TimeBackMonster> m_MonsterParts;
  std::vector<TimeBackBuilding> m_BuildingParts;
  std::vector<TimeBackBullet> m_BulletParts;
  std::vector<TimeBackModel> m_ModelParts;
  std::vector<TimeBackBuff> m_Buffs;
  std::vector<std::pair<TimeBackName, int>> m_Fruits;
  std::vector<std::pair<TimeBackName, std::string>> m_BuildingExtra;
  struct {
    std::vector<QuestRecord> m_Data;
  } m_Quest;
  // The records by object id, each id once, built with the snapshot: the first record of an id
  // in the order towers, buildings, monsters, the object list, "Bomb" bullets.
  std::vector<std::pair<int, TimeBackObject*>> m_ById;

  // Drops every record and what it holds; the tables keep their storage.
  void Clear();
};

class TimeBack {
 public:
  static TimeBack& GetInstance();

  // The battle set-up: no snapshot, not restarting.
  void Init();
  // Takes a snapshot (nothing while the home's life is 0 or less: the previous one stays).
  void StartRecord();
  // Puts the battle back to the snapshot; false (with a log line) when there is none. The
  // snapshot stays, so the same wave can be replayed again.
  bool Restart();
  // Drops the snapshot and what it holds.
  void Clear();

  // The collected pick-up `objectId` does not come back.
  void RemoveGift(int objectId);
  // Every tower record of the object's id takes the level (an upgrade during the battle).
  void SetTowerLevel(const GameObject& tower, int level);
  // The recorded life grows by `amount` (a life-tree upgrade during the battle).
  void AddTreeLift(int amount);

  bool HasSnapshot() const { return m_GameScene.has_value(); }
  bool IsRestarting() const { return m_IsRestarting; }
  const std::optional<TimeBackScene>& GetSnapshot() const { return m_GameScene; }
  // The restore's step for the statistics.
  void ResetRecordStat();

  // Fields of the last snapshot (the ones outside the scene record outlive Clear).
  bool m_IsRestarting = false;
  std::optional<TimeBackScene> m_GameScene;
  std::vector<std::string> Towers;
  std::vector<std::string> HideTowers;
  std::map<std::string, int> TowerLimit;
  int m_CurRound = 0;
  int m_LoopCount = 0;
  double m_HPBase2 = 0;
  StatState m_Stat;
  // Rewinds asked for in this app run (counted even without a snapshot).
  int m_EggCounter = 0;

  // The name kept once for the battle's snapshots (null for "").
  TimeBackName Name(const std::string& name);
  // A tower level's "Scale" and "BgScale" ("x,y"), read once a battle per level entry.
  struct LevelScales {
    std::optional<engine::Vec2> m_Scale, m_BgScale;
  };
  const LevelScales& ScalesOf(const native::Tower& tower);

 private:
  friend void TimeBack_Reset();
  TimeBack() = default;
  void RecordStat();
  // Names of the battle's snapshots; a node set, so that records may point at its strings.
  std::unordered_set<std::string> m_Names;
  // The storage of the last snapshot dropped, for the next one to reuse.
  TimeBackScene m_Spare;
  std::map<std::pair<const native::ConfigNode*, int>, LevelScales> m_Scales;
};

// Records `obj` at the end of `list` (one of the scene record's object lists), its parts in the
// scene record's tables.
void TimeBack_CopyGameObject(TimeBackScene& snap, std::vector<TimeBackObject>& list,
                             const GameObject& obj);
// Creates the object of a record again and adds it to the scene; null (with a log line) for a
// record of a kind that cannot be re-created.
native::GameObjectPtr TimeBack_CreateGameObject(GameScene& scene, const TimeBackScene& snap,
                                                const TimeBackObject& record);
// Sets an object that lived through back to its record; `auraShows`: a hero's aura tiles still
// show as they would be shown, and are left as they are.
void TimeBack_UpdateGameObject(GameScene& scene, GameObject& obj, const TimeBackScene& snap,
                               const TimeBackObject& record, bool auraShows = false);

void TimeBack_OnLoad();
// Back to the module's first state: no snapshot, no rewinds counted, the seams' defaults (the
// game's one reset calls it).
void TimeBack_Reset();
