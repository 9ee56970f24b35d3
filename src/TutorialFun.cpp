/*
 * Runs the tutorials that are lists of steps, and holds their start conditions and the actions
 * their steps call. A condition that answers true has already set the cursor and g_Step to 1, so
 * TutorialInUi_Run can start from the first step. From there g_Step drives the machine: 1 puts the
 * current step up, 0 waits for the overlay, and 2 handles the answer, moves the cursor and runs
 * the step's action. The cursor lives in g_FunState, while g_Step and g_CurTutorial are shared
 * with the tutorial module.
 */
#include "TutorialFun.h"

#include "ChapterConfig.h"
#include "Enum.h"
#include "GameScene.h"
#include "GsMgr.h"
#include "HeroConfig.h"
#include "Hud.h"
#include "LoadingScene.h"
#include "Main.h"
#include "Progress.h"
#include "Record.h"
#include "Tutorial.h"
#include "Util.h"
#include "native/GameScene.h"
#include "native/GsMgr.h"
#include "native/MonsterCreater.h"

namespace {

struct TutorialFunState {
  // Counts from 1, so the current step is steps[cursor - 1].
  int g_CurUiTutorialStep = 1;
};
TutorialFunState g_FunState;

constexpr const char* kDefaultFinger = "tutorial_touch";

// Puts the step's overlay up; false when its widget cannot be found.
bool PutUp(const TutorialStep& step, bool withFinger) {
  // Stays empty for a step without a path, or when the caller wants no finger; neither case counts
  // as a failure.
  std::optional<TutorialFinger> finger;
  if (withFinger && !step.PosUi.empty()) {
    finger = Tutorial_GetUiFinger(step.Finger.empty() ? kDefaultFinger : step.Finger, step.PosUi);
    if (!finger) return false;
  }
  // The 2 is the g_Step value under which TutorialInUi_Run treats the step as answered.
  Tutorial_AddMaskLayerWithFingerTouchFun(finger, kTutorialWindow, 2, false, step.Tip,
                                          step.AnyTouch, step.HeroPos);
  return true;
}

// The level-2 price of the first row of a hero or equipment table, or nothing.
std::optional<int> FirstRowLevel2Price(const HeroTable& table) {
  if (table.empty()) return std::nullopt;
  return table.front().LvlUpMoney(2);
}

// Can be null when the table has no such chapter; the conditions test for that.
const ChapterRow* SecondChapter() { return g_Chapters.Get(2); }

bool Start() {
  TutorialInUi_Init();
  return true;
}

// Closes the open popup as a side effect, so conditions call it last, once all their tests have
// passed.
bool CloseThenStart() {
  GsMgr_CloseTipUI();
  return Start();
}

}  // namespace

void TutorialFun_Reset() { g_FunState = {}; }

int TutorialInUi_GetCursor() { return g_FunState.g_CurUiTutorialStep; }

void TutorialInUi_Init() {
  g_FunState.g_CurUiTutorialStep = 1;
  g_Step = 1;
}

void TutorialInUi_Run() {
  const TutorialRow* row = g_CurTutorial;
  if (!row) return;
  const auto& steps = row->Steps;
  int& cursor = g_FunState.g_CurUiTutorialStep;
  if (g_Step == 1) {
    // Also catches a row with no steps, which then finishes at once.
    if (cursor < 1 || cursor > static_cast<int>(steps.size())) {
      gamelog("TutorialInUi_Run: %s has no step %d", g_CurTutorialName.c_str(), cursor);
      Tutorial_Finished(row, !row->m_CanRepeat);
      return;
    }
    if (!PutUp(steps[cursor - 1], true)) {
      // A screen not built or a layout changed: the tutorial ends, recorded so that it does not
      // come back, and the screen or battle goes on.
      gamelog("TutorialInUi_Run: %s step %d has no widget; the tutorial ends",
              g_CurTutorialName.c_str(), cursor);
      Tutorial_Finished(row, !row->m_CanRepeat);
      return;
    }
    // Comes after the overlay is up, so a step whose widget is missing does not pause the battle.
    // Outside a battle there is nothing to pause.
    if (native::GsMgr::GetGameScene()) GameScene_SetPause(true);
    g_Step = 0;
  } else if (g_Step == 2) {
    // Must come before PutUp below, or the new step's overlay could be the one removed.
    if (auto layer = Tutorial_GetTutorialNode()) layer->RemoveFromParent();
    if (cursor < 1 || cursor > static_cast<int>(steps.size())) {
      Tutorial_Finished(row, !row->m_CanRepeat);
      return;
    }
    // The action of the answered step runs last; keep it, since the finish may end the row.
    const std::function<void()> action = steps[cursor - 1].PosFun;
    ++cursor;
    if (cursor > static_cast<int>(steps.size())) {
      Tutorial_Finished(row, !row->m_CanRepeat);
    } else if (steps[cursor - 1].Tip) {
      // No finger is asked for, so no widget is looked up and PutUp cannot fail here.
      PutUp(steps[cursor - 1], false);
      g_Step = 0;
    } else {
      // Leaves the widget lookup to the next run, after the action below has had its chance to
      // open the popup or screen that holds it.
      g_Step = 1;
    }
    if (action) action();
  }
}

// ---- conditions ----

bool TutorialChapOpen_Condition() {
  const ChapterRow* two = SecondChapter();
  if (!two) return false;
  if (ChooseLevelUI_GetChapterOpenState(*two) == EChapterOpenState::Open) return false;
  // A chapter that is Unlockable but not yet Open passes the test above too, so this condition and
  // TutorialChapOpenedAll_Condition can both hold.
  if (!Record::GetInstance().IsChapterPass(1) || GsMgr_GetTipUI()) return false;
  return Start();
}

bool TutorialChapOpenedAll_Condition() {
  const ChapterRow* two = SecondChapter();
  if (!two || ChooseLevelUI_GetChapterOpenState(*two) != EChapterOpenState::Unlockable)
    return false;
  if (GsMgr_GetTipUI()) return false;
  return Start();
}

bool TutorialWelcome_Condition() {
  const bool yes = g_Progress.Chapter && g_Progress.Chapter->Id == 1;
  gamelog("TutorialWelcome_Condition: %s", yes ? "true" : "false");
  return yes && CloseThenStart();
}

bool TutorialHeroLvlUp_Condition() {
  Record& r = Record::GetInstance();
  const std::optional<int> price = FirstRowLevel2Price(HeroConfig);
  // The price is tested before it is read, since an empty table gives none. Having exactly the
  // price is enough.
  const bool yes = r.GetUseTower() == "Bear1" && r.GetSkillLvl("Bear1") == 1 &&
                   r.GetLevelStar(1, 3) > 0 && price && r.GetData(ESaveNumType::Diamond) >= *price;
  gamelog("TutorialHeroLvlUp_Condition: %s", yes ? "true" : "false");
  return yes && CloseThenStart();
}

bool TutorialEquipLvlUp_Condition() {
  Record& r = Record::GetInstance();
  const std::optional<int> price = FirstRowLevel2Price(EquipConfig);
  const auto [equip, level] = r.GetUseEquip();
  const bool yes = equip == "Equip1" && level == 1 && r.GetLevelStar(1, 5) > 0 && price &&
                   r.GetData(ESaveNumType::Diamond) >= *price;
  gamelog("TutorialEquipLvlUp_Condition: %s", yes ? "true" : "false");
  return yes && CloseThenStart();
}

bool TutorialPlayPreRound_Condition() {
  auto scene = native::GsMgr::GetGameScene();
  if (!scene || scene->GetResult() != 0) return false;
  if (scene->GetLife() >= Record::GetInstance().getTree().life) return false;
  auto creater = scene->GetMonsterCreater();
  // Refuses the last round and beyond: with 10 rounds in total, 8 still passes and 9 does not.
  if (!creater || creater->GetCurRound() >= creater->GetTotalRoundCount() - 1) return false;
  return CloseThenStart();
}

bool TutorialStarsOpen_Condition() {
  const ChapterRow* chapter = g_Progress.Chapter;
  if (!chapter) return false;
  // Exactly one star is required; with none, or with two or more, the walk to the next stars does
  // not start.
  if (Record::GetInstance().GetLevelStar(chapter->Id, chapter->OpenStarsAtLv) != 1) return false;
  return Start();
}

// ---- step actions ----

void TuTo_ChooseLevelUI_OpenPreView() {
  const ChapterRow* chapter = g_Progress.Chapter;
  if (!chapter || chapter->Levels.empty()) {
    gamelog("TuTo_ChooseLevelUI_OpenPreView: no chapter chosen");
    return;
  }
  ChooseLevelUI_ShowLevelPreView(chapter->Levels.front());
}

void TutorialGotoChapPreview() {
  if (const ChapterRow* two = SecondChapter()) ChooseLevelUI_ShowChapterPreView(*two);
}

void TutorialBuyChapter() {
  GsMgr_CloseTipUI();
  ChooseLevelUI_OnBuyUnlockChapter(SecondChapter());
}

void TuTo_ChooseLevelUI_StartGame() {
  // With none left, the purchase is offered instead and no scene is started.
  if (Record::GetInstance().GetTili() <= 0) {
    BuyUI::BuyTili();
    return;
  }
  // Keeps a star already chosen and falls back to the first.
  if (!g_Progress.Star) g_Progress.Star = 1;
  if (auto scene = LoadingScene::Create()) GsMgr_RunScene(scene);
}

void TuTo_GotoChooseLevelUI() {
  auto scene = ChooseLevelUI::Create();
  // The new scene is made current before the scroll position and music are set.
  GsMgr_RunScene(scene);
  ChooseLevelUI_GoToFocusPos(scene, 50, 0);
  Util_PlayMusic(g_BgMusic);
}
