// Fort levels: the enemy fort that the towers attack, and the flying boss "FlyRastok" that a wave
// sends over it. While the flying boss is out it holds the fort's hit points and covers the fort;
// on each of its moves it drops a net on a tower ("Net") or a monster maker onto a maker point;
// after its last move it flies away and hands its hit points back. Destroying the fort, or
// killing the flying boss, ends the battle through the level goals.
//
// Scene ids: the fort's (SetFortId) and the flying boss's while it is out (SetFlyBossId, else 0).
// Object slots: a net's slot 0 is the id of the tower it holds (0 none); a monster maker's slots
// 0, 2, 3, 4 are seconds between spawns, monsters left, base HP and speed.
#pragma once

#include <functional>

#include "Native.h"
#include "native/Building.h"

// The flying boss's current aim tip: a scene-effect tag on the map layer, -1 none.
extern int& g_AimTipEffectTag;

// ---- native callbacks ----

// False while a flying boss is out, else true: the fort may be chosen as the towers' target.
bool Fort_IsCanSelect();
// Chooses move `move`'s target (a tower, or a monster-maker point) and the off-map start point.
void Fort_BossPrepareSkill(const native::GameObjectPtr& flyBoss, int move);
// Drops a net or a monster maker at the move's target.
void Fort_BossExecuteSkill(const native::GameObjectPtr& flyBoss, int skillType, int move);
// The flying boss leaves: its hit points go back to the fort, which can be attacked again.
void Fort_OnBossFlyAway(const native::GameObjectPtr& flyBoss);
void Fort_BossTimeout(const native::GameObjectPtr& flyBoss);
// A monster maker spawns one monster of its type name at its position.
void Fort_OnCreateMonster(const native::GameObjectPtr& maker);

// ---- routines of the battle's object callbacks ----

// The HUD bar "Hp" shows the flying boss's hit points while it is out, else the fort's.
void Fort_OnDamage(const GameObject& object);
// The fort was created: the scene keeps its id; the level data's "FortHP" (above 0) sets its HP.
void Fort_OnCreateFort(GameObject& fort);
// A flying boss was spawned by a wave (object id).
void Fort_OnCreateFlyBoss(int flyBossId);
// The fort or the flying boss was destroyed before the result was known: the goals decide.
void Fort_OnDestroy(const GameObject& object);
// A net was destroyed: the tower it held works again.
void Fort_OnDestroyNet(const GameObject& net);
// After a wave rewind: the aim tip goes and the HUD bar is refreshed.
void Fort_OnTimeback();

// ---- helpers shared with the boss's nets ----

// Adds a building made by the game to the battle, with an HP bar when it has hit points.
void Fort_AddBuildingToBattle(const native::BuildingPtr& building);
// Sets the tiles that the building covers to the tile kind `phy` (EPhy).
void Fort_SetBuildingPhy(const native::Building& building, int phy);

void Fort_OnLoad();
// Back to the module's first state (the game's one reset calls it).
void Fort_Reset();
