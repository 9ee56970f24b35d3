// The equipment list and the equipment detail panel: the cards of a fresh record with their value
// rows, buying and choosing without a voice, the panel's attack values and level-ups to the top,
// and a level-up over a running battle that the hero tower and the rewind snapshot take.
#include "BattleTest.h"
#include "GameInterface.h"
#include "GameScene.h"
#include "HeroScreensTest.h"
#include "TimeBack.h"
#include "Tower.h"
#include "Ui/GridLayOut.h"
#include "Util.h"
#include "native/Model.h"

namespace pwtest {
namespace {

// Checks the equipment list, the detail panel and the level-up against the record, first without a
// battle and then over a running one. A test sets the cookies it holds, opens the list or panel,
// taps a button and reads back both the record and the widgets. The helpers search the open popup
// anew on each call, since a press can rebuild or replace it. The record is the shared state: the
// screens show it, and purchases and level-ups change it. Reward overlays are tapped away before
// the next button is pressed.
class EquipUITest : public HeroScreensTest {
 protected:
  static engine::NodePtr EquipCard(const std::string& type) { return Card(kEquipGridName, type); }
  // Boots only when no scene runs, so it can be called after a test has already prepared one. The
  // extra frame lets the new list settle before cards are looked up.
  void OpenList() {
    if (!app.Scene()) app.Boot();
    OpenEquipUI();
    app.StepFrames(1);
  }
  // Builds the panel for the given row and hands it over as the current popup. A test may call it
  // again to see a record that was changed behind the open panel.
  void OpenPanel(int row) {
    if (!app.Scene()) app.Boot();
    ui::WidgetPtr panel = EquipUI::InfoUI(row);
    ASSERT_TRUE(panel);
    GsMgr_CreateTipUI(panel);
    app.StepFrames(1);
  }
  // Filled boxes (or bullets) of a value row of a card.
  static int Filled(const engine::NodePtr& card, const char* row) {
    auto r = card ? card->GetChildByName(row) : nullptr;
    if (!r) return -1;
    int n = 0;
    for (const auto& c : r->GetChildren()) {
      auto s = std::dynamic_pointer_cast<engine::Sprite>(c);
      if (!s) continue;
      const std::string path = s->GetTexturePath();
      n += path.find("huobanf_box2.png") != std::string::npos ||
           path.find("huobanf_zd2.png") != std::string::npos;
    }
    return n;
  }
  // Counts children whose name starts with "Box", filled or not. A missing row gives 0 here, not
  // -1.
  static int Boxes(const engine::NodePtr& card, const char* row) {
    auto r = card ? card->GetChildByName(row) : nullptr;
    int n = 0;
    if (r)
      for (const auto& c : r->GetChildren()) n += c->GetName().rfind("Box", 0) == 0;
    return n;
  }
  static engine::NodePtr LvlUp() { return Center() ? Center()->GetChildByName("lvlUp1") : nullptr; }
  // Joins the texts of the panel's level section, so the tests can look for the present and the
  // next attack value in one string.
  static std::string LevelText() { return Texts(ui::SeekByName(Center(), "skillInfo")); }
  static engine::NodePtr PanelCard() {
    return Center() ? Center()->GetChildByTag(kEquipCardTag) : nullptr;
  }
};

TEST_F(EquipUITest, AFreshRecordShowsEveryCardWithItsValues) {
  RecordHost();
  OpenList();
  EXPECT_EQ(HostCalls("activity.Event(\"showshop\", \"飞碟界面\", \"1\")"), 1);
  struct Row {
    const char* type;
    const char* button;
    const char* price;
    bool isNew;
    int power, range, bullets;
  };
  // Equip1 is owned from the start and so offers the level-up; the others offer a purchase. Equip4
  // has no cookie price, and an empty price here also matches a card without a price label.
  const Row rows[] = {
      {"Equip1", kButtonUp, "", false, 4, 4, 1},
      {"Equip2", kButtonBuy, "仅需9800饼干", false, 6, 6, 1},
      {"Equip3", kButtonBuy, "仅需15000饼干", false, 9, 4, 2},
      {"Equip4", kButtonBuy, "", false, 9, 6, 3},
      {"Equip5", kButtonBuy, "仅需60000饼干", true, 8, 8, 4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    engine::NodePtr card = EquipCard(r.type);
    ASSERT_TRUE(card);
    EXPECT_EQ(StateButtons(card), std::vector<std::string>{r.button});
    auto price = std::dynamic_pointer_cast<engine::Label>(card->GetChildByName(kCardPrice));
    EXPECT_EQ(price ? price->GetString() : "", r.price);
    EXPECT_EQ(static_cast<bool>(card->GetChildByName(kCardNew)), r.isNew);
    // The row has ten boxes whatever the value; Equip2's power of 6 shows as six filled and four
    // empty.
    EXPECT_EQ(Boxes(card, kPowerRow), 10);
    EXPECT_EQ(Filled(card, kPowerRow), r.power);
    EXPECT_EQ(Filled(card, kRangeRow), r.range);
    EXPECT_EQ(Filled(card, kBulletRow), r.bullets);
    EXPECT_TRUE(Has(card, "攻击:") && Has(card, "射程:") && Has(card, "子弹:"));
  }
  EXPECT_TRUE(Has(EquipCard("Equip1")->GetChildByName(kButtonUp), "升级"));
  auto more = HeroUI::OpenGrid(kEquipGridName)->GetChildByTag(5);
  ASSERT_TRUE(more);
  EXPECT_TRUE(Has(more, "更多飞碟"));
}

TEST_F(EquipUITest, BuyingAndChoosingPlayNoVoice) {
  // One cookie short of the price of 9800, so the press must open the cookie popup and leave the
  // saucer unbought.
  HoldCookies(9799);
  OpenList();
  ASSERT_TRUE(TapOn(EquipCard("Equip2"), kButtonBuy));
  EXPECT_FALSE(R().IsBuyEquip("Equip2"));
  ASSERT_TRUE(TapWidget(Popup(), "Center/Diamond/Button_Close"));
  ASSERT_TRUE(HeroUI::OpenGrid(kEquipGridName));  // the list again

  HoldCookies(9800);
  // Forgets earlier sounds, so the voice count further down covers the purchase and the choice
  // only.
  audio->ClearCalls();
  ASSERT_TRUE(TapOn(EquipCard("Equip2"), kButtonBuy));
  EXPECT_EQ(Cookies(), 0);
  EXPECT_TRUE(R().IsUseEquip("Equip2"));
  EXPECT_EQ(R().GetEquipLvl("Equip2"), 1);
  // A purchase also puts the saucer in use. Its card moves to the level-up button, and Equip1,
  // still owned, falls back to the use button.
  EXPECT_EQ(StateButtons(EquipCard("Equip2")), std::vector<std::string>{kButtonUp});
  EXPECT_EQ(StateButtons(EquipCard("Equip1")), std::vector<std::string>{kButtonUse});
  EXPECT_FALSE(EquipCard("Equip2")->GetChildByName(kCardPrice));
  // The overlay shows the hero in use on the bought saucer.
  auto overlay = app.Scene()->GetChildByTag(ESceneTag::AddItem);
  ASSERT_TRUE(overlay);
  EXPECT_TRUE(Has(overlay, "“" + HeroUI::TowerName("Equip2") + "” 购买成功!"));
  EXPECT_TRUE(app.LogContains("Uitl_GetHeroModel: Bear1 with Equip2"));
  // Dismisses the purchase overlay first; the next tap is meant for the card under it.
  app.Tap({20, 20});
  ASSERT_TRUE(TapOn(EquipCard("Equip1"), kButtonUse));
  EXPECT_TRUE(R().IsUseEquip("Equip1"));
  EXPECT_EQ(audio->CountCalls("effect:res/sound/win32/bear"), 0u);

  // Equip4 comes through its goods (its card lies past the third: scrolled into view).
  ScrollTo(100);
  ASSERT_TRUE(TapOn(EquipCard("Equip4"), kButtonBuy));
  EXPECT_TRUE(app.LogContains("BuyGoods(1011)"));
  EXPECT_TRUE(R().IsUseEquip("Equip4"));
  EXPECT_EQ(StateButtons(EquipCard("Equip4")), std::vector<std::string>{kButtonUp});
  // Equip3 and Equip5 are still unbought at this point, so not everything is owned.
  EXPECT_FALSE(EquipUI::BuyAllEquip());
}

TEST_F(EquipUITest, ThePanelShowsTheAttackOfTheLevelAndRaisesItToTheTop) {
  // The shown attack is "Power" times 100. Level 2 has 4 and level 3 has 5, so after the first
  // level-up the panel reads 400 now and 500 next; level 10 has 12 and reads 1200.
  UseFixtureTowers();  // Equip1's "Power": 4, 4, 5, 6, ... 12
  HoldCookies(1500);
  OpenPanel(1);
  ASSERT_TRUE(PanelCard());
  EXPECT_FLOAT_EQ(PanelCard()->GetScale(), 0.9f);
  EXPECT_FALSE(PanelCard()->GetChildByName(kButtonUp));
  EXPECT_FALSE(PanelCard()->GetChildByName(kCardStars));
  EXPECT_TRUE(Has(ui::SeekByName(Center(), "skilldes"), "附加能力说明:"));
  EXPECT_TRUE(Has(ui::SeekByName(Center(), "skilldes"), "无附加能力。"));
  EXPECT_TRUE(Has(LvlUp(), "1500升1级"));
  ASSERT_TRUE(TapWidget(Center(), "lvlUp1"));
  // The first level-up costs exactly the 1500 held, so nothing is left over.
  EXPECT_EQ(Cookies(), 0);
  EXPECT_EQ(R().GetEquipLvl("Equip1"), 2);
  EXPECT_TRUE(Has(PanelCard()->GetChildByName(kCardTitle), "2"));
  EXPECT_TRUE(Has(LevelText(), "攻击力400"));
  EXPECT_TRUE(Has(LevelText(), "攻击力500"));
  app.Tap({20, 20});

  HoldCookies(2500);
  ASSERT_TRUE(TapWidget(Center(), "lvlUp1"));
  EXPECT_EQ(R().GetEquipLvl("Equip1"), 3);
  // The overlay names the attack before and after the step, here 400 at level 2 and 500 at level
  // 3.
  auto overlay = app.Scene()->GetChildByTag(ESceneTag::AddItem);
  ASSERT_TRUE(overlay);
  EXPECT_TRUE(Has(overlay, "攻击力"));
  EXPECT_TRUE(Has(overlay, "400"));
  EXPECT_TRUE(Has(overlay, "500"));
  EXPECT_TRUE(Has(LevelText(), "攻击力500"));
  EXPECT_TRUE(Has(LevelText(), "攻击力600"));
  app.Tap({20, 20});
  // The tutorial's level-up does nothing past level 1.
  HoldCookies(1500);
  // Enough cookies for a first level-up are held, so it is the level of 3 and not the price that
  // stops this call.
  OnClickEquipLvlUp();
  EXPECT_EQ(R().GetEquipLvl("Equip1"), 3);

  // 9 to 10: no next level, no button.
  R().AddEquipLvl("Equip1", 6);
  // The level was raised from 3 to 9 directly in the record, so the panel is opened again to show
  // it.
  HoldCookies(10000);
  OpenPanel(1);
  ASSERT_TRUE(TapWidget(Center(), "lvlUp1"));
  EXPECT_EQ(R().GetEquipLvl("Equip1"), 10);
  // The button is hidden, not removed, so LvlUp still finds it at the top level.
  EXPECT_FALSE(LvlUp()->IsVisible());
  EXPECT_FALSE(Has(LevelText(), "升到下一级"));
  EXPECT_TRUE(Has(LevelText(), "攻击力1200"));

  // An equipment not owned: the buy view, and no level-up however asked.
  OpenPanel(3);
  EXPECT_FALSE(LvlUp()->IsVisible());
  EXPECT_TRUE(Center()->GetChildByName(kPanelBuy));
  EXPECT_TRUE(Has(Center()->GetChildByName(kPanelPrice), "仅需15000饼干"));
  // More than the price of 15000, so a lack of cookies cannot be why the press on the hidden
  // button changes nothing.
  HoldCookies(50000);
  ASSERT_TRUE(TapWidget(Center(), "lvlUp1"));
  EXPECT_FALSE(R().IsBuyEquip("Equip3"));
  EXPECT_EQ(Cookies(), 50000);
}

TEST_F(EquipUITest, TheCloseLeadsBackToTheListAndALevelOfZeroShowsAsOne) {
  R().GetUseEquip();
  // Writes the level straight into the record's data to force a 0. The card must still show 1.
  R().m_Data["m_Equip"]["Equip1"]["curLvl"] = 0;
  OpenList();
  EXPECT_TRUE(Has(EquipCard("Equip1")->GetChildByName(kCardTitle), "1"));
  ASSERT_TRUE(TapWidget(EquipCard("Equip1"), kButtonUp));
  ASSERT_TRUE(PanelCard());
  ASSERT_TRUE(TapWidget(Center(), "Button_Close"));
  // The panel was opened from a card of the list, and its close button brings the list back.
  EXPECT_TRUE(HeroUI::OpenGrid(kEquipGridName));
}

// Puts the panel over a real battle, where a level-up has to reach the record, the scene, the hero
// tower and the rewind snapshot. The scene is past its intro and unpaused, and the record holds
// just enough cookies for one first level-up.
class EquipPanelBattleTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    for (const char* m : {"GsMgr", "GameInterface", "Stat", "Quest", "Model", "TimeBack",
                          "DialogBox_RePlaying", "PayProcess", "BuyUI", "HeroUI", "EquipUI"})
      ASSERT_TRUE(Load(m)) << m;
    scene = StartBattle(1);
    ASSERT_TRUE(scene && PlayThroughIntro());
    app.Advance(0.6f);
    GameScene_SetPause(false);
    Record& r = Record::GetInstance();
    // Adds first and then removes the excess, which leaves exactly 1500: with 200 held, the sum is
    // 1700 and 200 is removed. Adding first keeps the amount to remove from going below 0 for a
    // balance that is not negative.
    r.AddData(ESaveNumType::Diamond, 1500, EDataGetType::Free);
    r.DelData(ESaveNumType::Diamond, r.GetData(ESaveNumType::Diamond) - 1500);
  }
  // The hero's menu on the map and a tap on its left (equipment) button.
  bool TapEquipButton(GameObject& hero) {
    // Opens the tower menu at the hero's position. The wanted button is known by its tag 2 and its
    // x of -80, and gets 15 frames before the tap. The result is false when the menu or the button
    // is missing.
    GameInterface::OperateTower(scene, hero.GetPosition());
    auto menu = app.Scene()->GetChildByTag(ESceneTag::InterfaceUi);
    auto buttons = menu ? menu->GetChildByTag(EMenuTag::OptTower) : nullptr;
    if (!buttons) return false;
    for (const auto& b : buttons->GetChildren()) {
      if (b->GetTag() != 2 || b->GetPositionX() != -80) continue;
      app.StepFrames(15);
      app.Tap(ui::WorldCentre(*std::dynamic_pointer_cast<ui::Widget>(b)));
      return true;
    }
    return false;
  }
  GameScene* scene = nullptr;
};

TEST_F(EquipPanelBattleTest, TheHeroTowerAndTheSnapshotTakeTheNewLevel) {
  GameObject* hero = BuildOnFirstFreeTile(*scene, scene->GetUseTower());
  ASSERT_TRUE(hero);
  // Kept as a number because the rewind restores the map's objects; the id can be compared
  // afterwards without touching the old pointer.
  const int heroId = hero->GetObjectId();
  // The snapshot is taken at level 1, before the level-up. Level 2 after the rewind thus proves
  // that the level-up also changed the snapshot.
  TimeBack::GetInstance().StartRecord();
  ASSERT_TRUE(TapEquipButton(*hero));
  engine::NodePtr panel = GsMgr_GetTipUI();
  ASSERT_TRUE(panel);
  EXPECT_TRUE(scene->IsPause());
  // The menu stays open under the panel.
  EXPECT_TRUE(app.Scene()->GetChildByTag(ESceneTag::InterfaceUi));
  ASSERT_TRUE(TapWidget(panel, "Center/lvlUp1"));
  // The new level is held in three places, the record, the scene and the tower, and one press must
  // bring all of them to 2.
  EXPECT_EQ(Record::GetInstance().GetEquipLvl(scene->GetUseEquip()), 2);
  EXPECT_EQ(scene->GetUseEquipLevel(), 2);
  ASSERT_TRUE(Tower_GetAnimalTower());
  EXPECT_EQ(Tower_GetAnimalTower()->GetLevel(), 2);
  app.Tap({20, 20});
  ASSERT_TRUE(TapWidget(GsMgr_GetTipUI(), "Center/Button_Close"));
  EXPECT_FALSE(GsMgr_GetTipUI());
  // Closing the panel ends the pause that opening it from the menu began.
  EXPECT_FALSE(scene->IsPause());

  // A rewind brings the hero tower back at the new level.
  ASSERT_TRUE(TimeBack::GetInstance().Restart());
  app.StepFrames(1);
  ASSERT_TRUE(Tower_GetAnimalTower());
  EXPECT_EQ(Tower_GetAnimalTower()->GetGameObject().GetObjectId(), heroId);
  EXPECT_EQ(Tower_GetAnimalTower()->GetLevel(), 2);
}

TEST_F(EquipPanelBattleTest, WithoutAHeroTowerOnlyTheBattlesLevelChanges) {
  // No row is given, and the level-up then applies to the equipment in use, as the scene's level
  // shows.
  ui::WidgetPtr panel = EquipUI::InfoUI(std::nullopt, false);
  ASSERT_TRUE(panel);
  GsMgr_CreateTipUI(panel);
  ASSERT_TRUE(TapWidget(panel, "Center/lvlUp1"));
  EXPECT_EQ(scene->GetUseEquipLevel(), 2);
  EXPECT_FALSE(Tower_GetAnimalTower());
  EXPECT_TRUE(app.LogContains("no hero tower on the map"));

  // A hero tower and no snapshot yet: the tower takes the level, the rewind has nothing to keep.
  app.Tap({20, 20});  // the overlay of the first level-up goes
  // Drops any snapshot, so the next level-up meets a tower but nothing to rewind to.
  TimeBack::GetInstance().Clear();
  ASSERT_TRUE(BuildOnFirstFreeTile(*scene, scene->GetUseTower()));
  // The first level-up used up the 1500 held, so this adds the 2500 that the step from level 2 to
  // 3 costs.
  Record::GetInstance().AddData(ESaveNumType::Diamond, 2500, EDataGetType::Free);
  ASSERT_TRUE(TapWidget(GsMgr_GetTipUI(), "Center/lvlUp1"));
  EXPECT_EQ(scene->GetUseEquipLevel(), 3);
  ASSERT_TRUE(Tower_GetAnimalTower());
  EXPECT_EQ(Tower_GetAnimalTower()->GetLevel(), 3);
  // The level-up updates an existing snapshot but must not make one of its own.
  EXPECT_FALSE(TimeBack::GetInstance().HasSnapshot());
}

}  // namespace
}  // namespace pwtest
