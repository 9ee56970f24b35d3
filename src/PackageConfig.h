// The drop-gift package tables: the four packages of the offer, in draw order, and the free
// package. A row's item lists (TypeSequence, number, icon) are comma-separated and aligned item
// by item; the title and message fields style the popup's title ("Tips1") and an unshown note.
#pragma once

#include <string>
#include <vector>

#include "engine/Geometry.h"

struct PackageConfigRow {
  int chance = 0;
  int packageType = 0;       // PackageType
  std::string TypeSequence;  // PackageType of each item, comma-separated
  std::string number;        // amount of each item, comma-separated
  std::string icon;          // image of each item, comma-separated
  std::string titleFont;     // the popup's title text
  float titleFontSize = 24;
  engine::Color3B titleFontColor = engine::Color3B::White();
  std::string messageFont = "打开即可获取奖励！";
  float messageFontSize = 24;
  engine::Color3B messageFontColor = engine::Color3B::White();
};

// The offer's packages: chances 30, 50, 30 and 20, every row a PackBig of three items.
const std::vector<PackageConfigRow>& PackageConfig();
// The free package: 2 honey.
const PackageConfigRow& FreePackageConfig();
