// The level preview (goals, conditions, Start) and the result screen (recording, stamina,
// reward cards, the ways out), driven through taps.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "CampaignTest.h"
#include "ChooseLevelUI.h"
#include "DialogBox_Gift.h"
#include "Enum.h"
#include "GameScene.h"
#include "GsMgr.h"
#include "HeroConfig.h"
#include "Quest.h"
#include "Record.h"
#include "TreeConfig.h"
#include "Ui/EquipUI.h"
#include "Ui/HelpLevelConfig.h"
#include "Ui/ResultUI.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "host/Analytics.h"
#include "native/Effect.h"
#include "native/GsMgr.h"
#include "support/UiDriver.h"
#include "ui/Widget.h"

namespace pwtest {
namespace {

// The battle, preview and result screens share g_Progress, the Record singleton and the popup held
// by GsMgr. The helpers look nodes up afresh on each call, because a claim, a tap or a scene
// change can replace them between two steps.
class PreviewResultTest : public CampaignTest {
 protected:
  // The base set-up runs first. Log capture is on because several tests read their proof from log
  // lines, and the chapter is set here because the preview is handed a level row alone.
  void SetUp() override {
    CampaignTest::SetUp();
    engine::SetLogCapture(true);
    g_Progress.Chapter = g_Chapters.Get(1);
  }
  // Positions count from 1, so Level(1) is Levels[0]; pos is not range-checked. The reference
  // points into the chapter table itself, which lets tests store &Level(n) in g_Progress and
  // compare addresses later.
  const LevelRow& Level(int pos) { return g_Chapters.Get(1)->Levels[static_cast<size_t>(pos - 1)]; }
  engine::NodePtr Popup() { return GsMgr_GetTipUI(); }
  // Boots only when no scene is running, so a test that has put its own scene on stage keeps it.
  // The single frame lets the popup settle before a test searches or taps it.
  void OpenPreview(int pos) {
    if (!app.Scene()) app.Boot();
    ChooseLevelUI_ShowLevelPreView(Level(pos));
    app.StepFrames(1);
  }
  // A tab that is absent counts the same as one that is hidden.
  bool TabShown(int i) {
    auto t = ui::FindByPath(Popup(), "Center/Button_Task" + std::to_string(i));
    return t && t->IsVisible();
  }
  // A locked goal can be visible and still refuse touches, so the choosable tabs are a subset of
  // the shown ones.
  bool TabChoosable(int i) {
    auto t = ui::FindByPath(Popup(), "Center/Button_Task" + std::to_string(i));
    return t && t->IsVisible() && t->IsTouchEnabled();
  }
  // Null when no scene runs or when the running scene has no child under the UI tag.
  engine::NodePtr Result() {
    auto scene = engine::Director::GetInstance().GetRunningScene();
    return scene ? scene->GetChildByTag(ESceneTag::UI) : nullptr;
  }
  // Null once the last reward card is claimed, which is what ends the claim loops below.
  engine::NodePtr Cards() {
    auto scene = engine::Director::GetInstance().GetRunningScene();
    return scene ? scene->GetChildByTag(ResultUI::kCardLayerTag) : nullptr;
  }
  // TapWidget wants a root and a path, so the node is first found by name at whatever depth it
  // sits and then tapped through its parent. A missing node gives false; a found one must have a
  // parent.
  bool TapNamed(const engine::NodePtr& root, const std::string& name) {
    auto w = ui::SeekNodeByName(root, name);
    return w && TapWidget(w->GetParent()->shared_from_this(), name);
  }
};

// The best goal on the chapter's star-opening level decides whether goals 2 and 3 appear at all.
// The level's own best goal decides how many of them can be chosen.
TEST_F(PreviewResultTest, GoalTabsFollowTheGateAndTheBestGoal) {
  Record& r = Record::GetInstance();
  const ChapterRow& c1 = *g_Chapters.Get(1);
  // Once the gate is open, choosable and preselected are both min(levelStar + 1, 3): a best goal
  // of 0 gives 1, 1 gives 2, and 3 stays at 3. With the gate closed a single tab shows.
  struct Case {
    int gateStar, levelStar;  // best goals of the star-opening level and of level 2
    int shown, choosable, preselected;
  };
  const auto dir = std::filesystem::temp_directory_path() / "pw_preview_goals";
  std::filesystem::create_directories(dir / "Level");
  // Level 2 borrows level 1's data, because a level without readable goal data offers goal 1 alone
  // whatever the record says. Overwriting lets a run succeed after one that stopped before the
  // directory was removed.
  std::filesystem::copy_file(PW_SOURCE_ROOT "/res/Level/Level1.json",
                             dir / "Level" / ("Level" + std::to_string(Level(2).Id) + ".json"),
                             std::filesystem::copy_options::overwrite_existing);
  engine::FileUtils::GetInstance().AddSearchPath(dir.string());
  for (const Case& c :
       {Case{0, 0, 1, 1, 1}, Case{1, 0, 3, 1, 1}, Case{1, 1, 3, 2, 2}, Case{3, 3, 3, 3, 3}}) {
    // Starting from a fresh record makes each case rest on its own two wins instead of those of
    // the case before.
    r.Init();
    // A 0 means the level was not won, so no win is reported for it.
    if (c.gateStar) r.OnLevelWin(1, c1.OpenStarsAtLv, c.gateStar);
    if (c.levelStar) r.OnLevelWin(1, Level(2).Id, c.levelStar);
    OpenPreview(2);
    ASSERT_TRUE(GsMgr_IsExistUI(kLevelPreviewName));
    int shown = 0, choosable = 0;
    for (int i = 1; i <= 3; ++i) {
      shown += TabShown(i);
      choosable += TabChoosable(i);
    }
    EXPECT_EQ(shown, c.shown) << c.gateStar << "/" << c.levelStar;
    EXPECT_EQ(choosable, c.choosable) << c.gateStar << "/" << c.levelStar;
    // Opening the preview writes the preselected goal into g_Progress.Star; no tab has been tapped
    // at this point.
    EXPECT_EQ(g_Progress.Star, c.preselected);
    auto star3 = ui::FindByPath(Popup(), "Center/Image_Star3");
    EXPECT_EQ(star3->IsVisible(), c.levelStar >= 3);
  }
  std::filesystem::remove_all(dir);
}

TEST_F(PreviewResultTest, GoalConditionsAndBrokenLevelFiles) {
  // Level 1's own file: goal 1 shows its intro, goals 2 and 3 one row per record.
  const LevelPreviewData d = ChooseLevelUI_ReadLevelData(1);
  EXPECT_TRUE(d.valid);
  // The array is indexed by goal minus 1, so quests[0] belongs to goal 1 and quests[1] to goal 2.
  EXPECT_EQ(d.quests[0].size(), 1u);
  EXPECT_EQ(d.quests[1].size(), 2u);
  EXPECT_EQ(ChooseLevelUI_GoalIntro(1, d), "保护好大树，别让怪物靠近！");
  // The first win opens the star gate and the second makes goal 3 the level's best. The preview
  // therefore opens on goal 3 and shows condition rows at once.
  Record::GetInstance().OnLevelWin(1, g_Chapters.Get(1)->OpenStarsAtLv, 3);
  Record::GetInstance().OnLevelWin(1, Level(1).Id, 3);
  OpenPreview(1);
  auto quest = ui::FindByPath(Popup(), "Center/Label_Quest");
  ASSERT_TRUE(quest);
  EXPECT_TRUE(quest->GetChildByName("GoalRows"));
  EXPECT_EQ(quest->GetChildByName("GoalRows")->GetChildren().size(), 2u);
  // A goal kind's icon stands 38 px high.
  int icons = 0;
  for (const auto& row : quest->GetChildByName("GoalRows")->GetChildren()) {
    if (auto icon = row->GetChildByName("Icon")) {
      // The displayed height is the content height times the scale, so pictures of different sizes
      // end up equal: one 76 px high would need a scale of 0.5.
      EXPECT_FLOAT_EQ(icon->GetContentSize().height * icon->GetScaleY(), 38);
      ++icons;
    }
  }
  // Rows may lack an icon, so without this count the loop could pass having measured nothing.
  EXPECT_GT(icons, 0);
  // Choosing another tab swaps the content under the same label: the rows give way to the intro,
  // while the quest pointer taken earlier stays usable.
  ASSERT_TRUE(TapWidget(Popup(), "Center/Button_Task1"));
  EXPECT_EQ(g_Progress.Star, 1);
  EXPECT_TRUE(quest->GetChildByName("GoalIntro"));

  // Broken files: missing, not JSON, a type outside 1..3. Each logs and offers goal 1 alone.
  const auto dir = std::filesystem::temp_directory_path() / "pw_preview_levels";
  std::filesystem::create_directories(dir / "Level");
  // Id 900 gets no file on purpose and is the missing case, 901 is not JSON, and 902 parses but
  // has a type out of range.
  const std::pair<int, const char*> files[] = {{901, "{ not json"}, {902, R"({"Type": 7})"}};
  for (const auto& [id, text] : files)
    std::ofstream(dir / "Level" / ("Level" + std::to_string(id) + ".json")) << text;
  engine::FileUtils::GetInstance().AddSearchPath(dir.string());
  for (int id : {900, 901, 902}) {
    // Clearing per id ties the "no goal data" line to this read and not to the previous one.
    engine::ClearCapturedLog();
    const LevelPreviewData bad = ChooseLevelUI_ReadLevelData(id);
    EXPECT_FALSE(bad.valid) << id;
    EXPECT_TRUE(bad.quests[0].empty() && bad.towers.empty()) << id;
    EXPECT_TRUE(app.LogContains("no goal data")) << id;
    LevelRow row{id, "  x", 3};
    // The preview still opens for a broken level. The star gate was opened by the wins above, so
    // it is the bad file and not the record that hides tab 2 here.
    ChooseLevelUI_ShowLevelPreView(row);
    ASSERT_TRUE(GsMgr_IsExistUI(kLevelPreviewName)) << id;
    EXPECT_EQ(g_Progress.Star, 1) << id;
    EXPECT_FALSE(TabShown(2)) << id;
  }
  // The rows shown in the loop were locals, so the shared progress must not keep pointing at one
  // of them after the test.
  g_Progress.Level = nullptr;
  std::filesystem::remove_all(dir);
}

// Three steps: Start without stamina leads to the purchase and builds no battle, a battle left
// behind goes off stage, and a paid-up Start enters the chosen level.
TEST_F(PreviewResultTest, StartNeedsStaminaThenShutsTheOldBattleAndEntersTheLevel) {
  Record& r = Record::GetInstance();
  r.GetTili();  // stored as 5, then spent
  r.GetTili();  // stored as 5, then spent
  r.DelTili(5);
  OpenPreview(1);
  ASSERT_TRUE(TapWidget(Popup(), "Center/Button_Start"));
  EXPECT_TRUE(app.LogContains("BuyUI::BuyTili"));
  EXPECT_FALSE(native::GsMgr::GetGameScene());

  // Five units put the record back above zero, so the next Start is not stopped by the stamina
  // check.
  r.AddTili(5, EDataGetType::Free);
  GameScene* old = StartBattle();
  ASSERT_TRUE(old);
  // Running a plain scene takes the battle off the stage without passing through the result
  // screen.
  GsMgr_RunScene(engine::Scene::Create());
  app.StepFrames(1);
  EXPECT_FALSE(native::GsMgr::GetGameScene());  // the scene left the stage
  OpenPreview(1);
  // A placeholder stands for the level choice, so that its release by Start can be observed;
  // without it the check after the tap would hold from the outset.
  g_ChooseLvUiWidget = ui::Widget::Create();
  ASSERT_TRUE(TapWidget(Popup(), "Center/Button_Start"));
  EXPECT_FALSE(g_ChooseLvUiWidget);
  auto scene = native::GsMgr::GetGameScene();
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->GetChapterId(), 1);
  EXPECT_EQ(scene->GetLevel(), Level(1).Id);
  EXPECT_EQ(scene->GetStar(), 1);
  // Stamina is charged when a battle is lost after an action, as the lost-battle test shows, and
  // not on entry.
  EXPECT_EQ(r.GetTili(), 5);  // entering costs nothing
}

// Level data that the reader refuses (no waves, waves that could not end or would grow without
// bound) is no battle and no free win: the preview's Start leaves the player at the level choice
// with nothing recorded.
TEST_F(PreviewResultTest, ARefusedLevelIsNoBattleAndThePlayerIsBackAtTheLevelChoice) {
  // The process id in the name keeps test processes running side by side from overwriting each
  // other's level file.
  const auto dir =
      std::filesystem::temp_directory_path() / ("pw_refused_level_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "Level");
  // The map is a good one, so the JSON written below is what gets the level refused.
  std::filesystem::copy_file(PW_SOURCE_ROOT "/res/Level/Level1.tmx", dir / "Level/Level998.tmx",
                             std::filesystem::copy_options::overwrite_existing);
  engine::FileUtils::GetInstance().AddSearchPath(dir.string());
  // The preview takes the row by reference and progress may hold on to it, so it has static
  // storage and outlives the scene changes.
  static const LevelRow kDamaged{998, "  1-1", 3};
  Record& r = Record::GetInstance();
  // In order: no type or waves, waves that are not an array, delays that are finite as doubles but
  // far beyond the range of a float, a group of zero monsters, and a group of 2147483647, the
  // largest 32-bit int, with no interval between them.
  for (
      const char* data :
      {"{}", R"({"Type": 1, "Monsters": "many"})",
       R"({"Type": 1, "FirstDelay": -1e308, "RoundDelay": 1e308, "Monsters": [[{"Type": "Mushroom"}]]})",
       R"({"Type": 1, "Monsters": [[{"Type": "Mushroom", "Count": 0}]]})",
       R"({"Type": 1, "Monsters": [[{"Type": "Mushroom", "Count": 2147483647, "Interval": 0}]]})"}) {
    SCOPED_TRACE(data);
    std::ofstream(dir / "Level/Level998.json", std::ios::trunc) << data;
    r.Init();
    // This baseline gives the final stamina check its meaning: 5 before and 5 after shows that a
    // refused level is not charged.
    ASSERT_EQ(r.GetTili(), 5);
    engine::ClearCapturedLog();
    // A fresh boot for each data string, since the round before ended on the level choice with its
    // own widgets.
    app.Boot();
    app.StepFrames(1);
    ChooseLevelUI_ShowLevelPreView(kDamaged);
    app.StepFrames(1);
    ASSERT_TRUE(Popup());
    ASSERT_TRUE(TapWidget(Popup(), "Center/Button_Start"));
    // Start leads to a refusal and then a change of screen, so two frames pass before the outcome
    // is read.
    app.StepFrames(2);
    EXPECT_FALSE(native::GsMgr::GetGameScene());
    EXPECT_TRUE(g_ChooseLvUiWidget) << "the level choice is the running screen";
    EXPECT_TRUE(app.LogContains("level 998 cannot be played; back to the level choice"));
    EXPECT_TRUE(app.LogContains("the level is refused"));
    EXPECT_EQ(r.GetLevelStar(1, 998), 0);
    EXPECT_EQ(r.GetTili(), 5);
  }
  std::filesystem::remove_all(dir);
}

// The win is recorded as soon as the result screen is created, the cards then block the buttons
// until all are claimed, and Continue moves progress on to the next level.
TEST_F(PreviewResultTest, WonBattlePaysCardsOneByOneAndLeavesForTheLevelChoice) {
  GameScene* scene = StartBattle(Level(1).Id);
  ASSERT_TRUE(scene);
  g_Progress.Level = &Level(1);
  g_Progress.Star = 1;
  Record& r = Record::GetInstance();
  // A negative reading counts as 0, otherwise the gain would be overstated: from -1 to 10 it would
  // come out as 11.
  const int64_t before = std::max<int64_t>(r.GetData(ESaveNumType::Diamond), 0);
  ResultUI::Create(true, 1, Level(1).Id, 1);
  app.StepFrames(1);
  // Record and battle scene are checked before a card is claimed, so neither the saved goal nor
  // the closing of the battle depends on the player taking the rewards.
  EXPECT_EQ(r.GetLevelStar(1, Level(1).Id), 1);
  EXPECT_FALSE(native::GsMgr::GetGameScene());
  ASSERT_TRUE(Result());
  ASSERT_TRUE(Cards());
  // The blocking layer: the buttons below do not react.
  TapNamed(Result(), "Button_Chooes");
  app.StepFrames(1);
  EXPECT_TRUE(Result());
  int claims = 0;
  // The limit of 5 turns a card that refuses to go away into a failed check below instead of an
  // endless loop.
  while (Cards() && claims < 5) {
    auto card = Cards()->GetChildByName("Card");
    ASSERT_TRUE(card);
    // The card gets 0.3 s on screen before its button is tapped.
    app.Advance(0.3f);
    ASSERT_TRUE(TapWidget(card, "Button_Claim"));
    app.StepFrames(1);
    ++claims;
  }
  EXPECT_FALSE(Cards());
  EXPECT_GE(claims, 1);
  // Level 1's data pays 10 for its first star (and 5 per extra card it earned).
  const int64_t gained = r.GetData(ESaveNumType::Diamond) - before;
  // One claim must give 10 and three claims 10 + 5 * 2 = 20, so the sum also shows that no card
  // paid twice.
  EXPECT_EQ(gained, 10 + 5 * (claims - 1));
  auto cont = ui::As<ui::Widget>(ui::SeekNodeByName(Result(), "Button_Continue"));
  ASSERT_TRUE(cont);
  EXPECT_TRUE(cont->IsVisible());
  ASSERT_TRUE(TapNamed(Result(), "Button_Continue"));
  app.StepFrames(2);
  // This compares addresses: progress must point at the table's own row for level 2.
  EXPECT_EQ(g_Progress.Level, &Level(2));
  EXPECT_TRUE(g_ChooseLvUiWidget);
  // The next level lies in this chapter: the new-level walk plays towards it.
  auto map = ChooseLevelUI_GetLayout()->GetChildByTag(kChooseMapTag);
  // Tags are a base plus the level position. The new level's button is still hidden while the hero
  // is on its way to it.
  EXPECT_FALSE(map->GetChildByTag(kLevelButtonTag + 2)->IsVisible());
  EXPECT_GT(map->GetChildByTag(MainMapHeroTag)->GetNumberOfRunningActions(), 0u);
}

TEST_F(PreviewResultTest, ContinueAfterTheChaptersLastLevelPlaysNoWalk) {
  Record& r = Record::GetInstance();
  // Levels 1 to 6 are won beforehand, so that winning level 7 completes the chapter and leaves no
  // next level in it.
  for (int p = 1; p <= 6; ++p) r.OnLevelWin(1, Level(p).Id, 1);
  g_Progress.Level = &Level(7);
  g_Progress.Star = 1;
  ASSERT_TRUE(StartBattle(Level(7).Id));
  ResultUI::Create(true, 1, Level(7).Id, 1);
  app.StepFrames(1);
  for (int claims = 0; Cards() && claims < 5; ++claims) {
    app.Advance(0.3f);
    ASSERT_TRUE(TapWidget(Cards()->GetChildByName("Card"), "Button_Claim"));
    app.StepFrames(1);
  }
  ASSERT_TRUE(TapNamed(Result(), "Button_Continue"));
  app.StepFrames(2);
  ASSERT_TRUE(g_ChooseLvUiWidget);
  auto map = ChooseLevelUI_GetLayout()->GetChildByTag(kChooseMapTag);
  EXPECT_TRUE(map->GetChildByTag(kLevelButtonTag + 7)->IsVisible());
  auto hero = map->GetChildByTag(MainMapHeroTag);
  ASSERT_TRUE(hero);
  EXPECT_EQ(hero->GetNumberOfRunningActions(), 0u);
  // With nowhere to walk to, the hero is placed at once at the end sign plus the fixed map offset.
  EXPECT_EQ(hero->GetPosition(), map->GetChildByTag(kEndSignTag)->GetPosition() + kMapHeroOffset);
}

// Three losses in turn: one without an action, one after an action, and one with no stamina left
// for the replay.
TEST_F(PreviewResultTest, LostBattleChargesStaminaOnceAfterAnActionAndOffersTheReplay) {
  Record& r = Record::GetInstance();
  g_Progress.Level = &Level(1);
  g_Progress.Star = 1;
  GameScene* scene = StartBattle(Level(1).Id);
  ASSERT_TRUE(scene);
  ResultUI::Create(false, 1, Level(1).Id, 1);  // nothing done: free
  app.StepFrames(1);
  EXPECT_EQ(r.GetTili(), 5);
  EXPECT_FALSE(Cards());

  // The first result closed its battle, so the second loss needs a new one.
  scene = StartBattle(Level(1).Id);
  ASSERT_TRUE(scene);
  // The flag stands for an action by the player. It makes this loss cost 1, taking stamina from 5
  // to 4, where the loss before left it at 5.
  scene->SetDelTili(true);
  ResultUI::Create(false, 1, Level(1).Id, 1);
  app.StepFrames(1);
  EXPECT_EQ(r.GetTili(), 4);
  EXPECT_EQ(r.GetLevelStar(1, Level(1).Id), 0);
  // Replay enters the same level and goal again.
  ASSERT_TRUE(TapNamed(Result(), "Button_Continue"));
  auto again = native::GsMgr::GetGameScene();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetLevel(), Level(1).Id);
  // Without stamina the replay asks for it.
  r.DelTili(5);
  ResultUI::Create(false, 1, Level(1).Id, 1);
  app.StepFrames(1);
  // The purchase line must come from the tap that follows, so earlier lines are dropped.
  engine::ClearCapturedLog();
  ASSERT_TRUE(TapNamed(Result(), "Button_Continue"));
  EXPECT_TRUE(app.LogContains("BuyUI::BuyTili"));
  // Home must work without stamina too, or a player who has run out would be stuck on this screen.
  ASSERT_TRUE(TapNamed(Result(), "Button_Home"));
  app.StepFrames(2);
  EXPECT_TRUE(g_ChooseLvUiWidget);
}

// No battle was started, so the result screen finds no level data. It logs that, leaves the record
// alone and goes to the level choice by itself, without a tap.
TEST_F(PreviewResultTest, NoLevelDataRecordsNothingAndStillLeaves) {
  app.Boot();
  ResultUI::Create(true, 1, Level(1).Id, 1);
  app.StepFrames(2);
  EXPECT_TRUE(app.LogContains("levelData is nil"));
  EXPECT_EQ(Record::GetInstance().GetLevelStar(1, Level(1).Id), 0);
  EXPECT_TRUE(g_ChooseLvUiWidget);
}

TEST_F(PreviewResultTest, CounterSteps) {
  // The sequence runs from 1 to the target, and the loop ends only if the steps keep rising.
  std::vector<int> seen{1};
  while (seen.back() < 140) seen.push_back(ResultUI::NextCount(seen.back(), 140));
  EXPECT_EQ(seen[1], 5);
  // The last step is 3 and the first was 4, from 1 to 5, so the count is cut off to land on 140
  // and not on 141. From 200 towards 1000 the step is 7.
  EXPECT_EQ(seen[seen.size() - 2], 137);
  EXPECT_EQ(seen.back(), 140);
  EXPECT_EQ(ResultUI::NextCount(200, 1000), 207);
  EXPECT_EQ(ResultUI::CardImage("首次满血通关"), "text_scmxtg.png");
}

TEST_F(PreviewResultTest, LossShowsTheGoalRowOrTheLevelsTip) {
  // tip expects the level's help text and quests the number of entries in the goal row. In the
  // last case there is neither.
  struct Case {
    int chapter, position, goal;
    int quests;  // quests of the battle, each failed
    bool tip;
  };
  // Chapter 1 level 1 has a tip; chapter 2 has none. A goal with quests shows their row instead.
  for (const Case& c : {Case{1, 1, 1, 0, true}, Case{1, 1, 2, 1, false}, Case{2, 1, 1, 0, false}}) {
    const ChapterRow& chapter = *g_Chapters.Get(c.chapter);
    const int levelId = chapter.Levels[static_cast<size_t>(c.position - 1)].Id;
    ASSERT_TRUE(StartBattle(levelId));
    Quest& quest = Quest::GetInstance();
    // Starting the battle loads the level's own goals, so the records are replaced afterwards; the
    // other way round they would be lost.
    quest.m_Data.clear();
    for (int i = 0; i < c.quests; ++i) {
      QuestRecord r;
      r.Type = EQuest::GetMoneyLeast;
      r.Args = {"100"};
      r.State = EQuestState::Failed;
      quest.m_Data.push_back(r);
    }
    ResultUI::Create(false, c.chapter, levelId, c.goal);
    app.StepFrames(1);
    ASSERT_TRUE(Result());
    auto panel = ui::SeekNodeByName(Result(), "Panel_Quest");
    ASSERT_TRUE(panel);
    ASSERT_FALSE(panel->GetChildren().empty());
    // The quest row is the last child of the panel, and its children are the single quests. The
    // check for an empty panel must come first, as back() on an empty list is undefined.
    EXPECT_EQ(static_cast<int>(panel->GetChildren().back()->GetChildren().size()), c.quests)
        << c.chapter << c.goal;
    auto help = ui::SeekNodeByName(Result(), "Help_Tips");
    ASSERT_TRUE(help);
    EXPECT_EQ(help->IsVisible(), c.tip) << c.chapter << c.goal;
    EXPECT_EQ(static_cast<bool>(help->GetChildByName("Tip")), c.tip);
    // The two lines are the reverse of the tip. They also show when there are no quests and no
    // tip, as in chapter 2.
    EXPECT_EQ(ui::SeekNodeByName(Result(), "line1")->IsVisible(), !c.tip);
    EXPECT_EQ(ui::SeekNodeByName(Result(), "line2")->IsVisible(), !c.tip);
  }
  // Quest is a singleton, so the hand-made records would outlive this test.
  Quest::GetInstance().m_Data.clear();
  // A broken tip table still gives a table, with a log line.
  engine::ClearCapturedLog();
  const RichText bad = HelpLevelConfig_ToRichText(
      nlohmann::ordered_json::parse(R"({"Wrap": "x", "Context": [{"Txt": 5}, {"Txt": "a"}]})"));
  ASSERT_TRUE(bad.Context);
  // The entry with a number for its text is kept, so the table still has both entries. The text
  // given for Wrap reads as false.
  EXPECT_EQ(bad.Context->size(), 2u);
  EXPECT_FALSE(bad.Wrap);
  EXPECT_TRUE(app.LogContains("wrong type"));
}

// The first half asks for the three choices directly while levels rise; the second opens the popup
// in that final state and taps its way through.
TEST_F(PreviewResultTest, PromoteButtonsFollowTheTopLevels) {
  Record& r = Record::GetInstance();
  const std::string hero = r.GetUseTower();
  // The lookup gives an optional position that counts from 1, hence the minus 1 below.
  const auto row = HeroConfig_IndexOf(hero);
  ASSERT_TRUE(row);
  const int top = HeroConfig[static_cast<size_t>(*row - 1)].TopLevel();
  // The tree has one protect value per level, so the number of values is its top level.
  const int treeTop = static_cast<int>(TreeConfig().front().protectValue.size());
  const std::string treeLabel = "升级" + TreeConfig().front().protectName;
  // The fields are the text, whether the thing in use is at its top, and whether the button can be
  // used.
  EXPECT_EQ(ResultUI::PromoteHero(), (ResultUI::PromoteChoice{"升级伙伴", false, true}));
  EXPECT_EQ(ResultUI::PromoteTree(), (ResultUI::PromoteChoice{treeLabel, false, true}));
  EXPECT_EQ(ResultUI::PromoteUfo(), (ResultUI::PromoteChoice{"升级飞碟", false, true}));
  // Adding exactly the difference brings the hero to its top level. The button stays usable but
  // now offers to buy another hero.
  r.AddSkillLvl(hero, top - r.GetSkillLvl(hero));
  EXPECT_EQ(ResultUI::PromoteHero(), (ResultUI::PromoteChoice{"购买伙伴", true, true}));
  for (const HeroRow& h : HeroConfig) r.AddHero(h.towerType);
  // The choice is judged by the hero in use, so the upgraded one is put back in use after all the
  // others were added.
  r.SetUseHero(hero);
  EXPECT_EQ(ResultUI::PromoteHero(), (ResultUI::PromoteChoice{"升级伙伴", true, false}));
  r.AddTreeLvl(treeTop, 9);
  EXPECT_EQ(ResultUI::PromoteTree(), (ResultUI::PromoteChoice{treeLabel, true, false}));

  // The popup: greyed buttons take no touches, the others lead on.
  ASSERT_TRUE(StartBattle(Level(1).Id));
  ResultUI::Create(false, 1, Level(1).Id, 1);
  app.StepFrames(1);
  ASSERT_TRUE(TapNamed(Result(), "Promote"));
  app.StepFrames(1);
  ASSERT_TRUE(GsMgr_IsExistUI(ResultUI::kPromoteName));
  auto center = ui::FindByPath(Popup(), "Center");
  auto heroButton = ui::FindByPath(center, "Button_Hero");
  ASSERT_TRUE(heroButton);
  EXPECT_FALSE(heroButton->IsTouchEnabled());
  EXPECT_FALSE(ui::FindByPath(center, "Button_Tree")->IsTouchEnabled());
  engine::ClearCapturedLog();
  app.Advance(0.5f);
  // The equipment was not upgraded, so this is the one button of the three that still reacts.
  ASSERT_TRUE(TapWidget(center, "Button_Ufo"));
  // The equipment in use is below its top: its detail panel, whose close leads to the list.
  auto panel = ui::FindByPath(Popup(), "Center");
  ASSERT_TRUE(panel && panel->GetChildByTag(kEquipCardTag));
  ASSERT_TRUE(TapWidget(panel, "Button_Close"));
  ASSERT_TRUE(HeroUI::OpenGrid(kEquipGridName));
  ASSERT_TRUE(TapWidget(ui::FindByPath(Popup(), "Center"), "Button_Close"));
  EXPECT_FALSE(GsMgr_GetTipUI());
}

// The cases vary the level and the starlight switch: level 1 gets the hint alone, level 2 hint and
// offer, and level 5 with the switch off gets neither.
TEST_F(PreviewResultTest, AfterTheLastCardTheHintAndTheStarlightOffer) {
  struct Case {
    int position;
    bool showB;
    bool hint, offer;
  };
  for (const Case& c :
       {Case{1, true, true, false}, Case{2, true, true, true}, Case{5, false, false, false}}) {
    Record::GetInstance().Init();
    // These globals survive from one case to the next, so each is set again before the battle
    // starts.
    g_ShowAGift = false;
    g_ShowBGift = c.showB;
    g_isResultUI.reset();
    g_Progress.Level = &Level(c.position);
    g_Progress.Star = 1;
    ASSERT_TRUE(StartBattle(Level(c.position).Id));
    ResultUI::Create(true, 1, Level(c.position).Id, 1);
    app.StepFrames(1);
    auto cont = ui::SeekNodeByName(Result(), "Button_Continue");
    ASSERT_TRUE(cont);
    // The hint must wait for the cards, as the button it points at cannot be tapped beneath them.
    EXPECT_FALSE(cont->GetChildByTag(ResultUI::kContinueHintTag));
    engine::ClearCapturedLog();
    for (int claims = 0; Cards() && claims < 5; ++claims) {
      app.Advance(0.3f);
      ASSERT_TRUE(TapWidget(Cards()->GetChildByName("Card"), "Button_Claim"));
      app.StepFrames(1);
    }
    ASSERT_FALSE(Cards());
    // The cast gives null both for a missing child and for one that is not an effect, so a true
    // hint proves presence and type together.
    auto hint =
        std::dynamic_pointer_cast<native::Effect>(cont->GetChildByTag(ResultUI::kContinueHintTag));
    EXPECT_EQ(static_cast<bool>(hint), c.hint) << c.position;
    if (hint) {
      EXPECT_EQ(hint->GetEffectName(), "tutorial_touch2");
    }
    // The starlight pack offer is the open popup.
    EXPECT_EQ(static_cast<bool>(ui::FindByPath(Popup(), "Center/Star")), c.offer) << c.position;
    // Unset and false count alike here.
    EXPECT_EQ(g_isResultUI.value_or(false), c.offer) << c.position;
  }
}

TEST_F(PreviewResultTest, TheStarlightOfferLeadsToTheDropBagWhenTheEditionChainsThem) {
  for (bool chain : {false, true}) {
    Record::GetInstance().Init();
    g_ShowBGift = true;
    // This switch is the sole difference between the two rounds. Both must show the starlight
    // offer; it decides what follows when that is closed.
    g_ShowDGift = chain;
    g_isResultUI.reset();
    g_Progress.Level = &Level(2);
    g_Progress.Star = 1;
    ASSERT_TRUE(StartBattle(Level(2).Id));
    ResultUI::Create(true, 1, Level(2).Id, 1);
    app.StepFrames(1);
    for (int claims = 0; Cards() && claims < 5; ++claims) {
      app.Advance(0.3f);
      ASSERT_TRUE(TapWidget(Cards()->GetChildByName("Card"), "Button_Claim"));
      app.StepFrames(1);
    }
    ASSERT_TRUE(ui::FindByPath(Popup(), "Center/Star"));
    app.Advance(0.5f);
    ASSERT_TRUE(TapWidget(Popup(), "Center/Star/Button_Close"));
    app.StepFrames(1);
    // Closed without a grant: the next of the six goods no longer closes an unrelated popup.
    EXPECT_FALSE(g_isResultUI.value_or(false)) << chain;
    // The chained drop bag opens as the offer (its open button and its hint), never as free.
    EXPECT_EQ(static_cast<bool>(ui::FindByPath(Popup(), "Center/Buy_Hint")), chain) << chain;
    if (chain) {
      EXPECT_EQ(giftName, std::optional<std::string>("Gift"));
    }
  }
}

}  // namespace
}  // namespace pwtest

namespace pwtest {
namespace {

// The result screen reports to the analytics event reporter: the hero and equipment in use, then
// "Win" with MAC, level and goal, or "Fail" with the eleven parts of the loss.
TEST_F(PreviewResultTest, ResultsReachTheAnalyticsReporter) {
  g_MacAddress = "mac";
  g_Progress.Level = &Level(1);
  g_Progress.Star = 1;
  ASSERT_TRUE(StartBattle(Level(1).Id));
  // Cleared after the battle has started, so that events sent on entry are not counted with those
  // of the result.
  host::GetAnalytics().Clear();
  const std::string id = std::to_string(Level(1).Id);
  ResultUI::Create(true, 1, Level(1).Id, 1);
  app.StepFrames(1);
  using Event = host::Analytics::Event;
  // The lists are compared in order, so the hero and the equipment must be reported before the
  // outcome.
  const std::vector<Event> win = {
      {"mac_useTower", "Bear1_1"}, {"mac_useEquip", "Equip1_1"}, {"Win", "mac_" + id + "_1"}};
  EXPECT_EQ(host::GetAnalytics().Events(), win);

  ASSERT_TRUE(StartBattle(Level(1).Id));
  host::GetAnalytics().Clear();
  ResultUI::Create(false, 1, Level(1).Id, 2);
  app.StepFrames(1);
  const auto& events = host::GetAnalytics().Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[2].eventId, "Fail");
  // rfind with position 0 matches only at the start, so this tests the prefix. The 2 is the goal
  // passed to Create.
  EXPECT_EQ(events[2].label.rfind("mac_" + id + "_2_", 0), 0u) << events[2].label;
  // Eleven parts need ten separators, so none of the parts may itself contain an underscore.
  EXPECT_EQ(std::count(events[2].label.begin(), events[2].label.end(), '_'), 10);
}

}  // namespace
}  // namespace pwtest
