// Monsters: a game object with a monster type (its type name), its configuration
// (Data/Monster.json), the wave entry that spawned it (the extra configuration), and a mover
// that walks one of the level's paths. A monster whose extra configuration has "MoveCount" above
// 0 is the fort level's flying boss and also carries a FlyBossMove.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "native/GameObject.h"

namespace native {

// Walks a monster along a path: a step (index of the tile it heads from) and the progress
// towards the next tile.
class MonsterMove {
 public:
  int GetWayPathIndex() const { return pathIndex_; }
  void SetWayPathIndex(int i) { pathIndex_ = i; }
  int GetCurrentStep() const { return step_; }
  void SetCurrentStep(int step) { step_ = step; }
  float GetProgress() const { return progress_; }
  void SetProgress(float t) { progress_ = t; }
  float GetSpeed() const { return speed_; }
  void SetSpeed(float v) { speed_ = v; }
  // Seconds the monster stands still; 999999 holds it.
  float GetDelayTime() const { return delay_; }
  void SetDelayTime(float s) { delay_ = s; }

 private:
  int pathIndex_ = 0;
  int step_ = 0;
  float progress_ = 0;
  float speed_ = 0;
  float delay_ = 0;
};

// The flying boss's moves over the map.
class FlyBossMove {
 public:
  void SetTotalMoveCount(int n) { totalMoves_ = n; }
  int GetTotalMoveCount() const { return totalMoves_; }
  int GetMoveIndex() const { return moveIndex_; }
  void SetMoveIndex(int i) { moveIndex_ = i; }
  // Chooses the points the boss will fly to (the simulation fills them).
  void InitPoints() { points_.clear(); }
  std::vector<engine::Vec2>& GetPoints() { return points_; }
  void SetSkillType(int type) { skillType_ = type; }
  int GetSkillType() const { return skillType_; }
  void SetTargetPos(engine::Vec2 p) { target_ = p; }
  engine::Vec2 GetTargetPoint() const { return target_; }
  void SetDelayTime(float s) { delay_ = s; }
  float GetDelayTime() const { return delay_; }

 private:
  int totalMoves_ = 0;
  int moveIndex_ = 0;
  int skillType_ = 0;
  engine::Vec2 target_;
  float delay_ = 0;
  std::vector<engine::Vec2> points_;
};

class Monster : public GameObject {
 public:
  Monster(const std::string& type, ConfigNodePtr config, ConfigNodePtr extraConfig);

  // A monster of `typeName` on path `pathIndex` (at the path's first tile), not yet on the map.
  // `extraConfig` is its wave entry, or null. It calls Monster_OnCreate before it returns. A type
  // without monster configuration gives a log line and nothing.
  static std::shared_ptr<Monster> ScriptCreate(ConfigNodePtr extraConfig,
                                               const std::string& typeName, int pathIndex);
  // The monster configuration: one child per monster type.
  static ConfigNodePtr GetMonsterConfigTree();

  std::string GetMonsterType() const override { return GetTypeName(); }
  ConfigNodePtr GetMonsterConfig() const override { return config_; }
  ConfigNodePtr GetExtraConfig() const override { return extra_; }
  MonsterMove* GetMove() override { return &move_; }
  FlyBossMove* GetMoveFlyBoss() override { return flyBoss_.get(); }
  // Sets the speed of the monster and of its mover alike.
  void SetSpeed(float v) { move_.SetSpeed(v); }
  float GetSpeed() const { return move_.GetSpeed(); }
  // Takes up the path from the tile nearest to where the monster stands.
  void UpdateCurrentStep() override;

 private:
  ConfigNodePtr config_;
  ConfigNodePtr extra_;
  MonsterMove move_;
  std::unique_ptr<FlyBossMove> flyBoss_;
};

}  // namespace native
