// The life-tree table: one row, the protected home. Row n of protectValue is tree level n + 1;
// its size is the top level.
#pragma once

#include <string>
#include <vector>

struct TreeLevelRow {
  int life = 0;        // home lives at this level
  int levelMoney = 0;  // cookies to reach this level (0: the starting level)
  int payType = 0;     // 1: bought with cookies
};

struct TreeConfigRow {
  std::string protectName;
  std::string protectType;
  std::string protecticon;
  std::vector<TreeLevelRow> protectValue;
  std::string Descp;  // the story line of the tree popup
};

const std::vector<TreeConfigRow>& TreeConfig();
