// Actions change a node over time. An action is started on one node (its target), advanced every
// frame by the action manager while the node is running and not paused, and stopped when it is
// done, when it is stopped by hand, or when the node is cleaned up. Actions keep advancing while
// the battle's timers are held: only scheduler entries marked as battle timers are held.
//
// The library of concrete actions is in Actions.h; this file has the bases and the manager.
#pragma once

#include <memory>
#include <vector>

#include "engine/Node.h"

namespace engine {

class Action : public std::enable_shared_from_this<Action> {
 public:
  virtual ~Action() = default;

  // Binds the action to its node and resets its progress; called by Node::RunAction and by
  // composite actions for their parts.
  virtual void StartWithTarget(Node* target);
  // Detaches the action from its node. A stopped action never advances again.
  virtual void Stop();
  // Advances the action by dt seconds.
  virtual void Step(float dt) = 0;
  virtual bool IsDone() const = 0;
  // A fresh copy that can be run on another node.
  virtual ActionPtr Clone() const = 0;

  bool IsStopped() const { return stopped_; }
  Node* GetTarget() const { return target_; }
  int GetTag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

 protected:
  Node* target_ = nullptr;
  bool stopped_ = true;
  int tag_ = kNoTag;
};

// An action that lasts a known time.
class FiniteTimeAction : public Action {
 public:
  float GetDuration() const { return duration_; }
  void SetDuration(float d) { duration_ = d; }
  // The action that undoes this one, when one exists (nullptr otherwise).
  virtual std::shared_ptr<FiniteTimeAction> Reverse() const { return nullptr; }
  // Sets the state for progress t in [0, 1]. Composite actions drive their parts through this.
  virtual void Update(float t) = 0;

 protected:
  float duration_ = 0;
};
using FiniteActionPtr = std::shared_ptr<FiniteTimeAction>;

// An action that runs over its duration: each step maps elapsed time to progress in [0, 1].
class ActionInterval : public FiniteTimeAction {
 public:
  void StartWithTarget(Node* target) override;
  void Step(float dt) override;
  // Frames of a fixed step add up with rounding; within this slack an action counts as done.
  static constexpr float kTimeSlack = 1e-5f;
  bool IsDone() const override { return elapsed_ + kTimeSlack >= duration_; }
  float GetElapsed() const { return static_cast<float>(elapsed_); }

 protected:
  // Kept in double: a float sum of 1/60 s frames drifts by a frame within a minute.
  double elapsed_ = 0;
  bool firstTick_ = true;
};

// An action that happens at once, on its first step.
class ActionInstant : public FiniteTimeAction {
 public:
  void StartWithTarget(Node* target) override;
  void Step(float dt) override;
  bool IsDone() const override { return done_; }

 protected:
  bool done_ = false;
};

// Steps the actions of every node that has some, once per frame, in the order the nodes first
// ran an action.
class ActionManager {
 public:
  void Register(const WeakNodePtr& node);
  void Update(float dt);
  void Clear();
  size_t TargetCount() const { return targets_.size(); }

 private:
  struct Target {
    WeakNodePtr node;
    Node* raw;  // valid while `node` has not expired
  };
  std::vector<Target> targets_;
};

}  // namespace engine
