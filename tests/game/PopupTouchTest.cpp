// What lies under a popup or a message box stays still: with a popup top-most, a finger put on
// any live control under it reaches nothing below; the back key never acts under a message box.
#include <functional>
#include <string>
#include <vector>

#include "BattleTest.h"
#include "ChooseLevelUI.h"
#include "DialogBox.h"
#include "Enum.h"
#include "GsMgr.h"
#include "LevelSceneUI.h"
#include "LoginUI.h"
#include "Record.h"
#include "Tili.h"
#include "Util.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "support/UiDriver.h"
#include "ui/Widget.h"

namespace pwtest {
namespace {

constexpr int64_t kNow = 1700000000;

class PopupTouchTest : public BattleTest {
 protected:
  void SetUp() override {
    clock = std::make_shared<engine::VirtualClock>(static_cast<double>(kNow));
    engine::SetClock(clock);
    engine::SetTimeZone("UTC");
    BattleTest::SetUp();
    g_ChangeTili = true;
    ASSERT_TRUE(Load("GsMgr"));
  }

  // The title screen with its buttons popped in.
  void Title() {
    if (!app.Scene()) app.Boot();
    GsMgr_CreateFullscreenUI(LoginUI::Create(std::nullopt));
    app.Advance(1.5f);
  }
  // The level choice with no popup open.
  void LevelChoice() {
    if (!app.Scene()) app.Boot();
    GsMgr_RunScene(ChooseLevelUI::Create());
    app.StepFrames(2);
    GsMgr_CloseTipUI();
  }
  // Level 1 past its intro, with the HUD slid in.
  void Battle() {
    ASSERT_TRUE(StartBattle(1));
    ASSERT_TRUE(PlayThroughIntro());
    app.Advance(0.6f);
    ASSERT_TRUE(LevelSceneUI::Get());
  }
  // Taps the widget named `name` anywhere under `root`, then lets an entrance run.
  void TapNamed(const engine::NodePtr& root, const std::string& name) {
    ASSERT_TRUE(root);
    auto w = ui::SeekNodeByName(root, name);
    ASSERT_TRUE(w) << name;
    app.Tap(ui::WorldCentre(*w));
    app.Advance(0.6f);
  }
  engine::NodePtr Screen() const { return SceneChild(ESceneTag::UI); }

  // The live controls under the running scene's child `top`: visible, enabled, touch-enabled
  // widgets of the scene's children drawn before it, at points on screen where none of the
  // top-most layer's own controls lies.
  std::vector<std::shared_ptr<ui::Widget>> LiveControlsUnder(const engine::NodePtr& top) const {
    std::vector<std::shared_ptr<ui::Widget>> topControls, below;
    std::function<void(const engine::NodePtr&, std::vector<std::shared_ptr<ui::Widget>>&)> collect =
        [&](const engine::NodePtr& n, std::vector<std::shared_ptr<ui::Widget>>& out) {
          if (!n->IsVisible()) return;
          if (auto w = std::dynamic_pointer_cast<ui::Widget>(n);
              w && w->IsTouchEnabled() && w->IsEnabled())
            out.push_back(w);
          for (const auto& c : n->GetChildren()) collect(c, out);
        };
    collect(top, topControls);
    for (const auto& child : app.Scene()->GetChildren())
      if (child != top && child->GetLocalZOrder() < top->GetLocalZOrder()) collect(child, below);
    std::vector<std::shared_ptr<ui::Widget>> out;
    for (const auto& w : below) {
      const engine::Vec2 p = ui::WorldCentre(*w);
      if (p.x < 0 || p.y < 0 || p.x > 960 || p.y > 640) continue;
      bool covered = false;
      for (const auto& t : topControls) covered = covered || t->HitTest(p);
      if (!covered) out.push_back(w);
    }
    return out;
  }

  // Puts a finger on every live control under `top` and lifts it there: none of them takes the
  // touch, and `top` stays open. Returns how many controls were tried.
  int ExpectNothingBelowReacts(const engine::NodePtr& top) {
    const auto controls = LiveControlsUnder(top);
    for (const auto& w : controls) {
      const engine::Vec2 p = ui::WorldCentre(*w);
      app.TouchDown(p);
      EXPECT_FALSE(w->IsTouching()) << w->GetName() << " took a touch under the top-most layer";
      app.TouchUp(p);
      app.StepFrames(1);
      EXPECT_TRUE(top->IsRunning()) << "a touch at " << w->GetName() << " closed the top layer";
      if (!top->IsRunning()) break;
    }
    return static_cast<int>(controls.size());
  }

  std::shared_ptr<engine::VirtualClock> clock;
};

TEST_F(PopupTouchTest, APopupOrBoxTopMostSwallowsEveryTouchOnTheControlsUnderIt) {
  struct Case {
    const char* name;
    std::function<void()> open;  // opens the screen and, through its buttons, the top layer
    bool box;                    // the top layer is a message box, else the popup
  };
  // Rows that spend what later rows need come last.
  const std::vector<Case> cases = {
      {"title: settings",
       [&] {
         Title();
         TapNamed(Screen(), "Button_System");
       },
       false},
      {"title: service",
       [&] {
         Title();
         TapNamed(Screen(), "Button_Service");
       },
       false},
      {"title: quit alert",
       [&] {
         Title();
         app.PressKey(engine::KeyCode::Escape);
         app.Advance(0.6f);
       },
       false},
      {"title: reset confirmation over the settings",
       [&] {
         Title();
         TapNamed(Screen(), "Button_System");
         TapNamed(GsMgr_GetTipUI(), "Button_Reset");
       },
       true},
      {"level choice: shop",
       [&] {
         LevelChoice();
         TapNamed(Screen(), "Button_Shop");
       },
       false},
      {"level choice: tower book",
       [&] {
         LevelChoice();
         TapNamed(Screen(), "Button_PaoTa");
       },
       false},
      {"level choice: life tree",
       [&] {
         LevelChoice();
         TapNamed(Screen(), "Button_tree");
       },
       false},
      {"level choice: cookies",
       [&] {
         LevelChoice();
         TapNamed(Screen(), "Button_Cookies");
       },
       false},
      {"level choice: stamina",
       [&] {
         Record::GetInstance().DelTili(1);
         LevelChoice();
         TapNamed(Screen(), "Button_Power");
       },
       false},
      {"level choice: partners",
       [&] {
         LevelChoice();
         TapNamed(Screen(), "Button_Partner");
       },
       false},
      {"level choice: level preview",
       [&] {
         LevelChoice();
         TapNamed(Screen(), "Level1");
       },
       false},
      {"level choice: gift list",
       [&] {
         LevelChoice();
         TapNamed(Screen(), "Button_mall");
       },
       false},
      {"level choice: chapter preview",
       [&] {
         LevelChoice();
         TapNamed(app.Scene(), "Button_Chapter2");
       },
       false},
      {"level choice: 7-day award",
       [&] {
         LevelChoice();
         TapNamed(Screen(), "Button_7dayAward");
       },
       false},
      {"battle: in-game menu",
       [&] {
         Battle();
         TapNamed(Screen(), "Button_More");
       },
       false},
      {"battle: honey",
       [&] {
         Battle();
         native::GsMgr::GetGameScene()->SetHoney(0);
         TapNamed(Screen(), "Button_HoneyBuy");
       },
       false},
      {"battle: replay offer",
       [&] {
         Record::GetInstance().DelData(ESaveNumType::RestartNumber,
                                       Record::GetInstance().GetData(ESaveNumType::RestartNumber));
         Battle();
         TapNamed(Screen(), "Button_Prewave");
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    auto top = c.box ? SceneChild(ESceneTag::Dialog) : GsMgr_GetTipUI();
    ASSERT_TRUE(top);
    const auto scene = app.Scene();
    const int64_t cards = Record::GetInstance().GetData(ESaveNumType::RestartNumber);
    engine::ClearCapturedLog();
    EXPECT_GT(ExpectNothingBelowReacts(top), 0) << "no control lies under it";
    EXPECT_EQ(app.Scene(), scene);
    EXPECT_EQ(Record::GetInstance().GetData(ESaveNumType::RestartNumber), cards);
    EXPECT_FALSE(app.LogContains("TimeBack:Restart to wave"));
    EXPECT_FALSE(app.LogContains("Tower_UseSkill"));
    if (native::GsMgr::GetGameScene()) {
      EXPECT_FALSE(SceneChild(ESceneTag::InterfaceUi)) << "a battle menu opened under it";
    }
  }
}

// The back key on each screen that listens for it, with nothing, a popup, a box, or a box over a
// popup open: a box always keeps it from acting; outside a battle it closes a popup, else the
// screen's own action runs; in a battle a popup keeps it from acting.
TEST_F(PopupTouchTest, BackKeyFollowsTheTopMostLayer) {
  enum class Over { Nothing, Popup, Box, BoxOverPopup };
  enum class Then { ScreenAction, PopupClosed, Nothing };
  struct Case {
    const char* name;
    std::function<void()> screen;
    const char* popupButton;   // the screen's button that opens a popup
    const char* screenAction;  // what the screen's own back action leaves on screen
    Over over;
    Then then;
  };
  auto title = [&] { Title(); };
  auto choice = [&] { LevelChoice(); };
  auto battle = [&] { Battle(); };
  const std::vector<Case> cases = {
      {"title", title, "Button_System", "quit alert", Over::Nothing, Then::ScreenAction},
      {"title", title, "Button_System", "", Over::Popup, Then::PopupClosed},
      {"title", title, "Button_System", "", Over::Box, Then::Nothing},
      {"title", title, "Button_System", "", Over::BoxOverPopup, Then::Nothing},
      {"level choice", choice, "Button_Shop", "title", Over::Nothing, Then::ScreenAction},
      {"level choice", choice, "Button_Shop", "", Over::Popup, Then::PopupClosed},
      {"level choice", choice, "Button_Shop", "", Over::Box, Then::Nothing},
      {"level choice", choice, "Button_Shop", "", Over::BoxOverPopup, Then::Nothing},
      {"battle", battle, "Button_More", "in-game menu", Over::Nothing, Then::ScreenAction},
      {"battle", battle, "Button_More", "", Over::Popup, Then::Nothing},
      {"battle", battle, "Button_More", "", Over::Box, Then::Nothing},
      {"battle", battle, "Button_More", "", Over::BoxOverPopup, Then::Nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " with " +
                 (c.over == Over::Nothing ? "nothing"
                  : c.over == Over::Popup ? "a popup"
                  : c.over == Over::Box   ? "a box"
                                          : "a box over a popup") +
                 " open");
    c.screen();
    const auto scene = app.Scene();
    if (c.over == Over::Popup || c.over == Over::BoxOverPopup) TapNamed(Screen(), c.popupButton);
    if (c.over == Over::Box || c.over == Over::BoxOverPopup) {
      MsgBoxSpec spec;
      spec.msg = RichTextOf("确认", 28, 400);
      spec.centerCmd = BtnSpec{"ui/UiKit/btn1_g1.png", {}, {}, "好", nullptr};
      DialogBox_Push(spec);
      app.StepFrames(1);
    }
    const auto popup = GsMgr_GetTipUI();
    const auto box = SceneChild(ESceneTag::Dialog);
    ASSERT_EQ(popup != nullptr, c.over == Over::Popup || c.over == Over::BoxOverPopup);
    ASSERT_EQ(box != nullptr, c.over == Over::Box || c.over == Over::BoxOverPopup);
    app.PressKey(engine::KeyCode::Escape);
    app.Advance(0.6f);
    switch (c.then) {
      case Then::ScreenAction:
        if (std::string(c.screenAction) == "title") {
          ASSERT_NE(app.Scene(), scene);
          EXPECT_EQ(SceneChild(ESceneTag::UI)->GetName(), "LoginUI");
        } else {
          EXPECT_EQ(app.Scene(), scene);
          auto opened = GsMgr_GetTipUI();
          ASSERT_TRUE(opened) << "no " << c.screenAction;
          EXPECT_TRUE(ui::SeekNodeByName(opened, std::string(c.screenAction) == "quit alert"
                                                     ? "Button_Quit"
                                                     : "Button_Resume"));
        }
        break;
      case Then::PopupClosed:
        EXPECT_EQ(app.Scene(), scene);
        EXPECT_FALSE(GsMgr_GetTipUI());
        break;
      case Then::Nothing:
        EXPECT_EQ(app.Scene(), scene);
        EXPECT_EQ(GsMgr_GetTipUI(), popup);
        EXPECT_EQ(SceneChild(ESceneTag::Dialog), box);
        break;
    }
    // The box leaves with a press of its button; a popup with the next screen.
    if (auto shown = SceneChild(ESceneTag::Dialog)) {
      TapNamed(shown, kDialogCenterButton);
      EXPECT_FALSE(SceneChild(ESceneTag::Dialog));
    }
    GsMgr_CloseTipUI();
  }
}

// The cookie and stamina popups hold the stamina display's refresh while they are open; closed
// with the back key they let it go as their close buttons do.
TEST_F(PopupTouchTest, BackKeyOnTheRefillPopupsReleasesTheStaminaRefresh) {
  for (const char* button : {"Button_Cookies", "Button_Power"}) {
    SCOPED_TRACE(button);
    Record::GetInstance().DelTili(1);  // the stamina button shows below the cap
    LevelChoice();
    TapNamed(Screen(), button);
    ASSERT_TRUE(GsMgr_GetTipUI());
    EXPECT_FALSE(g_TiliUpdate);
    app.PressKey(engine::KeyCode::Escape);
    app.StepFrames(1);
    EXPECT_FALSE(GsMgr_GetTipUI());
    EXPECT_TRUE(g_TiliUpdate);
  }
}

}  // namespace
}  // namespace pwtest
