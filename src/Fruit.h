// The script side of the battle's pick-ups (fruits): how a pick-up pops in, blinks before it
// expires and is removed, and what taking one does. Honey and time bonuses fly to the HUD, hero
// items fly to a hero tower that has room for them, gift bags open the drop-gift popup and
// try-out pick-ups open the try-out popup (TryOut.h). Easter eggs are switched off.
//
// A pick-up's slots: 0 = 1 once taken; 1 = 0 for gift bags; 4 = 1 while an obstacle's "AddTime"
// waits for its automatic collection (taking any pick-up clears it). Its HP and max HP hold the
// x and y of its home point.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Building.h"
#include "Native.h"
#include "TryOut.h"
#include "engine/Geometry.h"
#include "native/Fruit.h"

// A pick-up in flight: the object id of the hero tower it flies to (0: none) and its type.
struct FlyingFruit {
  int Animal = 0;
  std::string Type;
};
// The pick-ups in flight by their object id; emptied at battle set-up and by the wave rewind.
extern std::map<int, FlyingFruit>& g_FlyingFruit;

// g_AddTime (seconds the "AddTime" pick-up adds) lives with the obstacles: Building.h.

// ---- battle layer callbacks ----

// Names of a gift bag's glow and touch hint on the pick-up's sprite.
inline constexpr const char* kFruitGlowName = "FruitGlow";
inline constexpr const char* kFruitTouchHintName = "FruitTouchHint";

// A pick-up was created: a gift bag gets its glow (and, early in chapter 1 on goal 1, a touch
// hint); every pick-up pops in; its appearance is counted by the statistics.
void Fruit_OnCreate(const native::FruitPtr& fruit);
// 10 s before the end of its life: the model blinks 20 times over 10 s.
void Fruit_OnTime3(const native::FruitPtr& fruit);
// The end of its life: removed unless taken.
void Fruit_OnTimeout(const native::FruitPtr& fruit);

// ---- taking ----

// Takes the pick-up of that id (a tap, an automatic opening or collection, the rewind, a
// tutorial step). Nothing (logged) for an id that is gone or a pick-up already in flight.
void Fruit_OnSelected(int fruitId);

// The result of the hero search for a hero item: the hero tower's object id (0: none) and
// whether any hero stands on the map.
struct FruitTarget {
  int heroId = 0;
  bool anyHero = false;
};
// Among the hero towers, the nearest (below 10000 px) with room for one more item of the
// pick-up's type (held plus in flight below g_MaxFruit, all items below g_MaxTotalFruit); when
// none has room the last hero tower of the tower table.
FruitTarget Fruit_FindAnimal(const GameObject& fruit);
// Items in flight to the hero that still exist; of one type when given.
int Fruit_GetFlyingFruitCountToAnimal(int heroId,
                                      const std::optional<std::string>& type = std::nullopt);
// A floating tip above the hero: size 28, white, a 2-px outline in (91, 56, 7), 40 px above its
// sprite's origin.
void Fruit_AddTip(const GameObject& hero, const std::string& text);
// Honey pick-ups in flight that still exist.
int Fruit_GetFlyingHoneyCount();
// g_MaxHoney, plus 1 with the record's more-honey right.
int GetMaxHoney();

// ---- easter eggs (switched off) ----

struct EggSettings {
  bool IsOpen = false;
  std::vector<int> Thresholds;         // counts at which an egg drops
  std::map<std::string, int> Counter;  // per egg type
};
extern EggSettings& EggConfig;
// Drops an egg at the point once its counter passes a threshold; nothing while IsOpen is false.
void Egg_Drop(const std::string& eggType, engine::Vec2 point);
// Clears the egg counters (each battle intro).
void SetEggConfig();

void Fruit_OnLoad();
// Back to the module's first state (the game's one reset calls it).
void Fruit_Reset();
