#include "Tutorial.h"

#include "CompLabel.h"
#include "Main.h"
#include "native/Callbacks.h"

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
void Tutorial_Run() {}

bool Tutorial_Trigger(const std::string& name) {
  gamelog("Tutorial_Trigger(%s): no such tutorial", name.c_str());
  return false;
}

void TutorialTooMuchMoney_Create(const RichText& text, bool nearCentre) {
  std::string all;
  if (text.Context)
    for (const RichSegment& seg : *text.Context) all += seg.Txt.value_or("");
  gamelog("TutorialTooMuchMoney_Create(%d, %s): the money hint's bubble is not built yet",
          nearCentre ? 1 : 0, all.c_str());
}

void TutorialTooMuchMoney_Del() {
  gamelog("TutorialTooMuchMoney_Del: the money hint's bubble is not built yet");
}

void Tutorial_OnLoad() { native::GetCallbacks().Tutorial_Run = Tutorial_Run; }
