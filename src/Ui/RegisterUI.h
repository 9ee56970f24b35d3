// The daily sign-in popup.
#pragma once

// 0 at first; 1 once the sign-in popup opened by itself; 2 once the player opened it with its
// button or the novice-gift popup opened.
extern int& g_IsClick;

// Back to the module's first state (the game's one reset calls it).
void RegisterUI_Reset();
