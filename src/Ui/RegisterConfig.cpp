#include "RegisterConfig.h"

#include "Enum.h"

const std::vector<RewardRow> RegisterConfig = {
    {1, GiveType::RestartCard}, {1, GiveType::Honey}, {500, GiveType::Diamond},
    {2, GiveType::RestartCard}, {2, GiveType::Honey}, {1000, GiveType::Diamond},
    {3, GiveType::Honey},
};

const std::vector<RewardRow> DayAwardConfig = {
    {3, GiveType::Honey},         {1888, GiveType::Diamond}, {10, GiveType::RestartCard},
    {6, GiveType::Honey},         {8888, GiveType::Diamond}, {20, GiveType::RestartCard},
    {0, GiveType::Hero, "Bear2"},
};

std::string RegisterConfig_Image(int giveType) {
  switch (giveType) {
    case GiveType::Diamond:
      return "popup1_pbinggan.png";
    case GiveType::RestartCard:
    case GiveType::ReStartDay:
      return "popup1_pchongwan.png";
    case GiveType::Honey:
      return "popup1_pfengmi.png";
    case GiveType::noDelTiliDay:
      return "popup1_ptili.png";
    default:
      return "";
  }
}
