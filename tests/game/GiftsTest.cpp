// The gift family: the gift list, the novice gift, the starlight, glory and month pack offers and
// the host's activity rewards, driven through their buttons.
#include <vector>

#include "ButtonExten.h"
#include "CampaignTest.h"
#include "DialogBox_Gift.h"
#include "Enum.h"
#include "GsMgr.h"
#include "LoginUIConfig.h"
#include "MallConfig.h"
#include "PackageConfig.h"
#include "PayProcess.h"
#include "Record.h"
#include "Tili.h"
#include "Ui/BuyUI.h"
#include "Ui/NoviceGiftUI.h"
#include "Ui/RegisterUI.h"
#include "Ui/ResultUI.h"
#include "Ui/ShopUI.h"
#include "engine/Label.h"
#include "engine/LabelBMFont.h"
#include "support/UiDriver.h"

namespace pwtest {

// Every label text under `node`, depth first.
inline void CollectTexts(const engine::NodePtr& node, std::vector<std::string>& out) {
  // A null node adds nothing, so the result of a failed path lookup can be passed straight in and
  // yields an empty list.
  if (!node) return;
  // The node's own text goes in before its children's, so callers may compare the whole list in
  // tree order. A node of neither label class adds no text, but its children are still visited.
  if (auto l = std::dynamic_pointer_cast<engine::Label>(node)) out.push_back(l->GetString());
  if (auto b = std::dynamic_pointer_cast<engine::LabelBMFont>(node)) out.push_back(b->GetString());
  for (const auto& c : node->GetChildren()) CollectTexts(c, out);
}
inline std::vector<std::string> Texts(const engine::NodePtr& node) {
  std::vector<std::string> out;
  CollectTexts(node, out);
  return out;
}
// Compares whole label strings, not parts: a label reading "X30000" does not match "30000", and a
// caption split over several labels is not found as one text.
inline bool HasText(const engine::NodePtr& node, const std::string& text) {
  for (const std::string& t : Texts(node))
    if (t == text) return true;
  return false;
}

// Fixture for the gift screens. Its helpers look the popup, the overlay and the cards up anew on
// each call, because a grant may close or replace the popup; a node kept from before a tap may no
// longer be the one on screen.
class GiftScreenTest : public CampaignTest {
 protected:
  void SetUp() override {
    CampaignTest::SetUp();
    // Filled before the app boots. A test that changes g_MediaCode must fill it again itself,
    // since the rows are computed from the edition at the time of this call.
    g_LoginExtraGiftRows = LoginUI_ExtraGiftRows();  // the default edition's start-up
    app.Boot();
  }
  static Record& R() { return Record::GetInstance(); }
  // Reads a negative stored value as 0, so the "before + amount" sums in the tests never start
  // below zero.
  static int64_t Held(int kind) { return std::max<int64_t>(R().GetData(kind), 0); }
  static engine::NodePtr Popup() { return GsMgr_GetTipUI(); }
  // The item-gain overlay on the running scene, or null when there is no scene or nothing was
  // shown. Tests use the null result as proof that no grant was announced.
  static engine::NodePtr Overlay() {
    auto scene = engine::Director::GetInstance().GetRunningScene();
    return scene ? scene->GetChildByTag(ESceneTag::AddItem) : nullptr;
  }
  // Lets the popup's entrance settle, then taps the widget at `path` under the open popup.
  bool TapPopup(const std::string& path) {
    app.Advance(0.5f);
    // The verdict is kept before the extra frame runs, as the tap itself may close the popup.
    const bool ok = TapWidget(Popup(), path);
    app.StepFrames(1);
    return ok;
  }
  // Taps near a corner rather than on a widget. After a grant, call this before tapping a popup
  // again, because the overlay is dismissed by a tap of its own.
  void TapOverlayAway() {
    app.Tap({40, 40});
    app.StepFrames(1);
  }
  // The gift list's cards, in grid order.
  static std::vector<engine::NodePtr> Cards() {
    // A missing popup, scroll view or grid each end in an empty list, so a closed gift list reads
    // as zero cards instead of a null access.
    engine::NodePtr popup = Popup();
    engine::NodePtr view = popup ? ui::FindNodeByPath(popup, "Center/ScrollView") : nullptr;
    engine::NodePtr grid = view ? view->GetChildByTag(kShopGridTag) : nullptr;
    return grid ? grid->GetChildren() : std::vector<engine::NodePtr>{};
  }
  static std::vector<std::string> CardNames() {
    std::vector<std::string> names;
    for (const auto& c : Cards()) names.push_back(c->GetName());
    return names;
  }
  // Gives the first card of that name, or null. Callers that use the result at once rely on the
  // card being in the current list.
  static engine::NodePtr Card(const std::string& name) {
    for (const auto& c : Cards())
      if (c->GetName() == name) return c;
    return nullptr;
  }
  // Drags the list left until the card's buy button is inside the view, then taps that button.
  bool TapCard(const std::string& name) {
    engine::NodePtr card = Card(name);
    if (!card) return false;
    app.Advance(0.5f);
    engine::NodePtr view = ui::FindNodeByPath(Popup(), "Center/ScrollView");
    engine::NodePtr buy = card->GetChildByName(kShopBuyButtonName);
    // The view's right edge in world coordinates, the same space in which the button's centre is
    // measured below.
    const float right = view->ConvertToWorldSpace({view->GetContentSize().width, 0}).x;
    // Drags at most four times, and only while the button's centre lies beyond 60 units inside the
    // right edge. With the edge at 900, a centre at 841 causes a drag and one at 840 does not. The
    // limit ends the loop even if the list cannot scroll further.
    for (int drags = 0; drags < 4 && ui::WorldCentre(*buy).x > right - 60; ++drags) {
      const engine::Vec2 from = ui::WorldCentre(*view);
      app.TouchDown(from);
      // Ten steps of 25 units bring the finger to from.x - 250, exactly where it is then lifted,
      // so the release adds no movement of its own.
      for (int i = 1; i <= 10; ++i) app.TouchMove({from.x - 25.f * i, from.y});
      app.TouchUp({from.x - 250, from.y});
      // Gives the list a second to come to rest, so the loop condition and the tap read a settled
      // position.
      app.Advance(1.0f);
    }
    const bool ok = TapWidget(card, kShopBuyButtonName);
    app.StepFrames(1);
    return ok;
  }
  // Each run of the callback appends one "a|b", so the size of `calls` is the number of runs and
  // its text shows that both arguments arrived in order. The callback captures the fixture and
  // must not run after the test has ended.
  PopupOptions Counting() {
    PopupOptions o;
    o.closeFun = [this](const std::string& a, const std::string& b) {
      calls.push_back(a + "|" + b);
    };
    o.closeFunArg = "a";
    o.closeFunArg2 = "b";
    return o;
  }
  std::vector<std::string> calls;
};

// ---- the gift list ----

const std::vector<std::string> kDefaultCards = {"新手超值礼包", "蜂蜜礼包",   "钻石至尊礼包",
                                                "掉落至尊礼包", "星光大礼包", "荣耀至尊礼包"};

TEST_F(GiftScreenTest, TheGiftListShowsEveryPackWithTheLinesOfItsKind) {
  BuyUI::OpenGiftUI();
  ASSERT_TRUE(GsMgr_IsExistUI(kGiftUIName));
  EXPECT_EQ(CardNames(), kDefaultCards);
  // The buy buttons carry the row's place in the gift list.
  for (size_t i = 0; i < Cards().size(); ++i) {
    // The cards are fetched anew and the cast is asserted before use, so a button of another class
    // fails the test here instead of being dereferenced.
    auto buy =
        std::dynamic_pointer_cast<ButtonExten>(Cards()[i]->GetChildByName(kShopBuyButtonName));
    ASSERT_TRUE(buy);
    // Places count from 0: the novice card carries 0 and the glory card 5. std::any_cast throws if
    // the property holds another type, which also fails the test.
    EXPECT_EQ(std::any_cast<GiftBuyProp>(buy->GetProp()).index, static_cast<int>(i));
  }
  // Collects the names of a card's lines and headings in child order, so the comparisons below
  // check the order as well as the presence. "Note" has neither prefix and is checked separately.
  auto lines = [](const std::string& card) {
    std::vector<std::string> names;
    for (const auto& c : Card(card)->GetChildren())
      if (c->GetName().starts_with("Line_") || c->GetName().starts_with("Label_"))
        names.push_back(c->GetName());
    return names;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(lines("新手超值礼包"), (V{"Line_Honey", "Line_Card", "Line_Cookie"}));
  EXPECT_EQ(lines("蜂蜜礼包"), (V{"Label_Refill", "Line_Honey", "Label_Bonus", "Line_Card"}));
  EXPECT_EQ(lines("钻石至尊礼包"), (V{"Label_Refill", "Line_Cookie", "Label_Bonus", "Line_Honey"}));
  EXPECT_EQ(lines("掉落至尊礼包"), (V{"Line_Honey", "Line_Card", "Line_Cookie"}));
  EXPECT_TRUE(HasText(Card("钻石至尊礼包")->GetChildByName("Line_Cookie"), "×30000"));
  // Only the one-time pack carries the note.
  EXPECT_TRUE(Card("新手超值礼包")->GetChildByName("Note"));
  EXPECT_FALSE(Card("蜂蜜礼包")->GetChildByName("Note"));
}

// The purchase mark in the record is what removes the card, so it must be gone both from the list
// reopened by the grant and from one opened later.
TEST_F(GiftScreenTest, TheNovicePackReopensTheListWithoutItself) {
  BuyUI::OpenGiftUI();
  const int64_t cookies = Held(ESaveNumType::Diamond);
  ASSERT_TRUE(TapCard("新手超值礼包"));
  EXPECT_TRUE(R().IsBuyFirstGift());
  EXPECT_EQ(Held(ESaveNumType::Diamond), cookies + 3000);
  ASSERT_TRUE(GsMgr_IsExistUI(kGiftUIName));
  // The novice card is first in kDefaultCards, so skipping one element gives the five cards that
  // must remain.
  const std::vector<std::string> rest(kDefaultCards.begin() + 1, kDefaultCards.end());
  EXPECT_EQ(CardNames(), rest);
  TapOverlayAway();
  // Closes the list that the grant opened, so the next check looks at a newly built one.
  GsMgr_CloseTipUI();
  BuyUI::OpenGiftUI();
  EXPECT_EQ(CardNames(), rest);
}

TEST_F(GiftScreenTest, TheVorqEditionListsTheGloryPackOnlyWhenItIsShown) {
  g_MediaCode = "VORQ";
  // SetUp filled the rows for the default edition; without this call the new media code would not
  // change the list.
  g_LoginExtraGiftRows = LoginUI_ExtraGiftRows();
  for (bool shown : {false, true}) {
    // The flag is set before the list is opened, as the cards are built then. This edition has
    // five rows, the glory pack among them, so hiding that one leaves four cards. The second pass
    // opens its list over the first.
    g_Show29Gift = shown;
    BuyUI::OpenGiftUI();
    const std::vector<std::string> names = CardNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "荣耀至尊礼包"), shown ? 1 : 0) << shown;
    EXPECT_EQ(names.size(), shown ? 5u : 4u);
  }
}

TEST_F(GiftScreenTest, TheDropCardGrantsTheFourthPackageAndClosesTheHoneyCardStays) {
  BuyUI::OpenGiftUI();
  // These balances are read once and serve both purchases, so the later expectations are running
  // totals.
  const int64_t cookies = Held(ESaveNumType::Diamond), cards = Held(ESaveNumType::RestartNumber),
                honey = Held(ESaveNumType::Honey);
  ASSERT_TRUE(TapCard("掉落至尊礼包"));
  EXPECT_EQ(Held(ESaveNumType::Diamond), cookies + 11000);
  EXPECT_EQ(Held(ESaveNumType::Honey), honey + 6);
  EXPECT_EQ(Held(ESaveNumType::RestartNumber), cards + 12);
  // The card also leaves its package chosen: index 3 is the fourth row, whose totals are the 11000
  // cookies, 12 cards and 6 honey checked above.
  EXPECT_EQ(g_GiftpackData, &PackageConfig()[3]);
  EXPECT_FALSE(Popup());
  TapOverlayAway();

  BuyUI::OpenGiftUI();
  ASSERT_TRUE(TapCard("蜂蜜礼包"));
  // The total after both packs: 6 honey from the drop pack plus 6 from this one makes 12, and 12
  // restart cards plus 1 makes 13.
  EXPECT_EQ(Held(ESaveNumType::Honey), honey + 12);
  EXPECT_EQ(Held(ESaveNumType::RestartNumber), cards + 13);
  EXPECT_TRUE(GsMgr_IsExistUI(kGiftUIName));
}

TEST_F(GiftScreenTest, ABuyButtonWithoutAGiftRowDoesNothing) {
  const int64_t cookies = Held(ESaveNumType::Diamond);
  // The default list has places 0 to 5, so 6 is the first one past the end.
  for (int index : {-1, 6, 100}) {
    const std::string image = g_UiKitPath + "btn1_g1.png";
    auto button = Util::CreateButton(BuyUI::OnClickGift, image, image);
    button->SetProp(GiftBuyProp{index});
    // The handler is called directly because the list itself gives its buttons only valid places,
    // and this button is on no scene to be tapped.
    BuyUI::OnClickGift(button.get(), ui::TouchEventType::Ended);
  }
  // A null sender must be tolerated as well.
  BuyUI::OnClickGift(nullptr, ui::TouchEventType::Ended);
  EXPECT_EQ(Held(ESaveNumType::Diamond), cookies);
  EXPECT_FALSE(Overlay());
  EXPECT_TRUE(app.LogContains("the button names no gift row"));
}

// ---- the novice gift ----

TEST_F(GiftScreenTest, TheNoviceGiftOpensOnlyWhereTheEditionAndTheRecordAllowIt) {
  // Each case breaks exactly one of the four conditions and meets the other three, so a popup that
  // opens points to the condition that was ignored.
  struct Case {
    bool edition, aGift, dropSwitch, owned;
  };
  g_IsClick = 1;
  for (const Case& c : {Case{true, false, true, false}, Case{false, true, true, false},
                        Case{true, true, false, false}, Case{true, true, true, true}}) {
    // Starts each case from a fresh record; otherwise the drop switch turned off in the third case
    // would also hold back the fourth and hide what that one tests.
    R().Init();
    g_IsOpenNoviceGiftUI = c.edition;
    g_ShowAGift = c.aGift;
    if (!c.dropSwitch) R().SetDropGift(0);
    if (c.owned) R().SetBuyFirstGift();
    openNoviceGiftUI();
    EXPECT_FALSE(Popup());
    // The state moves from 1 to 2 only when the gift opens, so a refusal must leave it as it was.
    EXPECT_EQ(g_IsClick, 1);
  }
}

TEST_F(GiftScreenTest, TheNoviceGiftShowsItsPackAndItsBuyButtonsGrantIt) {
  g_ShowAGift = true;
  for (int gouMai : {1, 0, 2}) {
    // The round before recorded the purchase, and a record with that mark would keep the gift from
    // opening again.
    R().Init();
    g_IsGouMai = gouMai;
    g_IsClick = 1;
    openNoviceGiftUI();
    ASSERT_TRUE(Popup()) << gouMai;
    EXPECT_EQ(g_IsClick, 2);
    engine::NodePtr center = ui::FindNodeByPath(Popup(), "Center");
    EXPECT_EQ(Texts(ui::FindNodeByPath(center, "goods1")), std::vector<std::string>{"X3000"});
    EXPECT_EQ(Texts(ui::FindNodeByPath(center, "goods2")), std::vector<std::string>{"X10"});
    EXPECT_EQ(Texts(ui::FindNodeByPath(center, "goods3")), std::vector<std::string>{"X10"});
    EXPECT_FALSE(ui::FindByPath(center, "Tips1")->IsVisible());
    // Button_Open_0 is hidden only when g_IsGouMai is 1. The test then taps whichever button
    // applies, so both are shown to grant the same pack.
    const bool second = ui::FindByPath(center, "Button_Open_0")->IsVisible();
    EXPECT_EQ(second, gouMai != 1) << gouMai;
    // Read after the record was reset for this round, so that the sum below starts from the right
    // balance.
    const int64_t honey = Held(ESaveNumType::Honey);
    ASSERT_TRUE(TapPopup(second ? "Center/Button_Open_0" : "Center/Button_Open"));
    EXPECT_TRUE(R().IsBuyFirstGift());
    EXPECT_EQ(Held(ESaveNumType::Honey), honey + 10);
    // The gift list stands in its place, without the novice card.
    ASSERT_TRUE(GsMgr_IsExistUI(kGiftUIName));
    EXPECT_EQ(CardNames().front(), "蜂蜜礼包");
    TapOverlayAway();
    GsMgr_CloseTipUI();
  }
}

TEST_F(GiftScreenTest, TappingAnOverlayAwayAfterTheSignInOpensTheNoviceGift) {
  g_ShowAGift = true;
  g_IsClick = 1;
  // Stands in for the sign-in reward's overlay. With g_IsClick at 1, tapping it away is what opens
  // the gift and moves the state to 2.
  Util_AddItemAction("popup1_pfengmi.png", 1.2f, "蜂蜜 +3");
  TapOverlayAway();
  // Looks for a widget of the novice gift, because the mere presence of a popup would not show
  // which one opened.
  ASSERT_TRUE(ui::FindByPath(Popup(), "Center/goods1"));
  EXPECT_EQ(g_IsClick, 2);
  ASSERT_TRUE(TapPopup("Center/Button_Close"));
  EXPECT_FALSE(Popup());
}

// ---- the pack offers ----

TEST_F(GiftScreenTest, TheStarlightOfferShowsItsPackAndRunsItsCloseCallbackOnce) {
  ASSERT_TRUE(BuyUI::BuyXingGuang(Counting()));
  engine::NodePtr popup = Popup();
  ASSERT_TRUE(popup);
  engine::NodePtr star = ui::FindNodeByPath(popup, "Center/Star");
  EXPECT_TRUE(ui::FindByPath(star, "Image_16")->IsVisible());
  EXPECT_FALSE(ui::FindByPath(star, "Image_13")->IsVisible());
  EXPECT_FALSE(ui::FindByPath(star, "Button_LingQu_0")->IsVisible());  // g_IsGouMai 1
  EXPECT_EQ(Texts(ui::FindNodeByPath(star, "Panel_Tips2")),
            (std::vector<std::string>{"X30000", "X12"}));
  // The stamina refresh is held while an offer is open and released once it has gone, as checked
  // at the end.
  EXPECT_FALSE(g_TiliUpdate);

  // A take from outside the result screen leaves the offer open; its callback runs once.
  const int64_t cookies = Held(ESaveNumType::Diamond);
  ASSERT_TRUE(TapPopup("Center/Star/Button_LingQu"));
  EXPECT_EQ(Held(ESaveNumType::Diamond), cookies + 30000);
  EXPECT_EQ(Popup(), popup);
  EXPECT_EQ(calls, std::vector<std::string>{"a|b"});
  // The grant empties the record after running it, which is why closing the offer later cannot run
  // the callback a second time.
  EXPECT_FALSE(g_buybackFun);
  TapOverlayAway();
  ASSERT_TRUE(TapPopup("Center/Star/Button_Close"));
  EXPECT_FALSE(Popup());
  EXPECT_TRUE(g_TiliUpdate);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(GiftScreenTest, AResultOfferClosesOnItsGrantOrClearsItsMarkWhenClosedWithout) {
  // The grant closes it and clears the mark.
  g_isResultUI = true;
  ASSERT_TRUE(BuyUI::BuyXingGuang(Counting()));
  ASSERT_TRUE(TapPopup("Center/Star/Button_LingQu"));
  EXPECT_FALSE(Popup());
  // After a grant the mark is set to false explicitly; the close without a grant below may leave
  // it either false or unset.
  EXPECT_EQ(g_isResultUI, std::optional<bool>(false));
  EXPECT_EQ(calls.size(), 1u);
  TapOverlayAway();

  // Closed without a grant: the mark goes, so a later grant closes nothing unrelated.
  g_isResultUI = true;
  ASSERT_TRUE(BuyUI::BuyXingGuang(Counting()));
  ASSERT_TRUE(TapPopup("Center/Star/Button_Close"));
  EXPECT_FALSE(g_isResultUI.value_or(false));
  // Closing without a grant runs the callback too: one run from the first offer and one from this
  // close make two.
  EXPECT_EQ(calls.size(), 2u);
  BuyUI::OpenGiftUI();
  // Goods 1005 close the open popup while the mark is set, so a mark left behind would take the
  // gift list down here.
  BuyGoods(1005);
  EXPECT_TRUE(GsMgr_IsExistUI(kGiftUIName));
}

TEST_F(GiftScreenTest, TheGloryOfferShowsItsOwnTitleAndPack) {
  // Both offers share the Center/Star layout; only the visible title image and the pack's contents
  // tell them apart.
  ASSERT_TRUE(BuyUI::BuyXingGuang3());
  engine::NodePtr star = ui::FindNodeByPath(Popup(), "Center/Star");
  EXPECT_FALSE(ui::FindByPath(star, "Image_16")->IsVisible());
  EXPECT_TRUE(ui::FindByPath(star, "Image_13")->IsVisible());
  EXPECT_EQ(Texts(ui::FindNodeByPath(star, "Panel_Tips2")),
            (std::vector<std::string>{"X40000", "X15"}));
  const int64_t cookies = Held(ESaveNumType::Diamond);
  ASSERT_TRUE(TapPopup("Center/Star/Button_LingQu"));
  EXPECT_EQ(Held(ESaveNumType::Diamond), cookies + 40000);
}

TEST_F(GiftScreenTest, AnOfferLeavingByAnyWayReleasesTheStaminaRefresh) {
  ASSERT_TRUE(BuyUI::BuyXingGuang());
  EXPECT_FALSE(g_TiliUpdate);
  // The hold must be released when the offer node leaves, not only in its close button's handler,
  // since a replacement never touches that button.
  GsMgr_CreateTipUI(engine::Node::Create(), std::string("Other"));  // replaced
  EXPECT_TRUE(g_TiliUpdate);
  // One offer replacing another keeps the hold and the result mark.
  g_isResultUI = true;
  ASSERT_TRUE(BuyUI::BuyXingGuang());
  ASSERT_TRUE(BuyUI::BuyXingGuang3());
  // The leaving offer must not undo the state of the one that takes its place. Only when the last
  // offer goes are the hold and the mark released.
  EXPECT_FALSE(g_TiliUpdate);
  EXPECT_EQ(g_isResultUI, std::optional<bool>(true));
  GsMgr_CloseTipUI();
  EXPECT_TRUE(g_TiliUpdate);
  EXPECT_FALSE(g_isResultUI.value_or(false));
}

// ---- the month pack ----

TEST_F(GiftScreenTest, TheMonthOfferCaptionFollowsTheLastTake) {
  // Looks the button up on each call, because every BuyMonthGift opens a new popup.
  auto take = [] { return ui::FindByPath(Popup(), "Center/Month/Button_LingQu"); };
  ASSERT_TRUE(BuyUI::BuyMonthGift(Counting()));
  EXPECT_TRUE(HasText(take(), g_LJGMInfo));  // never taken
  EXPECT_EQ(Texts(ui::FindNodeByPath(Popup(), "Center/Month/Panel_Tips2")),
            (std::vector<std::string>{"X15000", "X15", "X30"}));
  const int64_t cookies = Held(ESaveNumType::Diamond);
  ASSERT_TRUE(TapPopup("Center/Month/Button_LingQu"));
  EXPECT_EQ(Held(ESaveNumType::Diamond), cookies + 15000);
  EXPECT_FALSE(Popup());  // the grant closes it
  EXPECT_EQ(calls, std::vector<std::string>{"a|b"});
  EXPECT_FALSE(g_buybackFun);
  TapOverlayAway();

  ASSERT_TRUE(BuyUI::BuyMonthGift());
  EXPECT_FALSE(take()->IsVisible());  // taken this month
  EXPECT_TRUE(HasText(ui::FindNodeByPath(Popup(), "Center/Month"), "本月已领取"));
  GsMgr_CloseTipUI();

  // Forty days are longer than any month, so the month number changes whatever the starting date.
  // The caption then differs from the first one, because the pack has been taken before.
  clock->Advance(40 * 86400.0);  // another month
  ASSERT_TRUE(BuyUI::BuyMonthGift());
  EXPECT_TRUE(take()->IsVisible());
  EXPECT_TRUE(HasText(take(), "立即获取"));
}

TEST_F(GiftScreenTest, AMonthTakeThatGrantsNothingRunsNoCallbackAndLeavesNoneBehind) {
  BuyMonthGoods();  // taken this month already
  TapOverlayAway();
  ASSERT_TRUE(BuyUI::BuyMonthGift(Counting()));
  // The button is hidden after this month's take. Showing it by force tests that the take itself
  // refuses, without relying on the hidden button.
  ui::FindByPath(Popup(), "Center/Month/Button_LingQu")->SetVisible(true);  // tapped all the same
  ASSERT_TRUE(TapPopup("Center/Month/Button_LingQu"));
  EXPECT_TRUE(calls.empty());
  // A refused take must also drop the waiting callback; left in place, it would run at the next
  // grant, which the goods below would set off.
  EXPECT_FALSE(g_buybackFun);
  BuyGoods(1001);  // an unrelated grant later runs no month callback either
  EXPECT_TRUE(calls.empty());
}

// ---- activity rewards ----

TEST_F(GiftScreenTest, TwoHostCallsInOneFrameAreGrantedByOnePassAWhileLater) {
  const int64_t cookies = Held(ESaveNumType::Diamond), honey = Held(ESaveNumType::Honey);
  // The text is a kind and an amount joined by "^": kind 2 adds cookies and kind 4 adds honey. The
  // call only queues the reward.
  ActiveCallBack("2^100");
  ActiveCallBack("4^2");
  EXPECT_EQ(BuyUI_PendingActiveRewards(), 2u);
  app.StepFrames(3);  // 0.05 s
  EXPECT_EQ(BuyUI_PendingActiveRewards(), 2u);
  EXPECT_EQ(Held(ESaveNumType::Diamond), cookies);
  // Brings the total to about 0.15 s, past the wait, so a single pass must empty the whole queue.
  app.Advance(0.1f);
  EXPECT_EQ(BuyUI_PendingActiveRewards(), 0u);
  EXPECT_EQ(Held(ESaveNumType::Diamond), cookies + 100);
  EXPECT_EQ(Held(ESaveNumType::Honey), honey + 2);
  EXPECT_TRUE(HasText(app.Scene(), "获得小熊饼干+100"));
  EXPECT_TRUE(HasText(app.Scene(), "获得蜂蜜+2"));
  // The pass leaves no timer behind once the queue is empty.
  EXPECT_EQ(engine::Director::GetInstance().GetScheduler().Count(), 0u);
}

TEST_F(GiftScreenTest, HostTextsGrantWhatTheySayOrNothing) {
  struct Case {
    const char* text;
    int64_t cookies, stamina;
    const char* tip;  // "" for none
  };
  R().GetTili();
  R().DelTili(1);  // 4 stamina
  // The rows share one record and their order matters: "3^3" finds 4 stamina and would make 7, but
  // stops at 5, and the rejected texts after it must leave that 5 alone.
  const std::vector<Case> cases = {
      {"2^100", 100, 4, "获得小熊饼干+100"},
      {"3^3", 0, 5, "获得体力+3"},  // capped, the tip as asked
      {"4^-1", 0, 5, ""},
      {"9^5", 0, 5, ""},
      {"abc", 0, 5, ""},
      {"2^1x", 0, 5, ""},
      {"2^99999999999", 0, 5, ""},
      {"^5", 0, 5, ""},
      {"2^", 0, 5, ""},
      {"", 0, 5, ""},
  };
  for (const Case& c : cases) {
    // Clears the log so a refusal logged for an earlier row cannot satisfy this row's check.
    engine::ClearCapturedLog();
    const int64_t cookies = Held(ESaveNumType::Diamond);
    ActiveCallBack(c.text);
    app.Advance(0.15f);
    EXPECT_EQ(Held(ESaveNumType::Diamond), cookies + c.cookies) << c.text;
    EXPECT_EQ(R().GetTili(), c.stamina) << c.text;
    if (*c.tip) {
      EXPECT_TRUE(HasText(app.Scene(), c.tip)) << c.text;
    } else {
      EXPECT_TRUE(app.LogContains("ActiveCallList: '" + std::string(c.text) + "'")) << c.text;
    }
  }
  // Zero stamina and zero restart cards give the privileges; two restart grants add up.
  ActiveCallBack("3^0");
  ActiveCallBack("5^0");
  ActiveCallBack("5^0");
  app.Advance(0.15f);
  EXPECT_TRUE(R().IsNoDelTili());
  EXPECT_TRUE(HasText(app.Scene(), "获得无限体力"));
  EXPECT_TRUE(HasText(app.Scene(), "获得无限重玩"));
  // The second grant extends the first one's end instead of starting again from now, giving two
  // periods in a row.
  EXPECT_EQ(R().GetAuthorityRestart().endDate, kCampaignNow + 2 * kThirtyDays);
}

}  // namespace pwtest
