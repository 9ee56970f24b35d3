// The chapter carousel: the focus and scale rules, the open test, taps, the snap after a drag and
// Home; and the percentage placement of its scroll view.
#include <string>

#include "CampaignTest.h"
#include "ChooseChapterUI.h"
#include "ChooseLevelUI.h"
#include "Enum.h"
#include "GsMgr.h"
#include "Record.h"
#include "Util.h"
#include "engine/Director.h"
#include "support/UiDriver.h"
#include "ui/ScrollView.h"

namespace pwtest {
namespace {

// Checks the chapter carousel in two ways: its focus, scale and open rules by direct calls, and
// the screen itself by taps and a drag. Show boots the app and puts the carousel under the scene's
// UI tag, and the helpers find its cells by name from there. After a tap or a drag, frames have to
// pass before focus, scale and scroll position are read, because the view moves over time.
class ChooseChapterUITest : public CampaignTest {
 protected:
  void Show() {
    app.Boot();
    GsMgr_CreateFullscreenUI(ChooseChapterUI::Create());
    app.StepFrames(2);
  }
  engine::NodePtr Root() { return app.Scene()->GetChildByTag(ESceneTag::UI); }
  engine::NodePtr Chapter(int id) {
    return ui::SeekNodeByName(Root(), "Chapter" + std::to_string(id));
  }
  std::shared_ptr<ui::ScrollView> View() {
    return ui::As<ui::ScrollView>(ui::SeekNodeByName(Root(), "ScrollView"));
  }
  // False for a missing cell, for another node type and for a property of another type, because
  // the pointer form of any_cast gives null instead of throwing.
  bool Focused(int id) {
    auto b = std::dynamic_pointer_cast<ButtonExten>(Chapter(id));
    const auto* p = b ? std::any_cast<ChapterCellProp>(&b->GetProp()) : nullptr;
    return p && p->enabled;
  }
  void TapNode(const engine::NodePtr& n) {
    // A node's position is relative to its parent, so the parent has to convert it to the world
    // point that is tapped.
    app.Tap(n->GetParent()->ConvertToWorldSpace(n->GetPosition()));
    app.StepFrames(30);
  }
};

TEST(ChooseChapterRules, FocusCellAndScale) {
  const float w = 300;
  struct Cell {
    float x;
    int k;
  };
  // The focus is -x / w rounded to the nearest cell and kept within 0 to 7: -0.4 w stays at 0,
  // -0.6 w gives 1, and -9 w beyond the end gives 7.
  for (const Cell& c : {Cell{0, 0}, Cell{50, 0}, Cell{-0.4f * w, 0}, Cell{-0.6f * w, 1},
                        Cell{-7 * w, 7}, Cell{-9 * w, 7}})
    EXPECT_EQ(ChooseChapterUI_FocusCell(c.x, w, 8), c.k) << c.x;
  // The scale peaks at 0.6 in the middle of a view three cells wide, at 3w / 2, and falls by 0.2
  // per cell of distance: half a cell away at w it is 0.5, a whole cell away 0.4.
  EXPECT_FLOAT_EQ(*ChooseChapterUI_ScaleAt(w / 2, w), 0.4f);
  EXPECT_FLOAT_EQ(*ChooseChapterUI_ScaleAt(w, w), 0.5f);
  EXPECT_FLOAT_EQ(*ChooseChapterUI_ScaleAt(3 * w / 2, w), 0.6f);
  EXPECT_FLOAT_EQ(*ChooseChapterUI_ScaleAt(5 * w / 2, w), 0.4f);
  EXPECT_FALSE(ChooseChapterUI_ScaleAt(0.6f * w, w));  // 0.42: the button keeps its scale
}

TEST_F(ChooseChapterUITest, ChapterTwoOpensAtTenStarsOverAllChapters) {
  const ChapterRow* c1 = g_Chapters.Get(1);
  const ChapterRow* c2 = g_Chapters.Get(2);
  ASSERT_EQ(c2->NeedStarsToOpen, 10);
  Record& r = Record::GetInstance();
  // Three levels at 3 stars give 9. The single star won below makes exactly 10, which is enough.
  for (int i = 0; i < 3; ++i) r.OnLevelWin(1, c1->Levels[static_cast<size_t>(i)].Id, 3);
  ASSERT_EQ(r.GetTotalStars(), 9);
  EXPECT_TRUE(ChooseChapterUI_IsOpen(*c1));
  EXPECT_FALSE(ChooseChapterUI_IsOpen(*c2));
  r.OnLevelWin(1, c1->Levels[3].Id, 1);
  ASSERT_EQ(r.GetTotalStars(), 10);
  // No open mark is set here: the carousel asks only for the star total, and 10 is still short of
  // the 12 for chapter 3.
  EXPECT_TRUE(ChooseChapterUI_IsOpen(*c2));
  EXPECT_FALSE(ChooseChapterUI_IsOpen(*g_Chapters.Get(3)));
  g_OpenAllLevels = true;
  EXPECT_TRUE(ChooseChapterUI_IsOpen(*g_Chapters.Get(3)));
}

TEST_F(ChooseChapterUITest, ANewSaveShowsChapterOneFocusedAndLockedChaptersIgnoreTaps) {
  Show();
  ASSERT_TRUE(View());
  // The view is placed by its percentages of the visible screen.
  const engine::Size vis = engine::Director::GetInstance().GetVisibleSize();
  // The width and the two side margins fill the screen: 0.9375 + 2 * 0.03125 = 1.
  EXPECT_FLOAT_EQ(View()->GetContentSize().width, 0.9375f * vis.width);
  EXPECT_FLOAT_EQ(View()->GetPositionX(), 0.03125f * vis.width);
  ASSERT_TRUE(Chapter(1));
  EXPECT_TRUE(Focused(1));
  EXPECT_FLOAT_EQ(Chapter(1)->GetScaleX(), 0.6f);
  EXPECT_FLOAT_EQ(Chapter(2)->GetScaleX(), 0.4f);
  EXPECT_TRUE(ui::SeekNodeByName(Chapter(1), "Stars"));
  EXPECT_FALSE(ui::SeekNodeByName(Chapter(2), "Stars"));  // locked: the picture only
  // A locked side chapter ignores a tap.
  TapNode(Chapter(2));
  EXPECT_TRUE(Focused(1));
  // The focused chapter opens the level choice.
  TapNode(Chapter(1));
  EXPECT_EQ(app.Scene()->GetName(), "ChooseLevelUI");
}

TEST_F(ChooseChapterUITest, SideTapBringsAChapterToTheMiddleAndADragSnaps) {
  // Opens every chapter, since a locked one would ignore the side tap.
  g_OpenAllLevels = true;
  Show();
  TapNode(Chapter(2));
  EXPECT_TRUE(Focused(2));
  EXPECT_FALSE(Focused(1));
  EXPECT_FLOAT_EQ(Chapter(2)->GetScaleX(), 0.6f);
  EXPECT_FLOAT_EQ(Chapter(1)->GetScaleX(), 0.4f);
  const float w = View()->GetContentSize().width / 3;
  // Chapter 2 is cell 1, so it is centred when the content has moved left by one cell width.
  EXPECT_NEAR(View()->GetInnerContainerPosition().x, -w, 1);
  // A drag of 2.6 cells to the left: chapter 4 snaps to the middle.
  auto vw = View();
  const engine::Vec2 mid = vw->GetParent()->ConvertToWorldSpace(
      vw->GetPosition() +
      engine::Vec2{vw->GetContentSize().width / 2, vw->GetContentSize().height / 2});
  app.TouchDown(mid);
  for (int i = 1; i <= 20; ++i) {
    // The drag moves 1.6 cells in twenty steps, starting from the -w left by the tap. It ends at
    // -2.6 w, which rounds to cell 3, and that is chapter 4 at -3 w.
    app.TouchMove(mid - engine::Vec2{1.6f * w * static_cast<float>(i) / 20, 0});
    app.StepFrames(1);
  }
  app.TouchUp(mid - engine::Vec2{1.6f * w, 0});
  app.StepFrames(30);
  EXPECT_TRUE(Focused(4)) << View()->GetInnerContainerPosition().x / w;
  EXPECT_NEAR(View()->GetInnerContainerPosition().x, -3 * w, 1);
  // Home goes to the title.
  Show();
  auto home = ui::SeekNodeByName(Root(), "Button_Home");
  ASSERT_TRUE(home);
  TapNode(home);
  app.StepFrames(2);
  // The title is recognised by its login button, and the missing Chapter1 shows that the carousel
  // is gone.
  EXPECT_TRUE(ui::SeekNodeByName(app.Scene(), "Button_Login"));
  EXPECT_FALSE(ui::SeekNodeByName(app.Scene(), "Chapter1"));
}

}  // namespace
}  // namespace pwtest
