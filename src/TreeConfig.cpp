/*
 * Builds the one-row tree table on the first call and returns the same constant rows after that,
 * from 5 lives up to 20.
 */
#include "TreeConfig.h"

const std::vector<TreeConfigRow>& TreeConfig() {
  static const std::vector<TreeConfigRow> rows = {
      {"大树",
       "Tree",
       "anim/home/home.ExportJson",
       {{5, 0, 0},
        {6, 500, 1},
        {7, 1000, 1},
        {8, 2000, 1},
        {9, 3000, 1},
        {10, 4000, 1},
        {12, 8000, 1},
        {14, 12000, 1},
        {16, 16000, 1},
        {18, 20000, 1},
        {20, 25000, 1}},
       "松林深处的这棵大树守护着小熊们的家园，每长高一层，就能多挡住几只捣蛋的坏家伙。"},
  };
  return rows;
}
