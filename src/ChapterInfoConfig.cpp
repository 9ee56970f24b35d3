/*
 * Fills one reward and appearance row per chapter by rule, then serves it through getters that
 * cover goals or level types out of range and values a chapter leaves unset.
 */
#include "ChapterInfoConfig.h"

int ChapterInfoRow::GetStarReward(int goal) const {
  if (goal < 1 || goal > 3) return 0;
  return Star[static_cast<size_t>(goal) - 1];
}

const std::string& ChapterInfoRow::GetQuestIntro(int levelType) const {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string kNone;
  if (levelType < 1 || levelType > 3) return kNone;
  return QuestIntro[static_cast<size_t>(levelType) - 1];
}

std::string ChapterInfoRow::GetStrengEft() const { return StrengEft.value_or(kDefaultStrengEft); }

WordColorPair ChapterInfoRow::GetWordColor() const { return WordColor.value_or(kDefaultWordColor); }

namespace {

std::vector<ChapterInfoRow> BuildChapterInfo() {
  std::vector<ChapterInfoRow> rows;
  for (int id = 1; id <= 8; ++id) {
    ChapterInfoRow row;
    row.Id = id;
    row.Star = {100, 120, 140};
    // Grows by 2 per chapter, from 10 in chapter 1 to 24 in chapter 8.
    row.RepeatStar = 10 + 2 * (id - 1);
    row.FullLife = 140;
    row.ClearBuild = 100;
    row.Bg = id == 2 ? "" : "Level/Chapter_1.jpg";
    row.QuestIntro = {"保护大树，免遭Rastok的毒手", "在限定时间内击败Rastok",
                      "保护大树的同时，击败乱扔东西的Rastok"};
    // Chapters from 3 on set neither field, so their getters give the defaults; chapter 2 sets
    // only its colours.
    if (id == 1) {
      row.StrengEft = "Ptgj";
      row.WordColor = WordColorPair{{255, 255, 255}, {91, 56, 7}};
    } else if (id == 2) {
      row.WordColor = WordColorPair{{255, 241, 157}, {255, 35, 71}};
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

const IdTable<ChapterInfoRow> ChapterInfoConfig{BuildChapterInfo()};

void ChapterInfoConfig_OnLoad() {}
