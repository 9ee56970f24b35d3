// Pick-ups and try-outs on the real level 1: the pop-in, blink and expiry; honey, time bonuses
// and hero items flying to their targets within the item caps; gift bags and try-outs opening
// their popups; the try-out's swap, wave count-down and end offer.
#include <cmath>

#include "BattleTest.h"
#include "DialogBox_Gift.h"
#include "Enum.h"
#include "Fruit.h"
#include "GsMgr.h"
#include "Record.h"
#include "Stat.h"
#include "TimeBack.h"
#include "Tower.h"
#include "TryOut.h"
#include "Ui/ChooseLevelUI.h"
#include "Ui/LevelSceneUI.h"
#include "Ui/ResultUI.h"
#include "Util.h"
#include "engine/Sprite.h"
#include "native/Fruit.h"
#include "native/ObjMgr.h"
#include "native/Tower.h"
#include "support/UiDriver.h"

namespace {

using pwtest::BattleTest;

class FruitTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    ASSERT_TRUE(Load("GsMgr"));
    scene = StartBattle();
    ASSERT_TRUE(scene);
    app.Advance(2.f);
    scene->SetCountDown(false);
    GameScene_SetPause(false);
    ASSERT_FALSE(scene->IsPause());
  }
  // A pick-up of `type` put down at `at` (its home point in HP and max HP).
  int Drop(const std::string& type, engine::Vec2 at = {480, 320}) {
    auto fruit = native::Fruit::Create(type);
    if (!fruit) return 0;
    fruit->SetPosition(at);
    fruit->SetHP(at.x);
    fruit->SetMaxHP(at.y);
    return scene->AddObject(fruit) ? fruit->GetObjectId() : 0;
  }
  GameObject* Obj(int id) const { return ObjMgr::GetInstance().GetObject(id).get(); }
  engine::NodePtr SpriteOf(int id) const { return Obj(id)->GetModel()->GetSprite(); }
  // A hero of `type` on the Empty tile `tile`, holding the items listed.
  int Hero(native::Tile tile, const std::vector<std::string>& items = {},
           const std::string& type = "Bear1") {
    engine::Vec2 at = scene->GetPointByTilePos(tile);
    scene->SetPhyProp(EPhy::Empty, at);
    int id = Tower_Create(type, 1, at);
    if (id)
      for (const auto& item : items) Obj(id)->GetTower()->AddFruitByName(item);
    return id;
  }
  // The hero tower's type on the map, or "" without one.
  static std::string HeroOnMap() {
    const native::Tower* hero = GameScene_GetAnimalTower();
    return hero ? hero->GetTowerType() : "";
  }
  // The floating tips shown since the last call, without the wave texts.
  std::vector<std::string> Tips() {
    std::vector<std::string> out;
    for (const auto& t : TakeTips())
      if (t.find("波") == std::string::npos) out.push_back(t);
    return out;
  }
  engine::NodePtr Popup() const { return GsMgr_GetTipUI(); }
  engine::NodePtr Center(const char* child = nullptr) const {
    auto popup = Popup();
    if (!popup) return nullptr;
    auto c = ui::FindNodeByPath(popup, "Center");
    return c && child ? c->GetChildByName(child) : c;
  }

  GameScene* scene = nullptr;
};

TEST_F(FruitTest, PopInGlowBlinkAndExpiry) {
  const int before = Stat::GetInstance().GetTotalGetFruitCount();
  int honey = Drop("Honey");
  int gift = Drop("Gift", {300, 300});
  ASSERT_TRUE(honey && gift);
  // Honey is not counted by the statistics; the gift bag is.
  EXPECT_EQ(Stat::GetInstance().GetTotalGetFruitCount(), before + 1);

  // The pop-in: wide first, then tall, then back to the scale it had (1.5 for a gift bag).
  app.Advance(0.2f);
  EXPECT_NEAR(SpriteOf(honey)->GetScaleX(), 1.5f, 0.05f);
  EXPECT_NEAR(SpriteOf(honey)->GetScaleY(), 1.0f, 0.05f);
  auto bag = SpriteOf(gift);
  EXPECT_EQ(Obj(gift)->GetExtraArg(1), 0);
  auto glow = bag->GetChildByName(kFruitGlowName);
  ASSERT_TRUE(glow);
  EXPECT_EQ(glow->GetLocalZOrder(), 0);
  EXPECT_FALSE(bag->GetChildByName(kFruitTouchHintName));  // it comes after the pop-in
  float turn = glow->GetRotation();
  app.Advance(0.5f);
  EXPECT_NEAR(SpriteOf(honey)->GetScaleX(), 1.0f, 1e-3);
  EXPECT_NEAR(bag->GetScaleX(), 1.5f, 1e-3);
  EXPECT_NEAR(glow->GetRotation() - turn, 45.f, 3.f);
  auto hint = bag->GetChildByName(kFruitTouchHintName);  // level 1 of chapter 1 on goal 1
  ASSERT_TRUE(hint);
  EXPECT_EQ(hint->GetLocalZOrder(), 1000);
  EXPECT_EQ(hint->GetPosition(), (engine::Vec2{0, 50}));

  // The warning blinks the model; the time-out removes only what was not taken.
  auto model = Obj(honey)->GetModel();
  Fruit_OnTime3(std::static_pointer_cast<native::Fruit>(Obj(honey)->shared_from_this()));
  EXPECT_EQ(model->GetNumberOfRunningActions(), 1);
  Obj(gift)->SetExtraArg(0, 1);
  for (int id : {honey, gift})
    Fruit_OnTimeout(std::static_pointer_cast<native::Fruit>(Obj(id)->shared_from_this()));
  EXPECT_FALSE(Obj(honey));
  EXPECT_TRUE(Obj(gift));
}

TEST_F(FruitTest, HoneyFliesToTheBadgeAndCountsOncePerPickUp) {
  GsMgr_OnSceneStart();
  app.Advance(0.7f);  // the HUD slides in
  auto badge = ui::FindNodeByPath(LevelSceneUI::Get(), "Image_Down/Image_Dian1");
  ASSERT_TRUE(badge);
  Record& rec = Record::GetInstance();
  const int64_t start = std::max<int64_t>(0, rec.GetData(ESaveNumType::Honey));
  std::vector<int> ids;
  for (int i = 0; i < 10; ++i) ids.push_back(Drop("Honey", {100.f + 60 * i, 300}));
  app.Advance(0.7f);
  TimeBack::GetInstance().StartRecord();
  auto inSnapshot = [&] {
    std::vector<int> out;
    for (const auto& r : TimeBack::GetInstance().GetSnapshot()->m_GameObjects)
      if (std::find(ids.begin(), ids.end(), r.ObjectId) != ids.end()) out.push_back(r.ObjectId);
    return out;
  };
  ASSERT_EQ(inSnapshot(), ids);
  for (int id : ids) Fruit_OnSelected(id);
  Fruit_OnSelected(ids[0]);  // taken again while in flight: nothing more
  EXPECT_EQ(Fruit_GetFlyingHoneyCount(), 10);
  EXPECT_EQ(Obj(ids[0])->GetExtraArg(0), 1);
  app.Advance(1.2f);
  // The Bezier flight ends on the badge's centre.
  auto world = SpriteOf(ids[3])->ConvertToWorldSpace({0, 0});
  auto target = ui::WorldCentre(*badge);
  EXPECT_NEAR(world.x, target.x, 6);
  EXPECT_NEAR(world.y, target.y, 6);
  app.Advance(0.3f);
  EXPECT_EQ(rec.GetData(ESaveNumType::Honey), start + 10);
  EXPECT_EQ(scene->GetHoney(), start + 10);
  EXPECT_TRUE(inSnapshot().empty());  // the rewind will not give them back
  EXPECT_TRUE(g_FlyingFruit.empty());
  for (int id : ids) EXPECT_FALSE(Obj(id));
}

TEST_F(FruitTest, WithoutTheHudWidgetsPickUpsFlyStraightUp) {
  g_AddTime = 30;
  int honey = Drop("Honey");
  int time = Drop("AddTime", {200, 200});
  Obj(time)->SetExtraArg(4, 1);
  app.Advance(0.7f);
  auto home = scene->GetHome();
  const double clock = home->GetExtraArg(0);
  Fruit_OnSelected(time);
  // The time bonus counts at once, before its flight; its icon rises from beside the pick-up.
  EXPECT_EQ(home->GetExtraArg(0), clock + 30);
  EXPECT_EQ(Obj(time)->GetExtraArg(4), 0);
  auto map = scene->GetTmxLayer();
  bool icon = false;
  for (const auto& child : map->GetChildren())
    icon |= child->GetLocalZOrder() == 10000 && child->GetPosition() == engine::Vec2{165, 235};
  EXPECT_TRUE(icon);
  Fruit_OnSelected(honey);
  app.Advance(0.5f);
  for (int id : {honey, time}) EXPECT_NEAR(SpriteOf(id)->GetPosition().y, 800, 1) << id;
}

TEST_F(FruitTest, HeroItemsWithinTheCaps) {
  struct Row {
    const char* name;
    std::vector<std::string> held;
    int alsoInFlight;  // pills taken just before
    std::string item;
    bool kept;
    std::vector<std::string> tips;
  } rows[] = {
      {"room", {}, 0, "Pill", true, {"攻击力提升！"}},
      {"no text", {}, 0, "Gun", true, {"伤害提升！"}},
      {"3 pills, 1 on its way", {"Pill", "Pill", "Pill"}, 1, "Pill", false, {"道具满喽"}},
      {"8 mixed",
       {"Pill", "Pill", "Gun", "Gun", "Bullet", "Bullet", "Telescope", "Telescope"},
       0,
       "Bullet",
       false,
       {"道具满喽"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    int hero = Hero({3, 1}, r.held);
    ASSERT_GT(hero, 0);
    auto tower = Obj(hero)->GetTower();
    const int held = tower->GetTotalFruitCount();
    engine::ClearCapturedLog();
    std::vector<int> first;
    for (int i = 0; i < r.alsoInFlight; ++i) {
      first.push_back(Drop("Pill", {600, 400}));
      Fruit_OnSelected(first.back());
      EXPECT_EQ(g_FlyingFruit[first.back()].Animal, hero);
    }
    int item = Drop(r.item, {700, 500});
    Fruit_OnSelected(item);
    EXPECT_EQ(g_FlyingFruit[item].Animal, hero);  // the only hero, full or not
    app.Advance(1.4f);
    EXPECT_FALSE(Obj(item));
    EXPECT_EQ(tower->GetTotalFruitCount(), held + r.alsoInFlight + (r.kept ? 1 : 0));
    std::vector<std::string> tips;
    for (const auto& l : Lines())
      if (auto at = l.find("Fruit_AddTip(#"); at != std::string::npos)
        tips.push_back(l.substr(l.find(", ", at) + 2, l.rfind(')') - l.find(", ", at) - 2));
    if (r.alsoInFlight) tips.erase(tips.begin());  // the pill before it
    EXPECT_EQ(tips, r.tips);
    Tower_Remove(*tower);
    app.StepFrames(1);
  }
}

TEST_F(FruitTest, TheNearestHeroWithRoomCountingItemsInFlight) {
  int near = Hero({3, 1}, {"Telescope", "Telescope", "Telescope"});
  int far = Hero({12, 1}, {}, "Bear2");
  ASSERT_TRUE(near && far);
  engine::Vec2 p = Obj(near)->GetPosition();
  int first = Drop("Telescope", {p.x + 40, p.y + 40});
  int second = Drop("Telescope", {p.x + 40, p.y - 40});
  Fruit_OnSelected(first);
  EXPECT_EQ(g_FlyingFruit[first].Animal, near);
  EXPECT_EQ(Fruit_GetFlyingFruitCountToAnimal(near, "Telescope"), 1);
  Fruit_OnSelected(second);  // the near hero's last place is taken by the first
  EXPECT_EQ(g_FlyingFruit[second].Animal, far);
  auto map = scene->GetTmxLayer();
  auto circles = [&] {
    std::vector<engine::Vec2> at;
    for (const auto& c : map->GetChildren())
      if (c->GetTag() == EGameLayerTag::range && c->GetLocalZOrder() == 9000)
        at.push_back(c->GetPosition());
    return at;
  };
  app.Advance(1.35f);
  EXPECT_EQ(Obj(near)->GetTower()->GetFruitCount("Telescope"), 4);
  EXPECT_EQ(Obj(far)->GetTower()->GetFruitCount("Telescope"), 1);
  // Each hero that took a telescope shows its range for a second.
  EXPECT_EQ(circles(),
            (std::vector<engine::Vec2>{Obj(near)->GetPosition(), Obj(far)->GetPosition()}));
  app.Advance(1.1f);
  EXPECT_TRUE(circles().empty());
}

TEST_F(FruitTest, HeroItemWithoutAHeroStays) {
  int pill = Drop("Pill");
  TakeTips();
  Fruit_OnSelected(pill);
  EXPECT_EQ(Tips(), std::vector<std::string>{"你还没有小伙伴"});
  EXPECT_EQ(Obj(pill)->GetExtraArg(0), 0);
  EXPECT_TRUE(g_FlyingFruit.empty());
  app.Advance(1.5f);
  EXPECT_TRUE(Obj(pill));
}

TEST_F(FruitTest, GiftBagPausesOpensTheDropGiftOfferAndLeaves) {
  int bag = Drop("Gift2");
  Fruit_OnSelected(bag);
  EXPECT_TRUE(scene->IsPause());
  // Without the edition's free variant every bag opens the offer.
  EXPECT_TRUE(ui::FindByPath(Popup(), "Center/Button_Open"));
  EXPECT_EQ(giftName, std::optional<std::string>("Gift"));
  EXPECT_FALSE(Obj(bag));
  EXPECT_TRUE(g_FlyingFruit.empty());
}

TEST_F(FruitTest, HeroTryOutRunsForTheRestOfTheBattleByDefault) {
  scene->SetUseTower("Bear5");
  ASSERT_GT(Hero({3, 1}, {}, "Bear5"), 0);
  int drop = Drop("Bear3TryOut");
  Fruit_OnSelected(drop);
  EXPECT_FALSE(Obj(drop));
  EXPECT_TRUE(scene->IsPause());
  ASSERT_TRUE(Popup());
  EXPECT_FALSE(Center("Button_Close")->IsVisible());
  EXPECT_FALSE(Center("Button_Open_0")->IsVisible());
  EXPECT_TRUE(Center(kTryOutTitleName));
  EXPECT_TRUE(Center(kTryOutModelName));
  EXPECT_TRUE(Center(kTryOutCardName));
  EXPECT_EQ(Center(kTryOutStarsName)->GetChildren().size(), 4u);
  app.Advance(1.f);
  ASSERT_TRUE(pwtest::TapWidget(Popup(), "Center/Button_Open"));
  EXPECT_EQ(HeroOnMap(), "Bear3");
  EXPECT_EQ(scene->GetUseTower(), "Bear3");
  ASSERT_TRUE(g_TryOutInfo);
  EXPECT_EQ(g_TryOutInfo->prevType, "Bear5");
  EXPECT_EQ(g_TryOutInfo->tryType, "Bear3");
  EXPECT_EQ(g_TryOutInfo->waves, 3);
  EXPECT_EQ(g_TryOutInfo->freeUses, 2);
  EXPECT_FALSE(Popup());
  EXPECT_FALSE(scene->IsPause());
  // Accepted once only; with the gift switches off no wave counts down.
  tryOutBtn_OnWork();
  for (int i = 0; i < 5; ++i) TryOut_CountDown();
  EXPECT_EQ(HeroOnMap(), "Bear3");
  ASSERT_TRUE(g_TryOutInfo);
  EXPECT_EQ(g_TryOutInfo->waves, 3);
  EXPECT_FALSE(Popup());
}

TEST_F(FruitTest, RefusedSwapBorrowsNothing) {
  // Without a hero on the map the equipment cannot be swapped in.
  ASSERT_EQ(HeroOnMap(), "");
  const std::string equip = scene->GetUseEquip();
  int drop = Drop("Equip5TryOut");
  Fruit_OnSelected(drop);
  ASSERT_TRUE(Popup());
  tryOutBtn_OnWork();
  EXPECT_TRUE(app.LogContains("tryOutBtn_OnWork: the swap to Equip5 was refused"));
  EXPECT_EQ(scene->GetUseEquip(), equip);
  EXPECT_FALSE(g_TryOutInfo);
  EXPECT_FALSE(Popup());
  EXPECT_FALSE(scene->IsPause());
}

TEST_F(FruitTest, CountDownEndsInTheOfferWhichSellsForCookies) {
  g_ShowBGift = true;
  scene->SetUseTower("Bear1");
  ASSERT_GT(Hero({3, 1}), 0);
  Record& rec = Record::GetInstance();
  Fruit_OnSelected(Drop("Bear5TryOut"));
  tryOutBtn_OnWork();
  EXPECT_EQ(HeroOnMap(), "Bear5");
  TryOut_CountDown();
  TryOut_CountDown();
  EXPECT_EQ(g_TryOutInfo->waves, 1);
  EXPECT_FALSE(Popup());
  TryOut_CountDown();
  EXPECT_FALSE(g_TryOutInfo);
  // The previous hero is back, at its own level, before the offer shows.
  EXPECT_EQ(HeroOnMap(), "Bear1");
  EXPECT_EQ(scene->GetUseTower(), "Bear1");
  EXPECT_EQ(scene->GetUseTowerLevel(), rec.GetSkillLvl("Bear1"));
  ASSERT_TRUE(Popup());
  EXPECT_TRUE(scene->IsPause());
  EXPECT_TRUE(Center("Button_Close")->IsVisible());
  auto price = std::dynamic_pointer_cast<engine::Label>(Center(kTryOutPriceName));
  ASSERT_TRUE(price);
  EXPECT_EQ(price->GetString(), "仅需60000饼干");

  // Too few cookies: the refill popup, whose closing opens the offer again without a swap.
  rec.DelData(ESaveNumType::Diamond, std::max<int64_t>(0, rec.GetData(ESaveNumType::Diamond)));
  app.Advance(1.f);
  auto offer = Popup();
  ASSERT_TRUE(pwtest::TapWidget(offer, "Center/Button_Open"));
  auto refill = Popup();
  ASSERT_TRUE(refill);
  EXPECT_NE(refill, offer);
  EXPECT_TRUE(ui::FindByPath(refill, "Center/Diamond/Button_Close"));
  app.Advance(1.f);
  ASSERT_TRUE(pwtest::TapWidget(refill, "Center/Diamond/Button_Close"));
  app.StepFrames(1);
  ASSERT_TRUE(Popup());
  EXPECT_NE(Popup(), refill);
  EXPECT_TRUE(Center(kTryOutPriceName));  // the offer again
  EXPECT_EQ(HeroOnMap(), "Bear1");        // no swap

  rec.AddData(ESaveNumType::Diamond, 60000, EDataGetType::Free);
  TryOut_Buy("Bear1", "Bear5");
  EXPECT_EQ(HeroOnMap(), "Bear5");
  // The purchase overlay shows the bought hero.
  auto overlay = app.Scene()->GetChildByTag(ESceneTag::AddItem);
  ASSERT_TRUE(overlay);
  EXPECT_TRUE(ui::SeekNodeByName(overlay, kItemActionItem));
  EXPECT_TRUE(app.LogContains("Uitl_GetHeroModel: Bear5"));
  EXPECT_EQ(rec.GetData(ESaveNumType::Diamond), 0);
  EXPECT_TRUE(rec.IsBuyHero("Bear5"));
  EXPECT_EQ(rec.GetUseTower(), "Bear5");
  EXPECT_FALSE(Popup());
  EXPECT_FALSE(scene->IsPause());
}

TEST_F(FruitTest, EquipmentOffersByPriceOrGoods) {
  ASSERT_GT(Hero({3, 1}), 0);
  scene->SetUseEquip("Equip1");
  CreateTryOutIsBuyUI("Equip1", "Equip5");
  EXPECT_EQ(scene->GetUseEquip(), "Equip1");  // in use already: no swap
  auto price = std::dynamic_pointer_cast<engine::Label>(Center(kTryOutPriceName));
  ASSERT_TRUE(price);
  EXPECT_EQ(price->GetString(), "飞碟5型仅需60000饼干");

  scene->SetUseEquip("Equip4");
  CreateTryOutIsBuyUI("Equip1", "Equip4");
  EXPECT_EQ(scene->GetUseEquip(), "Equip1");
  EXPECT_EQ(scene->GetUseEquipLevel(), Record::GetInstance().GetEquipLvl("Equip1"));
  price = std::dynamic_pointer_cast<engine::Label>(Center(kTryOutPriceName));
  ASSERT_TRUE(price);
  EXPECT_EQ(price->GetString(), "");
  TryOut_Buy("Equip1", "Equip4");
  // The offer's flag is set before the request, so the grant closes the offer and clears it.
  EXPECT_EQ(g_isResultUI, std::optional<bool>(false));
  EXPECT_TRUE(engine::LogContains("BuyGoods(1011)"));
  EXPECT_TRUE(Record::GetInstance().IsBuyEquip("Equip4"));
}

}  // namespace
