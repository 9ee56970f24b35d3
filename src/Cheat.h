// The debug cheat panel of a battle (debug builds only): a code field whose codes change the
// battle, a list of each tower type's attacks and damage per wave so far, and an instant win.
//
// The panel is the running scene's child at tag kCheatPanelTag (draw order 10); at most one is
// open. Its list shows the statistics as they were when it opened. Codes (words split at spaces,
// case-sensitive): "AM <n>" adds n money as earned money; "AI" and "Bo" are known and do nothing;
// anything else does nothing. The confirm button runs the code, closes the panel and reloads
// every loaded module.
//
// Only builds with PW_CHEATS (Debug builds) have any of it: without it this header declares
// nothing and the module, its strings, the opening button and the debug keys are not compiled.
#pragma once

#ifdef PW_CHEATS

#include <string>
#include <vector>

#include "engine/Node.h"

// The panel's tag on the running scene.
inline constexpr int kCheatPanelTag = 10000;
// The instant-win button's tag and draw order on the HUD's root.
inline constexpr int kCheatWinButtonTag = 3000;

// A debug switch, false; while it is true the battle HUD gets an instant-win button when it is
// built (Cheat_AddWinButton).
extern bool& g_CheatOpen;

// True when the running scene has a child at kCheatPanelTag.
bool CheatIsOpend();
// Builds the panel and adds it to the running scene (an open one is replaced). Nothing (logged)
// without a running scene.
void CheatOpen();
// Removes the running scene's child at kCheatPanelTag.
void CheatClose();
// Runs a cheat code; true when the code was known and did its work.
bool CheatExe(const std::string& code);
// Wins the battle at once: the result becomes a win, then every obstacle but the fort, the nets
// and shielded ones is taken off the map. Nothing (logged) without a battle.
void CheatWin();

// The list lines of the panel: for every wave 0..50 with tower hits, "第w波:" and then one line
// per tower type "  Tower=<type> Attack=<n> Damage=<n>".
std::vector<std::string> Cheat_DamageLines();
// Adds the instant-win button ("通关点我", tag and draw order kCheatWinButtonTag, at (0, 30)) to
// the HUD root; a touch that ends on it runs CheatWin.
void Cheat_AddWinButton(const engine::NodePtr& hudRoot);

// The module has no set-up of its own; the battle start loads it in debug builds.
void Cheat_OnLoad();
// Back to the module's first state (the game's one reset calls it).
void Cheat_Reset();

#endif  // PW_CHEATS
