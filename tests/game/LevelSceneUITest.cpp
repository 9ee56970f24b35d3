// The battle HUD on the real level 1: the money counter, wave label and honey badge mirror the
// battle; pause and double speed hold and speed it; the in-game menu charges stamina only after
// the player acted; the wave replay's free period, card and offer.
#include <filesystem>
#include <fstream>

#include "BattleTest.h"
#include "Enum.h"
#include "Fruit.h"
#include "GsMgr.h"
#include "LevelSceneUI.h"
#include "Record.h"
#include "TimeBack.h"
#include "Tower.h"
#include "Util.h"
#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/LabelBMFont.h"
#include "native/Effect.h"
#include "ui/Button.h"
#include "ui/Text.h"

namespace {

using pwtest::BattleTest;

// Start time in Unix seconds for the virtual clock, so that stamina and restart periods are
// measured from a fixed moment and not from the machine's time.
constexpr double kNow = 1.7e9;

// Battle() must run first: it fills scene and hud, and Up, Down, Counter and RoundText all read
// through hud. A second Battle() in the same test replaces both, so nodes fetched before it belong
// to the previous HUD and have to be looked up again.
class LevelSceneUITest : public BattleTest {
 protected:
  // The clock is swapped in before GsMgr loads, so loading and the battle see the fixed time. A
  // failed ASSERT here makes gtest skip the test body.
  void SetUp() override {
    BattleTest::SetUp();
    clock = std::make_shared<engine::VirtualClock>(kNow);
    engine::SetClock(clock);
    ASSERT_TRUE(Load("GsMgr"));
  }
  // Level 1 running past its intro, with its HUD in place and slid in.
  engine::NodePtr Battle(std::optional<int> type = std::nullopt) {
    // A null return makes the caller's ASSERT_TRUE(Battle()) end the test before anything reads
    // hud.
    scene = StartBattle(1, type);
    if (!scene) return nullptr;
    app.Advance(2.f);
    scene->SetCountDown(false);
    GsMgr_OnSceneStart();
    // Taps are sent to world positions, so the HUD has to finish sliding before a button's centre
    // is used.
    app.Advance(0.6f);
    hud = LevelSceneUI::Get();
    return hud;
  }
  // An empty name gives the path "Image_Up/", which the tests use to get the panel itself and then
  // its children by tag.
  engine::NodePtr Up(const char* name) const {
    return ui::FindNodeByPath(hud, std::string("Image_Up/") + name);
  }
  engine::NodePtr Down(const char* name) const {
    return ui::FindNodeByPath(hud, std::string("Image_Down/") + name);
  }
  // The centre is worked out at the moment of the tap, so a node that is still moving should be
  // given time to settle first. A null node fails the test, but the ASSERT returns only from this
  // helper; the calling test carries on.
  void TapNode(const engine::NodePtr& n) {
    ASSERT_TRUE(n);
    app.Tap(ui::WorldCentre(*n));
  }
  // The number the money counter shows, read from its columns' places (ones first); "" when a
  // column stands between two glyphs.
  std::string Counter() const {
    auto clip = Up("")->GetChildByTag(LevelSceneUI::kMoneyCounterTag);
    auto holder = clip ? clip->GetChildByTag(LevelSceneUI::kMoneyHolderTag) : nullptr;
    if (!holder) return "";
    std::string out;
    // Column tags count from the ones upwards, so each digit goes in at the front. For 105 the
    // string grows as "5", "05", "105".
    for (size_t i = 0; i < holder->GetChildrenCount(); ++i) {
      auto col = holder->GetChildByTag(static_cast<int>(i));
      if (!col) return "";
      // Digit n stands n glyph steps below zero. The roll test below expects 2 at y = -80, which
      // is two steps.
      float d = -col->GetPosition().y / LevelSceneUI::kMoneyGlyphStep;
      // The exact comparison is deliberate: a column in mid-roll gives a fraction and the whole
      // reading becomes "", which matches no expected number.
      if (d != static_cast<int>(d) || d < 0 || d > 9) return "";
      out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(d)));
    }
    return out;
  }
  std::string RoundText() const {
    auto l = Up("Label_CurRound");
    // A missing label or a child of another type reads as "", the value the Fort level check
    // expects.
    auto bm = l ? std::dynamic_pointer_cast<engine::LabelBMFont>(l->GetChildByTag(1)) : nullptr;
    return bm ? bm->GetString() : "";
  }
  // Effects of that name on the running scene.
  int EffectsNamed(const std::string& name) const {
    int n = 0;
    // Looks at direct children of the scene only; the comparison adds 1 for a matching name and 0
    // otherwise.
    for (const auto& c : app.Scene()->GetChildren())
      if (auto fx = std::dynamic_pointer_cast<native::Effect>(c)) n += fx->GetEffectName() == name;
    return n;
  }
  // Sets a balance by adding or removing the difference. A negative reading counts as 0, so going
  // from -1 to 3 adds 0 and then 3. During a battle a honey gain made this way also reaches the
  // HUD and plays its effect.
  static void SetBalance(int kind, int64_t n) {
    Record& rec = Record::GetInstance();
    int64_t have = std::max<int64_t>(rec.GetData(kind), 0);
    if (rec.GetData(kind) < 0) rec.AddData(kind, 0, EDataGetType::Free);
    if (n > have) rec.AddData(kind, n - have, EDataGetType::Free);
    if (n < have) rec.DelData(kind, have - n);
  }
  // Works by difference like SetBalance: from 5 to 2 it removes 3, and an equal value changes
  // nothing.
  static void SetTili(int64_t n) {
    Record& rec = Record::GetInstance();
    int64_t have = rec.GetTili();
    if (n < have) rec.DelTili(have - n);
    if (n > have) rec.AddTili(n - have, EDataGetType::Free);
  }
  // Shared with the engine, so a test that advances it moves the time the game sees.
  std::shared_ptr<engine::VirtualClock> clock;
  // Not owned. It points to the scene of the latest Battle() and goes stale once the game changes
  // scene, after which only its address may be compared.
  native::GameScene* scene = nullptr;
  engine::NodePtr hud;
  // Wave rewinds since the log was last cleared.
  int Rewinds() const { return CountLog("TimeBack:Restart to wave"); }
};

TEST_F(LevelSceneUITest, MoneyCounterRollsAndEndsOnTheValue) {
  ASSERT_TRUE(Battle());
  EXPECT_EQ(Counter(), std::to_string(scene->GetMoney()));
  EXPECT_FALSE(Up("Image_Money")->IsVisible());
  EXPECT_TRUE(Up("")->GetChildByTag(LevelSceneUI::kCoinTag));

  // Through the battle's own money callback.
  scene->AddMoney(1234 - scene->GetMoney(), false, {0, 0});
  // Waits longer than the 0.09 s roll, so that every column rests on a glyph when Counter() reads
  // it. The loop below waits for the same reason.
  app.Advance(0.1f);
  EXPECT_EQ(Counter(), "1234");

  // The order matters, as each value rolls from the one before: 1234 to 7 drops three columns, 7
  // to 2 lowers a digit, 2 to 105 adds columns, 105 to 98 removes one. A negative amount shows as
  // 0.
  struct Step {
    int64_t money;
    const char* shown;
  } steps[] = {{7, "7"}, {2, "2"}, {105, "105"}, {98, "98"}, {0, "0"}, {-5, "0"}, {90210, "90210"}};
  for (const Step& s : steps) {
    LevelSceneUI::SetMoney(s.money);
    app.Advance(0.1f);
    EXPECT_EQ(Counter(), s.shown) << s.money;
  }

  // A digit falling from 7 to 2 jumps to 0 first and rolls up to 2 within 0.09 s.
  LevelSceneUI::SetMoney(7);
  app.Advance(0.1f);
  LevelSceneUI::SetMoney(2);
  // The ones column, tag 0. It is checked right after SetMoney(), before a frame has run, to catch
  // the jump to 0.
  auto col = Up("")->GetChildByTag(3)->GetChildByTag(3)->GetChildByTag(0);
  EXPECT_EQ(col->GetPosition(), engine::Vec2(0, 0));
  app.StepFrames(3);
  // Strictly between 0 and -80 means the column is rolling: it has left the 0 glyph and not yet
  // reached the 2.
  EXPECT_GT(col->GetPosition().y, -80.f);
  EXPECT_LT(col->GetPosition().y, 0.f);
  app.Advance(0.06f);
  EXPECT_EQ(col->GetPosition(), engine::Vec2(0, -80));
}

TEST_F(LevelSceneUITest, WaveLabelFollowsTheWavesAndLevelKinds) {
  ASSERT_TRUE(Battle());
  // Kept for the boss battle further down, which is level 1 again and so has the same number of
  // waves.
  const int total = scene->GetMonsterCreater()->GetTotalRoundCount();
  EXPECT_EQ(RoundText(), "0/" + std::to_string(total));
  app.Advance(10.5f);  // the first wave starts
  EXPECT_EQ(RoundText(), "1/" + std::to_string(total));
  EXPECT_TRUE(Up("Image_Exp")->IsVisible());
  EXPECT_FALSE(Up("Hp")->IsVisible());

  // Boss level: written, hidden from the first pause change on; the HP bar is shown.
  ASSERT_TRUE(Battle(ELevelType::Boss));
  EXPECT_TRUE(Up("Hp")->IsVisible());
  EXPECT_FALSE(Up("Image_Exp")->IsVisible());
  EXPECT_EQ(RoundText(), "0/" + std::to_string(total));
  GameScene_SetPause(true);
  // The pause sign depends on the level kind: Stop_2 here, Stop_1 on the normal level in the pause
  // test.
  EXPECT_TRUE(Up("Stop_2")->IsVisible());
  EXPECT_FALSE(Up("Stop_1")->IsVisible());
  GameScene_SetPause(false);
  // Resuming does not bring the label back on a boss level, whereas on a normal level it does.
  EXPECT_FALSE(Up("Label_CurRound")->GetChildByTag(1)->IsVisible());

  // Fort level: never written.
  ASSERT_TRUE(Battle(ELevelType::Fort));
  EXPECT_EQ(RoundText(), "");
  LevelSceneUI::SetRound(2, 5);
  EXPECT_EQ(RoundText(), "");
}

TEST_F(LevelSceneUITest, HoneyBadgeMirrorsTheRecord) {
  // Set before the battle starts, so the first check covers the badge as the HUD builds it,
  // without a later SetHoney().
  SetBalance(ESaveNumType::Honey, 3);
  ASSERT_TRUE(Battle());
  auto badge = Down("Image_Dian1");
  auto text = [&] {
    // Without a number node the loop runs over an empty list and the result is "", so a missing
    // badge number shows up as a failed comparison and not as a null access.
    auto num = badge->GetChildByTag(LevelSceneUI::kBadgeNumberTag);
    for (const auto& c : num ? num->GetChildren() : std::vector<engine::NodePtr>{})
      if (auto l = std::dynamic_pointer_cast<engine::Label>(c)) return l->GetString();
    return std::string();
  };
  EXPECT_EQ(text(), "3");
  EXPECT_EQ(scene->GetHoney(), 3);

  // The text is capped but the scene's count is not: 99 is written out, 100 and 120 both show
  // "99+", and GetHoney() still returns the full amount.
  struct Row {
    int64_t honey;
    const char* shown;
  } rows[] = {{120, "99+"}, {99, "99"}, {100, "99+"}, {1, "1"}};
  for (const Row& r : rows) {
    SetBalance(ESaveNumType::Honey, r.honey);
    LevelSceneUI::SetHoney();
    EXPECT_TRUE(badge->IsVisible()) << r.honey;
    EXPECT_EQ(text(), r.shown) << r.honey;
    EXPECT_EQ(scene->GetHoney(), r.honey);
    EXPECT_FALSE(Down("")->GetChildByTag(LevelSceneUI::kHoneyAddTag));
  }

  // A gain shows "AddHoney"; spending the last honey shows no "DecHoney" and blinks the buy button.
  const int adds = EffectsNamed("AddHoney");
  Record::GetInstance().AddData(ESaveNumType::Honey, 1, EDataGetType::Free);
  // Compared with a count taken just before, because the rows above also raise the honey through
  // AddData and may have left effects of their own.
  EXPECT_EQ(EffectsNamed("AddHoney"), adds + 1);
  EXPECT_EQ(text(), "2");
  SetBalance(ESaveNumType::Honey, 0);
  LevelSceneUI::SetHoney(false);
  EXPECT_EQ(EffectsNamed("DecHoney"), 0);
  EXPECT_FALSE(badge->IsVisible());
  auto add = Down("")->GetChildByTag(LevelSceneUI::kHoneyAddTag);
  ASSERT_TRUE(add);
  EXPECT_GT(add->GetNumberOfRunningActions(), 0u);
  EXPECT_EQ(scene->GetHoney(), 0);

  // With honey left the buy button does nothing; with none it opens the honey popup.
  TapNode(Down("Button_HoneyBuy"));
  EXPECT_TRUE(GsMgr_GetTipUI());
  // The popup is closed and the pause lifted by hand, so the second tap starts from a running
  // battle with nothing open.
  GsMgr_CloseTipUI();
  GameScene_SetPause(false);
  SetBalance(ESaveNumType::Honey, 4);
  LevelSceneUI::SetHoney();
  EXPECT_FALSE(Down("")->GetChildByTag(LevelSceneUI::kHoneyAddTag));
  TapNode(Down("Button_HoneyBuy"));
  EXPECT_FALSE(GsMgr_GetTipUI());
}

TEST_F(LevelSceneUITest, SkillButtonPaysOrOffersHoney) {
  SetBalance(ESaveNumType::Honey, 0);
  ASSERT_TRUE(Battle());
  auto panel = Down("Panel_Skill");
  EXPECT_FALSE(panel->GetChildByTag(LevelSceneUI::kSkillButtonTag));  // no hero yet
  engine::Vec2 spot = scene->GetPointByTilePos({0, 0});
  // The tile is marked empty first so that a tower can be placed on it; a positive id from
  // Tower_Create means it was.
  scene->SetPhyProp(EPhy::Empty, spot);
  ASSERT_GT(Tower_Create("Bear1", 1, spot), 0);
  auto button = panel->GetChildByTag(LevelSceneUI::kSkillButtonTag);
  ASSERT_TRUE(button);
  app.Advance(0.3f);
  TapNode(button);
  EXPECT_TRUE(GsMgr_GetTipUI());  // no honey: the honey popup
  EXPECT_FALSE(app.LogContains("GameScene_UseAnimSkill"));
  GsMgr_CloseTipUI();
  GameScene_SetPause(false);

  // Honey is still 0 here, so it is the try-out entry for Bear1 that lets the skill run and puts
  // the free mark on the button.
  g_TryOutInfo = TryOutInfo{"Bear1", "Bear1", 3, 2};
  LevelSceneUI::SetHoney();
  // Looked up again after SetHoney(), so the tap goes to the button now on the panel and not to
  // one fetched earlier.
  button = panel->GetChildByTag(LevelSceneUI::kSkillButtonTag);
  ASSERT_TRUE(button->GetChildByTag(LevelSceneUI::kFreeMarkTag));
  app.Advance(0.1f);
  TapNode(button);
  EXPECT_TRUE(app.LogContains("GameScene_UseAnimSkill"));
}

TEST_F(LevelSceneUITest, PauseHoldsTheBattleAndDoubleSpeedSpeedsIt) {
  ASSERT_TRUE(Battle());
  auto pause = ui::As<ui::Button>(Up("Button_Pause"));
  auto speed = ui::As<ui::Button>(Up("Button_Up"));
  auto& sched = engine::Director::GetInstance().GetScheduler();
  // Returns how much battle time passes while the app runs for the given seconds: about 1 for 1 at
  // normal speed, 2 at double speed and exactly 0 when paused.
  auto ran = [&](float seconds) {
    double t = scene->GetRunningTime();
    app.Advance(seconds);
    return scene->GetRunningTime() - t;
  };
  EXPECT_NEAR(ran(1.f), 1.0, 0.05);

  TapNode(pause);
  EXPECT_TRUE(scene->IsPause());
  // The pause is held in three places: the scene's flag, the scheduler and the object manager.
  // Each is checked because a resume has to release all of them.
  EXPECT_TRUE(sched.IsBattlePaused());
  EXPECT_TRUE(ObjMgr::GetInstance().IsPaused());
  EXPECT_TRUE(pause->IsHighlighted());
  EXPECT_TRUE(Up("Stop_1")->IsVisible());
  EXPECT_FALSE(Up("Label_CurRound")->GetChildByTag(1)->IsVisible());
  EXPECT_EQ(ran(1.f), 0.0);

  // Double speed toggles while paused too, and doubles the battle's time once it runs.
  TapNode(speed);
  EXPECT_TRUE(scene->IsSpeedUp());
  EXPECT_TRUE(speed->IsHighlighted());
  EXPECT_TRUE(ObjMgr::GetInstance().IsSpeedUp());
  TapNode(pause);
  EXPECT_FALSE(scene->IsPause());
  EXPECT_FALSE(sched.IsBattlePaused());
  EXPECT_FALSE(ObjMgr::GetInstance().IsPaused());
  EXPECT_FALSE(Up("Stop_1")->IsVisible());
  EXPECT_TRUE(Up("Label_CurRound")->GetChildByTag(1)->IsVisible());
  EXPECT_NEAR(ran(1.f), 2.0, 0.1);
  TapNode(speed);
  EXPECT_FALSE(scene->IsSpeedUp());
  EXPECT_FALSE(speed->IsHighlighted());
  EXPECT_NEAR(ran(1.f), 1.0, 0.05);

  // A pause tap while a popup is open is ignored; the boss entrance disables the button.
  GsMgr_ShowHoneyBuy(false);
  // Lifts the pause while the popup stays open. If the tap below were not ignored, it would pause
  // the battle and IsPause() would be true.
  GameScene_SetPause(false);
  TapNode(pause);
  EXPECT_FALSE(scene->IsPause());
  GsMgr_CloseTipUI();
  LevelSceneUI_SetPauseButtonEnabled(false);
  EXPECT_FALSE(pause->IsEnabled());
  LevelSceneUI_SetPauseButtonEnabled(true);
  EXPECT_TRUE(pause->IsEnabled());

  // The Bear5 time stop keeps timers and objects held through a pause and resume.
  engine::Vec2 spot = scene->GetPointByTilePos({0, 0});
  scene->SetPhyProp(EPhy::Empty, spot);
  int id = Tower_Create("Bear5", 1, spot);
  ASSERT_GT(id, 0);
  // With a Bear5 using its skill, a resume clears only the scene's own flag; the scheduler and the
  // object manager stay held.
  ObjMgr::GetInstance().GetObject(id)->GetTower()->SetIsUsingSkill(true);
  GameScene_SetPause(true);
  GameScene_SetPause(false);
  EXPECT_FALSE(scene->IsPause());
  EXPECT_TRUE(sched.IsBattlePaused());
  EXPECT_TRUE(ObjMgr::GetInstance().IsPaused());
  ObjMgr::GetInstance().GetObject(id)->GetTower()->SetIsUsingSkill(false);
  // Clearing the skill flag is followed by this call, which works out the hold again from the
  // current state and lets the timers and objects go.
  LevelSceneUI::SetPause();
  EXPECT_FALSE(sched.IsBattlePaused());
  EXPECT_FALSE(ObjMgr::GetInstance().IsPaused());

  // The result hides the HUD.
  LevelSceneUI_HideHud();
  EXPECT_FALSE(hud->IsVisible());
}

TEST_F(LevelSceneUITest, BearIconTipFloatsItsCount) {
  ASSERT_TRUE(Battle());
  // Throws away tips collected so far, so that the next call returns only the one made here.
  TakeTips();
  LevelSceneUI_ResidueBearTips(3);
  EXPECT_EQ(TakeTips(), std::vector<std::string>{"-3"});  // the icon is no text segment
}

class MenuTest : public LevelSceneUITest {
 protected:
  // Searches the open popup by name and returns null when none is open, so it can also be used
  // after the menu may have closed.
  engine::NodePtr Menu(const char* name) const {
    auto tip = GsMgr_GetTipUI();
    return tip ? ui::SeekNodeByName(tip, name) : nullptr;
  }
  void OpenMenu() {
    TapNode(Up("Button_More"));
    app.Advance(0.5f);  // the entrance ends
  }
};

TEST_F(MenuTest, ResumeRestoresThePauseStateAndTheBackKeyOpensIt) {
  ASSERT_TRUE(Battle());
  app.PressKey(engine::KeyCode::Escape);
  app.StepFrames(1);
  ASSERT_TRUE(Menu("Button_Resume"));
  EXPECT_TRUE(scene->IsPause());
  auto menu = GsMgr_GetTipUI();
  app.PressKey(engine::KeyCode::Escape);  // the menu is open: nothing
  app.StepFrames(1);
  // The same node as before shows that the second key press neither closed the menu nor opened a
  // new one.
  EXPECT_EQ(GsMgr_GetTipUI(), menu);
  app.Advance(0.5f);
  TapNode(Menu("Button_Resume"));
  EXPECT_FALSE(GsMgr_GetTipUI());
  EXPECT_FALSE(scene->IsPause());

  // Paused with the pause button before: Resume leaves the battle paused.
  TapNode(Up("Button_Pause"));
  OpenMenu();
  TapNode(Menu("Button_Resume"));
  EXPECT_FALSE(GsMgr_GetTipUI());
  EXPECT_TRUE(scene->IsPause());
}

TEST_F(MenuTest, StaminaIsChargedOnlyAfterTheyActed) {
  // A charged restart needs a point left afterwards: with 2 points one is taken and the level
  // starts again, while with 1 the count falls to 0 and the player lands on the level choice.
  // Without an action nothing is taken, whichever button is used.
  struct Case {
    const char* name;
    bool acted;
    int tili;
    const char* button;
    bool marks;
    int tiliAfter;
    bool sameLevel;  // else the level choice
  } cases[] = {
      {"restart, not acted", false, 2, "Button_Restart", false, 2, true},
      {"home, not acted", false, 5, "Button_Home", false, 5, false},
      {"restart, acted, last point", true, 1, "Button_Restart", true, 0, false},
      {"restart, acted, two points", true, 2, "Button_Restart", true, 1, true},
      {"home, acted", true, 3, "Button_Home", true, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An earlier row may have left this true, which would spoil the check at the end of this one.
    g_Restart = false;
    SetTili(c.tili);
    ASSERT_TRUE(Battle());
    // Read now, because the old scene must not be touched after the restart.
    const int star = scene->GetStar();
    if (c.acted) scene->SetDelTili(true);
    OpenMenu();
    EXPECT_EQ(static_cast<bool>(Menu("Button_Restart")->GetChildByTag(LevelSceneUI::kTiliMarkTag)),
              c.marks);
    EXPECT_EQ(static_cast<bool>(Menu("Button_Home")->GetChildByTag(LevelSceneUI::kTiliMarkTag)),
              c.marks);
    auto tiliNode = Menu("TiliNode");
    EXPECT_EQ(tiliNode->GetChildrenCount(), static_cast<size_t>(c.tili));
    // One icon per point, tagged upwards from the base, so the base plus the count is the topmost.
    // Icons are 45 apart starting at 10: with 3 points the top one is at y = 100.
    auto top = tiliNode->GetChildByTag(LevelSceneUI::kTiliIconTag + c.tili);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->GetPosition(), engine::Vec2(0, 10.f + (c.tili - 1) * 45.f));

    TapNode(Menu(c.button));
    EXPECT_EQ(Record::GetInstance().GetTili(), c.tiliAfter);
    if (c.acted) {
      // The top icon goes, the effect plays, and the action waits 0.8 s.
      app.Advance(0.1f);
      EXPECT_FALSE(top->IsVisible());
      EXPECT_EQ(GsMgr::GetGameScene().get(), scene);
      // A second tap cannot charge twice.
      if (auto b = ui::As<ui::Widget>(Menu(c.button))) {
        EXPECT_FALSE(b->IsTouchEnabled());
      }
      // Together with the 0.1 s above this makes 0.9 s, just past the 0.8 s wait.
      app.Advance(0.8f);
    }
    app.StepFrames(2);
    // Null when the level choice is showing. The old scene pointer is used below only for its
    // address.
    GameScene* now = GsMgr::GetGameScene().get();
    if (c.sameLevel) {
      ASSERT_TRUE(now);
      EXPECT_NE(now, scene);
      EXPECT_EQ(now->GetLevel(), 1);
      EXPECT_EQ(now->GetStar(), star);
      EXPECT_TRUE(g_Restart);
    } else {
      EXPECT_FALSE(now);
      EXPECT_FALSE(g_Restart);
    }
    if (std::string(c.button) == "Button_Home") {
      // Home sets the click-out flag; the level choice's entry chain took it (the 7-day award).
      EXPECT_FALSE(Record::GetInstance().IsClickOutPass());
      EXPECT_TRUE(GsMgr_GetTipUI() && ui::SeekNodeByName(GsMgr_GetTipUI(), "award_now"));
    }
    Record::GetInstance().setClickOutPass(0);
  }
}

TEST_F(MenuTest, UnlimitedStaminaShowsItsDaysAndChargesNothing) {
  Record& rec = Record::GetInstance();
  SetTili(3);
  rec.AddNoDelTili(2);
  clock->Advance(12 * 3600.0);  // 36 hours left: 2 days
  ASSERT_TRUE(rec.IsNoDelTili());
  ASSERT_TRUE(Battle());
  // Makes a charge due, so that only the unlimited period can be what prevents it.
  scene->SetDelTili(true);
  OpenMenu();
  EXPECT_FALSE(Menu("Button_Restart")->GetChildByTag(LevelSceneUI::kTiliMarkTag));
  auto badge = Menu("TiliNode")->GetChildByTag(LevelSceneUI::kNoDelTiliTag);
  ASSERT_TRUE(badge);
  std::string days;
  for (const auto& c : badge->GetChildren())
    if (auto l = std::dynamic_pointer_cast<engine::LabelBMFont>(c)) days = l->GetString();
  // 36 hours are 1.5 days, and a part of a day counts as a whole one.
  EXPECT_EQ(days, "2");
  // Read just before the tap and not assumed to be 3, since the unlimited period and the 12 hours
  // may have changed the count.
  const int64_t tili = rec.GetTili();
  TapNode(Menu("Button_Home"));
  // Two frames are enough: nothing is charged, so there is no 0.8 s wait for the effect.
  app.StepFrames(2);
  EXPECT_EQ(rec.GetTili(), tili);
  EXPECT_FALSE(GsMgr::GetGameScene());
}

// Adds nothing to the fixture; it gives the wave replay tests a suite of their own.
class ReplayTest : public LevelSceneUITest {};

TEST_F(ReplayTest, FreePeriodCardOrOffer) {
  Record& rec = Record::GetInstance();
  struct Case {
    const char* name;
    std::optional<int64_t> periodHours;  // an unlimited-restart period ending then
    int64_t cards;
    bool rewound;
    int64_t cardsAfter;
    bool countShown;
  } cases[] = {
      {"free period, 30 h left", 30, 2, true, 2, false},
      {"period, 20 h left: cleared, a card", 20, 2, true, 1, true},
      {"a card", std::nullopt, 3, true, 2, true},
      {"period, 20 h left, no card: the offer", 20, 0, false, 0, true},
      {"no card: the offer", std::nullopt, 0, false, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the period left by the previous row before a new one is set. The length is passed in
    // seconds, so 30 hours become 108000.
    rec.SetAuthorityRestart(0);
    if (c.periodHours) rec.SetAuthorityRestart(1, clock->UnixSeconds(), *c.periodHours * 3600);
    SetBalance(ESaveNumType::RestartNumber, c.cards);
    ASSERT_TRUE(Battle());
    // Checked before the button is tapped: the card count is hidden only while the free period
    // holds, and the 20 hour rows already show it.
    EXPECT_EQ(Up("Replay_Count")->IsVisible(), c.countShown);
    EXPECT_EQ(Up("Image_12")->IsVisible(), c.countShown);
    // Battle() may log and show tips of its own, so both are emptied here and the checks below see
    // only the effects of the tap.
    engine::ClearCapturedLog();
    TakeTips();
    TapNode(Up("Button_Prewave"));
    EXPECT_EQ(Rewinds(), c.rewound ? 1 : 0);
    // A balance can read as negative, which counts as no cards, just as in SetBalance.
    EXPECT_EQ(std::max<int64_t>(0, rec.GetData(ESaveNumType::RestartNumber)), c.cardsAfter);
    if (c.rewound) {
      EXPECT_EQ(TakeTips(), std::vector<std::string>{"重玩第1波"});
      // The text is kept up to date even in the free period row, where the label itself is hidden.
      EXPECT_EQ(ui::As<ui::Text>(Up("Replay_Count"))->GetString(), std::to_string(c.cardsAfter));
      EXPECT_FALSE(GsMgr_GetTipUI());
      EXPECT_FALSE(scene->IsPause());
    } else {
      EXPECT_TRUE(GsMgr_IsExistUI(LevelSceneUI::kReplayPopupName));
      EXPECT_TRUE(scene->IsPause());
      EXPECT_TRUE(ui::FindNodeByPath(GsMgr_GetTipUI(), "Center/Infinite")->IsVisible());
      // A second tap while the offer is open is ignored.
      TapNode(Up("Button_Prewave"));
      EXPECT_EQ(Rewinds(), 0);
    }
    // A period with less than a day left is ended, whether the tap then spent a card or opened the
    // offer.
    if (c.periodHours && *c.periodHours < 24) {
      EXPECT_EQ(rec.GetAuthorityRestart().isBuyRestart, 0);
    }
  }
}

TEST_F(ReplayTest, OfferClosedAfterALossLetsTheLossGoAhead) {
  SetBalance(ESaveNumType::RestartNumber, 0);
  ASSERT_TRUE(Battle());
  // Holds a result at step 1, as after a loss. Passing 1 to the next call marks the replay as
  // coming from that loss, so closing the offer puts the step back to 0.
  scene->SetResultStep(1);
  LevelSceneUI_Prewave(1);
  ASSERT_TRUE(GsMgr_IsExistUI(LevelSceneUI::kReplayPopupName));
  app.Advance(0.5f);
  TapNode(ui::FindNodeByPath(GsMgr_GetTipUI(), "Center/Infinite/Button_Close"));
  EXPECT_EQ(scene->GetResultStep(), 0);
  EXPECT_FALSE(scene->IsPause());
  EXPECT_FALSE(GsMgr_GetTipUI());
  EXPECT_EQ(Rewinds(), 0);

  // Without the from-loss flag the held result stays held.
  scene->SetResultStep(1);
  LevelSceneUI_Prewave();
  app.Advance(0.5f);
  TapNode(ui::FindNodeByPath(GsMgr_GetTipUI(), "Center/Infinite/Button_Close"));
  EXPECT_EQ(scene->GetResultStep(), 1);
}

TEST_F(ReplayTest, BossLevelAsksFirst) {
  SetBalance(ESaveNumType::RestartNumber, 2);
  ASSERT_TRUE(Battle(ELevelType::Boss));
  TapNode(Up("Button_Prewave"));
  EXPECT_TRUE(scene->IsPause());
  ASSERT_TRUE(GsMgr_GetTipUI());
  EXPECT_TRUE(ui::FindNodeByPath(GsMgr_GetTipUI(), "Center/Note")->GetChildByTag(100));
  app.Advance(0.5f);
  // Backing out must cost nothing: no rewind is logged and both cards remain. Confirming below
  // takes exactly one.
  TapNode(ui::FindNodeByPath(GsMgr_GetTipUI(), "Center/Button_Cannel"));
  EXPECT_FALSE(scene->IsPause());
  EXPECT_FALSE(GsMgr_GetTipUI());
  EXPECT_EQ(Rewinds(), 0);
  EXPECT_EQ(Record::GetInstance().GetData(ESaveNumType::RestartNumber), 2);

  TapNode(Up("Button_Prewave"));
  app.Advance(0.5f);
  TapNode(ui::FindNodeByPath(GsMgr_GetTipUI(), "Center/Button_QueDing"));
  EXPECT_EQ(Rewinds(), 1);
  // The rewound boss wave brings the plane in again; it holds the battle until its drop.
  EXPECT_TRUE(scene->IsPause());
  // Long enough for the plane to make its drop, after which the battle resumes without a tap.
  app.Advance(5.f);
  EXPECT_FALSE(scene->IsPause());
  EXPECT_EQ(Record::GetInstance().GetData(ESaveNumType::RestartNumber), 1);
}

}  // namespace

namespace pwtest {
namespace {

// The honey popup and the in-game menu leave a running battle running when their layout cannot
// be read, and a paused one paused.
TEST_F(LevelSceneUITest, PopupsWithABrokenLayoutLeaveThePauseAsItWas) {
  ASSERT_TRUE(Battle());
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "hud_bad_layouts";
  std::filesystem::create_directories(dir / "ui");
  std::ofstream(dir / "ui" / "Buy_Honey.json") << "{ not json";
  std::ofstream(dir / "ui" / "InGameMenu.json") << "{ not json";
  auto& files = engine::FileUtils::GetInstance();
  // A copy, since the list is cleared next and is needed twice: behind the broken folder now and
  // for the restore at the end.
  const std::vector<std::string> paths = files.GetSearchPaths();
  files.ClearSearchPaths();
  // Added first, so the two broken layouts are found before the real ones, while every other file
  // still comes from the original paths.
  files.AddSearchPath(dir.string());
  for (const auto& p : paths) files.AddSearchPath(p);
  // Both states are needed: a popup that paused before reading its layout would fail the running
  // case, and one that resumed on failure would fail the paused case.
  for (bool paused : {false, true}) {
    SCOPED_TRACE(paused);
    GameScene_SetPause(paused);
    GsMgr_ShowHoneyBuy(false);
    EXPECT_EQ(scene->IsPause(), paused);
    LevelSceneUI::ChoseMenu();
    EXPECT_EQ(scene->IsPause(), paused);
    EXPECT_FALSE(GsMgr_GetTipUI());
  }
  // The file utilities are shared by the whole process, so the original paths go back for the
  // tests that follow.
  files.ClearSearchPaths();
  for (const auto& p : paths) files.AddSearchPath(p);
}

}  // namespace
}  // namespace pwtest
