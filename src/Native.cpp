/*
 * Reports the build type and passes the battle-timer hold to the director's scheduler.
 */
#include "Native.h"

#include "engine/Director.h"

bool IsDebug() {
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

void SchedulerSetPause(bool pause) {
  engine::Director::GetInstance().GetScheduler().SetBattlePause(pause);
}
