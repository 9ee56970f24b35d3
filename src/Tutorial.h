// The tutorial runner.
#pragma once

#include <string>

// A row of the tutorial catalogue.
struct TutorialRow {
  std::string name;
};

// The tutorial that runs now, or nothing. While it is set popups open without their entrance
// animation, the battle's pause switch refuses to resume and the back key does nothing.
extern const TutorialRow*& g_CurTutorial;

// The ticker, run every 0.5 s from start-up for the life of the app: runs the current
// tutorial's step, or makes the first due global tutorial current.
void Tutorial_GlobalRun();
// The battle tick's tutorial step (the battle layer calls it every frame of a battle): runs the
// current tutorial, or starts the first due one of the level's "Tutorial" list.
void Tutorial_Run();
// Starts the named tutorial now when it may start; true when it did.
bool Tutorial_Trigger(const std::string& name);

// The money hint's speech bubble on the battle HUD, holding `text`; `nearCentre` picks the
// placement near the screen's centre. Del removes it.
struct RichText;
void TutorialTooMuchMoney_Create(const RichText& text, bool nearCentre);
void TutorialTooMuchMoney_Del();

void Tutorial_OnLoad();
// Back to the module's first state (the game's one reset calls it).
void Tutorial_Reset();
