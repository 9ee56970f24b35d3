// The chapter preview: its views by open state, the free unlock, the opening by goods, the
// presented models and texts, driven through taps on the level-choice screen.
#include <string>

#include "CampaignTest.h"
#include "ChapterPreViewUI.h"
#include "ChooseLevelUI.h"
#include "CompLabel.h"
#include "GsMgr.h"
#include "PayProcess.h"
#include "Record.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "native/Model.h"
#include "support/UiDriver.h"
#include "ui/Text.h"
#include "ui/Widget.h"

namespace pwtest {
namespace {

// Drives the chapter preview popup on top of the level-choice screen. A case prepares wins and
// open marks in the save record, calls ShowScreen, opens the popup by a chapter button or by a
// direct call, and then reads or taps widgets found under the popup's Center node. The record, the
// chapter table and globals such as g_UnLockChapter are shared state, and the screen has to be up
// before a preview is asked for.
class ChapterPreviewTest : public CampaignTest {
 protected:
  void SetUp() override {
    CampaignTest::SetUp();
    engine::SetLogCapture(true);
  }
  // The app has to be booted before a scene can be run. The two frames pass before a test looks
  // anything up through app.Scene().
  void ShowScreen() {
    app.Boot();
    GsMgr_RunScene(ChooseLevelUI::Create());
    app.StepFrames(2);
  }
  // Taps a chapter button of the screen's row and lets the popup's entrance end.
  void TapChapter(int pos) {
    // A failed ASSERT leaves only this helper, not the calling test, so callers still check
    // Popup() or a Tap result before they use the popup.
    ASSERT_TRUE(TapWidget(app.Scene()->GetChildByTag(MainChapChooseTag),
                          "Button_Chapter" + std::to_string(pos)));
    app.Advance(1);
  }
  // Null both when no popup is open and when the open one has another name, so a foreign popup is
  // not taken for the preview.
  engine::NodePtr Popup() {
    auto tip = GsMgr_GetTipUI();
    return tip && tip->GetName() == kChapterPreviewName ? tip : nullptr;
  }
  // Looks the widget up anew on each call, so a closed or replaced popup gives null or the new
  // widget instead of a stale one.
  ui::WidgetPtr At(const std::string& path) {
    auto popup = Popup();
    return popup ? ui::FindByPath(popup, "Center/" + path) : nullptr;
  }
  // False for a missing widget as well as for a hidden one, so a negative check alone does not
  // prove that the widget exists.
  bool Shown(const std::string& path) {
    auto w = At(path);
    return w && w->IsVisible();
  }
  std::string TextOf(const std::string& path) {
    auto t = std::dynamic_pointer_cast<ui::Text>(At(path));
    return t ? t->GetString() : "<none>";
  }
  // Popup() is asked first, so a closed popup yields false instead of passing a null root to
  // TapWidget.
  bool Tap(const std::string& path) { return Popup() && TapWidget(Popup(), "Center/" + path); }
  // Null when the place is missing, when it holds no tagged child, or when that child is not a
  // model.
  native::ModelPtr ModelIn(const std::string& place) {
    auto p = At("Model/" + place);
    return p ? std::dynamic_pointer_cast<native::Model>(p->GetChildByTag(kChapterModelTag))
             : nullptr;
  }
  // Wins the first `count` levels of chapter `chapter` with `goal` stars.
  void Win(int chapter, int count, int goal) {
    // The chapter must exist and count may not exceed its level list, because neither is checked
    // here. Seven, a whole chapter, is the largest count used.
    const ChapterRow* c = g_Chapters.Get(chapter);
    for (int i = 0; i < count; ++i)
      Record::GetInstance().OnLevelWin(chapter, c->Levels[static_cast<size_t>(i)].Id, goal);
  }
};

// A new save has 0 stars and chapter 2 needs 10, so the popup shows Panel_CloseTip without the
// dark cover and without the free unlock.
TEST_F(ChapterPreviewTest, TooFewStarsOffersTheChapterOpeningGoods) {
  const ChapterRow* c2 = g_Chapters.Get(2);
  ShowScreen();
  TapChapter(2);
  ASSERT_TRUE(Popup());
  EXPECT_TRUE(Shown("Panel_CloseTip"));
  EXPECT_FALSE(Shown("Image_bg_dark"));
  EXPECT_FALSE(Shown("Panel_OpenTip"));
  // Ten stars missing, the condition names chapter 1 and the ten stars.
  EXPECT_EQ(TextOf("Panel_CloseTip/Label_State"), "");
  // The label's own string stays empty because the line is a composed label hung under it by tag:
  // a text, the star picture and the count.
  auto state = std::dynamic_pointer_cast<CompLabel>(
      At("Panel_CloseTip/Label_State")->GetChildByTag(kStarsMissingTag));
  ASSERT_TRUE(state && state->m_Data.Context && state->m_Data.Context->size() == 3);
  EXPECT_EQ(state->m_Data.Context->at(0).Txt, "目前还需  ");
  EXPECT_EQ(state->m_Data.Context->at(1).Spr, "res/ui/UiKit/star1.png");
  EXPECT_EQ(state->m_Data.Context->at(2).Txt, " X10");
  EXPECT_EQ(TextOf("Panel_CloseTip/Label_Condition1"),
            "解锁条件:第1季[" + g_Chapters.Get(1)->Name + "]中获得10颗星星。");
  EXPECT_EQ(TextOf("Label_foreshow"), c2->PlayDescp);
  // Continue closes the popup and leaves the save alone.
  ASSERT_TRUE(Tap("Panel_CloseTip/Button_Continue"));
  EXPECT_FALSE(GsMgr_GetTipUI());
  EXPECT_EQ(Record::GetInstance().GetOpenStateOfChapter(2), 0);

  // The goods button names the chapter and takes goods 1013, whose grant closes the popup and
  // completes the opening.
  TapChapter(2);
  ASSERT_TRUE(Tap("Panel_CloseTip/Button_clear"));
  EXPECT_EQ(g_UnLockChapter, c2);
  EXPECT_FALSE(GsMgr_GetTipUI());
  // The mark tells how a chapter was opened: 2 by goods, 1 by the free unlock in the next test, 0
  // not opened.
  EXPECT_EQ(Record::GetInstance().GetOpenStateOfChapter(2), 2);
  // The mark is recorded at the tap, but the current chapter is checked only after the time the
  // change needs.
  app.Advance(2);
  EXPECT_EQ(g_Progress.Chapter, c2);
  EXPECT_EQ(c2->OpenState, EChapterOpenState::Open);
  EXPECT_EQ(g_UnLockChapter, c2);  // kept after the grant
  // No chapter: nothing recorded, no switch.
  ChooseLevelUI_OnBuyUnlockChapter(nullptr);
  EXPECT_FALSE(ChooseLevelUI_IsChangingChapter());
}

// Four levels at 3 stars make 12, which reaches the 10 needed although three levels of chapter 1
// are still unwon. Passing the chapter is not required here.
TEST_F(ChapterPreviewTest, EnoughStarsOfferTheFreeUnlock) {
  Win(1, 4, 3);  // 12 stars
  const ChapterRow* c2 = g_Chapters.Get(2);
  ShowScreen();
  TapChapter(2);
  ASSERT_TRUE(Popup());
  EXPECT_FALSE(Shown("Panel_CloseTip"));
  EXPECT_FALSE(Shown("Image_bg_dark"));
  EXPECT_TRUE(Shown("Panel_OpenTip"));
  ASSERT_TRUE(Tap("Panel_OpenTip/Button_UnLock"));
  EXPECT_FALSE(GsMgr_GetTipUI());
  EXPECT_EQ(Record::GetInstance().GetOpenStateOfChapter(2), 1);
  // The unlock starts the chapter change at once. It is still running here, so g_Progress is read
  // only after the clock has advanced.
  EXPECT_TRUE(ChooseLevelUI_IsChangingChapter());
  app.Advance(2);
  EXPECT_EQ(g_Progress.Chapter, c2);
  EXPECT_EQ(c2->OpenState, EChapterOpenState::Open);
}

TEST_F(ChapterPreviewTest, PreviousChapterNotPassedShowsTheCoverAndOnlyCloseActs) {
  Win(1, 7, 3);
  // Chapter 2 is now open but has no wins, which is what holds chapter 3 back.
  Record::GetInstance().SetOpenStateOfChapter(2, 1);
  ShowScreen();
  const ChapterRow* c3 = g_Chapters.Get(3);
  // OpenState is a field kept in the row, so the record has to be prepared before the screen is
  // shown for it to carry this value.
  ASSERT_EQ(c3->OpenState, EChapterOpenState::PrevNotPassed);
  ChooseLevelUI_ShowChapterPreView(*c3);
  app.Advance(1);
  ASSERT_TRUE(Popup());
  EXPECT_TRUE(Shown("Panel_CloseTip"));
  EXPECT_TRUE(Shown("Image_bg_dark"));
  EXPECT_FALSE(Shown("Panel_OpenTip"));
  EXPECT_EQ(TextOf("Image_bg_dark/Label_LockTips"), "通关[" + g_Chapters.Get(2)->Name + "]");
  // The cover takes the touches: even a listener on a button under it hears nothing.
  bool heard = false;
  At("Panel_CloseTip/Button_Continue")->AddTouchEventListener([&heard](ui::Widget*, auto) {
    heard = true;
  });
  // Tap returning true means only that the widget was found and touched, not that it reacted. The
  // untouched flag and the empty g_UnLockChapter prove that neither button acted.
  ASSERT_TRUE(Tap("Panel_CloseTip/Button_clear"));
  ASSERT_TRUE(Tap("Panel_CloseTip/Button_Continue"));
  EXPECT_FALSE(heard);
  EXPECT_FALSE(g_UnLockChapter);
  EXPECT_TRUE(Popup());
  // Set by hand so that the reset done by closing becomes visible.
  g_isLevelPreView = true;
  ASSERT_TRUE(Tap("Button_Close"));
  EXPECT_FALSE(GsMgr_GetTipUI());
  EXPECT_FALSE(g_isLevelPreView);
  EXPECT_EQ(Record::GetInstance().GetOpenStateOfChapter(3), 0);
}

TEST_F(ChapterPreviewTest, ATapWhileAnotherPopupIsOpenDoesNothing) {
  ShowScreen();
  auto other = engine::Node::Create();
  GsMgr_CreateTipUI(other, std::string("Other"));
  // The direct call goes around the chapter buttons, so it is the preview itself that has to give
  // way to the open popup.
  ChooseLevelUI_ShowChapterPreView(*g_Chapters.Get(2));
  EXPECT_EQ(GsMgr_GetTipUI(), other);
}

TEST_F(ChapterPreviewTest, PresentsTheChaptersPictureModelsAndVersusMark) {
  ShowScreen();
  // Chapter 2's towers have no model of their own: the second level row's is shown.
  ChooseLevelUI_ShowChapterPreView(*g_Chapters.Get(2));
  app.Advance(1);
  ASSERT_TRUE(Popup());
  ASSERT_TRUE(ModelIn("tower1"));
  EXPECT_EQ(ModelIn("tower1")->GetBaseArmatureName(), "lengguang2");
  ASSERT_TRUE(ModelIn("monster1"));
  EXPECT_TRUE(ModelIn("monster1")->IsFlip());
  EXPECT_TRUE(ModelIn("monster1")->GetBg());
  auto picture =
      std::dynamic_pointer_cast<engine::Sprite>(At("Image_6")->GetChildByTag(kChapterPictureTag));
  ASSERT_TRUE(picture);
  // Without a region in the chapter's row the default origin applies. The copied row further down
  // sets one and gets (10, 20).
  EXPECT_EQ(picture->GetTextureRect().origin, kChapterPictureOrigin);
  EXPECT_TRUE(At("Label_Name")->GetChildByTag(kChapterTitleTag));
  EXPECT_FALSE(At("Model/Label_13")->IsVisible());
  EXPECT_TRUE(At("Model")->GetChildByTag(kVersusMarkTag));
  GsMgr_CloseTipUI();

  // Types the tables lack leave their places empty; the row's own picture region is used.
  ChapterRow row = *g_Chapters.Get(2);
  row.IntroTowers = {"NoSuchTower", "HuoGuo"};
  row.IntroMonsters = {"NoSuchMonster"};
  // Width and height are zero, yet the origin still counts as the row's own.
  row.Rect = engine::Rect(10, 20, 0, 0);
  // Set on the copy so that the view does not depend on the state last stored in the table's row.
  row.OpenState = EChapterOpenState::TooFewStars;
  ChapterPreViewUI::Show(row);
  ASSERT_TRUE(Popup());
  EXPECT_FALSE(ModelIn("tower1"));
  ASSERT_TRUE(ModelIn("tower2"));
  EXPECT_EQ(ModelIn("tower2")->GetBaseArmatureName(), "huoguo2");
  // The row names only two towers, so the third place stays empty.
  EXPECT_FALSE(ModelIn("tower3"));
  EXPECT_FALSE(ModelIn("monster1"));
  picture =
      std::dynamic_pointer_cast<engine::Sprite>(At("Image_6")->GetChildByTag(kChapterPictureTag));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->GetTextureRect().origin, engine::Vec2(10, 20));
}

TEST_F(ChapterPreviewTest, LevelAdviceShowsNearTheOpenedRun) {
  const ChapterRow& c2 = *g_Chapters.Get(2);
  const std::string with2 = c2.StoryDescp + "\n\n" + c2.SuggestDescp;
  struct Case {
    int chapter, suggestShow, openedUpTo;
    bool advice;
  };
  // Advice reaches g_ChapterSuggestShow chapters past the opened run, which counts as ending at 1
  // when nothing is marked. With 2 that is chapter 3 on a clean record, so 4 gets none. Once
  // chapter 2 is marked it is chapter 4, so 4 gets it and 5 does not. The value -1 removes the
  // limit.
  for (const Case& c : {Case{2, 2, 0, true}, Case{4, 2, 0, false}, Case{4, -1, 0, true},
                        Case{4, 2, 2, true}, Case{5, 2, 2, false}}) {
    // Clears the marks of the case before, which would otherwise lengthen the run.
    Record::GetInstance().Init();
    // Chapter 1 needs no mark, so the loop starts at 2 and does nothing when openedUpTo is 0.
    for (int id = 2; id <= c.openedUpTo; ++id) Record::GetInstance().SetOpenStateOfChapter(id, 1);
    g_ChapterSuggestShow = c.suggestShow;
    const ChapterRow& row = *g_Chapters.Get(c.chapter);
    EXPECT_EQ(ChapterPreViewUI::IntroduceText(row),
              c.advice ? row.StoryDescp + "\n\n" + row.SuggestDescp : row.StoryDescp)
        << "chapter " << c.chapter << " show " << c.suggestShow << " opened " << c.openedUpTo;
  }
  // The popup shows it.
  g_ChapterSuggestShow = 2;
  Record::GetInstance().Init();
  ShowScreen();
  ChooseLevelUI_ShowChapterPreView(c2);
  EXPECT_EQ(TextOf("Label_Introduce"), with2);
}

}  // namespace
}  // namespace pwtest
