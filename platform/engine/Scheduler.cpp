#include "engine/Scheduler.h"

#include <algorithm>

#include "engine/Log.h"

namespace engine {
namespace {
// Intervals are compared with a little slack so that 30 steps of 1/60 s make 0.5 s.
constexpr double kSlack = 1e-6;
}  // namespace

ScheduleId Scheduler::Schedule(std::function<void(float)> fn, float interval, bool battleTimer,
                               WeakNodePtr owner) {
  return Add(std::move(fn), interval, battleTimer, std::move(owner), false);
}

ScheduleId Scheduler::Add(std::function<void(float)> fn, float interval, bool battleTimer,
                          WeakNodePtr owner, bool unscheduledByOwner) {
  if (!fn) {
    Log("Scheduler::Schedule: no function given");
    return 0;
  }
  Entry e;
  e.id = nextId_++;
  e.fn = std::move(fn);
  e.interval = interval < 0 ? 0 : interval;
  e.battle = battleTimer;
  if (NodePtr held = owner.lock()) {
    e.owned = true;
    e.ownerNode = held.get();
    e.unscheduledByOwner = unscheduledByOwner;
  } else {
    e.owned = false;
  }
  e.owner = std::move(owner);
  ScheduleId id = e.id;
  if (updating_ > 0)
    added_.push_back(std::move(e));
  else
    entries_.push_back(std::move(e));
  return id;
}

void Scheduler::Unschedule(ScheduleId id) {
  if (id == 0) return;
  for (auto* list : {&entries_, &added_}) {
    for (auto& e : *list) {
      if (e.id == id && !e.dead) {
        e.dead = true;
        if (updating_ == 0) std::erase_if(*list, [id](const Entry& x) { return x.id == id; });
        return;
      }
    }
  }
}

bool Scheduler::IsScheduled(ScheduleId id) const {
  for (const auto* list : {&entries_, &added_})
    for (const auto& e : *list)
      if (e.id == id && !e.dead) return true;
  return false;
}

void Scheduler::Update(float dt) {
  if (updating_ == 0) ++updateSerial_;
  ++updating_;
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.dead) continue;
    if (e.battle && battleHeld_) continue;
    if (e.owned) {
      // A node unschedules what it scheduled itself when it is freed.
      if (!e.unscheduledByOwner && e.owner.expired()) {
        e.dead = true;
        continue;
      }
      if (!e.ownerNode->IsRunning() || e.ownerNode->IsPaused()) continue;
    }
    e.elapsed += dt;
    if (e.elapsed + kSlack < e.interval) continue;
    float since = static_cast<float>(e.elapsed);
    e.elapsed = 0;
    // The function may schedule (goes to added_) or unschedule (marks dead): entries_ neither
    // grows nor shrinks while we are in here, so `e` and its closure stay valid. The owner lives
    // through the call: one with a parent is kept until the frame's end (see
    // Director::RetainUntilFrameEnd); one without is held here.
    if (e.owned && !e.ownerNode->GetParent()) {
      NodePtr hold = e.owner.lock();
      e.fn(since);
    } else {
      e.fn(since);
    }
  }
  --updating_;
  if (updating_ == 0) {
    std::erase_if(entries_, [](const Entry& e) { return e.dead; });
    for (auto& e : added_)
      if (!e.dead) entries_.push_back(std::move(e));
    added_.clear();
  }
}

void Scheduler::Clear() {
  if (updating_ > 0) {
    for (auto& e : entries_) e.dead = true;
    for (auto& e : added_) e.dead = true;
    return;
  }
  entries_.clear();
  added_.clear();
  battleHeld_ = false;
}

size_t Scheduler::Count() const {
  size_t n = 0;
  for (const auto* list : {&entries_, &added_})
    for (const auto& e : *list)
      if (!e.dead) ++n;
  return n;
}

}  // namespace engine
