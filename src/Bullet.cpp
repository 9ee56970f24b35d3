#include "Bullet.h"

#include "Main.h"

void Bullet_OnLoad() { Load("Enum"); }
