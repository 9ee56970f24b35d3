// The wave rewind.
#pragma once

class TimeBack {
 public:
  static TimeBack& GetInstance();
  // Takes the first snapshot of the battle.
  void StartRecord();

 private:
  TimeBack() = default;
};
