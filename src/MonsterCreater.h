// The script side of the battle's wave generator: the entrance's movements as waves start, spawn
// and end, the wave texts and count-downs between waves, the boss's arrival by plane, and the
// per-wave steps (HUD, rewind snapshot, the towers' wave income).
#pragma once

#include <string>

#include "native/Callbacks.h"

void MonsterCreater_BeginCreateMonster(int unused);
void MonsterCreater_OnCreateMonster(const native::MonsterPtr& monster);
void MonsterCreater_OnCreateBoss();
void MonsterCreater_OnNewTypeMonster(const std::string& monsterType, const std::string& soundKey);
void MonsterCreater_OnOnRoundMonsterFinish();
void MonsterCreater_OnOneRoundFinish(float secondsToNext, int unused);
void MonsterCreater_OnRoundChanged(int wave);

// Fills the battle layer's wave and monster callbacks.
void MonsterCreater_OnLoad();
