// The debug cheat panel on the real level 1: codes, the per-wave damage list, the panel's
// open/confirm path and the instant win.
#include <string>
#include <vector>

#include "BattleTest.h"
#include "Cheat.h"
#include "Enum.h"
#include "Stat.h"
#include "Ui/LevelSceneUI.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"
#include "ui/Text.h"
#include "ui/TextField.h"

#ifndef PW_CHEATS
// Builds without cheats have no panel to test (a test over the release binary proves it is gone).
TEST(CheatTest, OnlyInBuildsWithCheats) { GTEST_SKIP() << "this build has no cheat panel"; }
#else

namespace {

// Runs the cheat codes, the panel and the instant win against a real battle, which a test has to
// start before it opens the panel or wins. Codes change the scene's money and the Stat totals
// directly. Confirming the panel sends the text field through the same codes, then closes the
// panel and reloads. The panel is a tagged child of the running scene, so the helpers find it
// there instead of keeping a pointer.
class CheatTest : public pwtest::BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    // A failed load ends SetUp with a fatal failure, and the test body then does not run.
    ASSERT_TRUE(Load("Stat"));
    ASSERT_TRUE(Load("Cheat"));
  }
  // Asked anew each time, because opening the panel again replaces the node.
  engine::NodePtr Panel() const { return app.Scene()->GetChildByTag(kCheatPanelTag); }
  template <typename T>
  std::shared_ptr<T> PanelChild() const {
    // Returns the first direct child of the type and does not search deeper. The panel must be
    // open, since its pointer is used unchecked.
    for (const auto& c : Panel()->GetChildren())
      if (auto w = std::dynamic_pointer_cast<T>(c)) return w;
    return nullptr;
  }
};

TEST_F(CheatTest, CodesAddEarnedMoneyOnlyWhenWellFormed) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  struct Case {
    const char* code;
    int added;
    bool known;
  };
  // Blanks around and between the parts do not matter, but the letters' case does. The amount has
  // to be plain digits to its end: "12x" adds nothing, not 12. "AI" and "Bo 3" are known codes
  // that leave the money alone.
  const Case cases[] = {
      {"AM 500", 500, true}, {"AM     500", 500, true}, {"  AM 7  ", 7, true}, {"am 500", 0, false},
      {"AM", 0, false},      {"AM abc", 0, false},      {"AM -20", 0, false},  {"AM 12x", 0, false},
      {"AM 1e30", 0, false}, {"AI", 0, true},           {"Bo 3", 0, true},     {"", 0, false},
      {"XX 500", 0, false},
  };
  for (const Case& c : cases) {
    // One battle serves all cases and its money adds up, so each case is measured as a difference.
    const int money = scene->GetMoney();
    const double earned = Stat::GetInstance().m_GetMoney;
    EXPECT_EQ(CheatExe(c.code), c.known) << c.code;
    EXPECT_EQ(scene->GetMoney() - money, c.added) << c.code;
    // Cheated money also counts as earned in the statistics, by the same amount.
    EXPECT_EQ(Stat::GetInstance().m_GetMoney - earned, c.added) << c.code;
  }
  EXPECT_TRUE(app.LogContains("CCCCCCCCCCCCCCCCCCCheat AddMoney 500"));
}

TEST_F(CheatTest, TheListShowsEachWaveWithHitsEarliestAtTheBottom) {
  ASSERT_TRUE(StartBattle());
  auto& damages = Stat::GetInstance().m_TowerDamages;
  // Leaves only the entries written below, so the expected list is exact.
  damages.clear();
  // Each entry holds the hits and the damage. The list cuts the fraction off instead of rounding:
  // 40.9 becomes 40 and 12.5 becomes 12.
  damages[3]["HuoChai"] = {2, 40.9};
  damages[1]["LengDong"] = {1, 5};
  damages[1]["HuoChai"] = {4, 12.5};
  damages[2] = {};                  // an entry without hits
  damages[51]["HuoChai"] = {9, 9};  // beyond the listed waves
  // Waves come in ascending order and towers by name within a wave, whatever the order of
  // insertion. Wave 2 without hits and wave 51 get no heading.
  const std::vector<std::string> expected = {"第1波:", "  Tower=HuoChai Attack=4 Damage=12",
                                             "  Tower=LengDong Attack=1 Damage=5",
                                             "第3波:", "  Tower=HuoChai Attack=2 Damage=40"};
  EXPECT_EQ(Cheat_DamageLines(), expected);
  // Enough waves that the list is taller than its view.
  for (int w = 10; w < 17; ++w) damages[w]["HuoChai"] = {1, 1};
  // Seven more waves bring a heading and one tower line each, so 5 + 14 = 19 lines and an inner
  // height of 60 + 28 * 19 = 592.
  const size_t lineCount = expected.size() + 14;

  CheatOpen();
  ASSERT_TRUE(CheatIsOpend());
  EXPECT_EQ(Panel()->GetPosition(), engine::Vec2(500, 320));
  EXPECT_EQ(Panel()->GetLocalZOrder(), 10);
  auto list = PanelChild<ui::ScrollView>();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetInnerContainerSize(),
            engine::Size(600, 60 + 28 * static_cast<float>(lineCount)));
  const auto& lines = list->GetInnerContainer()->GetChildren();
  ASSERT_EQ(lines.size(), lineCount);
  for (size_t i = 0; i < expected.size(); ++i) {
    auto text = ui::As<ui::Text>(lines[i]);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetString(), expected[i]);
    EXPECT_EQ(text->GetPosition(), engine::Vec2(300, 20 + 28 * static_cast<float>(i)));
  }
  // Opening again replaces the panel instead of stacking a second one.
  CheatOpen();
  int panels = 0;
  // Each comparison adds 0 or 1, which counts the panels with this tag.
  for (const auto& c : app.Scene()->GetChildren()) panels += c->GetTag() == kCheatPanelTag;
  EXPECT_EQ(panels, 1);
  CheatClose();
  EXPECT_FALSE(CheatIsOpend());
}

TEST_F(CheatTest, ConfirmRunsTheCodeClosesAndReloads) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  CheatOpen();
  auto field = PanelChild<ui::TextField>();
  ASSERT_TRUE(field);
  EXPECT_EQ(field->GetPlaceHolder(), "点我输入作弊码");
  EXPECT_EQ(field->GetMaxLength(), 30);
  field->SetString("AM 200");
  auto confirm = PanelChild<ui::Button>();
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->GetTitleText(), "确认作弊");
  const int money = scene->GetMoney();
  app.Tap(ui::WorldCentre(*confirm));
  EXPECT_EQ(scene->GetMoney(), money + 200);
  EXPECT_FALSE(CheatIsOpend());
  EXPECT_TRUE(app.LogContains("ReloadAll begin"));

  // A code that is not known still closes the panel and reloads.
  CheatOpen();
  PanelChild<ui::TextField>()->SetString("nothing");
  // The first confirm has already logged the reload, so without clearing, the check below would
  // pass on that old line.
  engine::ClearCapturedLog();
  app.Tap(ui::WorldCentre(*PanelChild<ui::Button>()));
  EXPECT_FALSE(CheatIsOpend());
  EXPECT_EQ(scene->GetMoney(), money + 200);
  EXPECT_TRUE(app.LogContains("ReloadAll begin"));
}

TEST_F(CheatTest, InstantWinKeepsFortNetsAndShieldsAndReportsTheWin) {
  GameScene* scene = StartBattle(1, ELevelType::Fort);
  ASSERT_TRUE(scene);
  std::vector<native::GameObjectPtr> kept;
  int x = 0;
  for (const char* type : {"Fort", "Net", "Net2"}) {
    auto b = scene->CreateObjectAt(native::EGameObjectType::Building, type,
                                   scene->GetPointByTilePos({x++, 0}));
    ASSERT_TRUE(b) << type;
    kept.push_back(b);
  }
  std::vector<native::GameObjectPtr> others;
  for (const auto& b : scene->GetObjectTable(native::EGameObjectType::Building))
    if (b->GetTypeName() != "Fort" && b->GetTypeName() != "Net" && b->GetTypeName() != "Net2")
      others.push_back(b);
  // Two are needed: one gets the shield and at least one other has to be destroyed.
  ASSERT_GE(others.size(), 2u) << "level 1 has obstacles";
  native::Buff shield;
  shield.type = EBuffType::CantBeAttack;
  // Long enough for the shield to be still active when the win is triggered.
  shield.life = 10000;
  others[0]->AddBuff(shield);
  kept.push_back(others[0]);

  CheatWin();
  EXPECT_EQ(scene->GetResult(), EResult::Win);
  const auto left = scene->GetObjectTable(native::EGameObjectType::Building);
  // The equal count together with the check of each kept object shows that nothing else is left
  // among the buildings.
  EXPECT_EQ(left.size(), kept.size());
  for (const auto& b : kept) EXPECT_TRUE(b->IsOnMap()) << b->GetTypeName();
  // Starts at 1 because others[0] carries the shield and was checked among the kept ones.
  for (size_t i = 1; i < others.size(); ++i) EXPECT_FALSE(others[i]->IsOnMap());

  // Without a battle it only logs.
  native::GsMgr::Shutdown();
  CheatWin();
  EXPECT_TRUE(app.LogContains("CheatWin: no battle"));
}

TEST_F(CheatTest, TheDebugKeyF2WinsTheSameWay) {
  if (!IsDebug()) GTEST_SKIP() << "the battle's debug keys exist in debug builds only";
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  app.PressKey(engine::KeyCode::F2);
  EXPECT_EQ(scene->GetResult(), EResult::Win);
}

TEST_F(CheatTest, TheHudGetsTheWinButtonOnlyWhileTheSwitchIsOn) {
  GameScene* scene = StartBattle();
  ASSERT_TRUE(scene);
  // The button is added while the HUD is created, so the switch has to be on before Create. This
  // first HUD is built with it off.
  EXPECT_FALSE(LevelSceneUI::Create()->GetChildByTag(kCheatWinButtonTag));
  g_CheatOpen = true;
  auto hud = LevelSceneUI::Create();
  auto button = ui::As<ui::Button>(hud->GetChildByTag(kCheatWinButtonTag));
  ASSERT_TRUE(button);
  EXPECT_EQ(button->GetTitleText(), "通关点我");
  EXPECT_EQ(button->GetLocalZOrder(), kCheatWinButtonTag);
  EXPECT_EQ(button->GetPosition(), engine::Vec2(0, 30));
  button->SetPosition(200, 300);  // clear of the HUD's own buttons for the tap
  // The HUD is attached by hand and gets one frame before the tap, which reaches only nodes in the
  // running scene.
  app.Scene()->AddChild(hud, ESceneTag::UI, ESceneTag::UI);
  app.StepFrames(1);
  app.Tap(ui::WorldCentre(*button));
  EXPECT_EQ(scene->GetResult(), EResult::Win);
}

}  // namespace

#endif  // PW_CHEATS
