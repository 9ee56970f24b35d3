#include "TimeBack.h"

#include "Main.h"

TimeBack& TimeBack::GetInstance() {
  static TimeBack t;
  return t;
}

void TimeBack::StartRecord() { gamelog("TimeBack::StartRecord"); }
