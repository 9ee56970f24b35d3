// The reward tables of the daily sign-in (one row per day of its 7-day loop) and of the 7-day
// award (one row per award day), and the reward images by kind.
#pragma once

#include <string>
#include <vector>

struct RewardRow {
  int number = 0;
  int giveType = 0;    // GiveType
  std::string name{};  // the hero of a Hero row
};

extern const std::vector<RewardRow> RegisterConfig;
extern const std::vector<RewardRow> DayAwardConfig;

// The UI-kit image of a reward kind ("" for a hero and an unknown kind).
std::string RegisterConfig_Image(int giveType);
