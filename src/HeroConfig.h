// The hero and equipment tables: the heroes (and the equipment) in display order, each obtained
// from the start, for cookies or through its goods, with the cookie cost of every level and the
// texts of the partner list, the equipment list and their detail panels.
#pragma once

#include <optional>
#include <string>
#include <vector>

// One level of a hero's skill or of an equipment: the cookies that raise it from the level below
// to this one (the first level has none).
struct SkillLevel {
  std::optional<int> lvlUpMoney;
};

struct HeroRow {
  std::string towerType;
  int star = 1;                   // star images on its card
  std::optional<int> buyDiamond;  // price in cookies
  bool byGoods = false;           // obtained only through goods (1012 heroes, 1011 equipment)
  int isNew = 0;                  // 1: the new badge on the card (and the hero panel)
  // Heroes: the blurb, the skill's name in corner brackets and what the skill does.
  std::string heroInfo;
  std::string skillName;
  std::string skillInfo;
  // Equipment: attack and range as filled boxes out of ten, bullets as images, the extra ability.
  int powerValue = 0;
  int rangeValue = 0;
  int bulletValue = 0;
  std::string extraSkillInfo;
  // Entry n belongs to level n; the number of entries is the top level.
  std::vector<SkillLevel> skillValue;
  std::string sprName;  // name-card image under g_UiKitPath (the battle's try-out offer)

  int TopLevel() const { return static_cast<int>(skillValue.size()); }
  // The cookies that raise the row to `level`; nothing for level 1, a level past the top or one
  // below 1.
  std::optional<int> LvlUpMoney(int level) const;
};

// A table: its rows in display order and the display factor of the detail panel's value.
struct HeroTable : std::vector<HeroRow> {
  double ShowRat = 1;
};

// The heroes; ShowRat scales the aura percentage.
extern const HeroTable HeroConfig;
// The equipment ("Equip4" through goods 1011); ShowRat scales the attack value "Power".
extern const HeroTable EquipConfig;
// The row of that type in the table, or null.
const HeroRow* HeroConfig_Find(const std::vector<HeroRow>& table, const std::string& type);
// The row at a 1-based position of the table, or null.
const HeroRow* HeroConfig_Row(const std::vector<HeroRow>& table, int row);

// The 1-based position of the hero in HeroConfig, or nothing.
std::optional<int> HeroConfig_IndexOf(const std::string& type);
// The 1-based position of the equipment in EquipConfig, or nothing.
std::optional<int> EquipConfig_IndexOf(const std::string& type);
