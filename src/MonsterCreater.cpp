#include "MonsterCreater.h"

#include "Main.h"

void MonsterCreater_OnLoad() { Load("Enum"); }
