// The build and operate menus on the real level 1: the build menu's layout, greying by money and
// its refresh, a tap that builds and charges, locked types, and upgrade and sale from the operate
// menu; plus the button sound of the global widget hook.
#include "BattleTest.h"
#include "ButtonExten.h"
#include "Enum.h"
#include "GameInterface.h"
#include "GsMgr.h"
#include "Stat.h"
#include "Tower.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LabelBMFont.h"
#include "native/ScriptFunc.h"
#include "ui/Button.h"

namespace {

using pwtest::BattleTest;

class BattleMenuTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    ASSERT_TRUE(Load("GameInterface"));
    scene = StartBattle();
    ASSERT_TRUE(scene);
    g_BuildTowers.Towers = {"HuoChai", "MoneyBox"};
    g_BuildTowers.HideTowers = {"Random"};
    g_BuildTowers.TowerLimit.clear();
    for (int y = 0; y < static_cast<int>(scene->GetMapSize().height) && !spot; ++y)
      for (int x = 0; x < static_cast<int>(scene->GetMapSize().width); ++x) {
        engine::Vec2 p = scene->GetPointByTilePos({x, y});
        engine::Size m = scene->GetSizePix();
        if (scene->GetPhyPropAt({x, y}) == EPhy::Empty && p.x > 200 && p.x < m.width - 200 &&
            p.y < m.height - 200) {
          spot = p;
          break;
        }
      }
    ASSERT_TRUE(spot);
  }
  engine::NodePtr MenuButtons(int nodeTag) {
    auto running = engine::Director::GetInstance().GetRunningScene();
    auto menu = running ? running->GetChildByTag(ESceneTag::InterfaceUi) : nullptr;
    return menu ? menu->GetChildByTag(nodeTag) : nullptr;
  }
  std::shared_ptr<ui::Button> Button(int nodeTag, int tag) {
    auto node = MenuButtons(nodeTag);
    return node ? std::dynamic_pointer_cast<ui::Button>(node->GetChildByTag(tag)) : nullptr;
  }
  void TapButton(const std::shared_ptr<ui::Button>& b) {
    app.StepFrames(20);  // the pop-in ends
    app.Tap(ui::WorldCentre(*b));
  }
  static bool Gray(const ui::Button& b) {
    auto* rec = std::any_cast<MenuButtonRecord>(&static_cast<const ButtonExten&>(b).GetProp());
    return rec && rec->Gray;
  }
  // Effects played whose file name starts with `base` (the folder and suffix vary by platform).
  int Played(const std::string& base) const {
    int n = 0;
    for (const auto& c : audio->Calls()) n += c.find("/" + base + ".") != std::string::npos;
    return n;
  }
  native::GameScene* scene = nullptr;
  std::optional<engine::Vec2> spot;
};

TEST_F(BattleMenuTest, LayoutRowsAndEdgeCorrections) {
  engine::Size m = scene->GetSizePix();
  const engine::Vec2 mid{m.width / 2, m.height / 2};
  struct Row {
    int n;
    engine::Vec2 point, offset, last;  // node offset and the last button's place in the node
  } rows[] = {
      {1, mid, {0, 90}, {0, 0}},
      {5, mid, {-180, 90}, {360, 0}},
      {6, mid, {-180, 90}, {0, 0}},
      {8, mid, {-180, 90}, {180, 0}},
      {3, {mid.x, m.height - 150}, {-90, -90}, {180, 0}},   // opens below the tile
      {7, {mid.x, m.height - 150}, {-180, -180}, {90, 0}},  // two rows below
      {3, {m.width - 150, mid.y}, {-180, 90}, {180, 0}},    // grows to the left
      {3, {150, mid.y}, {0, 90}, {180, 0}},                 // grows to the right
      {3, {150, m.height - 150}, {0, -90}, {180, 0}},       // left edge overrides x only
  };
  for (const Row& r : rows) {
    auto node = engine::Node::Create();
    for (int i = 0; i < r.n; ++i) node->AddChild(engine::Node::Create());
    GameInterface::AlignTowerMenuInScene(scene, *node, 90, r.point);
    EXPECT_EQ(node->GetPosition(), r.offset) << r.n << " at " << r.point.x << "," << r.point.y;
    EXPECT_EQ(node->GetChildren().back()->GetPosition(), r.last) << r.n;
    if (r.n > 5) {
      EXPECT_EQ(node->GetChildren()[4]->GetPosition(), (engine::Vec2{360, 90}));
    }
  }
}

TEST_F(BattleMenuTest, GreyWhenShortAndBrightWhenMoneyArrives) {
  ASSERT_EQ(Tower_GetMoney("HuoChai", 1), 120);
  ASSERT_EQ(Tower_GetMoney("MoneyBox", 1), 150);
  scene->SetMoney(100);
  GameInterface::BuildMenus(scene, *spot);
  auto huo = Button(EMenuTag::CretTower, 1), box = Button(EMenuTag::CretTower, 2),
       locked = Button(EMenuTag::CretTower, 3);
  ASSERT_TRUE(huo && box && locked);
  EXPECT_TRUE(Gray(*huo));
  EXPECT_FALSE(huo->IsEnabled());
  EXPECT_FALSE(huo->IsBright());
  EXPECT_TRUE(Gray(*box));
  EXPECT_TRUE(Gray(*locked));
  EXPECT_TRUE(locked->GetChildByTag(100));  // the lock icon
  EXPECT_TRUE(huo->GetChildByTag(EMenuTag::MoneyTag));
  auto oldPrice = huo->GetChildByTag(EMenuTag::MoneyTag);

  // Money rising to exactly the price turns the button usable with a fresh price node.
  scene->AddMoney(120 - scene->GetMoney(), false, *spot);
  EXPECT_TRUE(huo->IsEnabled());
  EXPECT_TRUE(huo->IsBright());
  EXPECT_NE(huo->GetChildByTag(EMenuTag::MoneyTag), oldPrice);
  EXPECT_FALSE(box->IsBright());     // still short of 150
  EXPECT_FALSE(locked->IsBright());  // locked stays grey whatever the money

  TapButton(huo);
  GameObject* built = nullptr;
  for (const auto& t : scene->GetObjectTable(native::EGameObjectType::Tower))
    if (t->GetPosition() == *spot) built = t.get();
  ASSERT_TRUE(built);
  EXPECT_EQ(built->GetTower()->GetTowerType(), "HuoChai");
  EXPECT_EQ(scene->GetMoney(), 0);
  EXPECT_EQ(scene->GetPhyProp(*spot), EPhy::Tower);
  EXPECT_TRUE(scene->GetDelTili());
  EXPECT_EQ(Played("anniu"),
            0);  // menu buttons are silent
}

TEST_F(BattleMenuTest, LockedButtonClosesAndBuildsNothing) {
  scene->SetMoney(10000);
  GameInterface::BuildMenus(scene, *spot);
  auto locked = Button(EMenuTag::CretTower, 3);
  ASSERT_TRUE(locked);
  // Greyed buttons take no taps; make it usable to see that the handler itself refuses.
  locked->SetEnabled(true);
  const int towers = scene->GetObjectCount(native::EGameObjectType::Tower);
  TapButton(locked);
  EXPECT_EQ(scene->GetObjectCount(native::EGameObjectType::Tower), towers);
  EXPECT_EQ(scene->GetMoney(), 10000);
  EXPECT_EQ(scene->GetPhyProp(*spot), EPhy::Empty);
  EXPECT_FALSE(MenuButtons(EMenuTag::CretTower));  // the tap closed the menu
}

TEST_F(BattleMenuTest, HeroTypeDroppedWhileAHeroStands) {
  g_BuildTowers.Towers = {"Bear1", "HuoChai"};
  g_BuildTowers.HideTowers.clear();
  GameInterface::BuildMenus(scene, *spot);
  ASSERT_TRUE(MenuButtons(EMenuTag::CretTower));
  EXPECT_EQ(MenuButtons(EMenuTag::CretTower)->GetChildren().size(), 2u);
  scene->SetMoney(100000);
  engine::Vec2 other = scene->GetPointByTilePos({0, 0});
  scene->SetPhyProp(EPhy::Empty, other);
  ASSERT_GT(Tower_Create("Bear1", 1, other), 0);
  GameInterface::BuildMenus(scene, *spot);
  auto node = MenuButtons(EMenuTag::CretTower);
  ASSERT_EQ(node->GetChildren().size(), 1u);
  auto* rec = std::any_cast<MenuButtonRecord>(
      &static_cast<ButtonExten&>(*node->GetChildren()[0]).GetProp());
  EXPECT_EQ(rec->TowerType, "HuoChai");
}

TEST_F(BattleMenuTest, OperateMenuUpgradesAndSells) {
  scene->SetMoney(10000);
  int id = Tower_Create("HuoChai", 1, *spot);
  ASSERT_GT(id, 0);
  GameObject* obj = ObjMgr::GetInstance().GetObject(id).get();
  const int up = Tower_GetLvUpMoney(*obj);
  ASSERT_GT(up, 0);
  GameInterface::OperateTower(scene, *spot);
  EXPECT_EQ(scene->GetSelectTowerId(), id);
  auto lvup = Button(EMenuTag::OptTower, 2);
  ASSERT_TRUE(lvup);
  TapButton(lvup);
  EXPECT_EQ(obj->GetTower()->GetLevel(), 2);
  EXPECT_EQ(scene->GetMoney(), 10000 - up);

  // Upgrade refused once the money is short: the price worked out at the open is checked.
  GameInterface::OperateTower(scene, *spot);
  auto again = Button(EMenuTag::OptTower, 2);
  ASSERT_TRUE(again);
  scene->SetMoney(0);
  again->SetEnabled(true);
  TapButton(again);
  EXPECT_EQ(obj->GetTower()->GetLevel(), 2);
  scene->SetMoney(1000);

  const int refund = Tower_GetBackMoney(*obj);
  GameInterface::OperateTower(scene, *spot);
  auto del = Button(EMenuTag::OptTower, 0);
  ASSERT_TRUE(del);
  TapButton(del);
  EXPECT_EQ(scene->GetMoney(), 1000 + refund);
  EXPECT_FALSE(ObjMgr::GetInstance().GetObject(id));
  EXPECT_EQ(scene->GetSelectTowerId(), 0);
  EXPECT_EQ(scene->GetPhyProp(*spot), EPhy::Empty);
}

TEST_F(BattleMenuTest, DecidedBattleOpensNoOperateMenu) {
  scene->SetMoney(10000);
  ASSERT_GT(Tower_Create("HuoChai", 1, *spot), 0);
  scene->SetResult(EResult::Win);
  GameInterface::OperateTower(scene, *spot);
  EXPECT_FALSE(MenuButtons(EMenuTag::OptTower));
  EXPECT_FALSE(GameInterface::CheckMenuTips(scene));
}

TEST_F(BattleMenuTest, GlobalButtonSound) {
  auto plain = ui::Button::Create();
  auto clear = ui::Button::Create();
  clear->SetName("Button_clear");
  auto notButton = ui::Widget::Create();
  GameInterface_WidgetGlobalTouchEndedEvent(plain.get());
  GameInterface_WidgetGlobalTouchEndedEvent(clear.get());
  GameInterface_WidgetGlobalTouchEndedEvent(notButton.get());
  EXPECT_EQ(Played("anniu"), 1);
  EXPECT_EQ(Played("jiesuo"), 1);
}

}  // namespace

namespace {

TEST_F(BattleMenuTest, SceneEffectsTakeFreeTagsInTurn) {
  EXPECT_EQ(GameInterface::GetEffectId(scene), EGameLayerTag::EftStart);
  auto a = GameInterface::AddSceneEffect(scene, "Demolition", *spot);
  auto b = GameInterface::AddSceneEffect(scene, "Demolition", *spot, nullptr, 2.f);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, 12);
  EXPECT_EQ(*b, 13);
  EXPECT_EQ(scene->GetTmxLayer()->GetChildByTag(13)->GetScale(), 2.f);
  GameInterface::RemoveSceneEffect(a);
  EXPECT_EQ(GameInterface::GetEffectId(scene), 12);
  GameInterface::RemoveSceneEffect(-1);  // nothing
  EXPECT_FALSE(GameInterface::AddSceneEffect(scene, "NoSuchEffect", *spot));
  EXPECT_TRUE(engine::LogContains("AddSceneEffect error : NoSuchEffect"));
}

// The end callback is the battle layer's to run: once, when the effect's second is over, and not
// another callback registered before it; an effect taken away before its end never runs it.
TEST_F(BattleMenuTest, SceneEffectEndRunsItsCallbackOnce) {
  int ends = 0, others = 0, removedEnds = 0;
  const int other = native::GetScriptFuncId([&] { ++others; });
  auto tag = GameInterface::AddSceneEffect(scene, "Demolition", *spot, [&] { ++ends; });
  auto removed = GameInterface::AddSceneEffect(scene, "Demolition", *spot, [&] { ++removedEnds; });
  ASSERT_TRUE(tag && removed);
  GameInterface::RemoveSceneEffect(removed);
  app.StepFrames(54);  // 0.9 s of the effect's 1 s
  EXPECT_EQ(ends, 0);
  EXPECT_TRUE(scene->GetTmxLayer()->GetChildByTag(*tag));
  app.StepFrames(12);
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(scene->GetTmxLayer()->GetChildByTag(*tag));
  app.StepFrames(120);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(removedEnds, 0);
  EXPECT_EQ(others, 0);
  EXPECT_TRUE(native::CallScriptFunc(other));  // still registered, untouched
  EXPECT_EQ(others, 1);
}

TEST_F(BattleMenuTest, MovingTheHeroChargesAndSwapsTiles) {
  scene->SetMoney(100000);
  engine::Vec2 from = scene->GetPointByTilePos({0, 0});
  scene->SetPhyProp(EPhy::Empty, from);
  int id = Tower_Create("Bear1", 1, from);
  ASSERT_GT(id, 0);
  GameObject* hero = ObjMgr::GetInstance().GetObject(id).get();
  const int cost = Tower_GetMoveCost(*hero->GetTower());
  const int before = scene->GetMoney();
  g_MovingTower = id;
  GameInterface::MoveTower(scene, *spot);
  EXPECT_EQ(hero->GetPosition(), *spot);
  EXPECT_EQ(scene->GetMoney(), before - cost);
  EXPECT_EQ(scene->GetPhyProp(from), EPhy::Empty);
  EXPECT_EQ(scene->GetPhyProp(*spot), EPhy::Tower);
  EXPECT_EQ(g_MovingTower, 0);
  EXPECT_EQ(g_PreMovingTower, id);
  app.StepFrames(30);  // the slide ends
  EXPECT_EQ(hero->GetModel()->GetPosition(), *spot);

  // Short of the price: nothing moves and the move mode ends.
  scene->SetMoney(cost - 1);
  g_MovingTower = id;
  GameInterface::MoveTower(scene, from);
  EXPECT_EQ(hero->GetPosition(), *spot);
  EXPECT_EQ(g_MovingTower, 0);
}

TEST_F(BattleMenuTest, HomeLifeNumberFollowsTheLife) {
  GameInterface::UpdateHomeLife();
  auto model = scene->GetHome()->GetModel();
  auto holder = model->GetChildByTag(33);
  ASSERT_TRUE(holder);
  auto home = scene->GetLevelData()->GetChildByName("Home");
  engine::Vec2 expected = home ? engine::Vec2(static_cast<float>(home->GetInt("HPBarX")),
                                              static_cast<float>(home->GetInt("HPBarY")))
                               : engine::Vec2(-25, 45);
  // The level's place, moved left just enough to keep the number 4 px inside the screen when
  // the home stands at its right edge (as this level's does).
  EXPECT_EQ(holder->GetPosition().y, expected.y);
  const float right = holder->ConvertToWorldSpace({holder->GetContentSize().width, 0}).x;
  if (holder->GetPosition().x != expected.x) {
    EXPECT_LT(holder->GetPosition().x, expected.x);
    EXPECT_FLOAT_EQ(right, g_vSize.width - 4);
  }
  EXPECT_LE(right, g_vSize.width - 4);
  scene->SetLife(3, false);
  GameInterface::UpdateHomeLife();
  auto label = std::dynamic_pointer_cast<engine::LabelBMFont>(holder->GetChildByTag(1));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->GetString(), "3");
  scene->SetLife(-1, false);
  GameInterface::UpdateHomeLife();
  EXPECT_FALSE(model->GetChildByTag(33));
}

TEST_F(BattleMenuTest, SellingAMoneyBoxLeavesABlockSpot) {
  scene->SetMoney(10000);
  int id = Tower_Create("MoneyBox", 1, *spot);
  ASSERT_GT(id, 0);
  const int refund = Tower_GetBackMoney(*ObjMgr::GetInstance().GetObject(id));
  GameInterface::OperateTower(scene, *spot);
  auto brk = Button(EMenuTag::OptTower, 0);
  ASSERT_TRUE(brk);
  TapButton(brk);
  EXPECT_EQ(scene->GetMoney(), 10000 + refund);
  EXPECT_EQ(scene->GetPhyProp(*spot), EPhy::Block);
  bool found = false;
  for (const auto& o : scene->GetObjectTable(native::EGameObjectType::Object))
    found |= o->GetTypeName() == "MoneyBox_SP" && o->GetPosition() == *spot;
  EXPECT_TRUE(found);
  EXPECT_EQ(Played("chuxuguan"), 1);
}

}  // namespace

namespace {

TEST_F(BattleMenuTest, HomeMenuOffersTheTreeUntilItsTopLevel) {
  engine::Vec2 home = scene->GetHome()->GetPosition();
  GameInterface::OperateHome(scene, home);
  auto node = MenuButtons(EMenuTag::OptTower);
  ASSERT_TRUE(node);
  EXPECT_TRUE(node->GetChildByTag(888));  // the ring
  auto up = Button(EMenuTag::OptTower, 2);
  ASSERT_TRUE(up);  // a new record's tree is below its top level
  TapButton(up);
  auto popup = GsMgr_GetTipUI();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->GetName(), "treeUI");
  EXPECT_TRUE(scene->IsPause());
  EXPECT_FALSE(MenuButtons(EMenuTag::OptTower));
}

TEST_F(BattleMenuTest, DragArrowFollowsThePossibilityOfTheMove) {
  scene->SetMoney(100000);
  engine::Vec2 from = scene->GetPointByTilePos({0, 0});
  scene->SetPhyProp(EPhy::Empty, from);
  int id = Tower_Create("Bear1", 1, from);
  ASSERT_GT(id, 0);
  GameObject* hero = ObjMgr::GetInstance().GetObject(id).get();
  auto map = scene->GetTmxLayer();
  GameInterface_UpdateMoveArrow(hero, *spot, 50);
  auto arrow = map->GetChildByTag(EGameLayerTag::MoveArrow);
  ASSERT_TRUE(arrow);
  auto body = arrow->GetChildByTag(1);
  ASSERT_TRUE(body);
  EXPECT_FALSE(body->IsVisible());  // shorter than 80: the icon and the marker only
  EXPECT_EQ(body->GetColor(), engine::Color3B(0, 255, 0));
  EXPECT_TRUE(arrow->GetChildByTag(3)->IsVisible());
  EXPECT_EQ(arrow->GetChildByTag(3)->GetPosition(), *spot);

  GameInterface_UpdateMoveArrow(hero, from, 120);                  // a Tower tile: not possible
  EXPECT_EQ(map->GetChildByTag(EGameLayerTag::MoveArrow), arrow);  // reused
  EXPECT_TRUE(body->IsVisible());
  EXPECT_EQ(body->GetContentSize().width, 120);
  EXPECT_EQ(body->GetColor(), engine::Color3B(255, 0, 0));
  EXPECT_FALSE(arrow->GetChildByTag(3)->IsVisible());
  GameInterface_RemoveMoveArrow();
  EXPECT_FALSE(map->GetChildByTag(EGameLayerTag::MoveArrow));
}

TEST_F(BattleMenuTest, RandomBuildChargesTheRandomPrice) {
  scene->SetMoney(10000);
  const int towers = scene->GetObjectCount(native::EGameObjectType::Tower);
  GameInterface::CreateTower("Random", *spot);
  ASSERT_FALSE(scene->GetRandomTowerTypes().empty());
  ASSERT_EQ(scene->GetObjectCount(native::EGameObjectType::Tower), towers + 1);
  EXPECT_EQ(scene->GetMoney(), 10000 - Tower_GetMoney("Random", 1));
  EXPECT_EQ(scene->GetPhyProp(*spot), EPhy::Tower);
  // A tile that is no longer Empty builds nothing.
  GameInterface::CreateTower("HuoChai", *spot);
  EXPECT_EQ(scene->GetMoney(), 10000 - Tower_GetMoney("Random", 1));
}

}  // namespace

namespace {

TEST_F(BattleMenuTest, HeroMenuMovesAndOpensTheHeroDetail) {
  scene->SetMoney(100000);
  engine::Vec2 from = scene->GetPointByTilePos({0, 0});
  scene->SetPhyProp(EPhy::Empty, from);
  int id = Tower_Create("Bear1", 1, from);
  ASSERT_GT(id, 0);

  GameInterface::OperateTower(scene, from);
  auto info = Button(EMenuTag::OptTower, 2);
  ASSERT_TRUE(info);  // a new record's hero is below its top level
  TapButton(info);
  // The hero's detail panel opens over the paused battle.
  ASSERT_TRUE(GsMgr_GetTipUI());
  EXPECT_TRUE(ui::FindByPath(GsMgr_GetTipUI(), "Center/lvlUp1"));
  EXPECT_TRUE(scene->IsPause());
  GsMgr_CloseTipUI();
  GameScene_SetPause(false);

  GameInterface::OperateTower(scene, from);
  auto move = Button(EMenuTag::OptTower, 0);
  ASSERT_TRUE(move);
  EXPECT_TRUE(move->GetChildByTag(EMenuTag::MoneyTag));
  TapButton(move);
  EXPECT_EQ(g_MovingTower, id);
  // Build tips on every Empty tile, the hero's old one among them.
  auto tips = scene->GetTmxLayer()->GetChildByTag(EGameLayerTag::SpaceTipLayer);
  ASSERT_TRUE(tips);
  EXPECT_FALSE(tips->GetChildren().empty());
}

TEST_F(BattleMenuTest, LimitedTypesShowTheirRemainingCount) {
  // One of each built in this battle, as the statistics count them.
  Stat::GetInstance().OnCreateTower("HuoChai");
  Stat::GetInstance().OnCreateTower("MoneyBox");
  const int built = Stat::GetInstance().GetBuildTowerCount("HuoChai");
  ASSERT_EQ(Stat::GetInstance().GetBuildTowerCount("MoneyBox"), 1);
  g_BuildTowers.TowerLimit = {{"HuoChai", built + 2}, {"MoneyBox", 1}};
  GameInterface::BuildMenus(scene, *spot);
  auto node = MenuButtons(EMenuTag::CretTower);
  ASSERT_TRUE(node);
  ASSERT_EQ(node->GetChildren().size(), 2u);  // the box is used up; HuoChai and the locked one
  auto huo = Button(EMenuTag::CretTower, 1);
  ASSERT_TRUE(huo);
  auto label = std::dynamic_pointer_cast<engine::Label>(huo->GetChildByTag(EMenuTag::LeftCountTag));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->GetString(), "2");
  EXPECT_TRUE(Button(EMenuTag::CretTower, 2));  // the locked type follows at place 2
}

}  // namespace
