// The debug cheat panel of a battle.
#pragma once

bool CheatIsOpend();
void CheatOpen();
void CheatClose();

void Cheat_OnLoad();
