// The tutorial runner: its overlay's touch rules, its three ways in, the finish, the step-list
// runner and the screen tutorials' conditions, and the welcome tutorial of a new save through the
// real start-up and touches.
#include <functional>
#include <string>
#include <tuple>

#include "CampaignTest.h"
#include "Enum.h"
#include "GameScene.h"
#include "GsMgr.h"
#include "LangBridge.h"
#include "Record.h"
#include "Tutorial.h"
#include "TutorialConfig.h"
#include "TutorialFun.h"
#include "engine/Director.h"
#include "host/FakeHost.h"
#include "native/Callbacks.h"
#include "native/GsMgr.h"
#include "native/Level.h"
#include "support/UiDriver.h"
#include "ui/Widget.h"

namespace {

using engine::Vec2;

class TutorialTest : public pwtest::CampaignTest {
 protected:
  void SetUp() override {
    CampaignTest::SetUp();
    host = host::InstallFakeHost(host::Platform::Android);
    LangBridge_OnLoad();
    // The battle's set-up and the battle tick, as start-up loads them.
    ASSERT_TRUE(Load("GameScene") && Load("Tutorial"));
  }
  bool WithScreenTutorials() const override { return true; }

  int GuideReports(const std::string& label) const {
    const std::string want = "activity.Event(\"useract\", \"guide\", \"" + label + "\")";
    int n = 0;
    for (const std::string& call : host->CallTexts()) n += call == want;
    return n;
  }
  // `row` current under `name`, as a way in makes it.
  void MakeCurrent(const TutorialRow& row, const std::string& name, bool global) {
    g_CurTutorial = &row;
    g_CurTutorialName = name;
    g_TutorialIsGlobal = global;
  }
  engine::NodePtr Layer() const { return Tutorial_GetTutorialNode(); }
  engine::NodePtr BubblePart(int tag) const {
    auto layer = Layer();
    auto hero = layer ? layer->GetChildByTag(TutoTag::Hero) : nullptr;
    auto bubble = hero ? hero->GetChildByTag(TutoTag::Bubble) : nullptr;
    return bubble ? bubble->GetChildByTag(tag) : nullptr;
  }
  // A battle of level 1 whose level data lists `names` as its tutorials, with the game started.
  native::GameScene* BattleListing(const std::vector<std::string>& names,
                                   std::optional<size_t> waves = std::nullopt) {
    if (!app.Scene()) app.Boot();
    auto level = native::LoadLevel(1);
    if (!level) return nullptr;
    native::ConfigNode::Json data = level->data->GetJson();
    data["Tutorial"] = names;
    if (waves && data["Monsters"].is_array() && data["Monsters"].size() > *waves)
      data["Monsters"].erase(data["Monsters"].begin() + static_cast<std::ptrdiff_t>(*waves),
                             data["Monsters"].end());
    level->data = native::ConfigNode::FromJson(std::move(data));
    if (!native::GsMgr::CreateLevelWith(1, 1, std::move(*level))) return nullptr;
    app.StepFrames(1);
    g_GameStarted = true;
    return native::GsMgr::GetGameScene().get();
  }
  static void SetCookies(int64_t n) {
    Record& r = Record::GetInstance();
    // A reset record holds no cookies at all (-1) until the first entry seeds them.
    const int64_t have = std::max<int64_t>(r.GetData(ESaveNumType::Diamond), 0);
    if (have < n) r.AddData(ESaveNumType::Diamond, n - have, 1);
    if (have > n) r.DelData(ESaveNumType::Diamond, have - n);
  }
  static bool Finished(const std::string& name, bool global) {
    return Record::GetInstance().TutorialHasFinished(name, global);
  }

  static constexpr const char* kStart = "UI/LoginScene/Button_Login";
  std::shared_ptr<host::FakeHost> host;
  TutorialRow row{"Probe"};
};

TEST_F(TutorialTest, CatalogueHoldsTheNamelessRowFirstThenTwentyTwoNamedRowsWithTheirMachines) {
  const std::vector<std::string> names = {"",
                                          "Build",
                                          "LvUp",
                                          "PickUpHoney",
                                          "AnimSkill",
                                          "AnimSkillSlideUp",
                                          "AtkObj",
                                          "StopAtkObj",
                                          "AtkFort",
                                          "PickUpGun",
                                          "PlayPreRound",
                                          "MoveTower",
                                          "ChapOpen",
                                          "ChapOpenedAll",
                                          "WelCome",
                                          "TooMuchMoney",
                                          "HeroLvlUp",
                                          "EquipLvlUp",
                                          "TapShield",
                                          "PickUpGift",
                                          "TryOutUseSkill",
                                          "TryOut",
                                          "SpeedUp"};
  std::vector<std::string> got;
  for (const TutorialRow& r : Tutorials()) {
    got.push_back(r.name);
    EXPECT_TRUE(r.ConditionFun && r.RunFun) << r.name;
  }
  EXPECT_EQ(got, names);
  EXPECT_EQ(Tutorials_Get(""), nullptr);  // no name reaches the first row
  EXPECT_EQ(Tutorials().front().Steps.size(), 5u);
  // The rows the step-list runner plays: their step counts, and where a repeat is recorded.
  const std::vector<std::tuple<const char*, size_t, bool>> lists = {
      {"AnimSkill", 3, true},      {"PlayPreRound", 2, false}, {"ChapOpen", 3, false},
      {"ChapOpenedAll", 3, false}, {"WelCome", 4, false},      {"TooMuchMoney", 1, false},
      {"HeroLvlUp", 4, false},     {"EquipLvlUp", 4, false},   {"TryOutUseSkill", 2, true},
      {"SpeedUp", 2, false}};
  for (const auto& [name, steps, repeat] : lists) {
    const TutorialRow* r = Tutorials_Get(name);
    ASSERT_TRUE(r) << name;
    EXPECT_EQ(r->Steps.size(), steps) << name;
    EXPECT_EQ(r->m_CanRepeat, repeat) << name;
  }
}

// ---- the overlay ----

TEST_F(TutorialTest, FingerTouchesAdvanceWithinSeventyPixelsAndSlidesMustRiseElevenPixels) {
  app.Boot();
  MakeCurrent(row, "Probe", false);
  const Vec2 finger{400, 300};
  struct Case {
    bool slideUp;
    float startDx, endDy;
    int step;
  };
  const Case cases[] = {
      {false, 69, 0, 5}, {false, 70, 0, 0},  // a tap
      {true, 69, 11, 5}, {true, 69, 10, 0},  // a slide from within the radius
      {true, 70, 50, 0}, {true, 69, 0, 0},   // from outside it; a slide-up tap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.slideUp << " " << c.startDx << " " << c.endDy);
    g_Step = 0;
    Tutorial_AddMaskLayerWithFingerTouchFun(TutorialFinger{finger, "tutorial_touch"}, 120, 5,
                                            c.slideUp);
    const Vec2 start = finger + Vec2(c.startDx, 0);
    app.TouchDown(start);
    app.TouchUp(start + Vec2(0, c.endDy));
    EXPECT_EQ(g_Step, c.step);
  }
  // Without a finger, or with any-touch, a touch anywhere answers; the layer swallows it.
  for (bool anyTouch : {false, true}) {
    g_Step = 0;
    std::optional<TutorialFinger> f;
    if (anyTouch) f = TutorialFinger{finger, "tutorial_touch"};
    Tutorial_AddMaskLayerWithFingerTouchFun(f, 120, 3, false, std::nullopt, anyTouch);
    app.Tap({900, 600});
    EXPECT_EQ(g_Step, 3);
  }
  auto layer = Layer();
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->GetName(), kTutorialLayerName);
  EXPECT_EQ(layer->GetLocalZOrder(), ESceneTag::Tutorial);
  EXPECT_TRUE(layer->GetChildByName(kTutorialFingerName));
  EXPECT_TRUE(layer->GetChildByTag(TutoTag::Mask));  // the highlight window round the finger
}

TEST_F(TutorialTest, BubbleLabelsSkipWithinEightyAndContinueWithinTwoHundredPixels) {
  app.Boot();
  struct Case {
    const char* what;
    bool fromSkip;  // measured from the skip label's origin, else the continue label's
    Vec2 offset;
    int step;
    bool skipped;
  };
  const Case cases[] = {
      {"skip at 79", true, {-79, 0}, 0, true},
      {"skip at 80", true, {-80, 0}, 0, false},
      {"skip beats continue", true, {20, 0}, 0, true},
      {"continue at 199", false, {0, -199}, 7, false},
      {"continue at 200", false, {0, -200}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Record::GetInstance().Init();
    MakeCurrent(row, "Probe", true);
    g_Step = 0;
    Tutorial_AddMaskLayerWithFingerTouchFun(std::nullopt, 120, 7, false, TutorialTipText("hi"),
                                            true, "L");
    // While the bubble grows it has no labels: a touch on its continue spot does nothing.
    app.Tap({410, 550});
    EXPECT_EQ(g_Step, 0);
    app.Advance(0.4f);
    auto skip = BubblePart(TutoTag::BubbleSkip), cont = BubblePart(TutoTag::BubbleContinue);
    ASSERT_TRUE(skip && cont);
    EXPECT_EQ(skip->GetName(), kTutorialSkipName);
    EXPECT_EQ(cont->GetName(), kTutorialContinueName);
    app.Tap(Tutorial_LabelOrigin(c.fromSkip ? skip : cont) + c.offset);
    EXPECT_EQ(g_Step, c.step);
    EXPECT_EQ(g_CurTutorial == nullptr, c.skipped);
    // A skip records where the tutorial came from: here the global list.
    EXPECT_EQ(Finished("Probe", true), c.skipped);
    Tutorial_Drop();
  }
  // A second tip in a row keeps the portrait; while the bubble refills only the skip label is
  // there, then the new text and continue label come.
  MakeCurrent(row, "Probe", false);
  Tutorial_AddMaskLayerWithFingerTouchFun(std::nullopt, 120, 2, false, TutorialTipText("one"), true,
                                          "R");
  app.Advance(0.4f);
  auto hero = Layer()->GetChildByTag(TutoTag::Hero);
  auto firstText = BubblePart(TutoTag::BubbleTip);
  Tutorial_AddMaskLayerWithFingerTouchFun(std::nullopt, 120, 3, false, TutorialTipText("two"), true,
                                          "R");
  app.Advance(0.35f);
  EXPECT_EQ(Layer()->GetChildByTag(TutoTag::Hero), hero);
  EXPECT_FALSE(BubblePart(TutoTag::BubbleContinue));
  EXPECT_TRUE(BubblePart(TutoTag::BubbleSkip));
  app.Advance(0.35f);
  ASSERT_TRUE(BubblePart(TutoTag::BubbleContinue) && BubblePart(TutoTag::BubbleTip));
  EXPECT_NE(BubblePart(TutoTag::BubbleTip), firstText);
  g_Step = 0;
  app.Tap(Tutorial_LabelOrigin(BubblePart(TutoTag::BubbleContinue)));
  EXPECT_EQ(g_Step, 3);
  Tutorial_Drop();

  // The money speech has no skip label.
  MakeCurrent(row, "TooMuchMoney", false);
  Tutorial_AddMaskLayerWithFingerTouchFun(std::nullopt, 120, 2, false, TutorialTipText("hi"), true,
                                          "L");
  app.Advance(0.4f);
  EXPECT_TRUE(BubblePart(TutoTag::BubbleContinue));
  EXPECT_FALSE(BubblePart(TutoTag::BubbleSkip));
}

// ---- ways in and the finish ----

TEST_F(TutorialTest, TriggerStartsOnceReportsAndRunsItsTickerUntilTheFinish) {
  app.Boot();
  TutorialRow& tryOut = *Tutorials_Get("TryOut");
  int asked = 0, ran = 0;
  tryOut.ConditionFun = [&] {
    ++asked;
    g_Step = 1;
    return true;
  };
  tryOut.RunFun = [&] { ++ran; };
  EXPECT_TRUE(Tutorial_Trigger("TryOut"));
  EXPECT_EQ(g_CurTutorial, &tryOut);
  EXPECT_EQ(GuideReports("1"), 1);
  app.Advance(1.1f);  // the trigger ticker: every 0.5 s
  EXPECT_GE(ran, 2);
  // While it is current, any trigger is refused and nothing changes.
  EXPECT_FALSE(Tutorial_Trigger("TryOut"));
  EXPECT_FALSE(Tutorial_Trigger("WelCome"));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(g_CurTutorial, &tryOut);

  Tutorial_Finished(g_CurTutorial, false);
  EXPECT_EQ(GuideReports("2"), 1);
  EXPECT_TRUE(Finished("TryOut", false));
  // A second finish records nothing more; the ticker stopped.
  Tutorial_Finished(&tryOut, false);
  const int after = ran;
  app.Advance(1.1f);
  EXPECT_EQ(ran, after);
  EXPECT_EQ(GuideReports("2"), 1);
  // Finished into the level list, it starts again; once in the global list, never.
  EXPECT_TRUE(Tutorial_Trigger("TryOut"));
  Tutorial_Finished(g_CurTutorial, true);
  EXPECT_FALSE(Tutorial_Trigger("TryOut"));
  EXPECT_EQ(asked, 2);

  // Names without a row answer false, unreported and unlogged.
  engine::ClearCapturedLog();
  for (const char* name : {"StarsOpen", "ExchangeStar", "NoSuchTutorial"}) {
    EXPECT_FALSE(Tutorial_Trigger(name));
    EXPECT_FALSE(app.LogContains(std::string("Tutorial_Trigger(") + name));
  }
  EXPECT_EQ(GuideReports("1"), 2);
}

TEST_F(TutorialTest, BattleTickStartsTheFirstListedDueRowOnlyWhileTheBattleRunsUndecided) {
  native::GameScene* scene = BattleListing({"Nope", "Build", "LvUp"});
  ASSERT_TRUE(scene);
  int buildRuns = 0, lvUpAsked = 0;
  TutorialRow& build = *Tutorials_Get("Build");
  TutorialRow& lvUp = *Tutorials_Get("LvUp");
  build.ConditionFun = [] { return true; };
  build.RunFun = [&] { ++buildRuns; };
  lvUp.ConditionFun = [&] {
    ++lvUpAsked;
    return true;
  };
  lvUp.RunFun = [] {};

  // Paused (by a popup, say), the tick starts nothing; so does a decided battle.
  GameScene_SetPause(true);
  Tutorial_Run();
  EXPECT_FALSE(g_CurTutorial);
  GameScene_SetPause(false);
  scene->SetResult(1);
  Tutorial_Run();
  EXPECT_FALSE(g_CurTutorial);
  scene->SetResult(0);

  Tutorial_Run();
  EXPECT_EQ(g_CurTutorial, &build);
  EXPECT_FALSE(g_TutorialIsGlobal);
  EXPECT_TRUE(app.LogContains("no tutorial Nope"));
  // Current, it runs on every tick, paused or not, and holds the battle paused.
  GameScene_SetPause(true);
  Tutorial_Run();
  EXPECT_EQ(buildRuns, 1);
  EXPECT_EQ(lvUpAsked, 0);
  GameScene_SetPause(false);
  EXPECT_TRUE(scene->IsPause());

  // The finish records into the level list and resumes; then the next row is due.
  Tutorial_Finished(g_CurTutorial, false);
  EXPECT_FALSE(scene->IsPause());
  EXPECT_EQ(GuideReports("2"), 1);
  EXPECT_EQ(GuideReports("1"), 0);  // only triggers report a start
  Tutorial_Run();
  EXPECT_EQ(g_CurTutorial, &lvUp);
  EXPECT_EQ(lvUpAsked, 1);

  // A tutorial never outlives its battle: the next battle's set-up drops it unrecorded, and the
  // new battle resumes.
  GameScene_SetPause(true);
  native::GsMgr::Shutdown();
  scene = BattleListing({});
  ASSERT_TRUE(scene);
  EXPECT_FALSE(g_CurTutorial);
  EXPECT_FALSE(Finished("LvUp", false));
  GameScene_SetPause(true);
  GameScene_SetPause(false);
  EXPECT_FALSE(scene->IsPause());
}

TEST_F(TutorialTest, ReplayTutorialStartsFromTheTickerWhenLifeIsLostAndItsSkipEndsItForGood) {
  const int full = Record::GetInstance().getTree().life;
  // In the last two waves there is nothing to replay for: a one-wave level never offers it.
  native::GameScene* scene = BattleListing({}, 1);
  ASSERT_TRUE(scene);
  ASSERT_EQ(scene->GetMonsterCreater()->GetTotalRoundCount(), 1);
  scene->SetLife(full - 1, false);
  Tutorial_GlobalRun();
  EXPECT_FALSE(g_CurTutorial);
  native::GsMgr::Shutdown();
  scene = BattleListing({}, 2);
  ASSERT_TRUE(scene);
  // Full life, or a decided battle: no start.
  scene->SetLife(full, false);
  Tutorial_GlobalRun();
  EXPECT_FALSE(g_CurTutorial);
  scene->SetLife(full - 1, false);
  scene->SetResult(2);
  Tutorial_GlobalRun();
  EXPECT_FALSE(g_CurTutorial);
  scene->SetResult(0);
  Tutorial_GlobalRun();
  ASSERT_EQ(g_CurTutorial, Tutorials_Get("PlayPreRound"));
  EXPECT_TRUE(g_TutorialIsGlobal);
  Tutorial_GlobalRun();  // step 1: the speech, the battle paused
  EXPECT_TRUE(scene->IsPause());
  app.Advance(0.4f);
  auto skip = BubblePart(TutoTag::BubbleSkip);
  ASSERT_TRUE(skip);
  app.Tap(Tutorial_LabelOrigin(skip));
  EXPECT_FALSE(g_CurTutorial);
  EXPECT_TRUE(Finished("PlayPreRound", true));
  EXPECT_FALSE(scene->IsPause());
  Tutorial_GlobalRun();
  EXPECT_FALSE(g_CurTutorial);
}

// ---- the step-list runner ----

TEST_F(TutorialTest, StepListRecordsBeforeTheLastActionAndEndsAtAWidgetItCannotFind) {
  app.Boot();
  std::vector<std::string> done;
  TutorialRow list{"List"};
  TutorialStep first;
  first.PosFun = [&] { done.push_back("first"); };
  TutorialStep second;
  second.Tip = TutorialTipText("second");
  TutorialStep third;
  third.PosFun = [&] {
    done.push_back(g_CurTutorial ? "third while current" : "third");
    if (Finished("List", true)) done.push_back("recorded");
  };
  list.Steps = {first, second, third};
  MakeCurrent(list, "List", true);
  TutorialInUi_Init();
  TutorialInUi_Run();
  // No tip and no finger: the layer swallows touches, and any touch answers the step.
  ASSERT_TRUE(Layer());
  EXPECT_FALSE(Layer()->GetChildByTag(TutoTag::Finger));
  app.Tap({10, 10});
  EXPECT_EQ(g_Step, 2);
  TutorialInUi_Run();  // the next step has a tip: it goes up at once, then the action runs
  EXPECT_EQ(done, std::vector<std::string>{"first"});
  EXPECT_EQ(g_Step, 0);
  app.Advance(0.4f);
  ASSERT_TRUE(BubblePart(TutoTag::BubbleContinue));
  app.Tap(Tutorial_LabelOrigin(BubblePart(TutoTag::BubbleContinue)));
  TutorialInUi_Run();
  EXPECT_EQ(g_Step, 1);  // no tip: put up at the next tick
  TutorialInUi_Run();
  app.Tap({10, 10});
  TutorialInUi_Run();
  EXPECT_EQ(done, (std::vector<std::string>{"first", "third", "recorded"}));
  EXPECT_FALSE(Layer());

  // A widget that cannot be found ends the tutorial, recorded, without the step's action.
  done.clear();
  TutorialRow broken{"Broken"};
  TutorialStep missing;
  missing.PosUi = {ESceneTag::UI, std::string("NoSuchWidget")};
  missing.PosFun = [&] { done.push_back("missing"); };
  broken.Steps = {missing};
  broken.m_CanRepeat = true;
  MakeCurrent(broken, "Broken", true);
  TutorialInUi_Init();
  TutorialInUi_Run();
  EXPECT_TRUE(app.LogContains("NoSuchWidget"));
  EXPECT_FALSE(g_CurTutorial);
  EXPECT_TRUE(Finished("Broken", false));
  EXPECT_TRUE(done.empty());
  EXPECT_FALSE(Layer());
}

TEST_F(TutorialTest, UpgradeTutorialsNeedTheFirstHeroAtLevelOneAStarAndTheLevelTwoPrice) {
  struct Case {
    const char* what;
    int64_t cookies;
    const char* hero;
    int extraSkill;
    bool starts;
  };
  const Case cases[] = {
      {"1500 cookies", 1500, "Bear1", 0, true},
      {"1499 cookies", 1499, "Bear1", 0, false},
      {"another hero", 1500, "Bear2", 0, false},
      {"skill level 2", 1500, "Bear1", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Record& r = Record::GetInstance();
    r.Init();
    r.OnLevelWin(1, 3, 1);
    r.AddHero(c.hero);
    r.SetUseHero(c.hero);
    if (c.extraSkill) r.AddSkillLvl("Bear1", c.extraSkill);
    SetCookies(c.cookies);
    ASSERT_EQ(r.GetData(ESaveNumType::Diamond), c.cookies);
    EXPECT_EQ(TutorialHeroLvlUp_Condition(), c.starts);
  }
  Record& r = Record::GetInstance();
  r.Init();
  SetCookies(1500);
  EXPECT_FALSE(TutorialHeroLvlUp_Condition());  // level 3 not won
  EXPECT_FALSE(TutorialEquipLvlUp_Condition());
  r.OnLevelWin(1, 5, 1);
  EXPECT_TRUE(TutorialEquipLvlUp_Condition());
}

TEST_F(TutorialTest, UpgradeTutorialsWalkTheirScreensAndRaiseTheFirstHeroAndSaucer) {
  ASSERT_TRUE(Load("ChooseLevelUI") && Load("HeroUI") && Load("EquipUI"));
  struct Case {
    const char* name;
    int wonLevel;
    std::function<int()> level;
  };
  const Case cases[] = {
      {"HeroLvlUp", 3, [] { return Record::GetInstance().GetSkillLvl("Bear1"); }},
      {"EquipLvlUp", 5, [] { return Record::GetInstance().GetEquipLvl("Equip1"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Record& r = Record::GetInstance();
    r.Init();
    for (const char* done : {"ChapOpen", "ChapOpenedAll", "WelCome", "HeroLvlUp", "EquipLvlUp"})
      if (std::string(done) != c.name) r.TutorialOnFinish(done, true);
    r.OnLevelWin(1, c.wonLevel, 1);
    SetCookies(1500);
    g_Progress.Chapter = g_Chapters.Get(1);
    GsMgr_RunScene(ChooseLevelUI::Create());
    app.Advance(1);
    ASSERT_EQ(g_CurTutorialName, c.name);
    ASSERT_TRUE(g_CurTutorial);
    auto cont = BubblePart(TutoTag::BubbleContinue);
    ASSERT_TRUE(cont);
    app.Tap(ui::WorldCentre(*cont));
    app.Advance(1);
    // The list button, the first card, the level-up button: each found on the screen it opened.
    for (int step = 2; step <= 4; ++step) {
      SCOPED_TRACE(step);
      auto finger = Layer() ? Layer()->GetChildByName(kTutorialFingerName) : nullptr;
      ASSERT_TRUE(finger);
      app.Tap(finger->GetPosition());
      app.Advance(1);
    }
    EXPECT_FALSE(g_CurTutorial);
    EXPECT_TRUE(Finished(c.name, true));
    EXPECT_EQ(c.level(), 2);
    EXPECT_EQ(r.GetData(ESaveNumType::Diamond), 0);
  }
}

TEST_F(TutorialTest, ChapterTutorialsComeOneVisitAfterTheOtherAndTheSecondUnlocksChapterTwo) {
  ASSERT_TRUE(Load("ChooseLevelUI"));
  Record& r = Record::GetInstance();
  r.TutorialOnFinish("WelCome", true);
  for (const LevelRow& level : g_Chapters.Get(1)->Levels) r.OnLevelWin(1, level.Id, 3);
  g_Progress.Chapter = g_Chapters.Get(1);
  auto answer = [&](int speeches, int fingers) {
    for (int i = 0; i < speeches; ++i) {
      auto cont = BubblePart(TutoTag::BubbleContinue);
      ASSERT_TRUE(cont);
      app.Tap(ui::WorldCentre(*cont));
      app.Advance(1);
    }
    for (int i = 0; i < fingers; ++i) {
      auto finger = Layer() ? Layer()->GetChildByName(kTutorialFingerName) : nullptr;
      ASSERT_TRUE(finger);
      app.Tap(finger->GetPosition());
      app.Advance(1);
    }
  };
  GsMgr_RunScene(ChooseLevelUI::Create());
  app.Advance(1);
  ASSERT_EQ(g_CurTutorialName, "ChapOpen");
  answer(2, 1);
  EXPECT_FALSE(g_CurTutorial);
  EXPECT_TRUE(Finished("ChapOpen", true));
  EXPECT_TRUE(GsMgr_GetTipUI());             // chapter 2's preview
  EXPECT_EQ(r.GetOpenStateOfChapter(2), 0);  // not opened yet

  GsMgr_CloseTipUI();
  GsMgr_RunScene(ChooseLevelUI::Create());
  app.Advance(1);
  ASSERT_EQ(g_CurTutorialName, "ChapOpenedAll");
  answer(1, 2);
  EXPECT_FALSE(g_CurTutorial);
  EXPECT_TRUE(Finished("ChapOpenedAll", true));
  EXPECT_NE(r.GetOpenStateOfChapter(2), 0);
  EXPECT_EQ(ChooseLevelUI_GetChapterOpenState(*g_Chapters.Get(2)), EChapterOpenState::Open);
}

// ---- through start-up and touches ----

TEST_F(TutorialTest, NewSaveRunsTheWelcomeThroughItsWidgetsOnceAndTheBackKeyIsIgnored) {
  ASSERT_TRUE(Main_Run({.seed = 1}));
  EXPECT_TRUE(native::GetCallbacks().Tutorial_Run);
  app.Advance(1.5f);
  ASSERT_TRUE(pwtest::TapWidget(app.Scene()->GetChildByTag(ESceneTag::UI), kStart));
  app.StepFrames(1);
  ASSERT_EQ(app.Scene()->GetName(), "ChooseLevelUI");
  ASSERT_EQ(g_CurTutorialName, "WelCome");
  ASSERT_TRUE(g_CurTutorial);
  app.Advance(1);
  // The back key is reported and does nothing else.
  host->ClearCalls();
  app.PressKey(engine::KeyCode::Escape);
  app.StepFrames(2);
  EXPECT_FALSE(host->CallsOf("Event").empty());
  EXPECT_EQ(app.Scene()->GetName(), "ChooseLevelUI");
  EXPECT_TRUE(g_CurTutorial);

  // Two speeches, the first level's button, the preview's Start.
  for (int speech = 0; speech < 2; ++speech) {
    auto cont = BubblePart(TutoTag::BubbleContinue);
    ASSERT_TRUE(cont);
    app.Tap(ui::WorldCentre(*cont));
    app.Advance(1);
  }
  for (const char* expected : {"level button", "Start"}) {
    SCOPED_TRACE(expected);
    auto finger = Layer() ? Layer()->GetChildByName(kTutorialFingerName) : nullptr;
    ASSERT_TRUE(finger);
    app.Tap(finger->GetPosition());
    app.Advance(1);
  }
  EXPECT_FALSE(g_CurTutorial);
  EXPECT_TRUE(Finished("WelCome", true));
  EXPECT_TRUE(native::GsMgr::GetGameScene());

  // The next visit of the level choice runs no tutorial.
  native::GsMgr::Shutdown();
  GsMgr_RunScene(ChooseLevelUI::Create());
  app.Advance(1);
  EXPECT_FALSE(g_CurTutorial);
}

TEST_F(TutorialTest, SkippedWelcomeIsRecordedForGoodAndStartsNoBattle) {
  ASSERT_TRUE(Main_Run({.seed = 1}));
  app.Advance(1.5f);
  ASSERT_TRUE(pwtest::TapWidget(app.Scene()->GetChildByTag(ESceneTag::UI), kStart));
  app.StepFrames(1);
  app.Advance(1);
  auto skip = BubblePart(TutoTag::BubbleSkip);
  ASSERT_TRUE(skip);
  app.Tap(ui::WorldCentre(*skip));
  app.Advance(1);
  EXPECT_FALSE(g_CurTutorial);
  EXPECT_TRUE(Finished("WelCome", true));
  EXPECT_FALSE(native::GsMgr::GetGameScene());
  EXPECT_FALSE(Layer());
}

}  // namespace
