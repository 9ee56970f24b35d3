// The script side of the battle scene: its pause switch, hero skill and tower reveal, and the
// host's progress queries.
#pragma once

#include <string>

// Pauses (true) or resumes (false) the running battle; does nothing without one.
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
