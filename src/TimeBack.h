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
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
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

// The model of a recorded object.
struct TimeBackModel {
  std::string m_FileName;  // model file
  std::string m_AnimName;  // armature name
  bool m_IsUseResPool = false;
  engine::Vec2 Position;  // the object's fixed position
  float m_Offset_y = 0;
};

// A hero's own state.
struct TimeBackAnimal {
  float m_SkillCounter = 0;
  std::map<std::string, int> Fruits;  // item type -> count
};

// The tower component of a recorded object.
struct TimeBackTower {
  native::ConfigNodePtr Config;  // kept for reference; the restore does not use it
  std::string m_TowerType;
  float m_Angle = 0;
  float m_AttackCounter = 0;
  int m_Level = 1;
  double m_ExtraArg = 0;  // the component's own number (the money box's store)
  bool m_IsEnable = true;
  std::optional<TimeBackAnimal> Animal;
};

// A "Bomb" bullet; holding the three nodes keeps them alive while the snapshot lasts.
struct TimeBackBullet {
  std::string m_TowerType;
  int m_Level = 1;
  native::ConfigNodePtr m_Config, m_BulletConfig, m_BulletPropertyConfig;
};

struct TimeBackObject {
  int ObjectId = 0;
  native::EGameObjectType ObjectType = native::EGameObjectType::Object;
  double m_HP = 0, m_MaxHP = 0;  // a pick-up keeps its drop point here (x, y)
  std::array<double, GameObject::kSlotCount> m_ExtraArg{};  // script slots 0..4
  std::string m_TypeName;
  TimeBackModel Model;
  std::vector<native::Buff> Buffs;  // in the object's buff order
  std::optional<TimeBackTower> Tower;
  // Monsters: type, configuration nodes (held by the battle layer for the whole battle; the wave
  // entry is what re-creation needs) and path index.
  std::string m_MonsterName;
  native::ConfigNodePtr m_MonsterConfig, m_MonsterExtraConfig;
  int m_WayPathIndex = 0;
  // Buildings: the category, the map object it was placed from (none for a scripted building),
  // and where it stands on the tiles (the extra properties "x", "y", ... and its collide box).
  std::string m_BuildingType;
  std::shared_ptr<const engine::TmxObject> m_TileObject;
  std::map<std::string, std::string> m_BuildingExtra;
  engine::Size m_CollideSize;
  std::optional<TimeBackBullet> Bullet;
};

// The snapshot's scene record.
struct TimeBackScene {
  std::optional<int> m_Life;
  int m_Honey = 0;  // recorded only: honey is a saved currency and stays as spent
  int m_Money = 0;
  double m_RunningTime = 0;
  std::vector<TimeBackObject> m_Towers, m_Bullets, m_Buildings, m_Monsters, m_GameObjects;
  struct {
    std::vector<QuestRecord> m_Data;
  } m_Quest;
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

 private:
  friend void TimeBack_Reset();
  TimeBack() = default;
  void RecordStat();
};

// The record of one object as the snapshot keeps it.
TimeBackObject TimeBack_CopyGameObject(const GameObject& obj);
// Creates the object of a record again and adds it to the scene; null (with a log line) for a
// record of a kind that cannot be re-created.
native::GameObjectPtr TimeBack_CreateGameObject(GameScene& scene, const TimeBackObject& record);
// Sets an object that lived through back to its record.
void TimeBack_UpdateGameObject(GameScene& scene, GameObject& obj, const TimeBackObject& record);

void TimeBack_OnLoad();
// Back to the module's first state: no snapshot, no rewinds counted, the seams' defaults (the
// game's one reset calls it).
void TimeBack_Reset();
