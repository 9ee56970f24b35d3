// The script side of the battle's towers: prices (build, upgrade, sale, hero move), the build
// steps every new tower goes through, the level-up and its tip, the savings tower's income per
// wave, the weighted draw of a random tower, the selection look, scripted creation and removal,
// and the battle layer's tower callbacks.
#pragma once

#include <optional>
#include <string>

#include "Native.h"
#include "native/Tower.h"

// Model child tags of a tower.
inline constexpr int kTowerLvUpEffectTag = 111;
inline constexpr int kTowerBuildEffectTag = 112;
inline constexpr int kTowerSelectEffectTag = 888;
// Tag of the selected tower's range circle on the map layer.
inline constexpr int kTowerRangeTag = 11;

// ---- prices ----

// "Money" of level `level` (1-based) of the type; 0 for a missing type, "Levels" or entry.
int Tower_GetMoney(const std::string& type, int level);
// The next level's price below level 3, else 0.
int Tower_GetLvUpMoney(const GameObject& towerObj);
// The sale refund: 0.8 x the prices of levels 1..current, plus a MoneyBox's store, truncated.
int Tower_GetBackMoney(const GameObject& towerObj);
// "MoveCost" + fruits held x "FruitCost".
int Tower_GetMoveCost(const native::Tower& tower);

// ---- lookups ----

bool Tower_IsAnimal(const std::string& type);
// "Icon", or nothing for a missing type.
std::optional<std::string> Tower_GetIcon(const std::string& type);
std::string Tower_GetName(const std::string& type);
std::string Tower_GetDes(const std::string& type);
// The "Icon" of the type's "ShiPing", or nothing.
std::optional<std::string> ShiPing_GetIcon(const std::string& type);
void Tower_BombSound();
// The first tower on the map of that type, or null.
native::Tower* GameScene_GetTowerByTowerType(const std::string& type);
// The first tower on the map whose component is a hero, or null.
native::Tower* Tower_GetAnimalTower();

// ---- build, level-up, tips ----

// The build steps of a tower just put on the map; run exactly once per placement.
void Tower_OnBuild(native::Tower& tower, bool showEffect, bool isChange = false);
// The build ("build") or change ("Change") effect over the tower.
void Tower_ShowBuildEffect(native::Tower& tower, bool isChange = false);
// Shows or hides the display of the model's bone "hz".
void Tower_SetWeaponShow(GameObject& towerObj, bool visible);
// Raises the tower one level (nothing at level 3); the level is reported either way.
void Tower_LevelUp(GameObject& towerObj);
// Shows the level-up tip when the next level is affordable, clears it otherwise.
void Tower_CheckLvUpTip(GameObject& towerObj);
// A MoneyBox stores its income of a new wave.
void Tower_OnRoundChanged(native::Tower& tower, int wave);
// The type drawn for a random tower built at tile centre `point`, or nothing (logged): the build
// is then abandoned.
std::optional<std::string> Tower_GetRandomTower(engine::Vec2 point);
// A hero refreshes its aura buff on every tower in its aura.
void Tower_RefreshAOEBuff(native::Tower& hero);

// ---- selection ----

void Tower_Selected(native::Tower& tower);
void Tower_UnSelected(native::Tower* tower);

// ---- removal and scripted creation ----

void Tower_OnRemove(native::Tower& tower);
// Creates, places and builds a tower at a tile centre; its object id, or 0 outside a battle.
int Tower_Create(const std::string& type, int level, engine::Vec2 point);
void Tower_Remove(native::Tower& tower);

// ---- battle layer callbacks ----

void Tower_BeforeCreate(native::Tower& tower);
void Tower_OnCreate(const native::GameObjectPtr& towerObj, bool showEffect);
void Tower_InitOnBuild(native::Tower& tower);
void Tower_OnAttack(native::Tower& tower);

void Tower_OnLoad();
