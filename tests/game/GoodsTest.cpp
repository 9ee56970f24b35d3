// The goods catalogue: the shop tables, the grants and the steps after every grant.
#include <vector>

#include "CampaignTest.h"
#include "DialogBox_Gift.h"
#include "Enum.h"
#include "GsMgr.h"
#include "LoginUIConfig.h"
#include "MallConfig.h"
#include "PackageConfig.h"
#include "PayProcess.h"
#include "Record.h"
#include "Ui/ResultUI.h"
#include "Util.h"
#include "engine/Label.h"

namespace {

using pwtest::CampaignTest;
using pwtest::kCampaignNow;

// Fixture that calls the grants directly, without going through buttons, and reads their effects
// from the record, the overlay's caption and the open popup.
class GoodsTest : public CampaignTest {
 protected:
  void SetUp() override {
    CampaignTest::SetUp();
    // A pack whose row is missing grants nothing, so the rows must be in place before any test
    // buys one.
    g_LoginExtraGiftRows = LoginUI_ExtraGiftRows();  // the default edition's start-up
    PayProcess_OnLoad();
    app.Boot();
  }
  static Record& R() { return Record::GetInstance(); }
  static int64_t Balance(int kind) { return std::max<int64_t>(R().GetData(kind), 0); }
  // Needs a running scene, which the boot in SetUp provides.
  static engine::NodePtr Overlay() {
    return engine::Director::GetInstance().GetRunningScene()->GetChildByTag(ESceneTag::AddItem);
  }
  // Joins the caption's label pieces in child order, line ends included. Gives "" both for an
  // empty caption and for no overlay at all, so a test expecting "" must check Overlay() as well.
  static std::string Caption() {
    engine::NodePtr overlay = Overlay();
    engine::NodePtr rich = overlay ? overlay->GetChildByName(kItemActionCaption) : nullptr;
    std::string out;
    if (rich)
      for (const auto& c : rich->GetChildren())
        if (auto l = std::dynamic_pointer_cast<engine::Label>(c)) out += l->GetString();
    return out;
  }
  // A popup named `name` on the running scene.
  static engine::NodePtr OpenPopup(const std::string& name) {
    auto popup = engine::Node::Create();
    GsMgr_CreateTipUI(popup, name);
    return popup;
  }
  // A buy-back record that counts its calls and keeps their arguments.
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

TEST_F(GoodsTest, GiftListFollowsTheEdition) {
  struct Case {
    const char* media;
    bool qz;
    std::vector<int> kinds;
  };
  const std::vector<Case> cases = {
      {"our",
       false,
       {EGiftType::NewPlayer, EGiftType::Honey, EGiftType::XingGuang, EGiftType::DropGift,
        EGiftType::XingGuang2, EGiftType::XingGuang3}},
      {"VORQ",
       false,
       {EGiftType::NewPlayer, EGiftType::Honey, EGiftType::XingGuang, EGiftType::DropGift,
        EGiftType::XingGuang3}},
      {"VORQ",
       true,
       {EGiftType::NewPlayer, EGiftType::Honey, EGiftType::XingGuang, EGiftType::DropGift,
        EGiftType::XingGuang3, EGiftType::XingGuang2}},
      {"gamebase01",
       false,
       {EGiftType::NewPlayer, EGiftType::Honey, EGiftType::XingGuang, EGiftType::DropGift,
        EGiftType::XingGuang2, EGiftType::XingGuang3, EGiftType::OnlineGift}},
  };
  for (const Case& c : cases) {
    g_MediaCode = c.media;
    g_IsQz = c.qz;
    // The extra rows depend on both the media code and g_IsQz, so they are computed again after
    // the two are set. The first four kinds are the same in each case; only the rows after them
    // differ, in order as well as in number.
    g_LoginExtraGiftRows = LoginUI_ExtraGiftRows();
    std::vector<int> kinds;
    for (const MallGiftRow& row : MallConfig::Gift()) kinds.push_back(row.giftType);
    EXPECT_EQ(kinds, c.kinds) << c.media << " qz " << c.qz;
  }
  // A kind without a row gives null, so callers have to test the result before using it.
  EXPECT_FALSE(MallConfig::FindGift(EGiftType::LevelGift));
  EXPECT_FALSE(MallConfig::FindGift(EGiftType::Diamond));
}

TEST_F(GoodsTest, UnknownIdDoesNothingAndKeepsTheBuyback) {
  g_buybackFun = Counting();
  const int64_t cookies = Balance(ESaveNumType::Diamond);
  // 999 and 1000 lie just below the first goods id, and -1001 checks that the sign is not ignored.
  for (int id : {0, 999, 1000, 1018, -1001}) BuyGoods(id);
  EXPECT_EQ(Balance(ESaveNumType::Diamond), cookies);
  EXPECT_FALSE(Overlay());
  EXPECT_TRUE(calls.empty());
  // An unknown id returns before the steps that follow a grant; otherwise the waiting callback
  // would be used up without a purchase.
  EXPECT_TRUE(g_buybackFun.has_value());
  EXPECT_FALSE(engine::LogContains("BuyGoods(999)"));
}

TEST_F(GoodsTest, SingleGoodsAddTheirAmountAndShowTheirCaption) {
  struct Case {
    int id;
    int kind;
    int64_t added;
    const char* caption;
  };
  const std::vector<Case> cases = {
      {1001, ESaveNumType::Diamond, 10000, "小熊饼干 +10000"},
      {1003, ESaveNumType::Honey, 3, "蜂蜜 +3"},
  };
  for (const Case& c : cases) {
    const int64_t before = Balance(c.kind);
    // Set again in each round because every grant uses it up; two grants therefore leave two
    // entries in `calls`.
    g_buybackFun = Counting();
    BuyGoods(c.id);
    EXPECT_EQ(Balance(c.kind), before + c.added) << c.id;
    // The earlier overlay was not tapped away, yet the caption must show the latest grant alone.
    EXPECT_EQ(Caption(), c.caption) << c.id;
    EXPECT_FALSE(g_buybackFun) << c.id;
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"a|b", "a|b"}));
  // The shop's restart-card item: six cards, and the flag is spent.
  const int64_t cards = Balance(ESaveNumType::RestartNumber);
  g_ShopUIRestartCount = true;
  BuyGoods(1008);
  EXPECT_EQ(Balance(ESaveNumType::RestartNumber), cards + 6);
  EXPECT_EQ(Caption(), "重玩卡 +6");
  // The grant resets the flag, so a purchase made later is not taken for one from the shop.
  EXPECT_FALSE(g_ShopUIRestartCount);
}

TEST_F(GoodsTest, HoneyClosesOnlyPopupsOutsideTheShopFamily) {
  struct Case {
    const char* popup;
    int goods;
    bool closed;
  };
  // ChooseUI is the case to watch: the single honey goods (1003) close it, while the honey pack
  // (1004) leaves it open.
  const std::vector<Case> cases = {
      {"ShopUI", 1003, false}, {"GiftUI", 1003, false}, {"ChooseUI", 1003, true},
      {"Other", 1003, true},   {"ShopUI", 1004, false}, {"ChooseUI", 1004, false},
      {"Other", 1004, true},
  };
  for (const Case& c : cases) {
    engine::NodePtr popup = OpenPopup(c.popup);
    BuyGoods(c.goods);
    // Compares nodes rather than names, so a popup replaced by another one would also count as
    // closed.
    EXPECT_EQ(GsMgr_GetTipUI() != popup, c.closed) << c.popup << " " << c.goods;
    GsMgr_CloseTipUI();
  }
  EXPECT_EQ(Caption(), "蜂蜜+6 \n 重玩卡+1 \n");  // the honey pack's blank before each line end
}

TEST_F(GoodsTest, NovicePackIsRecordedYetGrantedAgainOnRequest) {
  const int64_t honey = Balance(ESaveNumType::Honey);
  const int64_t cards = Balance(ESaveNumType::RestartNumber);
  const int64_t cookies = Balance(ESaveNumType::Diamond);
  EXPECT_FALSE(R().IsBuyFirstGift());
  BuyGoods(1002);
  EXPECT_TRUE(R().IsBuyFirstGift());
  EXPECT_EQ(Caption(), "蜂蜜+10\n 重玩卡+10\n 小熊饼干+3000\n");
  EXPECT_TRUE(GsMgr_IsExistUI("GiftUI"));  // the gift list, opened anew
  // The mark only keeps the card out of the gift list; the grant itself does not refuse a second
  // request. Two packs give 2 × 10 honey, 2 × 10 cards and 2 × 3000 cookies.
  BuyGoods(1002);
  EXPECT_EQ(Balance(ESaveNumType::Honey), honey + 20);
  EXPECT_EQ(Balance(ESaveNumType::RestartNumber), cards + 20);
  EXPECT_EQ(Balance(ESaveNumType::Diamond), cookies + 6000);
}

TEST_F(GoodsTest, APackWithoutARowGrantsNothingButThePostGrantStepsRun) {
  const int64_t cookies = Balance(ESaveNumType::Diamond);
  g_buybackFun = Counting();
  BuyGoods(1015);  // no LevelGift row in this build
  EXPECT_FALSE(R().IsBuyLevelGift());
  EXPECT_EQ(Balance(ESaveNumType::Diamond), cookies);
  EXPECT_FALSE(Overlay());
  // The callback runs although nothing was granted, because the id is known and only its row is
  // missing.
  EXPECT_EQ(calls, std::vector<std::string>{"a|b"});
  EXPECT_FALSE(g_buybackFun);
  // The other packs still show the gift overlay, with an empty text.
  g_LoginExtraGiftRows.clear();
  BuyGoods(1016);
  // An empty caption alone would look the same as no overlay, so the overlay's presence is checked
  // first.
  EXPECT_TRUE(Overlay());
  EXPECT_EQ(Caption(), "");
  EXPECT_EQ(Balance(ESaveNumType::Diamond), cookies);
}

TEST_F(GoodsTest, ResultOfferFlagWaitsForTheNextOfTheSixGoods) {
  // While the mark is set, the next of the six goods closes the open popup, whatever its name, and
  // sets the mark to false.
  g_isResultUI = true;
  engine::NodePtr popup = OpenPopup("BigGift");
  BuyGoods(1001);  // not one of the six
  EXPECT_EQ(g_isResultUI, std::optional<bool>(true));
  EXPECT_EQ(GsMgr_GetTipUI(), popup);
  // Read after the first purchase, so that its 10000 cookies do not count towards the 30000
  // expected here.
  const int64_t cookies = Balance(ESaveNumType::Diamond);
  BuyGoods(1005);
  EXPECT_EQ(g_isResultUI, std::optional<bool>(false));
  EXPECT_FALSE(GsMgr_GetTipUI());
  EXPECT_EQ(Balance(ESaveNumType::Diamond), cookies + 30000);
  EXPECT_EQ(Caption(), "蜂蜜+12\n 小熊饼干+30000\n");
}

TEST_F(GoodsTest, PrivilegePeriodsExtendFromARunningEnd) {
  // Unlimited restart with 10 days left: 40 days left, started now.
  R().SetAuthorityRestart(1, kCampaignNow - 20 * 86400, 10 * 86400);
  g_ShopUIBuyRestart = true;
  BuyGoods(1009);
  Record::AuthorityRestart period = R().GetAuthorityRestart();
  EXPECT_EQ(period.startDate, kCampaignNow);
  // The 10 days left plus the 30 bought make 40 from now. A period that simply started afresh
  // would end after 30 and lose the remainder.
  EXPECT_EQ(period.endDate, kCampaignNow + 40 * 86400);
  EXPECT_FALSE(g_ShopUIBuyRestart);
  EXPECT_EQ(Caption(), "无限重玩 +30天");

  // Unlimited stamina with 3 points: 5 points and 30 days from now.
  R().GetTili();
  R().DelTili(2);
  ASSERT_EQ(R().GetTili(), 3);
  g_ShopUIBuyTili = true;
  BuyGoods(1010);
  // The purchase also refills the points, from 3 to the full 5, besides starting the period.
  EXPECT_EQ(R().GetTili(), 5);
  EXPECT_TRUE(R().IsNoDelTili());
  // The time left reads one second less than the full thirty days.
  EXPECT_EQ(R().GetNoDelLeftTime(), kThirtyDays - 1);
  EXPECT_FALSE(g_ShopUIBuyTili);
  EXPECT_EQ(Caption(), "无限体力 +30天");
}

TEST_F(GoodsTest, MonthPackOncePerMonthNumber) {
  engine::NodePtr popup = OpenPopup("MonthGift");
  const int64_t cookies = Balance(ESaveNumType::Diamond);
  BuyMonthGoods();
  EXPECT_EQ(Balance(ESaveNumType::Diamond), cookies + 15000);
  EXPECT_TRUE(R().IsMonthGift());
  EXPECT_TRUE(R().IsNoDelTili());
  EXPECT_EQ(Caption(), " 小熊饼干+15000\n 蜂蜜+15\n 重玩卡+30\n 无限体力+5天\n");
  EXPECT_FALSE(GsMgr_GetTipUI());

  // The first grant closed the popup, so a new one is needed to show that the refused take closes
  // nothing.
  popup = OpenPopup("MonthGift");
  // Removes the overlay of the first grant; otherwise the check below could not tell whether the
  // second call had shown one.
  engine::Director::GetInstance().GetRunningScene()->RemoveChildByTag(ESceneTag::AddItem);
  BuyMonthGoods();
  EXPECT_EQ(Balance(ESaveNumType::Diamond), cookies + 15000);
  EXPECT_FALSE(Overlay());
  EXPECT_EQ(GsMgr_GetTipUI(), popup);

  // Longer than any month, so the month number is sure to change.
  clock->Advance(40 * 86400.0);  // the next month
  BuyMonthGoods();
  // Measured from the balance before the first take: two packs of 15000 make 30000, and the
  // refused one adds nothing.
  EXPECT_EQ(Balance(ESaveNumType::Diamond), cookies + 30000);
}

TEST_F(GoodsTest, ContextGoodsWithoutTheirContext) {
  engine::NodePtr popup = OpenPopup("GiftBox");
  BuyGoods(1006);  // no package chosen: nothing granted, nothing closed
  EXPECT_EQ(GsMgr_GetTipUI(), popup);
  EXPECT_FALSE(engine::LogContains("addPackageData"));
  BuyGoods(1013);  // no chapter: only the popup closes
  EXPECT_FALSE(GsMgr_GetTipUI());
  EXPECT_FALSE(engine::LogContains("ChooseLevelUI_OnBuyUnlockChapter"));

  // Points into the package table. The address is compared again below, so PackageConfig() has to
  // return the same table on each call.
  g_GiftpackData = &PackageConfig()[2];
  OpenPopup("GiftBox");
  BuyGoods(1006);
  EXPECT_FALSE(GsMgr_GetTipUI());
  EXPECT_EQ(g_GiftpackData, &PackageConfig()[2]);  // kept for the next request
}

TEST_F(GoodsTest, DropGiftPackagesGrantTheirTotalsWithTheirText) {
  struct Case {
    size_t row;
    int64_t cookies, cards, honey;
    const char* caption;
  };
  // The zeros are checked too, so a package that added a kind it does not list would fail. Row 3
  // shows that the caption parts are joined with no separator.
  const std::vector<Case> cases = {
      {0, 0, 36, 0, "重玩卡+36"},
      {1, 0, 0, 18, "蜂蜜+18"},
      {2, 33000, 0, 0, "小熊饼干+33000"},
      {3, 11000, 12, 6, "小熊饼干+11000重玩卡+12蜂蜜+6"},
  };
  for (const Case& c : cases) {
    const int64_t cookies = Balance(ESaveNumType::Diamond);
    const int64_t cards = Balance(ESaveNumType::RestartNumber);
    const int64_t honey = Balance(ESaveNumType::Honey);
    g_GiftpackData = &PackageConfig()[c.row];
    BuyGoods(1006);
    EXPECT_EQ(Balance(ESaveNumType::Diamond), cookies + c.cookies) << c.row;
    EXPECT_EQ(Balance(ESaveNumType::RestartNumber), cards + c.cards) << c.row;
    EXPECT_EQ(Balance(ESaveNumType::Honey), honey + c.honey) << c.row;
    EXPECT_EQ(Caption(), c.caption) << c.row;
    ASSERT_TRUE(Overlay());
    EXPECT_TRUE(engine::LogContains("Util_AddItemAction: model " + std::string(kGiftAnimFile)));
  }
  // Cleared by hand because the grant leaves the pointer in place, and the last package would
  // otherwise stay chosen.
  g_GiftpackData = nullptr;
}

}  // namespace
