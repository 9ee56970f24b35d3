// Small services of the battle layer.
#pragma once

namespace native {

// True in debug builds (without NDEBUG), false in release builds.
constexpr bool IsDebug() {
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

// Holds (true) or releases (false) the battle timers of the engine scheduler.
void SchedulerSetPause(bool hold);

}  // namespace native
