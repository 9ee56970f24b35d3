#include "TimeBack.h"

TimeBack& TimeBack::GetInstance() {
  static TimeBack t;
  return t;
}

void TimeBack::StartRecord() {}
