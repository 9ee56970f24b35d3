// Monsters: a game object with a monster type (its type name), its configuration
// (Data/Monster.json), the wave entry that spawned it (the extra configuration), and a mover
// that walks one of the level's paths. A monster whose extra configuration has "MoveCount" above
// 0 is the fort level's flying boss and also carries a FlyBossMove, which moves it instead of the
// path.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "native/FlyBossMove.h"
#include "native/GameObject.h"

namespace native {

class GameScene;
class WayPath;

// Walks a monster along a path: the step (index of the tile it comes from) and the share of the
// way to the next tile. The monster walks from where it stands towards the centre of the next
// tile, so a monster put down anywhere goes on along its path from there (UpdateCurrentStep
// picks the step first).
class MonsterMove {
 public:
  int GetWayPathIndex() const { return pathIndex_; }
  void SetWayPathIndex(int i) { pathIndex_ = i; }
  int GetCurrentStep() const { return step_; }
  void SetCurrentStep(int step) { step_ = step; }
  float GetProgress() const { return progress_; }
  void SetProgress(float t) { progress_ = t; }
  // Tiles walked: the step plus the share of the current segment.
  float GetPathProgress() const { return static_cast<float>(step_) + progress_; }
  float GetSpeed() const { return speed_; }
  void SetSpeed(float v) { speed_ = v; }
  // Seconds the monster stands still; 999999 holds it until changed.
  float GetDelayTime() const { return delay_; }
  void SetDelayTime(float s) { delay_ = s; }

  // Moves `monster` `distance` pixels along `path` (tile centres from `scene`); true once it
  // stands on the path's last tile. A path without tiles leaves it where it is.
  bool Walk(GameObject& monster, const GameScene& scene, const WayPath& path, float distance);
  // Takes up `path` from the point `at`: the segment nearest to it.
  void TakeUpPath(const GameScene& scene, const WayPath& path, engine::Vec2 at);

 private:
  int pathIndex_ = 0;
  int step_ = 0;
  float progress_ = 0;
  float speed_ = 0;
  float delay_ = 0;
};

class Monster : public GameObject {
 public:
  Monster(const std::string& type, ConfigNodePtr config, ConfigNodePtr extraConfig);

  // A monster of `typeName` on path `pathIndex` (at the path's first tile), not yet on the map.
  // `extraConfig` is its wave entry, or null. It calls Monster_OnCreate before it returns. A type
  // without monster configuration gives a log line and nothing.
  static std::shared_ptr<Monster> ScriptCreate(ConfigNodePtr extraConfig,
                                               const std::string& typeName, int pathIndex);
  // The same without the creation callback (the wave generator sets the HP first).
  static std::shared_ptr<Monster> Make(ConfigNodePtr extraConfig, const std::string& typeName,
                                       int pathIndex);
  // The monster configuration: one child per monster type.
  static ConfigNodePtr GetMonsterConfigTree();

  std::string GetMonsterType() const override { return GetTypeName(); }
  ConfigNodePtr GetMonsterConfig() const override { return config_; }
  ConfigNodePtr GetExtraConfig() const override { return extra_; }
  using GameObject::GetMove;
  using GameObject::GetMoveFlyBoss;
  const MonsterMove* GetMove() const { return &move_; }
  const FlyBossMove* GetMoveFlyBoss() const { return flyBoss_.get(); }
  // Sets the speed of the monster and of its mover alike.
  void SetSpeed(float v) { move_.SetSpeed(v); }
  float GetSpeed() const { return move_.GetSpeed(); }
  // Takes up the path from where the monster stands: the nearest segment of its path.
  void UpdateCurrentStep() override;

  // Lives taken from the home when it gets there: the configuration's "Damage", at least 1.
  int GetHomeDamage() const { return homeDamage_; }
  // Money paid when it is killed: the configuration's "Money".
  int GetKillMoney() const { return killMoney_; }

 private:
  ConfigNodePtr config_;
  ConfigNodePtr extra_;
  MonsterMove move_;
  std::unique_ptr<FlyBossMove> flyBoss_;
  int homeDamage_ = 1;
  int killMoney_ = 0;
};

}  // namespace native
