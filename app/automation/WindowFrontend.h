// A script's frames in a desktop window (builds with the renderer only): window events, one
// director step drawn through the render hook, and a pause that holds about 60 frames a second.
#pragma once

#include <chrono>

#include "automation/ScriptRunner.h"

namespace render {
class Window;
}

namespace automation {

// The window's focus hook: losing the focus writes what the save record holds unwritten and
// pauses a running battle through the game's own pause switch (the HUD shows it paused; its
// pause button resumes). Nothing is paused outside a battle, in the intro's count-down, once the
// battle is decided, when it is paused already, or when the focus comes back.
void PauseBattleOnFocusLoss(bool focused);

class WindowFrontend : public Frontend {
 public:
  // Draws every director step into `window` while it lives (the director's render hook); the
  // window must outlive the frontend. Without `paced` the frames run as fast as they can.
  explicit WindowFrontend(render::Window& window, bool paced = true);
  ~WindowFrontend() override;
  WindowFrontend(const WindowFrontend&) = delete;
  WindowFrontend& operator=(const WindowFrontend&) = delete;

  // False (logged) once the window has been closed.
  bool StepFrame() override;
  // Draws the current frame once more, without advancing the game, and keeps that picture: the
  // design surface at the window's size in pixels.
  bool Screenshot(const std::string& path) override;

 private:
  void Pace();

  render::Window& window_;
  bool paced_;
  std::chrono::steady_clock::time_point next_;
};

}  // namespace automation
