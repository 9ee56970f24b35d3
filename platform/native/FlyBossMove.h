// The flying boss's moves over the fort level's map (Monster::GetMoveFlyBoss). The boss does not
// walk a path: it makes GetTotalMoveCount moves and then flies away.
//
// One move m (1-based):
//   1. Fort_BossPrepareSkill(boss, m): the game sets the skill type, the target point and the
//      wait over it (SetDelayTime) and puts the boss at its start point off the map.
//   2. The boss flies straight from where it stands to the target at its speed; a move without a
//      skill type flies across the map at the boss's height (mid-height when the game left the
//      boss on the map) instead.
//   3. It waits the delay over the target, then Fort_BossExecuteSkill(boss, skill type, m).
//   4. It flies on, off the opposite side of the map.
// After the last move: Fort_OnBossFlyAway(boss) (the game takes the boss off the map).
//
// The skill type and the target are cleared before each prepare call, so a move whose prepare
// sets none is flown without a skill.
#pragma once

#include <vector>

#include "engine/Geometry.h"

namespace native {

class GameObject;

class FlyBossMove {
 public:
  explicit FlyBossMove(GameObject& owner) : owner_(owner) {}

  void SetTotalMoveCount(int n) { totalMoves_ = n < 0 ? 0 : n; }
  int GetTotalMoveCount() const { return totalMoves_; }
  // The move under way (1-based), 0 before the first.
  int GetMoveIndex() const { return moveIndex_; }
  void SetMoveIndex(int i) { moveIndex_ = i; }
  // Lays out the points of the current move from where the boss stands: its start, the target
  // (when one is set) and the exit off the opposite side of the map.
  void InitPoints();
  const std::vector<engine::Vec2>& GetPoints() const { return points_; }
  void SetSkillType(int type) { skillType_ = type; }
  int GetSkillType() const { return skillType_; }
  void SetTargetPos(engine::Vec2 p) {
    target_ = p;
    hasTarget_ = true;
  }
  engine::Vec2 GetTargetPoint() const { return target_; }
  bool HasTarget() const { return hasTarget_; }
  void SetDelayTime(float s) { delay_ = s; }
  float GetDelayTime() const { return delay_; }
  bool IsFlownAway() const { return phase_ == Phase::Gone; }

  // One battle step: `speed` pixels per second, `dt` battle seconds. Fires the fort callbacks.
  void Step(float speed, float dt);

 private:
  enum class Phase { Idle, ToTarget, Waiting, ToExit, Gone };
  void BeginMove();
  // Moves the boss towards `to`; true when it got there.
  bool FlyTowards(engine::Vec2 to, float distance);

  GameObject& owner_;
  int totalMoves_ = 0;
  int moveIndex_ = 0;
  int skillType_ = 0;
  engine::Vec2 target_;
  bool hasTarget_ = false;
  float delay_ = 0;
  float waitLeft_ = 0;
  Phase phase_ = Phase::Idle;
  size_t nextPoint_ = 0;
  std::vector<engine::Vec2> points_;
};

}  // namespace native
