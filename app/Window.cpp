/*
 * Opens a desktop window and hands it to one of three drivers: the plain frame loop, a loaded
 * script or the autoplay. The last two reach the window through a front end and pass on their
 * driver's exit code.
 */
#include "Window.h"

#include "automation/Autoplay.h"
#include "automation/ScriptRunner.h"
#include "automation/WindowFrontend.h"
#include "engine/Log.h"
#include "render/Window.h"

int RunWindowed(int frames) {
  auto window = render::Window::Open();
  if (!window) {
    engine::Log("pinewold: cannot open a window");
    return 1;
  }
  window->SetFocusHook(automation::PauseBattleOnFocusLoss);
  const int ran = render::RunLoop(*window, frames);
  engine::Log("pinewold: ran %d frames in a window", ran);
  return 0;
}

int RunWindowedScript(automation::ScriptRunner& runner) {
  auto window = render::Window::Open();
  if (!window) {
    engine::Log("pinewold: cannot open a window");
    return 1;
  }
  automation::WindowFrontend frontend(*window);
  return runner.Run(frontend);
}

int RunWindowedAutoplay(const automation::AutoplayTarget& target, const std::string& screenshots) {
  auto window = render::Window::Open();
  if (!window) {
    engine::Log("pinewold: cannot open a window");
    return 1;
  }
  automation::WindowFrontend frontend(*window);
  // Level id 0 stands for every level; that run takes only the goal, so the screenshot folder goes
  // unused.
  return target.levelId == 0 ? automation::RunAutoplayAll(frontend, target.goal)
                             : automation::RunAutoplay(frontend, target, screenshots);
}
