#include "EquipUI.h"

#include "Main.h"

namespace EquipUI {

ui::WidgetPtr InfoUI(const EquipRow* row, bool backToList) {
  (void)row;
  (void)backToList;
  gamelog("EquipUI::InfoUI: the equipment detail panel is not built yet");
  return nullptr;
}

void ShowTips(const std::string& equipType) {
  gamelog("EquipUI::ShowTips(%s): the equipment's item-gain overlay is not built yet",
          equipType.c_str());
}

void UpdateData() { gamelog("EquipUI::UpdateData: the equipment list is not built yet"); }

}  // namespace EquipUI

void OpenEquipUI() { gamelog("EquipUI::OpenEquipUI: the equipment list is not built yet"); }
