// The hero table: the heroes in display order, each obtained from the start, for cookies or
// through its goods. The partner list and detail panel read more of a row; the level preview and
// the result screen need only these fields.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct HeroRow {
  std::string towerType;
  std::optional<int> buyDiamond;  // price in cookies
  bool byGoods = false;           // obtained only through goods 1012
  int topLevel = 10;              // entries of the skill table
};

extern const std::vector<HeroRow> HeroConfig;

// The 1-based position of the hero in HeroConfig, or nothing.
std::optional<int> HeroConfig_IndexOf(const std::string& type);
