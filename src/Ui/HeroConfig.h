// The hero and equipment tables: the heroes (and the equipment) in display order, each obtained
// from the start, for cookies or through its goods. The partner list and detail panel read more
// of a row; the level preview, the result screen and the try-out popups need only these fields.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct HeroRow {
  std::string towerType;
  std::optional<int> buyDiamond;  // price in cookies
  bool byGoods = false;           // obtained only through goods (1012 heroes, 1011 equipment)
  int topLevel = 10;              // entries of the skill table
  int star = 1;                   // star images on its card
  std::string sprName;            // name-card image under g_UiKitPath
  // The cookies that raise the row to `level` (2..topLevel); nothing for level 1 and outside.
  std::optional<int> LvlUpMoney(int level) const;
};

extern const std::vector<HeroRow> HeroConfig;
// The equipment table, rows of the same fields ("Equip4" through goods 1011).
extern const std::vector<HeroRow> EquipConfig;
// The row of that type in the table, or null.
const HeroRow* HeroConfig_Find(const std::vector<HeroRow>& table, const std::string& type);

// The 1-based position of the hero in HeroConfig, or nothing.
std::optional<int> HeroConfig_IndexOf(const std::string& type);
