#include "engine/Action.h"

#include <algorithm>

namespace engine {

void Action::StartWithTarget(Node* target) {
  target_ = target;
  stopped_ = false;
}

void Action::Stop() {
  target_ = nullptr;
  stopped_ = true;
}

void ActionInterval::StartWithTarget(Node* target) {
  FiniteTimeAction::StartWithTarget(target);
  elapsed_ = 0;
  firstTick_ = true;
}

void ActionInterval::Step(float dt) {
  if (firstTick_) {
    firstTick_ = false;
    elapsed_ = 0;
  }
  elapsed_ += dt;
  float t = (duration_ > 0 && elapsed_ + kTimeSlack < duration_)
                ? std::clamp(static_cast<float>(elapsed_ / duration_), 0.0f, 1.0f)
                : 1.0f;
  Update(t);
}

void ActionInstant::StartWithTarget(Node* target) {
  FiniteTimeAction::StartWithTarget(target);
  done_ = false;
}

void ActionInstant::Step(float) {
  done_ = true;
  Update(1);
}

void ActionManager::Register(const WeakNodePtr& node) {
  if (NodePtr n = node.lock()) targets_.push_back({node, n.get()});
}

void ActionManager::Update(float dt) {
  size_t count = targets_.size();
  bool compact = false;
  for (size_t i = 0; i < count && i < targets_.size(); ++i) {
    // Read afresh each time: an action may register a node (moving the list).
    if (targets_[i].node.expired() || !targets_[i].raw->HasActions()) {
      compact = true;
      continue;
    }
    Node* n = targets_[i].raw;
    if (!n->IsRunning() || n->IsPaused()) continue;
    // The node lives through its step: one with a parent is kept until the frame's end (see
    // Director::RetainUntilFrameEnd); one without is held here.
    if (n->GetParent()) {
      n->StepActions(dt);
    } else {
      NodePtr hold = targets_[i].node.lock();
      hold->StepActions(dt);
    }
  }
  if (compact) {
    std::erase_if(targets_, [](const Target& t) {
      if (t.node.expired()) return true;
      if (!t.raw->HasActions()) {
        t.raw->MarkActionsUnregistered();
        return true;
      }
      return false;
    });
  }
}

void ActionManager::Clear() {
  for (const auto& t : targets_)
    if (!t.node.expired()) t.raw->MarkActionsUnregistered();
  targets_.clear();
}

}  // namespace engine
