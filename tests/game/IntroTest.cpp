// The battle intro on the real level 1 and the real battle layer: when the story plays, its lines
// tap by tap, the introduction card, "GO" and the start of play; and the floating tips.
#include <functional>
#include <map>

#include "BattleTest.h"
#include "ChapterConfig.h"
#include "CompLabel.h"
#include "Enum.h"
#include "GsMgrIntro.h"
#include "Record.h"
#include "StoryMsgs.h"
#include "Tutorial.h"
#include "Ui/ChooseLevelUI.h"
#include "Util.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "native/Effect.h"
#include "ui/ImageView.h"

namespace {

using Json = native::ConfigNode::Json;
using pwtest::BattleTest;

Json Line(const char* msg, const char* snd, const char* spr, const char* pos) {
  return Json{{"Msg", msg}, {"Snd", snd}, {"Spr", spr}, {"Pos", pos}};
}

class IntroTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    Play(1);
  }
  // Chapter 1, level 1 at `goal`, as the level preview leaves it.
  static void Play(int goal) {
    g_Progress = {g_Chapters.Get(1), g_Chapters.Get(1)->FindLevel(1), goal};
  }
  // Level 1 with `story` as its "Story" rows and `intro` as its "IntroObj".
  GameScene* Start(Json story, const std::string& intro, int type = 1) {
    return StartBattleWith([&](Json& d) {
      d["Story"] = std::move(story);
      d["IntroObj"] = intro;
      d["Type"] = type;
    });
  }
  GameScene* StartToIntro(Json story, const std::string& intro, int type = 1) {
    GameScene* scene = Start(std::move(story), intro, type);
    app.Advance(2.f);  // the start animation hands over
    return scene;
  }
  static Json TwoLines() {
    return Json::array({Line("Lv1Gm1", "", "res/ui/story/gm.png", "L"),
                        Line("Lv1Tb1", "", "res/ui/story/tb.png", "R")});
  }
  void TapStory() {
    auto story = SceneChild(ESceneTag::StoryUi);
    ASSERT_TRUE(story);
    app.Tap(ui::WorldCentre(*ui::FindByPath(story, "Panel_Touch")));
  }
  // Taps "Button_Know" once it shows.
  void TapKnow() {
    app.Advance(1.6f);
    auto card = SceneChild(ESceneTag::IntroUi);
    ASSERT_TRUE(card);
    auto know = ui::FindByPath(card, "Button_Know");
    ASSERT_TRUE(know && know->IsVisible());
    app.Tap(ui::WorldCentre(*know));
  }
  engine::NodePtr StoryPart(const char* name) {
    auto story = SceneChild(ESceneTag::StoryUi);
    return story ? ui::FindByPath(story, name) : nullptr;
  }
  std::shared_ptr<CompLabel> StoryText() {
    auto panel = StoryPart("Panel_Text");
    return panel ? std::dynamic_pointer_cast<CompLabel>(panel->GetChildByTag(1)) : nullptr;
  }
  // Sounds played as effects whose path holds `name`.
  int Played(const std::string& name) const {
    int n = 0;
    for (const std::string& c : audio->Calls())
      n += c.rfind("effect:", 0) == 0 && c.find(name) != std::string::npos;
    return n;
  }
  bool Mirrored() {
    auto bg = std::dynamic_pointer_cast<ui::ImageView>(StoryPart("Image_bg"));
    return bg && bg->IsFlippedX();
  }
};

TEST_F(IntroTest, StoryPlaysOnlyOnTheFirstPlayOfANeverWonLevelAtGoalOne) {
  struct Case {
    const char* what;
    int goal;
    bool won;
    bool restart;
    bool hasStory;
    std::string intro;
    bool story, card;
  };
  const Case cases[] = {
      {"first play at goal 1", 1, false, false, true, "HuoChai", true, false},
      {"goal 2", 2, false, false, true, "HuoChai", false, false},
      {"goal 3", 3, false, false, true, "HuoChai", false, false},
      {"after a win", 1, true, false, true, "HuoChai", false, true},
      {"after the in-game restart", 1, false, true, true, "HuoChai", false, true},
      {"no story rows", 1, false, false, false, "HuoChai", false, true},
      {"no story, no type", 1, false, false, false, "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Record::GetInstance().Init();
    if (c.won) Record::GetInstance().OnLevelWin(1, 1, 1);
    Play(c.goal);
    g_Restart = c.restart;
    StartToIntro(c.hasStory ? TwoLines() : Json::array(), c.intro);
    EXPECT_EQ(SceneChild(ESceneTag::StoryUi) != nullptr, c.story);
    EXPECT_EQ(SceneChild(ESceneTag::IntroUi) != nullptr, c.card);
    // Without story and card "GO" is on at once, and the restart mark is gone with it.
    const bool go = !c.story && !c.card;
    EXPECT_EQ(SceneChild(ESceneTag::GoUi) != nullptr, go);
    EXPECT_EQ(g_Restart, c.restart && !go);
    EXPECT_FALSE(g_GameStarted);
  }
}

TEST_F(IntroTest, EachTapShowsTheNextLineAndTheTapAfterTheLastEndsTheDialogue) {
  audio->ClearCalls();
  StartToIntro(Json::array({Line("Lv1Gm1", "story1.wav", "res/ui/story/gm.png", "L"),
                            Line("NoSuchKey", "", "res/ui/story/tb.png", "R"),
                            Line("Lv1Gm2", "", "res/ui/story/gm.png", "L"),
                            Line("Lv2Tb1", "", "nope/missing.png", "R"),
                            Line("Lv2Gm1", "", "res/ui/story/gm.png", "M")}),
               "HuoChai");
  auto left = [&] { return StoryPart("Panel_Left")->GetChildByTag(1); };
  auto right = [&] { return StoryPart("Panel_Right")->GetChildByTag(1); };

  // Line 1 at once: its text typed out at 50 ms a character within 460 px, its voice on the story
  // channel, the portrait on the left.
  ASSERT_TRUE(StoryText());
  EXPECT_EQ(StoryText()->m_Data.Context->size(), StoryMsgs_Get("Lv1Gm1").size());
  EXPECT_EQ(StoryText()->m_Data.ShowOneByOne, 50.f);
  EXPECT_EQ(StoryText()->m_Data.Wrap, 460.f);
  EXPECT_EQ(Played("story1"), 1);
  EXPECT_TRUE(left() && !right());
  EXPECT_FALSE(Mirrored());

  // Line 2: a key the table lacks shows an empty text; its portrait still goes right.
  TapStory();
  ASSERT_TRUE(StoryText());
  EXPECT_TRUE(StoryText()->m_Data.Context->empty());
  EXPECT_TRUE(StoryText()->GetChildren().empty());
  EXPECT_TRUE(!left() && right());
  EXPECT_TRUE(Mirrored());

  // Line 3: back to the left.
  TapStory();
  EXPECT_EQ(StoryText()->m_Data.Context->size(), StoryMsgs_Get("Lv1Gm2").size());
  EXPECT_TRUE(left() && !right());
  EXPECT_FALSE(Mirrored());

  // Line 4: a picture that does not load is logged and shown nowhere.
  TapStory();
  EXPECT_TRUE(app.LogContains("EEEEEEEEEError Spr Path nope/missing.png"));
  EXPECT_TRUE(!left() && !right());
  EXPECT_EQ(StoryText()->m_Data.Context->size(), StoryMsgs_Get("Lv2Tb1").size());

  // Line 5: a side other than L or R shows no portrait. Lines are typed out; a tap does not wait.
  TapStory();
  EXPECT_TRUE(!left() && !right());
  EXPECT_EQ(StoryText()->m_Data.Context->size(), StoryMsgs_Get("Lv2Gm1").size());
  EXPECT_TRUE(SceneChild(ESceneTag::StoryUi));
  EXPECT_FALSE(SceneChild(ESceneTag::IntroUi));

  // The tap after the last line: the card comes, the dialogue goes; nothing else is played.
  TapStory();
  EXPECT_FALSE(SceneChild(ESceneTag::StoryUi));
  EXPECT_TRUE(SceneChild(ESceneTag::IntroUi));
  EXPECT_FALSE(SceneChild(ESceneTag::GoUi));
  EXPECT_EQ(Played("story1"), 1);
  EXPECT_EQ(Played("kaiqi"), 1);
}

TEST_F(IntroTest, WithoutATypeGoFollowsTheDialogueAndThePlayerStartsTheBattle) {
  StartToIntro(TwoLines(), "");
  TapStory();
  EXPECT_FALSE(SceneChild(ESceneTag::GoUi));
  TapStory();
  EXPECT_FALSE(SceneChild(ESceneTag::StoryUi));
  EXPECT_FALSE(SceneChild(ESceneTag::IntroUi));
  EXPECT_TRUE(std::dynamic_pointer_cast<native::Effect>(SceneChild(ESceneTag::GoUi)));
  // The fixture's way through reaches play from the same point.
  EXPECT_TRUE(PlayThroughIntro());
}

TEST_F(IntroTest, TheFixturePlaysTheWholeIntroOfLevelOneThroughItsWidgets) {
  // The fixture level as it stands: two story lines (portraits that do not load) and HuoChai.
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  EXPECT_TRUE(PlayThroughIntro());
  EXPECT_TRUE(app.LogContains("EEEEEEEEEError Spr Path Bear1"));
  EXPECT_TRUE(Record::GetInstance().GetTowerIntr("HuoChai"));
  EXPECT_TRUE(scene->IsBattleRunning());
  EXPECT_TRUE(SceneChild(ESceneTag::UI));
}

TEST_F(IntroTest, TheFirstCardOfATypeMarksItAndBringsItsButtonLate) {
  ASSERT_FALSE(Record::GetInstance().GetTowerIntr("HuoChai"));
  StartToIntro(Json::array(), "HuoChai");
  auto card = SceneChild(ESceneTag::IntroUi);
  ASSERT_TRUE(card);
  EXPECT_TRUE(Record::GetInstance().GetTowerIntr("HuoChai"));
  auto know = ui::FindByPath(card, "Button_Know");
  ASSERT_TRUE(know);
  // The card came 0.2 s ago: its button shows 1 s after it and pops to 0.8.
  EXPECT_FALSE(know->IsVisible());
  app.Advance(0.7f);
  EXPECT_FALSE(know->IsVisible());
  app.Advance(0.2f);
  EXPECT_TRUE(know->IsVisible());
  app.Advance(0.5f);
  EXPECT_FLOAT_EQ(know->GetScale(), 0.8f);

  // The card is a tower's: its name, its icon and its ratings.
  auto name = ui::FindByPath(card, "Text_TowerName");
  auto label = std::dynamic_pointer_cast<CompLabel>(name->GetChildByTag(1));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->m_Data.Context->front().Txt, "火柴");
  EXPECT_TRUE(name->GetChildByTag(2));
  auto intro = ui::FindByPath(card, "Text_Intro");
  auto text = std::dynamic_pointer_cast<CompLabel>(intro->GetChildByTag(1));
  ASSERT_TRUE(text);
  std::string words;
  for (const RichSegment& s : *text->m_Data.Context)
    words += s.Txt.value_or("") + (s.Cl ? "|" : "");
  EXPECT_EQ(words, "点燃的火柴头飞向敌人，造成持续灼烧。| |攻击能力：中| |附加效果：灼烧");

  // The second time the button is there at once.
  auto again = GsMgr_GetTowerIntrNode("HuoChai", [] {});
  ASSERT_TRUE(again);
  EXPECT_TRUE(ui::FindByPath(again, "Button_Know")->IsVisible());
}

TEST_F(IntroTest, ObstacleCardsAndUnknownTypes) {
  Start(Json::array(), "");
  auto cave = GsMgr_GetTowerIntrNode("BearCave", [] {});
  ASSERT_TRUE(cave);
  auto text =
      std::dynamic_pointer_cast<CompLabel>(ui::FindByPath(cave, "Text_Intro")->GetChildByTag(1));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->m_Data.Wrap, 200.f);
  // The cave has no second description: it reads "无".
  EXPECT_EQ(text->m_Data.Context->back().Txt, "无");
  EXPECT_TRUE(ui::FindByPath(cave, "Text_TowerName")->GetChildByTag(2));

  EXPECT_FALSE(GsMgr_GetTowerIntrNode("NoSuchType", [] {}));
  EXPECT_TRUE(app.LogContains("NoSuchType is neither a tower nor an obstacle"));
}

TEST_F(IntroTest, KnowShowsGoAndTheEndOfGoStartsTheBattleInOrder) {
  g_Restart = true;  // a restart skips the story, not the card
  GameScene* scene = StartToIntro(TwoLines(), "HuoChai");
  ASSERT_TRUE(scene);
  ASSERT_FALSE(SceneChild(ESceneTag::StoryUi));
  TapKnow();
  app.Advance(0.25f);  // the card shrinks away
  EXPECT_FALSE(SceneChild(ESceneTag::IntroUi));
  EXPECT_FALSE(g_Restart);
  auto go = std::dynamic_pointer_cast<native::Effect>(SceneChild(ESceneTag::GoUi));
  ASSERT_TRUE(go);
  EXPECT_EQ(go->GetEffectName(), "GO");
  EXPECT_EQ(go->GetPosition(), engine::Director::GetInstance().GetVisibleCenter());

  // Until "GO" has ended the scene counts down, without HUD or music.
  scene->SetPause(true);
  EXPECT_TRUE(scene->IsCountDown());
  EXPECT_FALSE(SceneChild(ESceneTag::UI));
  EXPECT_FALSE(g_GameStarted);
  app.Advance(1.3f);
  EXPECT_FALSE(SceneChild(ESceneTag::GoUi));
  EXPECT_FALSE(scene->IsCountDown());
  EXPECT_TRUE(SceneChild(ESceneTag::UI));
  EXPECT_NE(audio->MusicPath().find("fight"), std::string::npos);
  EXPECT_TRUE(g_GameStarted);
  EXPECT_FALSE(scene->IsPause());
  EXPECT_TRUE(scene->IsBattleRunning());
}

TEST_F(IntroTest, TheEndOfGoKeepsATutorialPausedAndRunsTheBossEntranceLast) {
  {
    GameScene* scene = StartToIntro(Json::array(), "");
    scene->SetPause(true);
    TutorialRow tutorial;
    g_CurTutorial = &tutorial;
    app.Advance(1.3f);
    EXPECT_TRUE(g_GameStarted);
    EXPECT_TRUE(SceneChild(ESceneTag::UI));
    EXPECT_TRUE(scene->IsPause());
    g_CurTutorial = nullptr;
  }
  // On a boss level the entrance pauses the battle again after the resume: the plane flies.
  GameScene* boss = StartToIntro(Json::array(), "", ELevelType::Boss);
  ASSERT_TRUE(boss);
  app.Advance(1.3f);
  EXPECT_TRUE(g_GameStarted);
  EXPECT_TRUE(boss->IsPause());
  EXPECT_TRUE(boss->GetTmxLayer()->GetChildByTag(EPhy::Boss));
}

TEST_F(IntroTest, TheIntroStartsAfreshAndClearsThePerLevelTutorials) {
  Record::GetInstance().TutorialOnFinish("Build", false);
  StartToIntro(TwoLines(), "HuoChai");
  EXPECT_FALSE(Record::GetInstance().TutorialHasFinished("Build", false));
  ASSERT_TRUE(SceneChild(ESceneTag::StoryUi));
  // A second start of the intro replaces the first one's layers.
  GsMgr_OnSceneIntro();
  int stories = 0;
  for (const auto& child : app.Scene()->GetChildren())
    stories += child->GetTag() == ESceneTag::StoryUi;
  EXPECT_EQ(stories, 1);
  EXPECT_FALSE(SceneChild(ESceneTag::IntroUi));
}

// ---- floating tips ----

class TipTest : public IntroTest {
 protected:
  engine::Vec2 Centre() const { return engine::Director::GetInstance().GetVisibleCenter(); }
  engine::NodePtr Pool(float x) const { return SceneChild(GsMgr_TipPoolTag(x)); }
  engine::LabelPtr OnlyLabel(float x) const {
    auto pool = Pool(x);
    if (!pool || pool->GetChildren().empty()) return nullptr;
    auto tip = pool->GetChildren().back();
    return tip->GetChildren().empty()
               ? nullptr
               : std::dynamic_pointer_cast<engine::Label>(tip->GetChildren().front());
  }
};

TEST_F(TipTest, TipsAtOneXStackAndTipsElsewhereStayPut) {
  Start(Json::array(), "");
  const engine::Vec2 c = Centre();
  for (int i = 0; i < 3; ++i) {
    GsMgr_ShowTipWithText("tip " + std::to_string(i));
    app.StepFrames(1);
  }
  GsMgr_ShowTipWithText("aside", engine::Vec2{200, c.y});
  app.Advance(0.4f);
  auto pool = Pool(c.x);
  ASSERT_TRUE(pool);
  ASSERT_EQ(pool->GetChildren().size(), 3u);
  const float rise[] = {90, 45, 0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(pool->GetChildren()[i]->GetPosition().y, c.y + rise[i], 0.01f) << i;
    EXPECT_NEAR(pool->GetChildren()[i]->GetScale(), 1.f, 0.01f);
  }
  ASSERT_TRUE(Pool(200));
  ASSERT_EQ(Pool(200)->GetChildren().size(), 1u);
  EXPECT_EQ(Pool(200)->GetChildren()[0]->GetPosition(), (engine::Vec2{200, c.y}));
  // They hold until 1.6 s, then each makes its own rise of 60 px over 0.3 s and is gone after
  // 1.9 s; the pools stay, empty.
  app.Advance(1.1f);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(pool->GetChildren()[i]->GetPosition().y, c.y + rise[i], 0.01f) << i;
  app.Advance(0.25f);
  EXPECT_NEAR(pool->GetChildren()[2]->GetPosition().y, c.y + kTipRise / 2, 4.f);
  app.Advance(0.25f);
  EXPECT_TRUE(pool->GetChildren().empty());
  EXPECT_TRUE(Pool(200)->GetChildren().empty());
  EXPECT_EQ(Pool(c.x), pool);
}

TEST_F(TipTest, PlainTextTipsTakeTheChapterWordColours) {
  Start(Json::array(), "");
  struct Case {
    int chapter;
    bool outline;
    engine::Color3B fill, stroke;
  };
  const Case cases[] = {{2, true, {255, 241, 157}, {255, 35, 71}},
                        {3, true, {255, 255, 255}, {91, 56, 7}},
                        {3, false, {255, 255, 255}, {0, 0, 0}}};
  float x = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chapter);
    g_Progress.Chapter = g_Chapters.Get(c.chapter);
    GsMgr_ShowTipWithText("text", engine::Vec2{x, 300}, c.outline);
    auto label = OnlyLabel(x);
    x += 100;
    ASSERT_TRUE(label);
    EXPECT_EQ(label->GetString(), "text");
    EXPECT_EQ(label->HasOutline(), c.outline);
    if (c.outline) {
      EXPECT_EQ(label->GetTextColor(), engine::Color4B(c.fill.r, c.fill.g, c.fill.b, 255));
      EXPECT_EQ(label->GetOutlineColor(), c.stroke);
      EXPECT_EQ(label->GetOutlineSize(), 2.f);
    } else {
      EXPECT_EQ(label->GetColor(), c.fill);
    }
  }
}

TEST_F(TipTest, ATableWithoutTextShowsNoTip) {
  Start(Json::array(), "");
  RichSegment picture;
  picture.Spr = "ui/UiKit/light.png";
  RichText table;
  table.Context = std::vector<RichSegment>{picture};
  GsMgr_ShowTip(table);
  EXPECT_FALSE(Pool(Centre().x));
  EXPECT_TRUE(app.LogContains("no text segment"));
  // Points off the screen still land in a pool of their own range.
  EXPECT_EQ(GsMgr_TipPoolTag(-5000), ESceneTag::MsgPool);
  EXPECT_EQ(GsMgr_TipPoolTag(1e9f), ESceneTag::MsgPoolEnd);
}

// ---- story texts ----

TEST(StoryMsgsTest, TheTableHoldsTheStoriesKeysAndTheirTextSegments) {
  // Text segments per key, story by story: "Gm"/"Tb" in stories 1 and 2, "X" from story 3 on.
  const std::map<std::string, int> expected = {
      {"Lv1Gm1", 4}, {"Lv1Tb1", 2}, {"Lv1Gm2", 2}, {"Lv2Tb1", 3}, {"Lv2Gm1", 4}, {"Lv3X1", 3},
      {"Lv3X2", 3},  {"Lv4X1", 1},  {"Lv4X2", 1},  {"Lv5X1", 3},  {"Lv5X2", 3},  {"Lv6X1", 3},
      {"Lv6X2", 3},  {"Lv7X1", 1},  {"Lv7X2", 6},  {"Lv8X1", 3},  {"Lv8X2", 3},  {"Lv9X1", 2},
      {"Lv9X2", 3},  {"Lv10X1", 4}, {"Lv10X2", 2}, {"Lv11X1", 3}, {"Lv11X2", 2}, {"Lv12X1", 3},
      {"Lv12X2", 5}, {"Lv13X1", 3}, {"Lv13X2", 2}, {"Lv14X1", 3}, {"Lv14X2", 1}, {"Lv14X3", 2},
      {"Lv15X1", 1}, {"Lv15X2", 3}, {"Lv16X1", 3}, {"Lv16X2", 2}, {"Lv17X1", 3}, {"Lv17X2", 2},
      {"Lv18X1", 3}, {"Lv18X2", 1}, {"Lv19X1", 1}, {"Lv19X2", 2}, {"Lv20X1", 1}, {"Lv20X2", 3},
      {"Lv21X1", 3}, {"Lv21X2", 3}, {"Lv21X3", 3}, {"Lv22X1", 1}, {"Lv22X2", 5}};
  std::map<std::string, int> texts;
  int breaks = 0, emphasised = 0;
  for (const auto& [key, segments] : StoryMsgs()) {
    SCOPED_TRACE(key);
    int lineBreaks = 0;
    for (const RichSegment& s : segments) {
      if (s.Cl == 1) {
        ++lineBreaks;
        EXPECT_FALSE(s.Txt);
        continue;
      }
      ++texts[key];
      ASSERT_TRUE(s.Txt && !s.Txt->empty());
      EXPECT_EQ(s.fontSize, 28.f);
      EXPECT_EQ(s.strokeEnabled, false);
      ASSERT_TRUE(s.fontColor);
      EXPECT_TRUE(*s.fontColor == kStoryTextColour || *s.fontColor == kStoryEmphasisColour);
      emphasised += *s.fontColor == kStoryEmphasisColour;
    }
    EXPECT_LE(lineBreaks, 2);
    breaks += lineBreaks;
  }
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(breaks, 15);
  EXPECT_EQ(emphasised, 31);
  EXPECT_TRUE(StoryMsgs_Get("Lv14X4").empty());
}

}  // namespace
