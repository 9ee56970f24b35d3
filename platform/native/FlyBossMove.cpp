/*
 * Drives the boss through a small state machine, one phase at most per step. Idle begins the next
 * move or ends the flight; a move then goes to the target, waits there and leaves, or goes
 * straight to the exit when it has no target. The prepare callback supplies target, delay and
 * skill through the setters, so it has to run before InitPoints lays out the points.
 */
#include "native/FlyBossMove.h"

#include "native/Callbacks.h"
#include "native/GameObject.h"
#include "native/GameScene.h"
#include "native/GsMgr.h"

namespace native {

namespace {

constexpr float kOffMap = 200;  // how far beyond the map's sides the boss enters and leaves

}  // namespace

void FlyBossMove::InitPoints() {
  points_.clear();
  std::shared_ptr<GameScene> scene = GsMgr::GetGameScene();
  const engine::Size map = scene ? scene->GetSizePix() : engine::Size();
  const engine::Vec2 start = owner_.GetFixPosition();
  // The exit is opposite the half the boss starts in: on a map 1000 wide, a start at x = -100
  // gives an exit at x = 1200, and a start at 700 gives -200.
  const bool fromLeft = start.x < map.width / 2;
  const float exitX = fromLeft ? map.width + kOffMap : -kOffMap;
  points_.push_back(start);
  if (hasTarget_) {
    points_.push_back(target_);
    points_.push_back({exitX, target_.y});
  } else {
    const bool offMap = start.x < 0 || start.x > map.width;
    points_.push_back({exitX, offMap ? start.y : map.height / 2});
  }
}

void FlyBossMove::Step(float speed, float dt) {
  if (phase_ == Phase::Gone || owner_.IsRemoved()) return;
  if (speed <= 0) speed = 200;
  // Beginning a move uses up this step; the boss first travels on the next one.
  if (phase_ == Phase::Idle) {
    BeginMove();
    return;
  }
  const float distance = speed * dt;
  switch (phase_) {
    case Phase::ToTarget:
      // ToTarget is entered only with a target set, so index 1 is the target and the last point is
      // the exit.
      if (FlyTowards(points_[1], distance)) {
        phase_ = Phase::Waiting;
        waitLeft_ = delay_;
      }
      break;
    case Phase::Waiting:
      waitLeft_ -= dt;
      if (waitLeft_ > 0) break;
      phase_ = Phase::ToExit;
      if (skillType_ != 0) {
        // The callback may remove the boss; this reference keeps the owner, and this object with
        // it, alive until the call returns.
        GameObjectPtr self = owner_.shared_from_this();
        NATIVE_CALLBACK(Fort_BossExecuteSkill, self, skillType_, moveIndex_);
      }
      break;
    case Phase::ToExit:
      // The next move, or the flight away, starts on the next step.
      if (FlyTowards(points_.back(), distance)) phase_ = Phase::Idle;
      break;
    default:
      break;
  }
}

void FlyBossMove::BeginMove() {
  if (moveIndex_ >= totalMoves_) {
    phase_ = Phase::Gone;
    GameObjectPtr self = owner_.shared_from_this();
    NATIVE_CALLBACK(Fort_OnBossFlyAway, self);
    return;
  }
  ++moveIndex_;
  // Reset before the callback, because its setters write these same fields.
  skillType_ = 0;
  hasTarget_ = false;
  delay_ = 0;
  GameObjectPtr self = owner_.shared_from_this();
  NATIVE_CALLBACK(Fort_BossPrepareSkill, self, moveIndex_);
  // The callback may have taken the boss off the map; no route is laid out then.
  if (owner_.IsRemoved()) return;
  InitPoints();
  phase_ = hasTarget_ ? Phase::ToTarget : Phase::ToExit;
}

bool FlyBossMove::FlyTowards(engine::Vec2 to, float distance) {
  const engine::Vec2 pos = owner_.GetFixPosition();
  const float d = pos.Distance(to);
  // Landing exactly on the point avoids overshooting, and also covers d = 0, which would divide by
  // zero below.
  if (d <= distance) {
    owner_.SetFixPosition(to);
    return true;
  }
  owner_.SetFixPosition(pos + (to - pos) * (distance / d));
  return false;
}

}  // namespace native
