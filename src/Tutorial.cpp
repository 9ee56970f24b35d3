#include "Tutorial.h"

#include "Main.h"

namespace {
struct TutorialState {
  const TutorialRow* g_CurTutorial = nullptr;
};
TutorialState g_State;
}  // namespace

const TutorialRow*& g_CurTutorial = g_State.g_CurTutorial;
void Tutorial_Reset() { g_State = {}; }

// The catalogue is empty so far: no tutorial is ever due, and none has a row to start.
void Tutorial_GlobalRun() {}

bool Tutorial_Trigger(const std::string& name) {
  gamelog("Tutorial_Trigger(%s): no such tutorial", name.c_str());
  return false;
}

void Tutorial_OnLoad() {}
