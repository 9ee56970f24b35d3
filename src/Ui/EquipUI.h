// The equipment list, the equipment detail panel and the item-gain overlay of equipment just
// bought. What the modules call here (ShowTips, UpdateData) is declared in Hud.h.
#pragma once

#include "Hud.h"

struct EquipRow;

namespace EquipUI {
// The equipment detail panel of `row` (absent: the equipment in use); backToList: closing it
// reopens the equipment list. Nothing when there is no such row. The caller opens it as a popup.
ui::WidgetPtr InfoUI(const EquipRow* row = nullptr, bool backToList = true);
}  // namespace EquipUI

// Opens the equipment list (the equipment screen) as the popup.
void OpenEquipUI();
