// The wave rewind.
#pragma once

#include <functional>

class TimeBack {
 public:
  static TimeBack& GetInstance();
  // Takes the first snapshot of the battle.
  void StartRecord();
  // Puts the battle back to the start of the current wave.
  void Restart();

 private:
  TimeBack() = default;
};

// Calls into the rewind that joins later. Each default writes a log line naming the call; the
// rewind replaces its member when it loads; tests replace members to observe the calls.
struct TimeBackSeams {
  std::function<void()> Restart;
};
TimeBackSeams& TimeBack_Seams();
// Back to the logging defaults.
void TimeBack_ResetSeams();
