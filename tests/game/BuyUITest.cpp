// The cookie refill and stamina popups.
#include <vector>

#include "CampaignTest.h"
#include "Enum.h"
#include "GameScene.h"
#include "GsMgr.h"
#include "Record.h"
#include "Tili.h"
#include "Ui/BuyUI.h"
#include "engine/Label.h"
#include "support/UiDriver.h"

namespace {

using pwtest::CampaignTest;

class BuyUITest : public CampaignTest {
 protected:
  void SetUp() override {
    CampaignTest::SetUp();
    PayProcess_OnLoad();
    BuyUI_OnLoad();
    app.Boot();
  }
  static Record& R() { return Record::GetInstance(); }
  // Stamina `points` and `cookies` cookies.
  static void Hold(int64_t points, int64_t cookies) {
    R().GetTili();
    // Stamina is emptied before it is filled, so Hold(4, 250) ends at 4 whether 2 or 5 were there
    // before.
    R().DelTili(R().GetTili());
    if (points > 0) R().AddTili(points, EDataGetType::Free);
    // A negative stored count is read as 0, the same way Cookies() does it.
    const int64_t held = std::max<int64_t>(R().GetData(ESaveNumType::Diamond), 0);
    // Only the difference is moved: going from 150 to 250 adds 100, and an equal count changes
    // nothing.
    if (held > cookies) R().DelData(ESaveNumType::Diamond, held - cookies);
    if (held < cookies) R().AddData(ESaveNumType::Diamond, cookies - held, EDataGetType::Free);
  }
  static int64_t Cookies() { return std::max<int64_t>(R().GetData(ESaveNumType::Diamond), 0); }
  // A label showing `text` anywhere under `node`.
  static bool ShowsText(const engine::NodePtr& node, const std::string& text) {
    // A null node simply has no text, so callers may pass a lookup that failed. The match is on
    // the whole label text, depth first.
    if (!node) return false;
    if (auto l = std::dynamic_pointer_cast<engine::Label>(node))
      if (l->GetString() == text) return true;
    for (const auto& c : node->GetChildren())
      if (ShowsText(c, text)) return true;
    return false;
  }
  PopupOptions Counting() {
    PopupOptions o;
    // The callback writes into the fixture, so it must not run after the test has ended. Joining
    // both arguments shows whether the second was passed: "f|g" or "f|".
    o.closeFun = [this](const std::string& a, const std::string& b) {
      calls.push_back(a + "|" + b);
    };
    o.closeFunArg = "f";
    o.closeFunArg2 = "g";
    return o;
  }
  std::vector<std::string> calls;
};

TEST_F(BuyUITest, CookiePopupGrantsStaysOpenAndCallsBackOnClose) {
  BuyUI::BuyDiamond(Counting());
  engine::NodePtr popup = GsMgr_GetTipUI();
  ASSERT_TRUE(popup);
  // The flag is down while a popup is open and up again once it has closed.
  EXPECT_FALSE(g_TiliUpdate);
  const int64_t cookies = Cookies();
  ASSERT_TRUE(pwtest::TapWidget(popup, "Center/Diamond/Button_LingQu"));
  EXPECT_EQ(Cookies(), cookies + 10000);
  // The same node is still the current popup, so the grant did not close and reopen it.
  EXPECT_EQ(GsMgr_GetTipUI(), popup);
  EXPECT_TRUE(calls.empty());
  app.Tap({50, 50});  // the item-gain overlay goes first
  ASSERT_TRUE(pwtest::TapWidget(popup, "Center/Diamond/Button_Close"));
  EXPECT_FALSE(GsMgr_GetTipUI());
  EXPECT_TRUE(g_TiliUpdate);
  EXPECT_EQ(calls, std::vector<std::string>{"f|g"});
}

TEST_F(BuyUITest, StaminaPointForCookiesOrTheCookiePopup) {
  // 2 points and 150 cookies: the cookie popup replaces it; its close reopens a fresh stamina
  // popup and the first record's closeFun never runs.
  Hold(2, 150);
  BuyUI::BuyTili(Counting());
  engine::NodePtr tili = GsMgr_GetTipUI();
  ASSERT_TRUE(tili);
  // A point costs 200 cookies, so 150 are not enough and the button leads to the cookie popup.
  ASSERT_TRUE(pwtest::TapWidget(tili, "Center/Button_Get"));
  engine::NodePtr cookie = GsMgr_GetTipUI();
  ASSERT_TRUE(cookie);
  EXPECT_NE(cookie, tili);
  EXPECT_EQ(Cookies(), 150);
  ASSERT_TRUE(pwtest::TapWidget(cookie, "Center/Diamond/Button_Close"));
  engine::NodePtr again = GsMgr_GetTipUI();
  ASSERT_TRUE(again);
  // The test still holds the old popups, so a new node cannot share their address and comparing
  // pointers is reliable.
  EXPECT_NE(again, cookie);
  EXPECT_FALSE(g_TiliTabel);
  EXPECT_TRUE(calls.empty());

  // 4 points and 250 cookies outside the level-choice screen: one point, the tip, the effect on
  // the button, and the popup stays open at 5.
  Hold(4, 250);
  ASSERT_TRUE(pwtest::TapWidget(again, "Center/Button_Get"));
  // 250 - 200 leaves 50, and the point takes the stamina from 4 to 5.
  EXPECT_EQ(Cookies(), 50);
  EXPECT_EQ(R().GetTili(), 5);
  EXPECT_TRUE(ShowsText(app.Scene(), "消耗小熊饼干×200"));
  EXPECT_EQ(GsMgr_GetTipUI(), again);
  // At the cap the button only closes the popup.
  ASSERT_TRUE(pwtest::TapWidget(again, "Center/Button_Get"));
  EXPECT_EQ(Cookies(), 50);
  EXPECT_FALSE(GsMgr_GetTipUI());
  EXPECT_TRUE(g_TiliUpdate);
}

TEST_F(BuyUITest, PointFliesIntoTheBarAndThePopupClosesWhenItLands) {
  auto root = ui::Widget::Create();
  auto power = ui::Widget::Create();
  power->SetName("Image_power");
  root->AddChild(power);
  app.Scene()->AddChild(root);
  power->AddChild(Tili::GetInstance().CreateNode(), 100, kTiliNodeTag);
  g_ChooseLvUiWidget = root;

  Hold(4, 250);
  BuyUI::BuyTili(Counting());
  engine::NodePtr popup = GsMgr_GetTipUI();
  ASSERT_TRUE(popup);
  ASSERT_TRUE(pwtest::TapWidget(popup, "Center/Button_Get"));
  // The flying point hangs on the button, and holding the button here lets the test look at it
  // even after the popup has closed.
  engine::NodePtr get =
      ui::FindByPath(std::dynamic_pointer_cast<ui::Widget>(popup), "Center/Button_Get");
  ASSERT_TRUE(get);
  EXPECT_TRUE(get->GetChildByTag(kTiliGainTag));
  // The popup has to outlive the flight, because the effect is a child of its button.
  EXPECT_EQ(GsMgr_GetTipUI(), popup);
  app.Advance(0.8f);
  EXPECT_FALSE(get->GetChildByTag(kTiliGainTag));
  EXPECT_FALSE(GsMgr_GetTipUI());
  EXPECT_EQ(calls, std::vector<std::string>{"f|"});  // the stamina popup passes one argument
}

TEST_F(BuyUITest, UnlimitedStaminaClosesThePopupThroughItsCloseRoutine) {
  // One point and no cookies: the unlimited offer takes no cookies and also fills the stamina to
  // 5.
  Hold(1, 0);
  BuyUI::BuyTili(Counting());
  engine::NodePtr popup = GsMgr_GetTipUI();
  ASSERT_TRUE(pwtest::TapWidget(popup, "Center/Infinite_Tili/Button_Get"));
  EXPECT_EQ(R().GetTili(), 5);
  EXPECT_TRUE(R().IsNoDelTili());
  EXPECT_FALSE(GsMgr_GetTipUI());
  EXPECT_TRUE(g_TiliUpdate);
  EXPECT_EQ(calls, std::vector<std::string>{"f|"});
}

TEST_F(BuyUITest, APopupOverABattlePausesItAndItsCloseResumesIt) {
  native::GameScene* battle = StartBattle();
  ASSERT_TRUE(battle);
  // Resumed first, so that the pause checked below can only come from the popup.
  GameScene_SetPause(false);
  BuyUI::BuyDiamond();
  EXPECT_TRUE(battle->IsPause());
  ASSERT_TRUE(pwtest::TapWidget(GsMgr_GetTipUI(), "Center/Diamond/Button_Close"));
  EXPECT_FALSE(battle->IsPause());
}

}  // namespace
