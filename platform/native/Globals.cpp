/*
 * Passes the battle layer's pause switch on to the director's scheduler.
 */
#include "native/Globals.h"

#include "engine/Director.h"

namespace native {

void SchedulerSetPause(bool hold) {
  engine::Director::GetInstance().GetScheduler().SetBattlePause(hold);
}

}  // namespace native
