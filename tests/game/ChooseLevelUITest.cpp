// The level-choice screen: its build, the chapter row, the chapter map's buttons and stars, map
// touches and scrolling.
#include <algorithm>
#include <set>
#include <string>

#include "CampaignTest.h"
#include "ChooseLevelUI.h"
#include "Enum.h"
#include "GsMgr.h"
#include "Record.h"
#include "Tili.h"
#include "engine/Director.h"
#include "native/Effect.h"
#include "native/Model.h"
#include "support/UiDriver.h"

namespace pwtest {
namespace {

class ChooseLevelUITest : public CampaignTest {
 protected:
  void SetUp() override {
    CampaignTest::SetUp();
    engine::SetLogCapture(true);
  }
  void Show(std::optional<bool> autoPreview = std::nullopt, std::optional<bool> walk = std::nullopt,
            std::optional<bool> star = std::nullopt) {
    app.Boot();
    GsMgr_RunScene(ChooseLevelUI::Create(std::nullopt, autoPreview, walk, star));
    app.StepFrames(2);
  }
  engine::NodePtr Row() { return app.Scene()->GetChildByTag(MainChapChooseTag); }
  engine::NodePtr Hero() { return Map()->GetChildByTag(MainMapHeroTag); }
  engine::Vec2 PointOf(int pos) { return LevelButton(pos)->GetPosition(); }
  int Effects(const std::string& name) {
    int n = 0;
    for (const auto& c : Map()->GetChildren())
      if (auto e = std::dynamic_pointer_cast<native::Effect>(c); e && e->GetEffectName() == name)
        ++n;
    return n;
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

TEST_F(ChooseLevelUITest, MapHeroDecorationsCloudAndPerspective) {
  Show();
  auto& director = engine::Director::GetInstance();
  EXPECT_EQ(director.GetProjection(), engine::Projection::Perspective3D);
  // CMap1 names three decorations in "Obj"; each becomes an animated model.
  for (int i = 1; i <= 3; ++i) {
    auto model =
        std::dynamic_pointer_cast<native::Model>(Map()->GetChildByTag(kMapDecorationTag + i));
    ASSERT_TRUE(model) << i;
    EXPECT_TRUE(model->GetArmature()) << i;
    EXPECT_EQ(model->GetAnimName(), "I");
  }
  // No chapter sets a weather: the drifting sprite crosses the map, bobbing.
  auto cloud = Map()->GetChildByTag(kMapCloudTag + 1);
  ASSERT_TRUE(cloud);
  const engine::Vec2 start = cloud->GetPosition();
  EXPECT_NEAR(start.x, 380, 1);
  EXPECT_NEAR(start.y, 470, 1);
  app.Advance(3);
  EXPECT_NEAR(cloud->GetPositionX(), start.x + 18 * 3, 0.5);
  EXPECT_NEAR(cloud->GetPositionY(), 500, 1);
  // A new save: the hero at 1-1 with the marker.
  ASSERT_TRUE(Hero());
  EXPECT_EQ(Hero()->GetPosition(), PointOf(1) + kMapHeroOffset);
  ChooseLevelUI_UpdateHeroModel();
  ASSERT_TRUE(Hero());
  EXPECT_EQ(Hero()->GetPosition(), PointOf(1) + kMapHeroOffset);
  app.Boot();
  app.StepFrames(1);
  EXPECT_EQ(director.GetProjection(), engine::Projection::Default2D);
  // Weather files by type; 3 picks among none and the two snows.
  EXPECT_EQ(ChooseLevelUI_WeatherFile(0), "");
  EXPECT_EQ(ChooseLevelUI_WeatherFile(1), "res/particles/particle_snowsmall.plist");
  EXPECT_EQ(ChooseLevelUI_WeatherFile(2), "res/particles/particle_snowBig.plist");
  std::set<std::string> picks;
  for (int i = 0; i < 60; ++i) picks.insert(ChooseLevelUI_WeatherFile(3));
  EXPECT_EQ(picks.size(), 3u);
}

TEST_F(ChooseLevelUITest, FinishedChapterPlacesTheHeroByTheNextChaptersState) {
  WinLevels(7);
  Show();
  // Chapter 2 not open: the hero at the sign, no marker; the sign opens the chapter preview.
  auto sign = Map()->GetChildByTag(kEndSignTag);
  ASSERT_TRUE(sign);
  ASSERT_TRUE(Hero());
  EXPECT_EQ(Hero()->GetPosition(), sign->GetPosition() + kMapHeroOffset);
  EXPECT_EQ(Effects("OpenLv"), 0);
  ASSERT_TRUE(TapWidget(Map(), "EndSign"));
  EXPECT_TRUE(app.LogContains("ChooseLevelUI_ShowChapterPreView: chapter 2"));
  // Chapter 2 open: no hero, the sign switches chapters.
  Record::GetInstance().SetOpenStateOfChapter(2, 1);
  g_Progress.Chapter = g_Chapters.Get(1);
  Show();
  EXPECT_FALSE(Hero());
  EXPECT_FLOAT_EQ(Map()->GetPositionX(), 0);
  ChooseLevelUI_GoToFocusPos(nullptr, Map()->GetChildByTag(kEndSignTag)->GetPositionX(), 0);
  ASSERT_TRUE(TapWidget(Map(), "EndSign"));
  EXPECT_TRUE(ChooseLevelUI_IsChangingChapter());
  app.Advance(2);
  EXPECT_EQ(g_Progress.Chapter, g_Chapters.Get(2));
}

TEST_F(ChooseLevelUITest, ChapterSwitchSpinsAndIgnoresChapterTapsWhileItRuns) {
  Record::GetInstance().SetOpenStateOfChapter(2, 1);
  g_Progress.Chapter = g_Chapters.Get(1);
  Show();
  auto layout = ChooseLevelUI_GetLayout();
  engine::ClearCapturedLog();
  ASSERT_TRUE(TapWidget(Row(), "Button_Chapter2"));
  EXPECT_TRUE(ChooseLevelUI_IsChangingChapter());
  app.Advance(0.5f);
  EXPECT_LT(layout->GetScale(), 0.5f);
  // Taps on chapter buttons change nothing while the switch runs.
  engine::ClearCapturedLog();
  ASSERT_TRUE(TapWidget(Row(), "Button_Chapter1"));
  EXPECT_TRUE(app.LogContains("ignored during the chapter switch"));
  app.Advance(0.4f);  // past 0.8 s: the map of chapter 2 is built
  EXPECT_EQ(g_Progress.Chapter, g_Chapters.Get(2));
  EXPECT_TRUE(ChooseLevelUI_IsChangingChapter());
  TapWidget(Row(), "Button_Chapter1");
  app.Advance(0.7f);
  EXPECT_FALSE(ChooseLevelUI_IsChangingChapter());
  EXPECT_EQ(g_Progress.Chapter, g_Chapters.Get(2));
  EXPECT_FLOAT_EQ(layout->GetScale(), 1);
  EXPECT_FLOAT_EQ(layout->GetRotation(), 0);
  EXPECT_EQ(layout->GetPosition(), engine::Vec2(480, 320));
  EXPECT_EQ(layout->GetNumberOfRunningActions(), 0u);
  // After the switch a tap switches again.
  ASSERT_TRUE(TapWidget(Row(), "Button_Chapter1"));
  app.Advance(1.5f);
  EXPECT_EQ(g_Progress.Chapter, g_Chapters.Get(1));
}

TEST_F(ChooseLevelUITest, NewLevelWalkFromTheLastWonLevelToTheNext) {
  WinLevels(3);
  Show(std::nullopt, true);
  ASSERT_TRUE(Hero());
  EXPECT_EQ(Hero()->GetPosition(), PointOf(3) + kMapHeroOffset);
  EXPECT_FALSE(LevelButton(4)->IsVisible());
  EXPECT_EQ(Effects("Newjump"), 1);
  EXPECT_FALSE(g_IsShowLv);
  app.Advance(1.2f);
  EXPECT_TRUE(LevelButton(4)->IsVisible());
  EXPECT_EQ(Effects("OpenLv"), 1);
  app.Advance(2);
  EXPECT_EQ(Hero()->GetPosition(), PointOf(4) + kMapHeroOffset);
  EXPECT_NEAR(Map()->GetPositionX(),
              std::clamp(480 - PointOf(4).x, -(Map()->GetContentSize().width - 960), 0.f), 0.01);
  // Without the flag the hero stands at the next level at once.
  Show();
  EXPECT_EQ(Hero()->GetPosition(), PointOf(4) + kMapHeroOffset);
  EXPECT_TRUE(LevelButton(4)->IsVisible());
  EXPECT_EQ(Effects("Newjump"), 0);
}

TEST_F(ChooseLevelUITest, NewStarFliesOnceThenThePreviewOpens) {
  Record& r = Record::GetInstance();
  const ChapterRow* c1 = g_Chapters.Get(1);
  WinLevels(3);
  r.OnLevelWin(1, c1->OpenStarsAtLv, 1);
  r.OnLevelWin(1, c1->Levels[1].Id, 2);
  g_Progress.Chapter = c1;
  g_Progress.Level = &c1->Levels[1];
  Show(true, std::nullopt, true);
  auto button = LevelButton(2);
  auto star = button->GetChildByTag(102);
  ASSERT_TRUE(star);
  const engine::Vec2 slot = button->GetChildByTag(12)->GetPosition();
  // It starts low on the button at half size (two frames have run).
  EXPECT_NEAR(star->GetPositionX(), button->GetContentSize().width / 2, 2);
  EXPECT_LT(star->GetPositionY(), 10);
  EXPECT_NEAR(star->GetScale(), 0.14f, 0.03);
  // Hidden screen: the row and the widgets, and the map ignores taps.
  EXPECT_FALSE(Row()->IsVisible());
  app.Tap(ScreenOf(1));
  app.StepFrames(1);
  EXPECT_FALSE(GsMgr_IsExistUI(kLevelPreviewName));
  app.Advance(0.22f);  // about 0.3 s into the flight: above its slot, near twice its size
  EXPECT_GT(star->GetPositionY(), slot.y + 12);
  EXPECT_GT(star->GetScale(), 0.45f);
  app.Advance(0.6f);
  EXPECT_EQ(star->GetPosition(), slot);
  EXPECT_FALSE(GsMgr_IsExistUI(kLevelPreviewName));
  app.Advance(0.45f);
  EXPECT_TRUE(GsMgr_IsExistUI(kLevelPreviewName));
  EXPECT_FALSE(g_AutoShowPreView);
  // A rebuild of the map does not fly the star again.
  ChooseLevelUI_CreateMap(app.Scene(), c1, false);
  star = LevelButton(2)->GetChildByTag(102);
  EXPECT_EQ(star->GetPosition(), slot);
  EXPECT_EQ(star->GetNumberOfRunningActions(), 0u);
  // Closing the preview brings the screen back.
  ASSERT_TRUE(TapWidget(GsMgr_GetTipUI(), "Center/Button_Close"));
  EXPECT_TRUE(Row()->IsVisible());
}

// The probe's record: "data5" 14000000000, sealed with the key. The level choice opens with five
// stamina icons and the max mark, not one sprite per stored point, and the balance is trimmed.
TEST_F(ChooseLevelUITest, AnEnormousStoredStaminaShowsFiveIconsAndIsTrimmed) {
  Record& record = Record::GetInstance();
  record.Init();
  record.m_Data["m_NumData"] = {{"data5", 14000000000LL}, {"data6", 0}};
  ASSERT_TRUE(record.Save());
  record.Init();
  record.Load();
  Show();
  auto power = ui::SeekNodeByName(g_ChooseLvUiWidget, "Image_power");
  ASSERT_TRUE(power);
  int icons = 0;
  for (int tag = kTiliIconFirstTag; tag < kTiliBadgeTag; ++tag)
    icons += !!power->GetChildByTag(tag);
  EXPECT_EQ(icons, 5);
  EXPECT_TRUE(power->GetChildByTag(kTiliBadgeTag)) << "the max mark";
  EXPECT_LT(power->GetChildren().size(), 20u);
  EXPECT_EQ(record.GetData(ESaveNumType::Tili), 5);
}

}  // namespace
}  // namespace pwtest
