// The pinewold executable. Headless (the default for now): boots an empty scene, runs a few
// hundred fixed-step frames and exits 0. `--window` shows the running scene in a window instead.
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Director.h"
#include "engine/Log.h"
#if PW_HAS_WINDOW
#include "Window.h"
#endif

namespace {
struct Options {
  bool headless = true;
  int frames = 300;
  bool framesGiven = false;
};

bool ParseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--frames" && i + 1 < argc) {
      o.frames = std::atoi(argv[++i]);
      o.framesGiven = true;
#if PW_HAS_WINDOW
    } else if (a == "--window") {
      o.headless = false;
#endif
    } else {
      engine::Log("pinewold: unknown argument '%s'", a.c_str());
      return false;
    }
  }
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  Options opts;
  if (!ParseArgs(argc, argv, opts)) return 2;
  auto& director = engine::Director::GetInstance();
  director.RunWithScene(engine::Scene::Create());
#if PW_HAS_WINDOW
  if (!opts.headless) {
    const int rc = RunWindowed(opts.framesGiven ? opts.frames : 0);
    director.Reset();
    return rc;
  }
#endif
  int frames = 0;
  for (; frames < opts.frames && !director.IsEnding(); ++frames) director.Step(1.0f / 60.0f);
  engine::Log("pinewold: ran %d frames headless", frames);
  director.Reset();
  return 0;
}
