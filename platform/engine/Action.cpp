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

void ActionManager::Register(const WeakNodePtr& node) { targets_.push_back(node); }

void ActionManager::Update(float dt) {
  size_t count = targets_.size();
  bool compact = false;
  for (size_t i = 0; i < count && i < targets_.size(); ++i) {
    NodePtr n = targets_[i].lock();
    if (!n || !n->HasActions()) {
      compact = true;
      continue;
    }
    n->StepActions(dt);
  }
  if (compact) {
    std::erase_if(targets_, [](const WeakNodePtr& w) {
      NodePtr n = w.lock();
      if (!n) return true;
      if (!n->HasActions()) {
        n->MarkActionsUnregistered();
        return true;
      }
      return false;
    });
  }
}

void ActionManager::Clear() {
  for (const auto& w : targets_)
    if (NodePtr n = w.lock()) n->MarkActionsUnregistered();
  targets_.clear();
}

}  // namespace engine
