// The script side of the battle's buildings: obstacles that block their tiles and may be shot
// down for money, releasing a tower or a pick-up drawn from a weighted spawn list; cages whose
// released tower becomes buildable; bear caves whose income the battle layer pays from two script
// slots; the nets thrown on towers and the fort of fort levels.
//
// Spawn list: entries separated by "#", each "Type,Level,Weight". Type is a tower or pick-up
// type; Level the released tower's level (for the pick-up "AddTime" the seconds it adds); Weight
// a positive whole number. Pieces are split with Util::SplitString, so empty fields drop out and
// shift the later ones; entries with fewer than three fields are ignored.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Native.h"
#include "native/Building.h"
#include "native/ConfigNode.h"

// Seconds of the last "AddTime" pick-up released by an obstacle (0 when the module loads); the
// pick-up adds them to the boss time when it is taken.
extern int& g_AddTime;

// Script slot of an "AddTime" pick-up that holds 1 while it waits for its automatic pick-up.
inline constexpr int kAddTimeWaitSlot = 4;
// Seconds after its release at which an "AddTime" pick-up takes itself.
inline constexpr float kAddTimeAutoPickSeconds = 1.f;

// ---- battle layer callback ----

// A building of the battle was created: it joins the native update, its tiles become Block, a
// bear cave gets its income amount (slot 0) and interval (slot 1), and the fort is handed on.
void Building_OnCreate(const native::BuildingPtr& building);

// ---- routines for the battle ----

// The centres of the tiles the building covers, in walk order: the tile under the building's
// position for a building of at most 1 x 1; otherwise row by row (rows upwards from the covered
// area's bottom-left corner, columns left to right). The corner is the extra numbers "x" and "y"
// when the building has them, else it follows from the building's position (the area's centre).
std::vector<engine::Vec2> Building_GetTilePoints(const GameObject& building);
// Sets the tile kind (EPhy) of every tile the building covers. `point` is not used.
void Building_SetPhyProp(const GameObject& building, int kind,
                         std::optional<engine::Vec2> point = std::nullopt);
// The destruction of an obstacle: its sound, its money (counted as earned), its tiles freed; a
// net hands its tower back and stops there; any other obstacle releases the contents of its
// spawn lists.
void Building_OnDestroy(GameObject& building);

// One entry of a spawn list.
struct SpawnEntry {
  std::string Type;
  int Level = 0;
  int Weight = 0;
};
// The entries that count: three fields or more, a whole positive weight (others are logged and
// left out). The level reads 0 when it is no whole number.
std::vector<SpawnEntry> Building_ParseSpawnList(const std::string& list);
// Draws r uniformly from 1 to the weights' sum and gives the first entry whose running sum
// reaches r; nothing (logged) for a list without an entry that counts.
std::optional<SpawnEntry> Building_DrawSpawnList(const std::string& list);
// Draws one entry of the list and releases it at `point`: a tower (free, no stamina owed; a cage
// makes a hidden type buildable) or a pick-up. Answers the released object's id, or 0.
int Building_CreateObject(const GameObject& building, const std::string& list, engine::Vec2 point);

// True when every building on the map other than "Fort", "Net" and "Net2" carries CantBeAttack:
// no obstacle that can be shot down is left. False outside a battle.
bool Building_IsAllClear();
// The building configuration of that type name, or nothing.
native::ConfigNodePtr Building_GetConfigByType(const std::string& typeName);

void Building_OnLoad();
// Back to the module's first state (the game's one reset calls it).
void Building_Reset();
