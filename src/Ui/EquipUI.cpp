#include "EquipUI.h"

#include "Main.h"

void OpenEquipUI() { gamelog("EquipUI::OpenEquipUI: the equipment list is not built yet"); }
