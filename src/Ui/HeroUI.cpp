#include "HeroUI.h"

#include "Main.h"

namespace HeroUI {

ui::WidgetPtr InfoUI(const HeroRow* row, bool backToList) {
  (void)row;
  (void)backToList;
  gamelog("HeroUI::InfoUI: the hero detail panel is not built yet");
  return nullptr;
}

void ShowTips(const std::string& heroType) {
  gamelog("HeroUI::ShowTips(%s): the hero's item-gain overlay is not built yet", heroType.c_str());
}

void UpdateDate() { gamelog("HeroUI::UpdateDate: the partner list is not built yet"); }

}  // namespace HeroUI

void OpenHeroUI() { gamelog("HeroUI::OpenHeroUI: the partner list is not built yet"); }
