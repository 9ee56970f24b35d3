// The equipment list, the equipment detail panel and the item-gain overlay of equipment just
// bought. What the modules call here (ShowTips, UpdateData) is declared in Hud.h.
#pragma once

#include "Hud.h"
