#include "PackageConfig.h"

#include "Enum.h"

namespace {
const char* const kCard = "ui/UiKit/popup1_pchongwan.png";
const char* const kHoney = "ui/UiKit/popup1_pfengmi.png";
const char* const kCookie = "ui/UiKit/popup1_pbinggan.png";
std::string Three(const char* s) { return std::string(s) + "," + s + "," + s; }
}  // namespace

const std::vector<PackageConfigRow>& PackageConfig() {
  static const std::vector<PackageConfigRow> rows = {
      {30, PackageType::PackBig, "2,2,2", "12,12,12", Three(kCard)},
      {50, PackageType::PackBig, "3,3,3", "6,6,6", Three(kHoney)},
      {30, PackageType::PackBig, "1,1,1", "11000,11000,11000", Three(kCookie)},
      {20, PackageType::PackBig, "1,3,2", "11000,6,12",
       std::string(kCookie) + "," + kHoney + "," + kCard},
  };
  return rows;
}
