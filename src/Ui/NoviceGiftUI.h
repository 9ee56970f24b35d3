// The novice gift popup. What the modules call here (openNoviceGiftUI) is declared in Hud.h.
#pragma once

#include "Hud.h"
