/*
 * Runs a script's frames in a desktop window; a build without the renderer compiles none of it.
 * The constructor hooks the window's drawing into the director, so StepFrame pumps the window's
 * events, steps the director, which draws through that hook, and then lets Pace wait for the
 * frame's deadline. The destructor clears both hooks, because the render hook keeps a bare pointer
 * to the window.
 */
#if PW_AUTOMATION_HAS_RENDER

#include "automation/WindowFrontend.h"

#include <memory>
#include <optional>
#include <thread>

#include "engine/Director.h"
#include "engine/Log.h"
#include "render/Window.h"

namespace automation {

using engine::Director;

WindowFrontend::WindowFrontend(render::Window& window, bool paced)
    : window_(window), paced_(paced), next_(std::chrono::steady_clock::now()) {
  render::Window* shown = &window_;
  window_.SetFocusHook(PauseBattleOnFocusLoss);
  Director::GetInstance().SetRenderHook(
      [shown](engine::Scene& scene) { shown->DrawFrame(&scene); });
}

WindowFrontend::~WindowFrontend() {
  Director::GetInstance().SetRenderHook(nullptr);
  window_.SetFocusHook(nullptr);
}

bool WindowFrontend::StepFrame() {
  if (!window_.PumpEvents()) {
    engine::Log("automation: the window was closed");
    return false;
  }
  Director& director = Director::GetInstance();
  director.Step(kFrameStep);
  // The render hook takes a scene by reference, so with none running the window is drawn from
  // here.
  if (!director.GetRunningScene()) window_.DrawFrame(nullptr);
  if (paced_) Pace();
  return true;
}

bool WindowFrontend::Screenshot(const std::string& path) {
  // The answer comes back through a shared slot, so a callback left behind holds nothing stale.
  auto result = std::make_shared<std::optional<bool>>();
  window_.RequestScreenshot(path, [result](bool ok) { *result = ok; });
  const engine::ScenePtr scene = Director::GetInstance().GetRunningScene();
  window_.DrawFrame(scene.get());
  return result->value_or(false);
}

void WindowFrontend::Pace() {
  using Clock = std::chrono::steady_clock;
  // Deadlines follow one another, not the clock, so a frame 5 ms late is made up by a shorter wait
  // next time.
  next_ += std::chrono::microseconds(16667);
  const Clock::time_point now = Clock::now();
  if (now < next_)
    std::this_thread::sleep_until(next_);
  else if (now - next_ > std::chrono::milliseconds(250))
    next_ = now;  // far behind (a stall): do not race to catch up
}

}  // namespace automation

#endif  // PW_AUTOMATION_HAS_RENDER
