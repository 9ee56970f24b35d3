#include "Fruit.h"

#include "Main.h"

std::optional<TryOutInfo> g_TryOutInfo;
FlyingFruit g_FlyingFruit;

void Fruit_OnLoad() { Load("Enum"); }
