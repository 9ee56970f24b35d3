#include "TimeBack.h"

#include "Main.h"

namespace {

TimeBackSeams MakeDefaultSeams() {
  TimeBackSeams s;
  s.Restart = [] { gamelog("TimeBack:Restart"); };
  s.DialogBox_RePlaying_Auto = [](int reason) { gamelog("DialogBox_RePlaying_Auto(%d)", reason); };
  return s;
}

TimeBackSeams g_TimeBackSeams = MakeDefaultSeams();

}  // namespace

TimeBackSeams& TimeBack_Seams() { return g_TimeBackSeams; }
void TimeBack_ResetSeams() { g_TimeBackSeams = MakeDefaultSeams(); }

TimeBack& TimeBack::GetInstance() {
  static TimeBack t;
  return t;
}

void TimeBack::StartRecord() { gamelog("TimeBack::StartRecord"); }

void TimeBack::Restart() { g_TimeBackSeams.Restart(); }
