// Functions that run on the main loop at an interval. An entry runs `fn(dt)` when at least
// `interval` seconds (0: every frame) have passed since it last ran, with dt the time since then.
// Entries marked as battle timers are held while the battle holds its timers (SetBattlePause):
// a held entry neither runs nor counts time. Entries bound to a node run only while that node is
// running and not paused, and go away with the node. Scheduling and unscheduling from inside a
// running function are safe: a new entry first runs on the next frame, an unscheduled one never
// runs again.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Node.h"

namespace engine {

using ScheduleId = uint64_t;

class Scheduler {
 public:
  // Returns the entry id (never 0).
  ScheduleId Schedule(std::function<void(float)> fn, float interval, bool battleTimer = false,
                      WeakNodePtr owner = {});
  void Unschedule(ScheduleId id);
  bool IsScheduled(ScheduleId id) const;

  // Holds (true) or releases (false) every battle timer.
  void SetBattlePause(bool hold) { battleHeld_ = hold; }
  bool IsBattlePaused() const { return battleHeld_; }

  void Update(float dt);
  // True while Update runs the due functions.
  bool IsUpdating() const { return updating_ > 0; }
  // Counts the calls of Update (the one running, while it runs); 0 before the first.
  uint64_t GetUpdateSerial() const { return updateSerial_; }
  void Clear();
  size_t Count() const;

 private:
  friend class Node;
  ScheduleId Add(std::function<void(float)> fn, float interval, bool battleTimer, WeakNodePtr owner,
                 bool unscheduledByOwner);
  struct Entry {
    ScheduleId id;
    std::function<void(float)> fn;
    double interval;
    double elapsed = 0;
    bool battle;
    bool owned;
    bool dead = false;
    bool unscheduledByOwner = false;  // the owner unschedules it when freed (Node::Schedule)
    WeakNodePtr owner;
    Node* ownerNode = nullptr;  // valid while `owner` has not expired
  };
  std::vector<Entry> entries_;
  std::vector<Entry> added_;
  ScheduleId nextId_ = 1;
  uint64_t updateSerial_ = 0;
  bool battleHeld_ = false;
  int updating_ = 0;
};

}  // namespace engine
