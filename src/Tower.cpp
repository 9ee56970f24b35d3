#include "Tower.h"

#include "Main.h"

void Tower_OnLoad() { Load("Enum"); }
