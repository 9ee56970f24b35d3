// The level generator's own pieces, shared between its files.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "levelgen/LevelGen.h"

namespace levelgen {

std::string Lower(const std::string& s);

// The type names of the generated configuration trees, for checking the level description.
struct Catalogue {
  std::set<std::string> towers;  // ordinary towers, "Random" and "Bomb"
  std::set<std::string> heroes;  // Bear1..
  std::set<std::string> monsters;
  std::set<std::string> buildings;  // with their sizes below
  std::set<std::string> fruits;
  std::set<std::string> homes;
  struct Size {
    int w = 1, h = 1;
  };
  std::map<std::string, Size> buildingSize;
  std::map<std::string, int> buildingHp;
  std::map<std::string, double> monsterHp, monsterSpeed;
};

Catalogue MakeCatalogue(const Json& config);

// One tile in file rows (x right, y down from the top row).
struct Cell {
  int x = 0, y = 0;
  bool operator==(const Cell&) const = default;
  auto operator<=>(const Cell&) const = default;
};

// The steps from `from` to `to`, one tile at a time, never diagonally (both ends included when
// `from` is the first tile of `out`; `from` itself is not appended).
void WalkCells(std::vector<Cell>& out, Cell to);

// The corners of a tile path: its first tile, every tile where the direction changes, its last.
std::vector<Cell> Corners(const std::vector<Cell>& path);

// The levels, from the level description and the catalogue of the config description.
void GenerateLevels(const Json& levels, const Catalogue& catalogue, Generated& out);

// The chapter maps "Level/CMap<n>.tmx" from the "chapters" of the level description.
void GenerateChapterMaps(const Json& levels, const Catalogue& catalogue, Generated& out);

// Placeholder armatures for the model files that the generated trees ("Tower", "Monster", ...:
// the trees by file base name) and the config description's "models" name.
void GenerateModels(const Json& config, const Json& trees, Generated& out);

// Placeholder tones "res/sound/win32/<name>" for the sound files the generated trees name.
void GenerateSounds(const Json& trees, Generated& out);

// XML text with &, <, > and " escaped.
std::string XmlEscape(const std::string& s);

}  // namespace levelgen
