// The campaign tables and the progress rules read from the save record.
#include <set>

#include "ChapterConfig.h"
#include "ChapterInfoConfig.h"
#include "Enum.h"
#include "HelpLevelConfig.h"
#include "RecordTest.h"

namespace {

using json = nlohmann::ordered_json;
using pwtest::RecordTest;

// Wins every level of chapter `id` at `goal` (stars = 7 * goal).
void PassChapter(int id, int goal) {
  // Wins are recorded by level id and not by position, because the ids of a chapter are not
  // consecutive. The chapter must exist, as the result of Get is used unchecked.
  for (const LevelRow& level : g_Chapters.Get(id)->Levels)
    Record::GetInstance().OnLevelWin(id, level.Id, goal);
}

// Wins the first `count` levels of chapter `id` at `goal`.
void WinLevels(int id, int count, int goal) {
  // Positions count from 1, unlike indexes into Levels. LevelAt gives null past the last level, so
  // count may not exceed seven.
  for (int p = 1; p <= count; ++p)
    Record::GetInstance().OnLevelWin(id, g_Chapters.Get(id)->LevelAt(p)->Id, goal);
}

// Evaluates the chapters in table order. Each call also stores the result in the row's OpenState
// and logs it, which the open-state test checks right after.
std::vector<int> States() {
  std::vector<int> states;
  for (const ChapterRow& row : g_Chapters) states.push_back(ChooseLevelUI_GetChapterOpenState(row));
  return states;
}

TEST(ChapterConfig, RowsLevelsAndIds) {
  ASSERT_EQ(g_Chapters.size(), 8u);
  // Indexed by id - 1. Chapter 1 has no star requirement at all, which is different from a
  // requirement of 0.
  const std::optional<int> need[] = {std::nullopt, 10, 12, 14, 16, 16, 16, 16};
  std::set<int> ids;
  for (int id = 1; id <= 8; ++id) {
    const ChapterRow* row = g_Chapters.Get(id);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Id, id);
    EXPECT_EQ(row->BtnName, "第" + std::to_string(id) + "季");
    EXPECT_EQ(row->NeedStarsToOpen, need[id - 1]);
    ASSERT_EQ(row->Levels.size(), 7u);
    // The level whose win opens the higher goals is the chapter's first one. The goal test below
    // depends on this.
    EXPECT_EQ(row->OpenStarsAtLv, row->Levels[0].Id);
    for (int p = 1; p <= 7; ++p) {
      const LevelRow& level = row->Levels[p - 1];
      EXPECT_EQ(level.Name, "  " + std::to_string(id) + "-" + std::to_string(p));
      EXPECT_EQ(level.Star, 3);
      EXPECT_EQ(row->PositionOf(level.Id), p);
      // Compares addresses: FindLevel has to return the element of the table itself, not an equal
      // copy.
      EXPECT_EQ(row->FindLevel(level.Id), &level);
      EXPECT_EQ(ChapterConfig_FindChapterOfLevel(level.Id), row);
      // The insertion reports false for an id seen before, so this proves that ids are unique
      // across all chapters. Finding a chapter from a level id alone depends on it.
      EXPECT_TRUE(ids.insert(level.Id).second) << level.Id;
    }
    if (id > 1) {
      EXPECT_EQ(row->SuggestDescp, "（熊与飞碟的等级建议：" + std::to_string(id) + "级以上）");
      // With the search limited to position 0, a result of 0 means that the text starts with this
      // bracket.
      EXPECT_EQ(row->StoryDescp.rfind("【", 0), 0u) << id;
      EXPECT_EQ(row->IntroTowers.size(), 3u);
      EXPECT_EQ(row->IntroMonsters.size(), 1u);
    }
  }
  EXPECT_EQ(g_Chapters.Get(1)->PlayDescp, "");
  EXPECT_TRUE(g_Chapters.Get(1)->IntroTowers.empty());
  EXPECT_EQ(g_Chapters.Get(4)->IntroMonsters, std::vector<std::string>{"FortRastok"});
  EXPECT_EQ(g_Chapters.Get(2)->NameIcon, "btncl_carkdfj.png");

  // Level ids are global and not consecutive.
  EXPECT_EQ(g_Chapters.Get(1)->Levels.back().Id, 107);
  EXPECT_EQ(g_Chapters.Get(2)->Levels.front().Id, 7);
  EXPECT_EQ(g_Chapters.Get(2)->Levels.back().Id, 207);
  EXPECT_EQ(g_Chapters.Get(8)->Levels.back().Id, 807);
  EXPECT_EQ(g_Chapters.Get(0), nullptr);
  EXPECT_EQ(g_Chapters.Get(9), nullptr);
  // 13 falls in a gap between the used ids, so no chapter owns it and the search gives null.
  EXPECT_EQ(ChapterConfig_FindChapterOfLevel(13), nullptr);
  // Position 0 means "not in this chapter", which is unambiguous because real positions start at
  // 1.
  EXPECT_EQ(g_Chapters.Get(1)->PositionOf(7), 0);
  EXPECT_EQ(g_Chapters.Get(1)->LevelAt(8), nullptr);
}

TEST(ChapterConfig, ChapterInfoAndLossTips) {
  ASSERT_EQ(ChapterInfoConfig.size(), 8u);
  for (int id = 1; id <= 8; ++id) {
    const ChapterInfoRow* row = ChapterInfoConfig.Get(id);
    ASSERT_NE(row, nullptr);
    // Grows by 2 per chapter, from 10 in chapter 1 to 24 in chapter 8.
    EXPECT_EQ(row->RepeatStar, 10 + 2 * (id - 1));
    EXPECT_EQ(row->GetStarReward(1), 100);
    EXPECT_EQ(row->GetStarReward(3), 140);
    // A star count beyond 3 earns nothing instead of failing.
    EXPECT_EQ(row->GetStarReward(4), 0);
    EXPECT_EQ(row->FullLife, 140);
    EXPECT_EQ(row->ClearBuild, 100);
    EXPECT_EQ(row->Bg, id == 2 ? "" : "Level/Chapter_1.jpg");
    EXPECT_EQ(row->GetQuestIntro(ELevelType::Boss), "在限定时间内击败Rastok");
    EXPECT_EQ(row->GetQuestIntro(0), "");
    EXPECT_EQ(row->GetStrengEft(), "Ptgj");
  }
  EXPECT_EQ(ChapterInfoConfig.Get(2)->GetWordColor(),
            (WordColorPair{{255, 241, 157}, {255, 35, 71}}));
  // A row without its own colours falls back to the default pair. The next check shows that the
  // field itself stays unset.
  EXPECT_EQ(ChapterInfoConfig.Get(5)->GetWordColor(), kDefaultWordColor);
  EXPECT_FALSE(ChapterInfoConfig.Get(5)->WordColor.has_value());

  for (const LevelRow& level : g_Chapters.Get(1)->Levels) {
    const json* tips = HelpLevelConfig_Find(1, level.Id);
    ASSERT_NE(tips, nullptr) << level.Id;
    EXPECT_EQ((*tips)["Wrap"], level.Id == 107 ? 600 : 800);
    EXPECT_EQ((*tips)["strokeEnabled"], true);
    const json& context = (*tips)["Context"];
    ASSERT_EQ(context.size(), 3u);
    // The middle entry carries only this key, so the text and font checks below visit entries 0
    // and 2.
    EXPECT_EQ(context[1], json({{"Cl", 1}}));
    for (int i : {0, 2}) {
      EXPECT_FALSE(context[i]["Txt"].get<std::string>().empty());
      EXPECT_EQ(context[i]["fontSize"], 22);
      EXPECT_EQ(context[i]["strokeSize"], 2);
      EXPECT_EQ(context[i]["strokeColor"], json({91, 56, 7}));
    }
  }
  EXPECT_TRUE(HelpLevelConfig()["2"].empty());
  // A level without tips gives null, so the result has to be tested before it is dereferenced.
  EXPECT_EQ(HelpLevelConfig_Find(2, 7), nullptr);
  EXPECT_EQ(HelpLevelConfig_Find(3, 301), nullptr);
}

// The codes are 0 for open, 1 for too few stars, 2 for previous chapter not passed and 3 for ready
// to unlock.
TEST_F(RecordTest, ChapterOpenStatesInTheirOrder) {
  // A new save.
  EXPECT_EQ(States(), (std::vector<int>{0, 1, 2, 2, 2, 2, 2, 2}));
  EXPECT_EQ(g_Chapters.Get(2)->OpenState, 1);
  EXPECT_TRUE(engine::LogContains("ChooseLevelUI_GetChapterOpenState: chapter 2 state 1"));

  // Chapter 2 is unlockable at 10 stars in chapter 1, passed or not.
  WinLevels(1, 5, 2);
  EXPECT_FALSE(R().IsChapterPass(1));
  EXPECT_EQ(ChooseLevelUI_GetChapterOpenState(*g_Chapters.Get(2)), 3);
  R().SetOpenStateOfChapter(2, 1);
  EXPECT_EQ(ChooseLevelUI_GetChapterOpenState(*g_Chapters.Get(2)), 0);

  // Chapter 3 after chapter 2 is passed with 11 stars: too few; the goods mark opens it.
  R().Init();
  PassChapter(2, 1);
  // A better win replaces the level's stars instead of adding to them: going from 1 to 3 adds 2,
  // so two such wins turn 7 into 11, one short of the 12 that chapter 3 needs.
  R().OnLevelWin(2, 7, 3);
  R().OnLevelWin(2, 8, 3);  // 7 + 4 = 11 stars
  ASSERT_EQ(R().GetStarOfChapter(2), 11);
  EXPECT_EQ(ChooseLevelUI_GetChapterOpenState(*g_Chapters.Get(3)), 1);
  R().SetOpenStateOfChapter(3, 2);
  EXPECT_EQ(ChooseLevelUI_GetChapterOpenState(*g_Chapters.Get(3)), 0);
  R().OnLevelWin(2, 9, 3);  // 13 stars: a marked chapter stays open
  EXPECT_EQ(ChooseLevelUI_GetChapterOpenState(*g_Chapters.Get(3)), 0);
  // Without the mark the star rule decides again, and 13 of 12 stars make the chapter ready to
  // unlock, not open.
  R().SetOpenStateOfChapter(3, 0);
  EXPECT_EQ(ChooseLevelUI_GetChapterOpenState(*g_Chapters.Get(3)), 3);

  // A mark cannot open a chapter whose previous chapter (2 or later) is not passed.
  R().SetOpenStateOfChapter(4, 2);
  EXPECT_EQ(ChooseLevelUI_GetChapterOpenState(*g_Chapters.Get(4)), 2);

  // Comes last because the switch overrides every rule checked above.
  g_OpenAllLevels = true;
  EXPECT_EQ(States(), std::vector<int>(8, 0));
}

TEST_F(RecordTest, OfferedLevelsAndTheFirstChapterShown) {
  const ChapterRow& one = *g_Chapters.Get(1);
  EXPECT_EQ(ChooseLevelUI_GetOfferedLevelCount(one), 1);
  EXPECT_FALSE(ChooseLevelUI_IsChapterFinished(one));
  EXPECT_EQ(ChooseLevelUI_GetFirstChapter(), &one);

  // The offer is the unbroken run of wins from position 1 plus the next level, so three wins offer
  // four.
  WinLevels(1, 3, 1);
  EXPECT_EQ(ChooseLevelUI_GetOfferedLevelCount(one), 4);
  // Levels won out of order count for stars and passing, not for the next position.
  R().OnLevelWin(1, 5, 1);
  R().OnLevelWin(1, 6, 1);
  R().OnLevelWin(1, 107, 1);
  // Positions 1 to 3 and 5 to 7 are won now, but the gap at 4 still ends the run.
  EXPECT_EQ(ChooseLevelUI_GetOfferedLevelCount(one), 4);
  EXPECT_FALSE(R().IsChapterPass(1));
  R().OnLevelWin(1, 4, 3);
  EXPECT_TRUE(R().IsChapterPass(1));
  // The filled gap makes the run seven long, and the offer is capped at the chapter's seven levels
  // instead of giving eight.
  EXPECT_EQ(ChooseLevelUI_GetOfferedLevelCount(one), 7);
  EXPECT_TRUE(ChooseLevelUI_IsChapterFinished(one));

  // Chapter 2 opened, chapter 3 opened by goods over a passed chapter 2.
  R().SetOpenStateOfChapter(2, 1);
  EXPECT_EQ(ChooseLevelUI_GetFirstChapter(), g_Chapters.Get(2));
  PassChapter(2, 1);
  // Seven stars are too few for chapter 3, so only the goods mark opens it. The chapter shown
  // first is then the furthest open one.
  R().SetOpenStateOfChapter(3, 2);
  EXPECT_EQ(ChooseLevelUI_GetFirstChapter(), g_Chapters.Get(3));

  g_OpenAllLevels = true;
  EXPECT_EQ(ChooseLevelUI_GetOfferedLevelCount(*g_Chapters.Get(5)), 7);
  EXPECT_EQ(ChooseLevelUI_GetFirstChapter(), g_Chapters.Get(8));
}

TEST_F(RecordTest, GoalChoiceFollowsTheStarGate) {
  const ChapterRow& one = *g_Chapters.Get(1);
  const LevelRow& first = *one.LevelAt(1);
  const LevelRow& second = *one.LevelAt(2);
  using G = GoalChoice;
  // A new save: one goal everywhere.
  EXPECT_EQ(ChooseLevelUI_GetGoalChoice(one, first), (G{0, 1, 1}));
  EXPECT_EQ(ChooseLevelUI_GetGoalChoice(one, second), (G{0, 1, 1}));
  // The star-opening level won at goal 1 opens the gate.
  R().OnLevelWin(1, first.Id, 1);
  EXPECT_EQ(ChooseLevelUI_GetGoalChoice(one, first), (G{1, 3, 2}));
  // The gate belongs to the chapter and not to the level: the second level gets all three goals
  // without a win of its own.
  EXPECT_EQ(ChooseLevelUI_GetGoalChoice(one, second), (G{0, 3, 1}));
  R().OnLevelWin(1, first.Id, 3);
  EXPECT_EQ(ChooseLevelUI_GetGoalChoice(one, first), (G{3, 3, 3}));
  // The debug switch lifts only the gate.
  const ChapterRow& four = *g_Chapters.Get(4);
  // Chapter 4 has its own gate, so the wins in chapter 1 do not lift it.
  EXPECT_EQ(ChooseLevelUI_GetGoalChoice(four, *four.LevelAt(3)), (G{0, 1, 1}));
  g_OpenAllLevels = true;
  EXPECT_EQ(ChooseLevelUI_GetGoalChoice(four, *four.LevelAt(3)), (G{0, 3, 1}));
}

// The furthest chapter with advice is the end of the unbroken marked run starting at 2, or 1
// without such a run, plus g_ChapterSuggestShow. Marks on 2 and 3 with 2 give 5. Marks on 2 and 4
// give only 4, because 3 breaks the run. With 0 and no marks the limit is 1, so none of the
// chapters asked shows advice.
TEST_F(RecordTest, SuggestAdviceFollowsTheRunOfOpenedChapters) {
  const struct {
    std::vector<int> marked;  // chapters carrying an open mark
    int show;                 // g_ChapterSuggestShow
    std::vector<int> shown;   // chapters 2..8 whose preview appends the advice
  } cases[] = {
      {{}, 2, {2, 3}},
      {{2}, 2, {2, 3, 4}},
      {{2, 3}, 2, {2, 3, 4, 5}},
      {{2, 4}, 2, {2, 3, 4}},  // the run breaks at chapter 3
      {{3}, 2, {2, 3}},        // no run without chapter 2
      {{}, -1, {2, 3, 4, 5, 6, 7, 8}},
      {{}, 0, {}},
  };
  for (const auto& c : cases) {
    // Each case needs a record without the marks of the one before.
    R().Init();
    for (int id : c.marked) R().SetOpenStateOfChapter(id, 1);
    g_ChapterSuggestShow = c.show;
    std::vector<int> shown;
    for (int id = 2; id <= 8; ++id)
      if (ChooseLevelUI_ShowsSuggest(*g_Chapters.Get(id))) shown.push_back(id);
    EXPECT_EQ(shown, c.shown) << "show " << c.show;
  }
}

}  // namespace
