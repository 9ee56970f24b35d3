// A plain player's spending rule, shared by the autoplay (which carries it out through touches on
// the real screens) and the content tests (which carry it out on the simulation directly): spend
// the money on the tower or upgrade that adds the most damage over the monsters' road per coin.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "native/GameScene.h"

namespace automation {

// What a tower of a type does at a level, from the tower configuration (zeros when unknown).
struct TowerFigures {
  int money = 0;    // the price of this level (build price at level 1, upgrade price above)
  float range = 0;  // px
  float dps = 0;    // damage per second
};
TowerFigures TowerFiguresOf(const std::string& type, int level);

// One thing to buy.
struct SpendChoice {
  enum class Kind { Build, Upgrade };
  Kind kind = Kind::Build;
  std::string towerType;  // Build: the type to build
  engine::Vec2 at;        // Build: the free tile's centre; Upgrade: the tower's position (map)
  int towerId = 0;        // Upgrade: the tower's object id
  int cost = 0;
  float value = 0;  // damage per second over the road, per coin
};

struct SpendRules {
  // Types the player may build (the hero and hidden types are left out by the caller).
  std::vector<std::string> offered;
  // Tiles the player has given up on (a build there did not happen).
  std::vector<native::Tile> avoid;
  // The highest level an upgrade may reach.
  int topLevel = 3;
  // On a fort level: the fort's position, counted as three tiles of road once `fortAfter` towers
  // stand (towers then have the road guarded and turn on the fort).
  std::optional<engine::Vec2> fort;
  int fortAfter = 4;
};

// The best thing to buy with the scene's money now, or nothing when nothing adds damage or the
// money covers nothing.
std::optional<SpendChoice> ChooseSpend(const native::GameScene& scene, const SpendRules& rules);

}  // namespace automation
