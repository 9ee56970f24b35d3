/*
 * Supplies fixed package rows that are built on the first call and handed out by reference, so
 * callers share one read-only copy.
 */
#include "PackageConfig.h"

#include "Enum.h"

namespace {
const char* const kCard = "ui/UiKit/popup1_pchongwan.png";
const char* const kHoney = "ui/UiKit/popup1_pfengmi.png";
const char* const kCookie = "ui/UiKit/popup1_pbinggan.png";
// Repeats one icon for a three-item package: "a" becomes "a,a,a".
std::string Three(const char* s) { return std::string(s) + "," + s + "," + s; }
// A row with the common title and message fields.
PackageConfigRow Row(int chance, int kind, std::string kinds, std::string numbers,
                     std::string icons) {
  PackageConfigRow row;
  row.chance = chance;
  row.packageType = kind;
  row.TypeSequence = std::move(kinds);
  row.number = std::move(numbers);
  row.icon = std::move(icons);
  return row;
}
}  // namespace

const std::vector<PackageConfigRow>& PackageConfig() {
  // Kinds, numbers and icons match by position: the last row pairs kind 1 with 11000 and the
  // cookie, 3 with 6 and honey, 2 with 12 and the card. The chances add up to 130, not 100.
  static const std::vector<PackageConfigRow> rows = {
      Row(30, PackageType::PackBig, "2,2,2", "12,12,12", Three(kCard)),
      Row(50, PackageType::PackBig, "3,3,3", "6,6,6", Three(kHoney)),
      Row(30, PackageType::PackBig, "1,1,1", "11000,11000,11000", Three(kCookie)),
      Row(20, PackageType::PackBig, "1,3,2", "11000,6,12",
          std::string(kCookie) + "," + kHoney + "," + kCard),
  };
  return rows;
}

const PackageConfigRow& FreePackageConfig() {
  static const PackageConfigRow row = Row(0, PackageType::Honey, "", "2", kHoney);
  return row;
}
