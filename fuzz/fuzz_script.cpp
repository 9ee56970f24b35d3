// Any text as an automation script: the reader checks it whole or refuses it with a message that
// names a line; an accepted short script then runs headless over a small screen (no files are
// written: scripts with screenshots or dumps are only read).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "automation/ScriptRunner.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "ui/Button.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::SetLogCapture(true);
  engine::ClearCapturedLog();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  automation::ScriptRunner runner;
  if (!runner.LoadText(text, "fuzz.txt")) {
    if (runner.GetError().rfind("fuzz.txt", 0) != 0) __builtin_trap();
    return 0;
  }
  int frames = 0;
  int line = 0;
  for (const automation::Command& c : runner.GetCommands()) {
    if (c.line <= line) __builtin_trap();
    line = c.line;
    if (c.seconds < 0 || c.seconds > automation::kMaxSeconds) __builtin_trap();
    if (c.kind == automation::Command::Kind::Screenshot ||
        c.kind == automation::Command::Kind::Dump)
      return 0;
    frames += automation::FramesFor(c.seconds) + 2;
  }
  if (frames > 600) return 0;

  auto& director = engine::Director::GetInstance();
  director.Reset();
  auto scene = engine::Scene::Create();
  auto center = ui::Widget::Create();
  center->SetName("Center");
  auto button = ui::Button::Create();
  button->SetName("Button_Start");
  button->SetContentSize({120, 60});
  button->SetPosition({480, 320});
  center->AddChild(button);
  scene->AddChild(center);
  director.RunWithScene(scene);
  const int rc = runner.RunHeadless();
  if (rc != 0 && runner.GetError().empty()) __builtin_trap();
  director.Reset();
  return 0;
}
