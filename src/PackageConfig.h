// The drop-gift package table, in draw order: each row's chance (whole-number weight) and kind.
#pragma once

#include <string>
#include <vector>

struct PackageConfigRow {
  int chance = 0;
  int packageType = 0;       // PackageType
  std::string TypeSequence;  // PackageType of each item, comma-separated
  std::string number;        // amount of each item, comma-separated
  std::string icon;          // image of each item, comma-separated
};

const std::vector<PackageConfigRow>& PackageConfig();
