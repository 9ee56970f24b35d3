#include "HeroConfig.h"

const std::vector<HeroRow> HeroConfig = {
    {"Bear1", std::nullopt, false, 10}, {"Bear2", 9800, false, 10},  {"Bear4", 19800, false, 10},
    {"Bear3", std::nullopt, true, 10},  {"Bear5", 60000, false, 10},
};

std::optional<int> HeroConfig_IndexOf(const std::string& type) {
  for (size_t i = 0; i < HeroConfig.size(); ++i)
    if (HeroConfig[i].towerType == type) return static_cast<int>(i + 1);
  return std::nullopt;
}
