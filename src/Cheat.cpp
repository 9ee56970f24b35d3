#include "Cheat.h"

namespace {
bool g_open = false;
}

bool CheatIsOpend() { return g_open; }
void CheatOpen() { g_open = true; }
void CheatClose() { g_open = false; }

void Cheat_OnLoad() {}
