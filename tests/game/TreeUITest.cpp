// The life-tree popup: its panel for a record, the upgrade with cookies (exact price, too few
// cookies and the way back from the cookie popup, the top level), the face effect, and an upgrade
// over a running battle that raises the home's life and the rewind snapshot's.
#include <string>

#include "BattleTest.h"
#include "CompLabel.h"
#include "Enum.h"
#include "GameInterface.h"
#include "GsMgr.h"
#include "Record.h"
#include "TimeBack.h"
#include "TreeConfig.h"
#include "Ui/TreeUI.h"
#include "Util.h"
#include "engine/Clock.h"
#include "native/Model.h"
#include "support/UiDriver.h"
#include "ui/Text.h"

namespace {

// Drives the life-tree popup by taps against a live Record. A test sets the tree level and the
// cookies, opens the popup from a booted app or a running battle, taps the upgrade and compares
// the labels, the record and the battle's life. The helpers ask GsMgr for the current popup on
// each call, so they follow a popup that is closed and opened again.
class TreeUITest : public pwtest::BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    clock = std::make_shared<engine::VirtualClock>(1.7e9);
    engine::SetClock(clock);
    for (const char* m : {"GsMgr", "GameInterface", "Stat", "Quest", "Model", "TimeBack",
                          "DialogBox_RePlaying", "PayProcess", "BuyUI", "TreeUI"})
      ASSERT_TRUE(Load(m)) << m;
  }
  static Record& R() { return Record::GetInstance(); }
  // Reaches the amount by adding or deducting the difference. A currency never stored reads as -1
  // and is taken as 0, so HoldCookies(499) then adds 499, not 500.
  static void HoldCookies(int64_t cookies) {
    const int64_t held = std::max<int64_t>(R().GetData(ESaveNumType::Diamond), 0);
    if (held > cookies) R().DelData(ESaveNumType::Diamond, held - cookies);
    if (held < cookies) R().AddData(ESaveNumType::Diamond, cookies - held, EDataGetType::Free);
  }
  static int64_t Cookies() { return R().GetData(ESaveNumType::Diamond); }
  static engine::NodePtr Popup() { return GsMgr_GetTipUI(); }
  static std::string TextOf(const std::string& name) {
    auto t = ui::As<ui::Text>(ui::SeekByName(Popup(), name));
    return t ? t->GetString() : "<none>";
  }
  // A widget that does not exist counts as hidden, so a false result does not prove that the popup
  // has it.
  static bool Visible(const std::string& name) {
    auto w = ui::SeekByName(Popup(), name);
    return w && w->IsVisible();
  }
  // The caption sits in a CompLabel child of the button, found by tag; the first segment of its
  // rich text is returned.
  static std::string BuyCaption() {
    auto buy = ui::SeekByName(Popup(), "buy_first");
    auto label =
        buy ? std::dynamic_pointer_cast<CompLabel>(buy->GetChildByTag(TreeUI::kButtonLabelTag))
            : nullptr;
    if (!label || !label->m_Data.Context || label->m_Data.Context->empty()) return "<none>";
    return label->m_Data.Context->front().Txt.value_or("");
  }
  static engine::NodePtr TreeHolder() { return ui::SeekByName(Popup(), "Node_tree"); }
  bool TapBuy() { return pwtest::TapWidget(Popup(), "Center/buy_first"); }
  // Level 1 played through its intro.
  GameScene* Battle() {
    GameScene* s = StartBattle(1);
    if (!s || !PlayThroughIntro()) return nullptr;
    app.Advance(0.6f);
    return s;
  }
  std::shared_ptr<engine::VirtualClock> clock;
};

TEST_F(TreeUITest, FreshRecordShowsTheNextLevelAndTheFaceComesEveryFourSeconds) {
  app.Boot();
  TreeUI::OpenTreeUI();
  ASSERT_TRUE(GsMgr_IsExistUI(TreeUI::kPopupName));
  EXPECT_EQ(TextOf("Now_Lv"), "1");
  EXPECT_EQ(TextOf("Now_Hp"), "5");
  EXPECT_EQ(TextOf("Later_Lv"), "2");
  EXPECT_EQ(TextOf("Later_Hp"), "6");
  EXPECT_EQ(TextOf("Label_22"), TreeConfig()[0].Descp);
  EXPECT_EQ(BuyCaption(), "500  升级");
  EXPECT_TRUE(Visible("buy_first"));
  EXPECT_TRUE(Visible("BingGan_Icon"));
  EXPECT_TRUE(Visible("Panel_Later"));
  EXPECT_FALSE(Visible("Panel_Highest"));
  EXPECT_FALSE(Visible("buy_cookies"));
  EXPECT_FALSE(Visible("buy_money"));
  ASSERT_TRUE(TreeHolder());
  auto model =
      std::dynamic_pointer_cast<native::Model>(TreeHolder()->GetChildByTag(TreeUI::kModelTag));
  ASSERT_TRUE(model);
  EXPECT_TRUE(model->IsFlip());

  EXPECT_FALSE(TreeHolder()->GetChildByTag(TreeUI::kFaceTag));
  // Checks at 3.9 s and 3.9 + 0.2 = 4.1 s enclose the 4 s mark, so a face that comes early fails
  // as well as one that comes late.
  app.Advance(3.9f);
  EXPECT_FALSE(TreeHolder()->GetChildByTag(TreeUI::kFaceTag));
  app.Advance(0.2f);
  EXPECT_TRUE(TreeHolder()->GetChildByTag(TreeUI::kFaceTag));

  ASSERT_TRUE(pwtest::TapWidget(Popup(), "Center/Button_Close"));
  EXPECT_FALSE(Popup());
}

TEST_F(TreeUITest, ExactPriceBuysTheTopLevelAndHidesTheUpgrade) {
  app.Boot();
  // The arguments are totals, not increments: the tree stands at level 10 with 18 life, and one
  // purchase makes it {11, 20}.
  R().AddTreeLvl(10, 18);
  HoldCookies(25000);
  TreeUI::OpenTreeUI();
  EXPECT_EQ(BuyCaption(), "25000  升级");
  ASSERT_TRUE(TapBuy());
  EXPECT_EQ(Cookies(), 0);
  EXPECT_EQ(R().getTree(), (Record::Tree{11, 20}));
  ASSERT_TRUE(GsMgr_IsExistUI(TreeUI::kPopupName));
  EXPECT_EQ(TextOf("Now_Lv"), "11");
  EXPECT_EQ(TextOf("Now_Hp"), "20");
  EXPECT_TRUE(Visible("Panel_Highest"));
  EXPECT_FALSE(Visible("Panel_Later"));
  EXPECT_FALSE(Visible("buy_first"));
  EXPECT_FALSE(Visible("BingGan_Icon"));
  // The item-gain overlay shows the upgrade line.
  auto overlay = SceneChild(ESceneTag::AddItem);
  ASSERT_TRUE(overlay);
  EXPECT_TRUE(overlay->GetChildByName(kItemActionUpgrade));
  EXPECT_TRUE(overlay->GetChildByName(kItemActionItem));
  // Nothing can be bought past the top level, even by asking directly.
  EXPECT_FALSE(TreeUI::ClickShopCookies(12, ui::SeekByName(Popup(), "Center")));
  EXPECT_EQ(R().getTree(), (Record::Tree{11, 20}));
}

TEST_F(TreeUITest, TooFewCookiesOpenTheCookiePopupWhoseCloseBringsTheTreeBack) {
  app.Boot();
  HoldCookies(499);
  TreeUI::OpenTreeUI();
  // Holding the pointer keeps the first popup's memory from being reused, so the inequality checks
  // below cannot be fooled by a new popup at the same address.
  engine::NodePtr tree = Popup();
  ASSERT_TRUE(TapBuy());
  EXPECT_EQ(Cookies(), 499);
  EXPECT_EQ(R().getTree(), (Record::Tree{1, 5}));
  engine::NodePtr cookie = Popup();
  ASSERT_TRUE(cookie);
  EXPECT_NE(cookie, tree);
  EXPECT_FALSE(GsMgr_IsExistUI(TreeUI::kPopupName));
  ASSERT_TRUE(pwtest::TapWidget(cookie, "Center/Diamond/Button_Close"));
  ASSERT_TRUE(GsMgr_IsExistUI(TreeUI::kPopupName));
  EXPECT_NE(Popup(), tree);
  EXPECT_EQ(TextOf("Now_Lv"), "1");
  EXPECT_EQ(BuyCaption(), "500  升级");

  // A currency never stored counts as too few cookies.
  R().m_Data.erase("m_NumData");
  ASSERT_EQ(Cookies(), -1);
  ASSERT_TRUE(TapBuy());
  EXPECT_FALSE(GsMgr_IsExistUI(TreeUI::kPopupName));
  EXPECT_EQ(R().getTree(), (Record::Tree{1, 5}));
}

TEST_F(TreeUITest, UpgradeOverABattleRaisesTheLifeAndTheSnapshotAndCloseResumes) {
  R().AddTreeLvl(6, 10);
  GameScene* scene = Battle();
  ASSERT_TRUE(scene);
  // The battle must be running here, or the later pause check would pass without the popup having
  // paused anything.
  GameScene_SetPause(false);
  // 3 of the tree's 10 lives are lost. The upgrade lifts the total to 12, and 12 - 3 = 9 is
  // expected below, not a refill.
  scene->SetLife(7, false);
  // The snapshot is taken at 7 lives, before the upgrade, which therefore has to change it as well
  // as the scene.
  TimeBack::GetInstance().StartRecord();
  HoldCookies(8000);

  // The home menu's level-up button.
  GameInterface::OperateHome(scene, scene->GetHome()->GetPosition());
  auto menu = app.Scene()->GetChildByTag(ESceneTag::InterfaceUi);
  ASSERT_TRUE(menu);
  auto up = menu->GetChildByTag(EMenuTag::OptTower)->GetChildByTag(2);
  ASSERT_TRUE(up);
  app.Advance(0.3f);  // the button pops in
  app.Tap(ui::WorldCentre(*up));
  ASSERT_TRUE(GsMgr_IsExistUI(TreeUI::kPopupName));
  EXPECT_TRUE(scene->IsPause());
  ASSERT_TRUE(TapBuy());
  EXPECT_EQ(R().getTree(), (Record::Tree{7, 12}));
  EXPECT_EQ(Cookies(), 0);
  EXPECT_EQ(scene->GetLife(), 9);  // raised by 2, the lost lives stay lost
  EXPECT_EQ(TextOf("Now_Lv"), "7");
  EXPECT_EQ(BuyCaption(), "12000  升级");

  app.Tap({50, 50});  // the overlay goes
  EXPECT_FALSE(SceneChild(ESceneTag::AddItem));
  // Closing the overlay must not resume the battle, since the tree popup is still open over it.
  EXPECT_TRUE(scene->IsPause());
  ASSERT_TRUE(pwtest::TapWidget(Popup(), "Center/Button_Close"));
  EXPECT_FALSE(Popup());
  EXPECT_FALSE(scene->IsPause());

  // 3 differs from both the snapshot's old 7 and its raised 9, so a result of 9 shows that Restart
  // restored the life and that the upgrade had reached the snapshot.
  scene->SetLife(3, false);
  ASSERT_TRUE(TimeBack::GetInstance().Restart());
  EXPECT_EQ(scene->GetLife(), 9);
}

TEST_F(TreeUITest, EachUpgradeRewiresTheButtonToTheFollowingLevel) {
  app.Boot();
  // Pays for exactly two upgrades: 1500 - 500 = 1000, then 1000 - 1000 = 0.
  HoldCookies(1500);
  TreeUI::OpenTreeUI();
  ASSERT_TRUE(TapBuy());
  EXPECT_EQ(R().getTree(), (Record::Tree{2, 6}));
  EXPECT_EQ(Cookies(), 1000);
  // Past the overlay the button now buys level 3.
  app.Tap({50, 50});
  // A button still tied to level 2 would leave the tree at {2, 6}.
  ASSERT_TRUE(TapBuy());
  EXPECT_EQ(R().getTree(), (Record::Tree{3, 7}));
  EXPECT_EQ(Cookies(), 0);
  EXPECT_FALSE(TreeUI::ClickShopCookies(3, ui::SeekByName(Popup(), "Center")));  // not the next
}

}  // namespace
