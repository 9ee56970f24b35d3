// The wave rewind.
#pragma once

#include <functional>

#include "engine/Log.h"

class TimeBack {
 public:
  static TimeBack& GetInstance();
  // Takes the first snapshot of the battle.
  void StartRecord();

 private:
  TimeBack() = default;
};

// Calls of the rewind's offer that joins later. The default writes a log line naming the call;
// the owning module replaces it when it loads, tests replace it to observe.
struct TimeBackSeams {
  // The replay alert after a failed goal: reason 2 is a failed quest.
  std::function<void(int reason)> DialogBox_RePlaying_Auto;
};
inline TimeBackSeams TimeBack_DefaultSeams() {
  TimeBackSeams s;
  s.DialogBox_RePlaying_Auto = [](int reason) {
    engine::Log("DialogBox_RePlaying_Auto(%d)", reason);
  };
  return s;
}
inline TimeBackSeams& TimeBack_Seams() {
  static TimeBackSeams s = TimeBack_DefaultSeams();
  return s;
}
inline void TimeBack_ResetSeams() { TimeBack_Seams() = TimeBack_DefaultSeams(); }
