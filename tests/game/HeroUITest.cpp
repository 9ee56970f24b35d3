// The partner list and the hero detail panel: the cards of a fresh record, buying with exact and
// short cookies, choosing, the refresh that finds only its own grid, the closing card, the way
// back to the level preview; the panel's aura percentages, level-ups to the top, the buy view of
// a hero not owned, and the panel over a running battle.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "BattleTest.h"
#include "GameInterface.h"
#include "GameScene.h"
#include "HeroScreensTest.h"
#include "TimeBack.h"
#include "Tower.h"
#include "Ui/GridLayOut.h"
#include "Ui/ShopUI.h"
#include "Util.h"
#include "anim/Armature.h"
#include "native/Model.h"

namespace pwtest {
namespace {

class HeroUITest : public HeroScreensTest {
 protected:
  static engine::NodePtr HeroCard(const std::string& type) { return Card(kHeroGridName, type); }
  // Opens the partner list on a booted scene.
  void OpenList() {
    if (!app.Scene()) app.Boot();
    OpenHeroUI();
    app.StepFrames(1);
  }
  // Opens the panel of a row as the list's cards do.
  void OpenPanel(int row, bool backToList = true) {
    if (!app.Scene()) app.Boot();
    ui::WidgetPtr panel = HeroUI::InfoUI(row, backToList);
    ASSERT_TRUE(panel);
    GsMgr_CreateTipUI(panel);
    app.StepFrames(1);
  }
  static engine::NodePtr LvlUp() { return Center() ? Center()->GetChildByName("lvlUp1") : nullptr; }
  static std::string AuraText() { return Texts(ui::SeekByName(Center(), "skillInfo")); }
  static std::string Title() {
    auto close = Center() ? Center()->GetChildByName("Button_Close") : nullptr;
    return Texts(close ? close->GetChildByName(kPanelTitle) : nullptr);
  }
};

TEST_F(HeroUITest, AFreshRecordShowsEveryCardInItsState) {
  RecordHost();
  OpenList();
  ASSERT_TRUE(HeroUI::OpenGrid(kHeroGridName));
  EXPECT_EQ(HostCalls("activity.Event(\"showshop\", \"主角熊界面\", \"1\")"), 1);
  struct Row {
    const char* type;
    const char* button;
    const char* caption;
    const char* price;  // "" for none
    bool inUse, isNew;
  };
  const Row rows[] = {
      {"Bear1", kButtonUp, "升级", "", true, false},
      {"Bear2", kButtonBuy, "立即购买", "仅需9800饼干", false, false},
      {"Bear4", kButtonBuy, "立即购买", "仅需19800饼干", false, false},
      {"Bear3", kButtonBuy, "立即购买", "", false, false},
      {"Bear5", kButtonBuy, "立即购买", "仅需60000饼干", false, true},
  };
  int tag = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    engine::NodePtr card = HeroCard(r.type);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->GetTag(), tag++);  // the card of row n has tag n - 1
    EXPECT_EQ(StateButtons(card), std::vector<std::string>{r.button});
    EXPECT_TRUE(Has(card->GetChildByName(r.button), r.caption));
    auto price = std::dynamic_pointer_cast<engine::Label>(card->GetChildByName(kCardPrice));
    EXPECT_EQ(price ? price->GetString() : "", r.price);
    EXPECT_EQ(static_cast<bool>(card->GetChildByName(kCardInUse)), r.inUse);
    EXPECT_EQ(static_cast<bool>(card->GetChildByName(kCardNew)), r.isNew);
    EXPECT_TRUE(Has(card, "点击查看"));
    EXPECT_TRUE(Has(card, "绝技："));
    auto stars = card->GetChildByName(kCardStars);
    ASSERT_TRUE(stars);
    EXPECT_EQ(stars->GetChildrenCount(), static_cast<size_t>(HeroConfig[tag - 1].star));
    auto model = std::dynamic_pointer_cast<native::Model>(card->GetChildByName(kCardModel));
    ASSERT_TRUE(model);
    EXPECT_FLOAT_EQ(model->GetScale(), r.inUse ? 1.4f : 1.3f);
  }
  // The closing card ends the row as the sixth column.
  auto more = HeroUI::OpenGrid(kHeroGridName)->GetChildByTag(5);
  ASSERT_TRUE(more);
  EXPECT_EQ(more->GetName(), kMoreCard);
  EXPECT_TRUE(Has(more, "更多角色"));
  // The tutorial's path to the first card.
  auto view = ui::FindByPath(Center(), "ScrollView");
  ASSERT_TRUE(view && view->GetChildByTag(kHeroGridTag));
  EXPECT_EQ(view->GetChildByTag(kHeroGridTag)->GetChildByTag(0), HeroCard("Bear1"));

  // Without the closing card in the licensed edition: five columns.
  g_isbanquan = true;
  OpenList();
  auto grid = std::dynamic_pointer_cast<GridLayOut>(HeroUI::OpenGrid(kHeroGridName));
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->m_GridSize.columns, 5);
  EXPECT_EQ(grid->GetChildrenCount(), 5u);
  EXPECT_FALSE(grid->GetChildByName(kMoreCard));
}

TEST_F(HeroUITest, ExactCookiesBuyAHeroAndShortOnesLeadToTheCookiePopupAndBack) {
  HoldCookies(9799);
  OpenList();
  engine::NodePtr list = Popup();
  ASSERT_TRUE(TapOn(HeroCard("Bear2"), kButtonBuy));
  EXPECT_EQ(Cookies(), 9799);
  EXPECT_FALSE(R().IsBuyHero("Bear2"));
  ASSERT_TRUE(Popup());
  EXPECT_NE(Popup(), list);
  ASSERT_TRUE(TapWidget(Popup(), "Center/Diamond/Button_Close"));
  // The list again, rebuilt from the record, unchanged.
  ASSERT_TRUE(HeroUI::OpenGrid(kHeroGridName));
  EXPECT_NE(Popup(), list);
  EXPECT_EQ(StateButtons(HeroCard("Bear2")), std::vector<std::string>{kButtonBuy});

  HoldCookies(9800);
  audio->ClearCalls();
  ASSERT_TRUE(TapOn(HeroCard("Bear2"), kButtonBuy));
  EXPECT_EQ(Cookies(), 0);
  EXPECT_TRUE(R().IsUseHero("Bear2"));
  EXPECT_EQ(audio->CountCalls("effect:res/sound/win32/bear2_voice.wav"), 1u);
  engine::NodePtr bear2 = HeroCard("Bear2");
  EXPECT_EQ(StateButtons(bear2), std::vector<std::string>{kButtonUp});
  EXPECT_TRUE(bear2->GetChildByName(kCardInUse));
  EXPECT_FALSE(bear2->GetChildByName(kCardPrice));
  EXPECT_EQ(StateButtons(HeroCard("Bear1")), std::vector<std::string>{kButtonUse});
  EXPECT_FALSE(HeroCard("Bear1")->GetChildByName(kCardInUse));
  // The purchase overlay names the hero.
  auto overlay = app.Scene()->GetChildByTag(ESceneTag::AddItem);
  ASSERT_TRUE(overlay);
  EXPECT_TRUE(Has(overlay, "“" + HeroUI::TowerName("Bear2") + "” 购买成功!"));
  app.Tap({20, 20});

  // Choosing Bear1 again plays its voice; each card keeps one state button and one "win" action.
  ASSERT_TRUE(TapOn(HeroCard("Bear1"), kButtonUse));
  EXPECT_TRUE(R().IsUseHero("Bear1"));
  EXPECT_EQ(audio->CountCalls("effect:res/sound/win32/bear1_voice.wav"), 1u);
  ASSERT_TRUE(TapOn(HeroCard("Bear2"), kButtonUse));
  ASSERT_TRUE(TapOn(HeroCard("Bear1"), kButtonUse));
  for (const HeroRow& h : HeroConfig) {
    SCOPED_TRACE(h.towerType);
    engine::NodePtr card = HeroCard(h.towerType);
    EXPECT_EQ(StateButtons(card).size(), 1u);
    EXPECT_EQ(static_cast<bool>(card->GetChildByName(kCardPrice)),
              !R().IsBuyHero(h.towerType) && h.buyDiamond.has_value());
    EXPECT_EQ(card->GetActionByTag(kWinActionTag) != nullptr, R().IsUseHero(h.towerType));
  }
  // The hero in use plays "win" every 3 s.
  auto model =
      std::dynamic_pointer_cast<native::Model>(HeroCard("Bear1")->GetChildByName(kCardModel));
  ASSERT_TRUE(model && model->GetArmature());
  app.Advance(3.1f);
  EXPECT_EQ(model->GetArmature()->GetAnimation().GetCurrentMovementId(), "win");

  // A spend that is refused buys nothing (cookies never stored count as -1).
  R().m_Data.erase("m_NumData");
  ASSERT_TRUE(TapOn(HeroCard("Bear4"), kButtonBuy));
  EXPECT_FALSE(R().IsBuyHero("Bear4"));
}

TEST_F(HeroUITest, TheTopLevelShowsLookAndTheRefreshLeavesOtherPopupsAlone) {
  R().AddSkillLvl("Bear1", 9);
  OpenList();
  EXPECT_TRUE(Has(HeroCard("Bear1")->GetChildByName(kButtonUp), "查看"));

  // The shop uses the same layout and grid tag: a refresh with the shop open changes nothing.
  ShopUI_Open();
  app.StepFrames(1);
  engine::NodePtr shop = Popup();
  auto view = ui::FindByPath(Center(), "ScrollView");
  ASSERT_TRUE(view);
  engine::NodePtr grid = view->GetChildByTag(kHeroGridTag);
  ASSERT_TRUE(grid);
  const size_t before = grid->GetChildrenCount();
  R().AddHero("Bear4");
  HeroUI::UpdateDate();
  EquipUI::UpdateData();
  EXPECT_EQ(Popup(), shop);
  EXPECT_EQ(grid->GetChildrenCount(), before);
  EXPECT_NE(grid->GetName(), kHeroGridName);
  for (const auto& card : grid->GetChildren())
    EXPECT_FALSE(card->GetChildByName(kCardModel) || card->GetChildByName(kCardStars))
        << card->GetName();
}

TEST_F(HeroUITest, TheListReturnsToThePreviewOnlyWhenOpenedFromIt) {
  app.Boot();
  const LevelRow& level = g_Chapters.Get(1)->Levels[0];
  ChooseLevelUI_ShowLevelPreView(level);
  app.StepFrames(1);
  ASSERT_TRUE(TapWidget(Popup(), "Center/Button_Bear"));
  ASSERT_TRUE(HeroUI::OpenGrid(kHeroGridName));
  EXPECT_TRUE(g_isLevelPreView);
  ASSERT_TRUE(TapWidget(Center(), "Button_Close"));
  EXPECT_TRUE(GsMgr_IsExistUI(kLevelPreviewName));
  EXPECT_FALSE(g_isLevelPreView);

  // The equipment button alike.
  ASSERT_TRUE(TapWidget(Popup(), "Center/Button_Equip"));
  ASSERT_TRUE(HeroUI::OpenGrid(kEquipGridName));
  ASSERT_TRUE(TapWidget(Center(), "Button_Close"));
  EXPECT_TRUE(GsMgr_IsExistUI(kLevelPreviewName));

  // A mark left by a list that the back key closed: another opener clears it, so the list's
  // close leads nowhere.
  g_isLevelPreView = true;
  OpenInfoUI();
  EXPECT_FALSE(g_isLevelPreView);
  ASSERT_TRUE(TapWidget(Center(), "Button_Close"));  // the panel leads back to the list
  ASSERT_TRUE(HeroUI::OpenGrid(kHeroGridName));
  ASSERT_TRUE(TapWidget(Center(), "Button_Close"));
  EXPECT_FALSE(Popup());
}

// The level preview's hero panel buys a hero with exactly its price and shows the unlock tip; with
// too few cookies it opens the cookie popup, whose close opens the preview again.
TEST_F(HeroUITest, ThePreviewsHeroPanelBuysOrLeadsToTheCookiePopupAndBack) {
  app.Boot();
  const LevelRow& level = g_Chapters.Get(1)->Levels[0];
  HoldCookies(9799);
  ChooseLevelUI_ShowLevelPreView(level);
  app.StepFrames(1);
  ASSERT_TRUE(TapWidget(Popup(), "Center/Button_Right"));  // Bear2, not owned
  ASSERT_TRUE(TapWidget(Popup(), "Center/Button_Start2"));
  EXPECT_FALSE(GsMgr_IsExistUI(kLevelPreviewName));
  ASSERT_TRUE(TapWidget(Popup(), "Center/Diamond/Button_Close"));
  ASSERT_TRUE(GsMgr_IsExistUI(kLevelPreviewName));
  EXPECT_FALSE(R().IsBuyHero("Bear2"));
  EXPECT_EQ(Cookies(), 9799);

  HoldCookies(9800);
  ASSERT_TRUE(TapWidget(Popup(), "Center/Button_Right"));
  ASSERT_TRUE(TapWidget(Popup(), "Center/Button_Start2"));
  EXPECT_TRUE(R().IsUseHero("Bear2"));
  EXPECT_EQ(Cookies(), 0);
  EXPECT_TRUE(Has(app.Scene(), HeroUI::TowerName("Bear2") + "成功解锁!"));
}

TEST_F(HeroUITest, TheAuraPercentageOfAnAttackIntervalChange) {
  const struct {
    double v;
    int64_t base;
    int shown;
  } cases[] = {{-0.1, 11, 16},   {-0.2, 25, 37}, {-0.25, 33, 49}, {-0.3, 42, 63},
               {-0.5, 100, 150}, {0, 0, 0},      {-1, 0, 0},      {-3, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v);
    if (c.v > -1) {
      EXPECT_EQ(HeroPowerChange(c.v), c.base);
    }
    EXPECT_EQ(HeroUI_AuraPercent(c.v), c.shown);
  }
  EXPECT_TRUE(app.LogContains("cannot be shown"));
  // The game's own content: Bear1 speeds its towers up by 10 % at level 1, 37 % at the top.
  EXPECT_EQ(HeroUI_AuraPercentAt("Bear1", 1), 10);
  EXPECT_EQ(HeroUI_AuraPercentAt("Bear1", 10), 37);
  EXPECT_EQ(HeroUI_AuraPercentAt("Bear1", 11), 0);  // no entry
  EXPECT_EQ(HeroUI_AuraTileCount("Bear1"), 8);
}

TEST_F(HeroUITest, ExactCookiesRaiseALevelUpToTheTop) {
  UseFixtureTowers();  // Bear1's aura: -0.2 at level 1, -0.25 at 2, ... -1 at 8, 0 at 9
  HoldCookies(1500);
  OpenPanel(1);
  ASSERT_TRUE(LvlUp());
  EXPECT_TRUE(LvlUp()->IsVisible());
  EXPECT_TRUE(Has(LvlUp(), "1500升1级"));
  EXPECT_TRUE(Has(AuraText(), "周围有8个加速格子，其上的炮塔攻击速度增加37%"));
  EXPECT_TRUE(Has(AuraText(), "加速效果达到49%"));
  EXPECT_TRUE(Has(Title(), "1"));
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(Center()->GetChildByTag(kAuraMarkerTag + i));
  EXPECT_FALSE(Center()->GetChildByTag(kAuraMarkerTag + 8));

  ASSERT_TRUE(TapWidget(Center(), "lvlUp1"));
  EXPECT_EQ(Cookies(), 0);
  EXPECT_EQ(R().GetSkillLvl("Bear1"), 2);
  EXPECT_TRUE(Has(LvlUp(), "2500升1级"));
  EXPECT_TRUE(Has(Title(), "2"));
  EXPECT_TRUE(Has(AuraText(), "攻击速度增加49%"));
  EXPECT_TRUE(Has(AuraText(), "加速效果达到63%"));
  auto overlay = app.Scene()->GetChildByTag(ESceneTag::AddItem);
  ASSERT_TRUE(overlay);
  EXPECT_TRUE(Has(overlay, "加速效果"));
  EXPECT_TRUE(Has(overlay, "37%"));
  EXPECT_TRUE(Has(overlay, "49%"));
  app.Tap({20, 20});

  // Too few cookies: the cookie popup, whose close opens this panel again.
  ASSERT_TRUE(TapWidget(Center(), "lvlUp1"));
  EXPECT_EQ(R().GetSkillLvl("Bear1"), 2);
  ASSERT_TRUE(TapWidget(Popup(), "Center/Diamond/Button_Close"));
  ASSERT_TRUE(LvlUp());
  EXPECT_TRUE(Has(LvlUp(), "2500升1级"));

  // Level 9 to 10: no next level, no button; an aura change of 0 shows 0 %.
  R().AddSkillLvl("Bear1", 7);
  HoldCookies(10000);
  OpenPanel(1);
  EXPECT_TRUE(Has(AuraText(), "攻击速度增加0%"));
  ASSERT_TRUE(TapWidget(Center(), "lvlUp1"));
  EXPECT_EQ(R().GetSkillLvl("Bear1"), 10);
  EXPECT_EQ(Cookies(), 0);
  EXPECT_FALSE(LvlUp()->IsVisible());
  EXPECT_TRUE(Has(Title(), "10"));
  EXPECT_FALSE(Has(AuraText(), "升到下一级"));
  // The tutorial's level-up acts only on Bear1 below level 2.
  HoldCookies(1500);
  OnClickLvlUp();
  EXPECT_EQ(R().GetSkillLvl("Bear1"), 10);
  EXPECT_EQ(Cookies(), 1500);
}

TEST_F(HeroUITest, ALevelOutsideTheTableIsBoundedAndNeverRaised) {
  R().m_Data["m_SkillData"]["Bear1"] = 99;
  HoldCookies(50000);
  OpenPanel(1);
  EXPECT_TRUE(Has(Title(), "10"));
  EXPECT_FALSE(LvlUp()->IsVisible());
  R().m_Data["m_SkillData"]["Bear1"] = -4;
  OpenPanel(1);
  EXPECT_TRUE(Has(Title(), "1"));
  // The record reads a stored level below the table as level 1, so a level-up is an ordinary one.
  ASSERT_TRUE(TapWidget(Center(), "lvlUp1"));
  EXPECT_EQ(R().GetSkillLvl("Bear1"), 2);
  EXPECT_EQ(Cookies(), 48500);
  // The tutorial's level-up from 1 to 2.
  R().m_Data["m_SkillData"]["Bear1"] = 1;
  OpenPanel(1);
  OnClickLvlUp();
  EXPECT_EQ(R().GetSkillLvl("Bear1"), 2);
  EXPECT_TRUE(Has(LvlUp(), "2500升1级"));  // the open panel was refilled
}

TEST_F(HeroUITest, AHeroNotOwnedIsBoughtFromItsPanel) {
  HoldCookies(60000);
  OpenPanel(5);
  EXPECT_FALSE(LvlUp()->IsVisible());
  auto buy = Center()->GetChildByName(kPanelBuy);
  ASSERT_TRUE(buy);
  EXPECT_TRUE(buy->IsVisible());
  EXPECT_TRUE(Has(buy, "立即购买"));
  EXPECT_TRUE(Has(Center()->GetChildByName(kPanelPrice), "仅需60000饼干"));
  ASSERT_TRUE(TapWidget(Center(), kPanelBuy));
  EXPECT_TRUE(R().IsUseHero("Bear5"));
  EXPECT_EQ(Cookies(), 0);
  EXPECT_FALSE(Center()->GetChildByName(kPanelBuy));
  EXPECT_FALSE(Center()->GetChildByName(kPanelPrice));
  EXPECT_TRUE(LvlUp()->IsVisible());
  EXPECT_TRUE(Has(LvlUp(), "1800升1级"));

  // In the telecom carrier's editions the button is hidden and the hint stays.
  g_MediaCode = Util_KorvelCodes().front();
  OpenPanel(3);
  ASSERT_TRUE(Center()->GetChildByName(kPanelBuy));
  EXPECT_FALSE(Center()->GetChildByName(kPanelBuy)->IsVisible());
  EXPECT_TRUE(Has(Center()->GetChildByName(kPanelPrice), "仅需19800饼干"));
  // No such row: no panel.
  EXPECT_FALSE(HeroUI::InfoUI(6));
  EXPECT_FALSE(HeroUI::InfoUI(0));
}

// The panel over a running battle, opened from the hero's menu.
class HeroPanelBattleTest : public BattleTest {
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
    hero = BuildOnFirstFreeTile(*scene, scene->GetUseTower());
    ASSERT_TRUE(hero);
  }
  static void HoldCookies(int64_t c) {
    Record& r = Record::GetInstance();
    const int64_t held = std::max<int64_t>(r.GetData(ESaveNumType::Diamond), 0);
    if (held < c) r.AddData(ESaveNumType::Diamond, c - held, EDataGetType::Free);
    if (held > c) r.DelData(ESaveNumType::Diamond, held - c);
  }
  // Opens the hero's menu and taps its button at `tag` on the `slot` side.
  bool TapMenu(int tag) {
    GameInterface::OperateTower(scene, hero->GetPosition());
    auto menu = app.Scene()->GetChildByTag(ESceneTag::InterfaceUi);
    auto buttons = menu ? menu->GetChildByTag(EMenuTag::OptTower) : nullptr;
    if (!buttons) return false;
    for (const auto& b : buttons->GetChildren()) {
      auto* bt = dynamic_cast<ButtonExten*>(b.get());
      if (bt && b->GetTag() == tag && b->GetPositionX() == (tag == 2 && left ? -80 : 0)) {
        app.StepFrames(15);  // the pop-in
        app.Tap(ui::WorldCentre(*bt));
        return true;
      }
    }
    return false;
  }
  GameScene* scene = nullptr;
  GameObject* hero = nullptr;
  bool left = false;
};

TEST_F(HeroPanelBattleTest, ALevelUpSetsTheBattlesHeroLevelAndTheCloseResumes) {
  HoldCookies(1500);
  ASSERT_TRUE(TapMenu(2));
  engine::NodePtr panel = GsMgr_GetTipUI();
  ASSERT_TRUE(panel);
  EXPECT_TRUE(scene->IsPause());
  ASSERT_TRUE(TapWidget(panel, "Center/lvlUp1"));
  EXPECT_EQ(Record::GetInstance().GetSkillLvl(scene->GetUseTower()), 2);
  EXPECT_EQ(scene->GetUseTowerLevel(), 2);
  app.Tap({20, 20});  // the overlay goes; the battle stays paused
  EXPECT_TRUE(scene->IsPause());
  ASSERT_TRUE(TapWidget(GsMgr_GetTipUI(), "Center/Button_Close"));
  EXPECT_FALSE(GsMgr_GetTipUI());
  EXPECT_FALSE(scene->IsPause());

  // A panel of another hero leaves the battle's level alone.
  HoldCookies(1800);
  Record::GetInstance().AddHero("Bear2");
  ui::WidgetPtr other = HeroUI::InfoUI(2, false);
  ASSERT_TRUE(other);
  GsMgr_CreateTipUI(other);
  ASSERT_TRUE(TapWidget(other, "Center/lvlUp1"));
  EXPECT_EQ(Record::GetInstance().GetSkillLvl("Bear2"), 2);
  EXPECT_EQ(scene->GetUseTowerLevel(), 2);
}

TEST_F(HeroPanelBattleTest, APanelThatCannotBeReadLeavesTheBattleRunning) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pw_heroes_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "ui");
  std::ofstream(dir / "ui" / "HeroZengfu.json") << "{ not a layout";
  std::ofstream(dir / "ui" / "UFOZengfu.json") << "[]";
  auto& files = engine::FileUtils::GetInstance();
  std::vector<std::string> paths = files.GetSearchPaths();
  files.ClearSearchPaths();
  files.AddSearchPath(dir.string());
  for (const auto& p : paths) files.AddSearchPath(p);

  ASSERT_TRUE(TapMenu(2));
  EXPECT_FALSE(GsMgr_GetTipUI());
  EXPECT_FALSE(scene->IsPause());
  left = true;
  ASSERT_TRUE(TapMenu(2));
  EXPECT_FALSE(GsMgr_GetTipUI());
  EXPECT_FALSE(scene->IsPause());
  EXPECT_TRUE(app.LogContains("no equipment panel"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pwtest
