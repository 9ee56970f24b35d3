// The shop popup: its card row, the buy buttons and the privilege cards' state part.
#include <algorithm>
#include <string>
#include <vector>

#include "CampaignTest.h"
#include "Enum.h"
#include "GsMgr.h"
#include "LangBridge.h"
#include "PayProcess.h"
#include "Record.h"
#include "Ui/BuyUI.h"
#include "Ui/ShopUI.h"
#include "engine/Label.h"
#include "host/FakeHost.h"
#include "support/UiDriver.h"
#include "ui/LayoutReader.h"
#include "ui/ScrollView.h"

namespace {

using pwtest::CampaignTest;

class ShopUITest : public CampaignTest {
 protected:
  void SetUp() override {
    CampaignTest::SetUp();
    PayProcess_OnLoad();
    BuyUI_OnLoad();
    app.Boot();
    ShopUI_OnLoad();
  }
  static Record& R() { return Record::GetInstance(); }
  // An absent balance reads as -1; it holds nothing.
  static int64_t Held(int kind) { return std::max<int64_t>(R().GetData(kind), 0); }

  // Opens the shop and answers its root.
  engine::NodePtr Open() {
    ShopUI_Open();
    engine::NodePtr popup = GsMgr_GetTipUI();
    EXPECT_TRUE(popup);
    EXPECT_TRUE(GsMgr_IsExistUI(kShopPopupName));
    return popup;
  }
  static engine::NodePtr Card(int tag) {
    engine::NodePtr grid = BuyUI::GetLayerOut();
    return grid ? grid->GetChildByTag(tag) : nullptr;
  }
  // Taps the buy button of the card at `tag`, scrolling the row so that the card shows, then
  // lets the item-gain overlay go.
  void Buy(int tag) {
    auto view = ui::As<ui::ScrollView>(ui::FindByPath(GsMgr_GetTipUI(), "Center/ScrollView"));
    ASSERT_TRUE(view);
    if (tag >= 3)
      view->JumpToRight();
    else
      view->JumpToLeft();
    engine::NodePtr card = Card(tag);
    ASSERT_TRUE(card);
    ASSERT_TRUE(pwtest::TapWidget(card, kShopBuyButtonName)) << tag;
    app.Tap({50, 50});
  }
  static std::string DaysText(const engine::NodePtr& card) {
    auto label = std::dynamic_pointer_cast<engine::Label>(card->GetChildByName(kShopDaysName));
    return label ? label->GetString() : "";
  }
  static bool ShowsText(const engine::NodePtr& node, const std::string& text) {
    if (auto l = std::dynamic_pointer_cast<engine::Label>(node))
      if (l->GetString() == text) return true;
    for (const auto& c : node->GetChildren())
      if (ShowsText(c, text)) return true;
    return false;
  }
};

TEST_F(ShopUITest, OpensWithFiveCardsAndReportsTheViewTwice) {
  auto fake = host::InstallFakeHost(host::Platform::Android);
  LangBridge_OnLoad();
  engine::NodePtr popup = Open();
  ASSERT_TRUE(popup);
  int views = 0;
  for (const auto& text : fake->CallTexts())
    if (text == "activity.Event(\"showshop\", \"商城界面\", \"1\")") ++views;
  EXPECT_EQ(views, 2);

  struct Expect {
    int tag;
    std::string title, text;
  };
  for (const Expect& e : std::vector<Expect>{{0, "蜂蜜", "蜂蜜×3"},
                                             {1, "重玩卡", "重玩卡×6"},
                                             {2, "饼干", "饼干×10000"},
                                             {3, "无限体力", ""},
                                             {4, "无限重玩", ""}}) {
    engine::NodePtr card = Card(e.tag);
    ASSERT_TRUE(card) << e.tag;
    EXPECT_TRUE(ShowsText(card, e.title)) << e.tag;
    if (!e.text.empty()) {
      EXPECT_TRUE(ShowsText(card, e.text)) << e.tag;
    }
    EXPECT_TRUE(card->GetChildByName(kShopBuyButtonName)) << e.tag;
    // No privilege runs: the privilege cards show no state beyond their button.
    EXPECT_FALSE(card->GetChildByName(kShopInUseName)) << e.tag;
    EXPECT_FALSE(card->GetChildByName(kShopDaysName)) << e.tag;
  }
  EXPECT_FALSE(Card(5));

  ASSERT_TRUE(pwtest::TapWidget(popup, "Center/Button_Close"));
  EXPECT_FALSE(GsMgr_GetTipUI());
}

TEST_F(ShopUITest, ItemCardsGrantTheirGoodsAndTheShopStaysOpen) {
  struct Case {
    int tag, kind;
    int64_t gain;
  };
  engine::NodePtr popup = Open();
  for (const Case& c : std::vector<Case>{{0, ESaveNumType::Honey, 3},
                                         {1, ESaveNumType::RestartNumber, 6},
                                         {2, ESaveNumType::Diamond, 10000}}) {
    const int64_t before = Held(c.kind);
    Buy(c.tag);
    EXPECT_EQ(Held(c.kind), before + c.gain) << c.tag;
    EXPECT_EQ(GsMgr_GetTipUI(), popup) << c.tag;
  }
  EXPECT_FALSE(g_ShopUIRestartCount);
}

TEST_F(ShopUITest, StaminaPrivilegeCardCountsItsDaysAfterEachGrant) {
  Open();
  Buy(3);
  engine::NodePtr card = Card(3);
  ASSERT_TRUE(card);
  EXPECT_TRUE(card->GetChildByName(kShopInUseName));
  EXPECT_EQ(DaysText(card), "剩余天数:30");
  EXPECT_FALSE(g_ShopUIBuyTili);
  // The redraw rebuilt the button that was tapped; the new one buys again.
  Buy(3);
  EXPECT_EQ(DaysText(Card(3)), "剩余天数:60");
  EXPECT_TRUE(GsMgr_IsExistUI(kShopPopupName));
  // The restart card is untouched.
  EXPECT_FALSE(Card(4)->GetChildByName(kShopInUseName));
}

TEST_F(ShopUITest, RestartPrivilegeDaysCountUpAndVanishAtTheEnd) {
  Open();
  Buy(4);
  EXPECT_EQ(DaysText(Card(4)), "剩余天数:30");
  EXPECT_TRUE(engine::LogContains("restart.isBuyRestart..1"));
  EXPECT_EQ(R().GetAuthorityRestart().endDate, pwtest::kCampaignNow + kThirtyDays);

  // A day and a half left: 2 days; one second left: 1; the end reached: no state.
  clock->Set(static_cast<double>(pwtest::kCampaignNow + kThirtyDays - 86400 * 3 / 2));
  BuyUI::reStart();
  EXPECT_EQ(DaysText(Card(4)), "剩余天数:2");
  clock->Set(static_cast<double>(pwtest::kCampaignNow + kThirtyDays - 1));
  BuyUI::reStart();
  EXPECT_EQ(DaysText(Card(4)), "剩余天数:1");
  clock->Set(static_cast<double>(pwtest::kCampaignNow + kThirtyDays));
  BuyUI::reStart();
  EXPECT_FALSE(Card(4)->GetChildByName(kShopInUseName));
  EXPECT_EQ(DaysText(Card(4)), "");
  EXPECT_TRUE(Card(4)->GetChildByName(kShopBuyButtonName));
  EXPECT_EQ(R().GetAuthorityRestart().isBuyRestart, 0);
}

TEST_F(ShopUITest, RedrawsLeaveOtherPopupsAlone) {
  // No popup, then the same layout opened by another screen without shop cards.
  BuyUI::noDelTili();
  BuyUI::reStart();
  ui::WidgetPtr other = ui::LoadLayout(kShopLayout);
  ASSERT_TRUE(other);
  GsMgr_CreateTipUI(other);
  R().AddNoDelTili();
  BuyUI::noDelTili();
  BuyUI::reStart();
  EXPECT_FALSE(BuyUI::GetLayerOut());
  EXPECT_EQ(GsMgr_GetTipUI(), other);

  // A bought privilege shows on a freshly built shop.
  Open();
  EXPECT_EQ(DaysText(Card(3)), "剩余天数:30");
  EXPECT_FALSE(Card(4)->GetChildByName(kShopInUseName));
}

}  // namespace
