#include "ChooseLevelUI.h"

#include <algorithm>

#include "Main.h"
#include "Record.h"

ui::WidgetPtr g_ChooseLvUiWidget;

namespace ChooseLevelUI {

engine::ScenePtr Create() {
  auto scene = engine::Scene::Create();
  scene->SetName("ChooseLevelUI");
  return scene;
}

}  // namespace ChooseLevelUI

// The screen is not built yet, so there is nothing to redraw.
void ChooseLevelUI_UpdateTreasure(engine::Node* widget) { (void)widget; }
void ChooseLevelUI_UpdateUpInfo() {}
void ChooseLevelUI_UpdateHeroModel() {}

void ChooseLevelUI_OnLoad() {
  if (!Load("Enum")) return;
  Load("Record");
  Load("ChapterConfig");
  Load("ChapterInfoConfig");
  Load("HelpLevelConfig");
  Load("Tili");
  g_ChooseLvUiWidget = nullptr;
}

// ---- campaign state and progress rules ----

Progress g_Progress;
bool g_OpenAllLevels = false;
int g_ShowLvUpTipLevel = 1;
int g_ChapterSuggestShow = 2;

int ChooseLevelUI_GetChapterOpenState(const ChapterRow& row) {
  Record& record = Record::GetInstance();
  int state = EChapterOpenState::TooFewStars;
  const int prevId = row.Id - 1;
  if (!row.NeedStarsToOpen || g_OpenAllLevels) {
    state = EChapterOpenState::Open;
  } else if (prevId < 1) {
    state = EChapterOpenState::Open;
  } else if (!record.IsChapterPass(prevId) && prevId != 1) {
    state = EChapterOpenState::PrevNotPassed;
  } else if (record.GetOpenStateOfChapter(row.Id) > 0) {
    state = EChapterOpenState::Open;
  } else if (record.GetStarOfChapter(prevId) >= *row.NeedStarsToOpen) {
    state = EChapterOpenState::Unlockable;
  }
  row.OpenState = state;
  gamelog("ChooseLevelUI_GetChapterOpenState: chapter %d state %d", row.Id, state);
  return state;
}

int ChooseLevelUI_GetOfferedLevelCount(const ChapterRow& row) {
  const int count = static_cast<int>(row.Levels.size());
  if (g_OpenAllLevels) return count;
  return std::min(Record::GetInstance().GetPassLevelCount(row.Id), count);
}

bool ChooseLevelUI_IsChapterFinished(const ChapterRow& row) {
  return Record::GetInstance().GetPassLevelCount(row.Id) > static_cast<int>(row.Levels.size());
}

const ChapterRow* ChooseLevelUI_GetFirstChapter() {
  const ChapterRow* first = g_Chapters.Get(1);
  for (const ChapterRow& row : g_Chapters)
    if (ChooseLevelUI_GetChapterOpenState(row) == EChapterOpenState::Open) first = &row;
  return first;
}

GoalChoice ChooseLevelUI_GetGoalChoice(const ChapterRow& chapter, const LevelRow& level) {
  Record& record = Record::GetInstance();
  GoalChoice choice;
  choice.best = record.GetLevelStar(chapter.Id, level.Id);
  const bool gateClosed =
      !g_OpenAllLevels && record.GetLevelStar(chapter.Id, chapter.OpenStarsAtLv) == 0;
  if (gateClosed) return choice;
  choice.shown = level.Star;
  choice.highest = std::clamp(choice.best + 1, 1, std::max(level.Star, 1));
  return choice;
}

bool ChooseLevelUI_ShowsSuggest(const ChapterRow& row) {
  if (g_ChapterSuggestShow == -1) return true;
  Record& record = Record::GetInstance();
  int last = 1;
  for (const ChapterRow& chapter : g_Chapters) {
    if (chapter.Id < 2) continue;
    if (record.GetOpenStateOfChapter(chapter.Id) <= 0) break;
    last = chapter.Id;
  }
  return row.Id - last <= g_ChapterSuggestShow;
}
