#include "Fruit.h"

#include "Main.h"

std::optional<TryOutInfo> g_TryOutInfo;

void Fruit_OnLoad() { Load("Enum"); }
