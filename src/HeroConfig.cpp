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
