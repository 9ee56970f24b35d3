// The partner list, the hero detail panel and the item-gain overlay of a hero just bought. What
// the modules call here (InfoUI, ShowTips, UpdateDate) is declared in Hud.h.
#pragma once

#include "Hud.h"

// Opens the partner list (the hero screen) as the popup.
void OpenHeroUI();
