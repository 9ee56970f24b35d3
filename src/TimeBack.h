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

// Calls into the rewind and its offer that join later. Each default writes a log line naming the
// call; the rewind replaces its member when it loads; tests replace members to observe the calls.
struct TimeBackSeams {
  std::function<void()> Restart;
  // The replay alert after a failed goal: reason 2 is a failed quest.
  std::function<void(int reason)> DialogBox_RePlaying_Auto;
};
TimeBackSeams& TimeBack_Seams();
// Back to the logging defaults.
void TimeBack_ResetSeams();
