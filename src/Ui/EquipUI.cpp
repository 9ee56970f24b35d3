#include "EquipUI.h"

#include "Main.h"

namespace EquipUI {

void ShowTips(const std::string& equipType) {
  gamelog("EquipUI::ShowTips(%s): the equipment's item-gain overlay is not built yet",
          equipType.c_str());
}

void UpdateData() { gamelog("EquipUI::UpdateData: the equipment list is not built yet"); }

}  // namespace EquipUI
