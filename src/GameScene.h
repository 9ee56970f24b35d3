// The script side of the battle scene: its pause switch, hero skill and tower reveal, and the
// host's progress queries.
#pragma once

#include <string>

// The battle's pause switch. Without a battle scene nothing happens. Every call is reported to
// the host ("interrupt", "pause"/"resume", "1"), also when the state does not change; a resume
// while a tutorial is current is refused; otherwise the scene's pause flag is set (with a log
// line) and the boss plane's actions follow it.
void GameScene_SetPause(bool pause);
// Fires the hero's skill when it can be paid.
void GameScene_UseAnimSkill();
// Reveals the battle's towers with their build-spot tips.
void GameScene_ShowTower();

// Host-callable queries: each answers at once through the host's matching Set... method.
void GameScene_GetHeroLvl(const std::string& heroType);
void GameScene_GetEquipLvl(const std::string& equipType);
void GameScene_GetPassCount();
void GameScene_GetTotalStar();
void GameScene_GetChapterType(const std::string& chapterIdText);

void GameScene_OnLoad();
