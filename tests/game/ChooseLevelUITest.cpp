// The level-choice screen: its build, the chapter row, the chapter map's buttons and stars, map
// touches and scrolling.
#include <string>

#include "CampaignTest.h"
#include "ChooseLevelUI.h"
#include "Enum.h"
#include "GsMgr.h"
#include "Record.h"
#include "Tili.h"

namespace pwtest {
namespace {

class ChooseLevelUITest : public CampaignTest {
 protected:
  void SetUp() override {
    CampaignTest::SetUp();
    engine::SetLogCapture(true);
    g_Progress = {};
  }
  void Show(std::optional<bool> autoPreview = std::nullopt) {
    app.Boot();
    GsMgr_RunScene(ChooseLevelUI::Create(std::nullopt, autoPreview));
    app.StepFrames(2);
  }
  engine::NodePtr Map() { return ChooseLevelUI_GetLayout()->GetChildByTag(kChooseMapTag); }
  engine::NodePtr LevelButton(int pos) { return Map()->GetChildByTag(kLevelButtonTag + pos); }
  engine::Vec2 ScreenOf(int pos) {
    auto b = LevelButton(pos);
    return Map()->ConvertToWorldSpace(b->GetPosition());
  }
  void WinLevels(int count) {
    const ChapterRow* c1 = g_Chapters.Get(1);
    for (int i = 0; i < count; ++i) Record::GetInstance().OnLevelWin(1, c1->Levels[i].Id, 1);
  }
};

TEST_F(ChooseLevelUITest, ANewSaveShowsChapterOneWithLevelOneOpen) {
  Show();
  ASSERT_TRUE(g_ChooseLvUiWidget);
  EXPECT_EQ(g_Progress.Chapter, g_Chapters.Get(1));
  ASSERT_TRUE(LevelButton(1));
  EXPECT_FALSE(LevelButton(2));
  EXPECT_FALSE(Map()->GetChildByTag(kEndSignTag));
  // One empty star slot while the chapter's star gate is closed.
  EXPECT_TRUE(LevelButton(1)->GetChildByTag(11));
  EXPECT_FALSE(LevelButton(1)->GetChildByTag(12));
  EXPECT_FALSE(LevelButton(1)->GetChildByTag(101));
  // The stamina display runs under "Image_power".
  EXPECT_TRUE(Tili::GetInstance().CetNode());
  // The chapter row: chapter 1 open, the later ones locked and chapter 3 on greyed.
  auto row = app.Scene()->GetChildByTag(MainChapChooseTag);
  ASSERT_TRUE(row);
  auto b3 = std::dynamic_pointer_cast<ui::Widget>(row->GetChildByTag(kChapterButtonTag + 3));
  ASSERT_TRUE(b3);
  EXPECT_FALSE(b3->IsEnabled());
}

TEST_F(ChooseLevelUITest, ButtonsStarsAndTheFinishedChapter) {
  Record& r = Record::GetInstance();
  const ChapterRow* c1 = g_Chapters.Get(1);
  WinLevels(7);
  r.OnLevelWin(1, c1->Levels[0].Id, 3);
  r.AddFullLife(1, c1->Levels[0].Id, 3);
  r.AddClearBuild(1, c1->Levels[1].Id);
  Show();
  for (int p = 1; p <= 7; ++p) EXPECT_TRUE(LevelButton(p)) << p;
  EXPECT_TRUE(Map()->GetChildByTag(kEndSignTag));
  // Level 1: best goal 3, three full stars.
  EXPECT_TRUE(LevelButton(1)->GetChildByTag(103));
  EXPECT_TRUE(LevelButton(2)->GetChildByTag(101));
  EXPECT_FALSE(LevelButton(2)->GetChildByTag(102));
}

TEST_F(ChooseLevelUITest, TapOpensThePreviewDragDoesNotAndNoStaminaAsksForIt) {
  Show();
  const engine::Vec2 p = ScreenOf(1);
  app.TouchDown(p);
  app.TouchMove(p + engine::Vec2(9, 0));
  app.TouchUp(p + engine::Vec2(9, 0));
  app.StepFrames(1);
  EXPECT_TRUE(GsMgr_IsExistUI(kLevelPreviewName));
  EXPECT_EQ(g_Progress.Level, &g_Chapters.Get(1)->Levels[0]);

  GsMgr_CloseTipUI();
  app.TouchDown(p);
  app.TouchMove(p + engine::Vec2(12, 0));
  app.TouchUp(p + engine::Vec2(12, 0));
  app.StepFrames(1);
  EXPECT_FALSE(GsMgr_IsExistUI(kLevelPreviewName));

  Record::GetInstance().DelTili(5);
  app.Tap(ScreenOf(1));
  app.StepFrames(1);
  EXPECT_TRUE(app.LogContains("BuyUI::BuyTili"));
}

TEST_F(ChooseLevelUITest, ScrollIsClampedAtBothEnds) {
  WinLevels(6);
  Show();
  auto map = Map();
  const float minX = -(map->GetContentSize().width - 960);
  ChooseLevelUI_GoToFocusPos(nullptr, 0, 0);
  EXPECT_FLOAT_EQ(map->GetPositionX(), 0);
  ChooseLevelUI_GoToFocusPos(nullptr, 5000, 0);
  EXPECT_FLOAT_EQ(map->GetPositionX(), minX);
  // Dragging never passes the edges either.
  app.TouchDown({480, 300});
  app.TouchMove({2000, 300});
  app.TouchUp({2000, 300});
  app.StepFrames(1);
  EXPECT_FLOAT_EQ(map->GetPositionX(), 0);
}

TEST_F(ChooseLevelUITest, RefreshesAreNoOpsWithoutTheScreenAndLeavingClearsTheWidget) {
  ChooseLevelUI_UpdateTreasure(nullptr);
  ChooseLevelUI_GoToFocusPos(nullptr, 100, 0);
  Show();
  ASSERT_TRUE(g_ChooseLvUiWidget);
  app.Boot();
  app.StepFrames(1);
  EXPECT_FALSE(g_ChooseLvUiWidget);
}

}  // namespace
}  // namespace pwtest
