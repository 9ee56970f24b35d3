// The daily sign-in popup. What the modules call here (ClickRegister, g_IsClick) is declared in
// Hud.h.
#pragma once

#include "Hud.h"
