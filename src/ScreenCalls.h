// What modules of src/ call of the hero and equipment screens: the purchase overlays of the
// battle's try-out offer, the list refreshes after a goods grant, the detail panels of the
// battle's hero menu, and the level preview's flag that the battle set-up clears. The screens
// (src/Ui/HeroUI, src/Ui/EquipUI, src/Ui/ChooseLevelUI) define them.
#pragma once

#include <optional>
#include <string>

#include "ui/Widget.h"

namespace HeroUI {
// The purchase overlay: a fresh model of the hero riding the equipment in use, in its still pose,
// with "“" + the hero's name + "” 购买成功!".
void ShowTips(const std::string& heroType);
// Refreshes the cards of the open partner list after a change of ownership or of the hero in
// use; nothing when the open popup is not the partner list.
void UpdateDate();
// The hero detail panel of a HeroConfig row (absent: the hero in use), or nothing (logged) when
// the row does not exist or its layout cannot be read. Building it pauses a running battle. With
// backToList its close button opens the partner list again; without, it closes the panel and
// resumes the battle. The caller opens it as the popup.
ui::WidgetPtr InfoUI(std::optional<int> row = std::nullopt, bool backToList = true);
}  // namespace HeroUI

namespace EquipUI {
// The purchase overlay: the hero in use riding that equipment, with "“" + its name + "” 购买成功!".
void ShowTips(const std::string& equipType);
// Refreshes the cards of the open equipment list; nothing when it is not the open popup.
void UpdateData();
// The equipment detail panel of an EquipConfig row (absent: the equipment in use); as
// HeroUI::InfoUI.
ui::WidgetPtr InfoUI(std::optional<int> row = std::nullopt, bool backToList = true);
}  // namespace EquipUI

// Clears g_isLevelPreView, the level preview's mark that the hero or equipment screen was opened
// from it (the battle set-up and every other opener of those screens call it).
void ClearLevelPreView();
