/*
 * Holds the rows of the hero and equipment tables, the two searches over them and the cost of each
 * level. The position of a hero's row, counted from 1, is what HeroConfig_IndexOf returns, so
 * reordering the rows changes those numbers.
 */
#include "HeroConfig.h"

const std::vector<HeroRow> HeroConfig = {
    {"Bear1", std::nullopt, false, 10, 1, "card_bear1.png"},
    {"Bear2", 9800, false, 10, 2, "card_bear2.png"},
    {"Bear4", 19800, false, 10, 3, "card_bear4.png"},
    {"Bear3", std::nullopt, true, 10, 4, "card_bear3.png"},
    {"Bear5", 60000, false, 10, 5, "card_bear5.png"},
};

const std::vector<HeroRow> EquipConfig = {
    {"Equip1", std::nullopt, false, 10, 1, "card_equip1.png"},
    {"Equip2", 6800, false, 10, 2, "card_equip2.png"},
    {"Equip3", 16800, false, 10, 3, "card_equip3.png"},
    {"Equip4", std::nullopt, true, 10, 4, "card_equip4.png"},
    {"Equip5", 39800, false, 10, 5, "card_equip5.png"},
};

const HeroRow* HeroConfig_Find(const std::vector<HeroRow>& table, const std::string& type) {
  for (const HeroRow& row : table)
    if (row.towerType == type) return &row;
  return nullptr;
}

std::optional<int> HeroConfig_IndexOf(const std::string& type) {
  for (size_t i = 0; i < HeroConfig.size(); ++i)
    if (HeroConfig[i].towerType == type) return static_cast<int>(i + 1);
  return std::nullopt;
}

std::optional<int> HeroRow::LvlUpMoney(int level) const {
  // Levels 2..10: the first hero and the first equipment are cheaper.
  static const int kFirst[] = {1500, 2500, 3500, 4500, 5500, 6500, 7500, 8500, 10000};
  static const int kOther[] = {1800, 3000, 4200, 5400, 6600, 7800, 9000, 10200, 12000};
  // Keeps the index level - 2 inside the nine entries even if a row had a topLevel above 10. Level
  // 3 reads entry 1: 2500 for "Bear1", 3000 for "Bear2".
  if (level < 2 || level > topLevel || level > 10) return std::nullopt;
  const bool first = towerType == "Bear1" || towerType == "Equip1";
  return (first ? kFirst : kOther)[level - 2];
}
