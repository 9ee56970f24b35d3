#include "GameObject.h"

#include "Main.h"

void GameObject_OnLoad() { Load("Enum"); }
