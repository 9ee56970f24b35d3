// The daily sign-in popup. What the goods grants call here (ClickRegister) is declared in Hud.h.
#pragma once

#include "Hud.h"

// 0 at first; 1 once the sign-in popup opened by itself; 2 once the player opened it with its
// button or the novice-gift popup opened.
extern int g_IsClick;
