/*
 * Builds the campaign's chapter table once from a compact source list and answers lookups from
 * level ids to rows and positions. Chapter ids come from the order of the sources, and level
 * labels from the order of each id list, so both orders are part of the data. Lookups hand out
 * pointers into the constant table, which stay valid because its vectors never change size.
 */
#include "ChapterConfig.h"

const LevelRow* ChapterRow::FindLevel(int levelId) const {
  for (const LevelRow& level : Levels)
    if (level.Id == levelId) return &level;
  return nullptr;
}

// The counterpart of LevelAt: in chapter 2, level 207 gives position 7, and LevelAt(7) gives that
// row back.
int ChapterRow::PositionOf(int levelId) const {
  for (size_t i = 0; i < Levels.size(); ++i)
    if (Levels[i].Id == levelId) return static_cast<int>(i) + 1;
  return 0;
}

const LevelRow* ChapterRow::LevelAt(int position) const {
  if (position < 1 || static_cast<size_t>(position) > Levels.size()) return nullptr;
  return &Levels[static_cast<size_t>(position) - 1];
}

namespace {

// Holds just the hand-written part of a chapter; BuildChapters derives the ids, captions and level
// labels.
struct ChapterSource {
  const char* name;
  const char* nameIcon;
  std::optional<int> needStars;
  const char* playDescp;
  const char* storyDescp;
  std::vector<std::string> introTowers;
  std::vector<std::string> introMonsters;
  std::vector<int> levelIds;
};

std::vector<int> LevelIdsOf(int chapter) {
  // Chapters 1 and 2 keep the ids of the first release (1..6 and 7..12) with a seventh level
  // numbered like the later chapters; chapters 3 on are numbered chapter * 100 + position.
  if (chapter == 1) return {1, 2, 3, 4, 5, 6, 107};
  if (chapter == 2) return {7, 8, 9, 10, 11, 12, 207};
  std::vector<int> ids;
  // Chapter 3 gives 301 to 307.
  for (int p = 1; p <= 7; ++p) ids.push_back(chapter * 100 + p);
  return ids;
}

std::vector<ChapterRow> BuildChapters() {
  const ChapterSource sources[] = {
      {"痛扁Rastok", "btncl_catbRastok.png", std::nullopt, "", "", {}, {}, LevelIdsOf(1)},
      {"Rastok的反击",
       "btncl_carkdfj.png",
       10,
       "3种全新炮塔！7个特色关卡！",
       "【Rastok】：上次是我大意了，这回我带着会飞的帮手回来了！",
       {"LengGuang", "HuoGuo", "YuSan"},
       {"FlyRastok"},
       LevelIdsOf(2)},
      {"终极武器",
       "btncl_cazjwq.png",
       12,
       "3种全新的炮塔！7个特色关卡！",
       "【Rastok】：我的终极武器已经造好，这片松林马上就归我了！",
       {"MoneyBox", "YanHua", "PenSheQi"},
       {"Rastok"},
       LevelIdsOf(3)},
      {"Rastok发威",
       "btncl_carkfw.png",
       14,
       "1种全新的炮塔！7个特色关卡！",
       "【Rastok】：筑起堡垒从天上扔东西，看你们还怎么挡我！",
       {"MuChui", "LengDong", "HuiXuanBiao"},
       {"FortRastok"},
       LevelIdsOf(4)},
      {"Fernholt",
       "btncl_caFernholt.png",
       16,
       "1种全新的炮塔！7个特色关卡！",
       "【Fernholt】：Rastok又找来了帮手，大家一定要守住大树！",
       {"ZuQiu", "LengDong", "HuoChai"},
       {"Rastok"},
       LevelIdsOf(5)},
      {"狂砍美人松",
       "btncl_cakkmrs.png",
       16,
       "7个极富特色与挑战性的关卡！",
       "【Rastok】：最高的那棵美人松归我了，谁也别想拦住我！",
       {"HuoGuo", "PingGuoZhaDan", "YanHua"},
       {"FlyRastok"},
       LevelIdsOf(6)},
      {"Rastok的夏天",
       "btncl_caRastokdnh.png",
       16,
       "7个极富特色与挑战性的关卡！",
       "【Rastok】：天这么热，正好砍几棵树来乘凉！",
       {"HuoChai", "YuSan", "LengGuang"},
       {"Rastok"},
       LevelIdsOf(7)},
      {"熊熊假日",
       "btncl_caxxgn.png",
       16,
       "7个极富特色与挑战性的关卡！",
       "【Fernholt】：假日也不能松懈，Rastok趁大家休息又来捣乱了！",
       {"HuoGuo", "MuChui", "YanHua"},
       {"FlyRastok"},
       LevelIdsOf(8)},
  };

  std::vector<ChapterRow> rows;
  // Ids count up from 1 in source order, as IdTable finds a row by its place. The number given to
  // LevelIdsOf in each source is written by hand and must match that place, so inserting or moving
  // a chapter means renumbering those calls.
  int id = 0;
  for (const ChapterSource& s : sources) {
    ChapterRow row;
    row.Id = ++id;
    row.BtnName = "第" + std::to_string(id) + "季";
    row.Name = s.name;
    row.NameIcon = s.nameIcon;
    // The first level in play order opens the further stars: level 1 for chapter 1, 7 for chapter
    // 2 and 301 for chapter 3. The id list must not be empty.
    row.OpenStarsAtLv = s.levelIds.front();
    row.NeedStarsToOpen = s.needStars;
    row.PlayDescp = s.playDescp;
    row.StoryDescp = s.storyDescp;
    // Chapter 1 is always open, so its preview never shows and it carries no advice.
    if (id > 1) row.SuggestDescp = "（熊与飞碟的等级建议：" + std::to_string(id) + "级以上）";
    row.IntroTowers = s.introTowers;
    row.IntroMonsters = s.introMonsters;
    int position = 0;
    for (int levelId : s.levelIds) {
      LevelRow level;
      level.Id = levelId;
      // The label uses the position and not the id, so level 207 reads "  2-7".
      level.Name = "  " + std::to_string(id) + "-" + std::to_string(++position);
      level.Star = 3;
      row.Levels.push_back(level);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

const ChapterTable g_Chapters{BuildChapters()};

// Searches the rows one by one, because an id such as 7 or 107 does not reveal its chapter by one
// common formula.
const ChapterRow* ChapterConfig_FindChapterOfLevel(int levelId) {
  for (const ChapterRow& chapter : g_Chapters)
    if (chapter.FindLevel(levelId)) return &chapter;
  return nullptr;
}

void ChapterConfig_OnLoad() {}
