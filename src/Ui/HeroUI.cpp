#include "HeroUI.h"

#include "Main.h"

void OpenHeroUI() { gamelog("HeroUI::OpenHeroUI: the partner list is not built yet"); }
