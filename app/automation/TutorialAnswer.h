// How a player answers a tutorial's overlay, by touches only. The autoplay and the content tests'
// player both use it, so that both spend the same frames on a tutorial and act alike after it.
#pragma once

#include <functional>
#include <string>

#include "automation/ScriptRunner.h"

namespace automation {

class TutorialAnswerer {
 public:
  explicit TutorialAnswerer(Frontend& frontend) : frontend_(frontend) {}

  // When the running scene shows the tutorial layer, answers it once: taps the speech bubble's
  // continue label ("Tutorial_Continue", waiting a frame while the bubble grows), or presses at
  // the finger ("Tutorial_Finger") and slides 40 px up from it (the press answers a tap step, the
  // slide a slide-up step), or taps the screen's centre when the overlay shows neither; then lets
  // the next step show. Each tutorial met is named once through `say` ("tutorial Build"), and so
  // is every touch. True when the overlay was up (the caller's frame is spent); false when none
  // is up or the game ended.
  bool Answer(const std::function<void(const std::string&)>& say);

 private:
  bool Frames(int count);
  bool TapAt(engine::Vec2 world);

  Frontend& frontend_;
  std::string last_;  // the tutorial named last
};

}  // namespace automation
