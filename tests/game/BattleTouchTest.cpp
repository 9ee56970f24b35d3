// Touches on the real level 1, driven through the event dispatcher: what a tap, a drag, a slide up
// and a long touch reach, the pickers' distances, the shield tap and the build-spot tips.
//
// Level 1 (15 x 10 tiles of 64 px, map y up): the entrance on tile (0,3), the home on (14,3), a
// HuoChai tower on (7,4), the way along row 3 and around, a pick-up on (13,9).
#include <memory>

#include "BattleTest.h"
#include "Enum.h"
#include "Fruit.h"
#include "GameInterface.h"
#include "Record.h"
#include "Tower.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "native/Effect.h"
#include "native/ObjMgr.h"

namespace {

using native::EGameObjectType;
using native::Tile;
using pwtest::BattleTest;

std::string At(const char* name, engine::Vec2 p) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s(%.0f,%.0f)", name, p.x, p.y);
  return buf;
}

class BattleTouchTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    clock = std::make_shared<engine::VirtualClock>(1000.0);
    engine::SetClock(clock);
    ASSERT_TRUE(Load("GameInterface"));
  }
  // Level 1 after its start animation, the count-down over, the battle held still, with money
  // for every menu.
  GameScene* Running() {
    GameScene* scene = StartBattle();
    if (!scene) return nullptr;
    app.Advance(2.f);
    scene->SetCountDown(false);
    GameScene_SetPause(true);
    scene->SetMoney(100000);
    Record::GetInstance().SetEnableSoundEffect(1);
    TakeCalls();
    audio->ClearCalls();
    return scene;
  }
  engine::Vec2 World(engine::Vec2 mapPoint) {
    return native::GsMgr::GetGameScene()->GetTmxLayer()->ConvertToWorldSpace(mapPoint);
  }
  engine::Vec2 Centre(Tile t) { return native::GsMgr::GetGameScene()->GetPointByTilePos(t); }
  void Down(engine::Vec2 p) { app.TouchDown(World(p)); }
  void Move(engine::Vec2 p) { app.TouchMove(World(p)); }
  void Up(engine::Vec2 p) { app.TouchUp(World(p)); }
  void Tap(engine::Vec2 p) { app.Tap(World(p)); }
  bool Played(const std::string& name) const {
    for (const auto& c : audio->Calls())
      if (c.rfind("effect:", 0) == 0 && c.find(name) != std::string::npos) return true;
    return false;
  }
  // What the touches handed to the battle menus since the last call, as the menu routines log it
  // ("GameInterface_BuildMenus(224,544)" reads "BuildMenus(224,544)").
  std::vector<std::string> TakeCalls() {
    static const std::string kPrefix = "GameInterface_";
    std::vector<std::string> out;
    const auto& lines = Lines();
    for (size_t i = seen; i < lines.size(); ++i)
      if (lines[i].rfind(kPrefix, 0) == 0) out.push_back(lines[i].substr(kPrefix.size()));
    seen = lines.size();
    return out;
  }
  // What the last touch left on the map: the menu it opened ("build menu", "operate menu",
  // "home menu"), the blocked tip ("blocked tip") or "" for nothing. The menu and the tip are
  // cleared, so that the next touch starts on a clear map.
  std::string Left() {
    auto running = app.Scene();
    auto map = native::GsMgr::GetGameScene()->GetTmxLayer();
    std::string what;
    if (auto menu = running->GetChildByTag(ESceneTag::InterfaceUi)) {
      if (menu->GetChildByTag(EMenuTag::CretTower))
        what = "build menu";
      else if (auto node = menu->GetChildByTag(EMenuTag::OptTower))
        what = node->GetChildByTag(888) ? "home menu" : "operate menu";
      running->RemoveChild(menu);
    } else if (map->GetChildByTag(EGameLayerTag::forbidTip)) {
      what = "blocked tip";
      map->RemoveChildByTag(EGameLayerTag::forbidTip);
    }
    return what;
  }
  // The move arrow on the map and the cell its marker stands on, or nothing.
  std::optional<engine::Vec2> Arrow() {
    auto map = native::GsMgr::GetGameScene()->GetTmxLayer();
    auto arrow = map->GetChildByTag(EGameLayerTag::MoveArrow);
    if (!arrow) return std::nullopt;
    auto marker = arrow->GetChildByTag(3);
    return marker ? marker->GetPosition() : engine::Vec2{-1, -1};
  }

  std::shared_ptr<engine::VirtualClock> clock;
  size_t seen = 0;
};

TEST_F(BattleTouchTest, TapsReachTheRightThing) {
  GameScene* scene = Running();
  ASSERT_TRUE(scene);
  GameObject* pickUp = ObjMgr::GetInstance().GetObject(9).get();
  ASSERT_TRUE(pickUp);
  struct Row {
    const char* what;
    engine::Vec2 point;
    std::vector<std::string> calls;
    std::string left;
  } rows[] = {
      {"empty tile", {230, 550}, {"BuildMenus(224,544)"}, "build menu"},
      {"tower tile", {470, 340}, {"OperateTower(480,352)"}, "operate menu"},
      {"way tile", {224, 416}, {"BlockedTips(224,416)"}, "blocked tip"},
      {"home", {930, 410}, {"OperateHome(928,416)"}, "home menu"},
      {"outside the map", {970, 100}, {"BlockedTips(970,100)"}, "blocked tip"},
      {"pick-up", {864, 32}, {}, ""},
  };
  for (const Row& r : rows) {
    Tap(r.point);
    EXPECT_EQ(TakeCalls(), r.calls) << r.what;
    EXPECT_EQ(Left(), r.left) << r.what;
    EXPECT_FALSE(g_CurTouch) << r.what;
  }
  EXPECT_TRUE(g_FlyingFruit.count(9));  // the pick-up was taken
  EXPECT_TRUE(Played("home_clicked"));
}

TEST_F(BattleTouchTest, OpenMenuCountDownAndPickUpOnATowerWin) {
  GameScene* scene = Running();
  ASSERT_TRUE(scene);
  // A touch while a menu is open only closes it.
  GameInterface::BuildMenus(scene, {224, 544});
  TakeCalls();
  Tap({470, 340});
  EXPECT_TRUE(TakeCalls().empty());
  app.Advance(0.2f);  // the menu vanishes
  EXPECT_EQ(Left(), "");
  // Before "GO" no touch reaches a menu.
  scene->SetCountDown(true);
  Tap({230, 550});
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_EQ(Left(), "");
  scene->SetCountDown(false);
  // A pick-up lying on the tower's tile is picked up; the tower's menu stays shut.
  GameObject* fruit = ObjMgr::GetInstance().GetObject(9).get();
  ASSERT_TRUE(fruit);
  fruit->SetPosition({480, 352});
  Tap({480, 352});
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_EQ(Left(), "");
  EXPECT_TRUE(g_FlyingFruit.count(9));
}

TEST_F(BattleTouchTest, MonsterPickedByTheTileCentre) {
  GameScene* scene = Running();
  ASSERT_TRUE(scene);
  // The tap lands on tile (3,1), centre (224,544); the finger is at its left edge.
  engine::Vec2 finger{194, 544};
  struct Row {
    float offset;  // monster to the right of the tile centre
    bool selected;
  } rows[] = {{30, true}, {40, false}};
  for (const Row& r : rows) {
    auto m = scene->CreateObjectAt(EGameObjectType::Monster, "Mushroom", {224 + r.offset, 544});
    ASSERT_TRUE(m);
    m->SetPosition({224 + r.offset, 544});
    scene->SetSelectTargetId(0);
    Tap(finger);
    EXPECT_NEAR(m->GetPosition().x, 224 + r.offset, 0.5f);
    auto got = TakeCalls();
    if (r.selected) {
      EXPECT_EQ(scene->GetSelectTargetId(), m->GetObjectId());
      EXPECT_TRUE(got.empty());
      EXPECT_TRUE(Played("xuanzemubiao"));
    } else {
      EXPECT_EQ(scene->GetSelectTargetId(), 0) << r.offset;
      EXPECT_EQ(got, (std::vector<std::string>{"BuildMenus(224,544)"}));
    }
    Left();
    scene->RemoveObject(m);
  }
}

TEST_F(BattleTouchTest, OneTapBreaksEveryShieldNearAndSelectsNothing) {
  GameScene* scene = Running();
  ASSERT_TRUE(scene);
  std::vector<native::GameObjectPtr> ms;
  for (engine::Vec2 at : {engine::Vec2{224, 544}, engine::Vec2{300, 560}, engine::Vec2{400, 544}}) {
    auto m = scene->CreateObjectAt(EGameObjectType::Monster, "Mushroom", at);
    ASSERT_TRUE(m);
    m->SetPosition(at);
    native::Buff shield;
    shield.type = EBuffType::CantBeAttack;
    shield.life = 10000;
    m->AddBuff(shield);
    ms.push_back(m);
  }
  Tap({224, 544});
  EXPECT_FALSE(ms[0]->HasBuff(EBuffType::CantBeAttack));
  EXPECT_FALSE(ms[1]->HasBuff(EBuffType::CantBeAttack));  // 77 px away
  EXPECT_TRUE(ms[2]->HasBuff(EBuffType::CantBeAttack));   // 176 px away
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_EQ(scene->GetSelectTargetId(), 0);
  // With the shields gone the next tap selects the monster.
  Tap({224, 544});
  EXPECT_EQ(scene->GetSelectTargetId(), ms[0]->GetObjectId());
}

TEST_F(BattleTouchTest, DragsAndSlidesOnATower) {
  GameScene* scene = Running();
  ASSERT_TRUE(scene);
  engine::Vec2 tower{480, 352};
  struct Row {
    const char* what;
    engine::Vec2 end;
    float heldSeconds;
    std::vector<std::string> calls;
  } rows[] = {
      {"11 px up", {480, 363}, 0, {"OperateTowerByGesture(480,352)"}},
      {"11 px up after a long hold", {480, 363}, 2, {"OperateTowerByGesture(480,352)"}},
      {"10 px up is a tap", {480, 362}, 0, {"OperateTower(480,352)"}},
      {"11 px down", {480, 341}, 0, {}},
      {"sideways off the tower", {560, 352}, 0, {}},
  };
  native::Tower* huo = GameScene_GetTowerByPos(tower)->GetTower();
  ASSERT_TRUE(huo);
  ASSERT_EQ(huo->GetLevel(), 1);
  for (const Row& r : rows) {
    Down(tower);
    clock->Advance(r.heldSeconds);
    Move(r.end);
    Up(r.end);
    EXPECT_EQ(TakeCalls(), r.calls) << r.what;
    Left();
  }
  EXPECT_EQ(huo->GetLevel(), 3);  // each slide up bought a level
  // A small wobble on an empty tile is still a tap; a drag of 30 px is not.
  Down({224, 544});
  Move({232, 548});
  Up({232, 548});
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"BuildMenus(224,544)"}));
  EXPECT_EQ(Left(), "build menu");
  Down({210, 544});
  Move({240, 544});
  Up({240, 544});
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_EQ(Left(), "");
}

TEST_F(BattleTouchTest, HeroMovesByLongTouchOrQuickDrag) {
  GameScene* scene = Running();
  ASSERT_TRUE(scene);
  engine::Vec2 at = Centre({3, 1}), right = Centre({4, 1}), above = Centre({3, 0});
  int hero = Tower_Create("Bear1", 1, at);
  ASSERT_GT(hero, 0);
  GameObject* obj = ObjMgr::GetInstance().GetObject(hero).get();
  TakeCalls();

  // Held 0.6 s: the move arrow follows the finger; released on an Empty tile the hero moves.
  Down(at);
  EXPECT_EQ(g_MovingTower, hero);
  clock->Advance(0.7);
  app.Advance(0.7f);
  EXPECT_EQ(Arrow(), std::optional(at));  // drawn to the finger, the hero's own tile
  Move(above);
  EXPECT_EQ(Arrow(), std::optional(above));
  Up(above);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{At("MoveTower", above)}));
  EXPECT_EQ(obj->GetPosition(), above);
  EXPECT_FALSE(Arrow());
  EXPECT_EQ(g_MovingTower, 0);
  EXPECT_EQ(g_TouckTickScheduler, 0u);

  // A quick sideways drag moves it without the arrow.
  Down(above);
  Move(right);
  EXPECT_FALSE(Arrow());
  Up(right);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{At("MoveTower", right)}));
  EXPECT_EQ(obj->GetPosition(), right);

  // A quick drag upward is the upgrade gesture, which heroes ignore: no move.
  const engine::Vec2 aboveRight = Centre({4, 0});
  Down(right);
  Move(aboveRight);
  Up(aboveRight);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{At("OperateTowerByGesture", right)}));
  EXPECT_EQ(obj->GetPosition(), right);

  // The hero netted during the drag cancels it.
  Down(right);
  obj->GetTower()->SetEnable(false);
  Move(at);
  Up(at);
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_EQ(obj->GetPosition(), right);
  EXPECT_EQ(g_MovingTower, 0);
}

TEST_F(BattleTouchTest, CancelledTouchEndsTheGestureWithoutAnAction) {
  GameScene* scene = Running();
  ASSERT_TRUE(scene);
  auto map = scene->GetTmxLayer();
  auto cancel = [&](engine::Vec2 p) {
    engine::Director::GetInstance().GetEventDispatcher().TouchCancelled(World(p));
  };
  auto idle = [&](const char* what) {
    EXPECT_FALSE(g_CurTouch) << what;
    EXPECT_FALSE(g_TouchBeginPos) << what;
    EXPECT_FALSE(g_TouchInMoving) << what;
    EXPECT_EQ(g_MovingTower, 0) << what;
    EXPECT_EQ(g_TouckTickScheduler, 0u) << what;
    EXPECT_FALSE(map->GetChildByTag(EGameLayerTag::SpaceTipLayer)) << what;
  };
  // On an Empty tile: no build menu.
  Down({230, 550});
  cancel({230, 550});
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_EQ(Left(), "");
  idle("empty tile");

  // A hero held and dragged with its arrow and build tips up: no move, arrow and tips gone.
  engine::Vec2 at = Centre({3, 1}), above = Centre({3, 0});
  ASSERT_GT(Tower_Create("Bear1", 1, at), 0);
  TakeCalls();
  Down(at);
  clock->Advance(0.7);
  app.Advance(0.7f);
  GameScene_ShowSpaceTips();
  Move(above);
  EXPECT_EQ(Arrow(), std::optional(above));
  cancel(above);
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_FALSE(Arrow());
  idle("hero drag");

  // The next touch starts afresh: a tap on an Empty tile opens the build menu.
  Tap(above);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{At("BuildMenus", above)}));
  EXPECT_EQ(Left(), "build menu");
}

TEST_F(BattleTouchTest, StartTipsOnlyWithFiveSpotsAtMost) {
  GameScene* scene = Running();
  ASSERT_TRUE(scene);
  auto map = scene->GetTmxLayer();
  engine::Size ms = scene->GetMapSize();
  // Leaves `n` Empty tiles on row 0 (columns 0..n-1), blocks every other Empty tile.
  auto leave = [&](int n) {
    for (int x = 0; x < static_cast<int>(ms.width); ++x)
      for (int y = 0; y < static_cast<int>(ms.height); ++y) {
        int k = map->GetPhyProp({x, y});
        if (k == EPhy::Empty || k == EPhy::Block)
          map->SetPhyPropAt(y == 0 && x < n ? EPhy::Empty : EPhy::Block, {x, y});
      }
  };
  auto tips = [&] {
    int n = 0;
    for (int tag = EGameLayerTag::spaceTip; tag < EGameLayerTag::spaceTip + 10; ++tag)
      n += map->GetChildByTag(tag) != nullptr;
    return n;
  };
  leave(6);
  GameScene_ShowTower();
  EXPECT_EQ(g_SpaceEffect.size(), 6u);
  EXPECT_EQ(tips(), 0);
  leave(5);
  GameScene_ShowTower();
  ASSERT_EQ(g_SpaceEffect.size(), 5u);
  EXPECT_EQ(tips(), 5);
  EXPECT_EQ(g_SpaceEffect[0].index, EGameLayerTag::spaceTip);
  GameScene_RemoveSpaceTip(scene, g_SpaceEffect[2].pos);
  EXPECT_EQ(tips(), 4);
  EXPECT_FALSE(map->GetChildByTag(g_SpaceEffect[2].index));

  // Build tips: every Empty tile, or one; a missing layer is no harm.
  GameScene_RemoveSpaceTips(Centre({0, 0}));
  GameScene_ShowSpaceTips();
  auto layer = map->GetChildByTag(EGameLayerTag::SpaceTipLayer);
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->GetChildrenCount(), 5u);
  GameScene_RemoveSpaceTips(Centre({1, 0}));
  EXPECT_FALSE(layer->GetChildByTag(1));
  EXPECT_EQ(layer->GetChildrenCount(), 4u);
  GameScene_ShowSpaceTips(Centre({4, 0}));
  layer = map->GetChildByTag(EGameLayerTag::SpaceTipLayer);
  ASSERT_EQ(layer->GetChildrenCount(), 1u);
  EXPECT_TRUE(layer->GetChildByTag(4));
  GameScene_RemoveSpaceTips();
  EXPECT_FALSE(map->GetChildByTag(EGameLayerTag::SpaceTipLayer));
}

TEST_F(BattleTouchTest, EntranceTapHeldForThreeSeconds) {
  GameScene* scene = Running();
  ASSERT_TRUE(scene);
  engine::Vec2 born = scene->GetBorn()->GetPosition();
  auto laughs = [&] { return audio->CountCalls("effect:res/sound/android/funny19"); };
  Tap(born);
  EXPECT_EQ(laughs(), 1u);
  EXPECT_TRUE(g_PlaySoundTabel.touchSound);
  Tap(born);  // held: no sound, and nothing else either
  EXPECT_EQ(laughs(), 1u);
  EXPECT_TRUE(TakeCalls().empty());
  app.Advance(3.1f);
  EXPECT_FALSE(g_PlaySoundTabel.touchSound);
  Tap(born);
  EXPECT_EQ(laughs(), 2u);
}

TEST_F(BattleTouchTest, BlockTilesSelectTheirBuildingUnlessShielded) {
  GameScene* scene = Running();
  ASSERT_TRUE(scene);
  auto map = scene->GetTmxLayer();
  // The 2 x 2 obstacle answers for each tile it covers, and only for those.
  GameObject* big = ObjMgr::GetInstance().GetObject(7).get();
  ASSERT_TRUE(big);
  std::vector<Tile> covered;
  for (int x = 0; x < 15; ++x)
    for (int y = 0; y < 10; ++y)
      if (GameScene_GetBuildingByTilePos({x, y}) == big) covered.push_back({x, y});
  EXPECT_EQ(covered.size(), 4u);
  EXPECT_FALSE(GameScene_GetBuildingByTilePos({7, 7}));

  GameObject* small = ObjMgr::GetInstance().GetObject(4).get();
  ASSERT_TRUE(small);
  auto tile = scene->GetTilePosByPoint(small->GetPosition());
  ASSERT_TRUE(tile);
  map->SetPhyPropAt(EPhy::Block, *tile);
  engine::Vec2 c = Centre(*tile);
  Tap(c + engine::Vec2{10, -10});
  char select[96];
  std::snprintf(select, sizeof select, "SelectBuilding(%.0f,%.0f,%d,%d)", c.x, c.y, tile->x,
                tile->y);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{select}));
  EXPECT_EQ(scene->GetSelectTargetId(), small->GetObjectId());
  native::Buff shield;
  shield.type = EBuffType::CantBeAttack;
  shield.life = 10000;
  small->AddBuff(shield);
  Tap(c);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{At("BlockedTips", c)}));
  EXPECT_EQ(Left(), "blocked tip");
}

TEST_F(BattleTouchTest, AuraTilesStayOnTheMapAndOffTheWay) {
  GameScene* scene = Running();
  ASSERT_TRUE(scene);
  auto map = scene->GetTmxLayer();
  struct Row {
    Tile at;
    size_t tiles;
  } rows[] = {{{3, 2}, 5},   // row 3 below is the way
              {{0, 0}, 3}};  // the corner: half the ring lies off the map
  for (const Row& r : rows) {
    int id = Tower_Create("Bear1", 1, Centre(r.at));
    ASSERT_GT(id, 0);
    GameObject* hero = ObjMgr::GetInstance().GetObject(id).get();
    auto [tiles, own] = GameScene_GetAnimTowerRangPos(*hero);
    EXPECT_EQ(own, r.at);
    EXPECT_EQ(tiles.size(), r.tiles) << r.at.x << "," << r.at.y;
    GameScene_ShowAnimTowerRangeTips(*hero, false);
    auto box = map->GetChildByTag(id + G_AnimTowerRangeTipTag);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetChildrenCount(), r.tiles);
    GameScene_RemoveAnimTowerRangeTips(*hero);
    EXPECT_FALSE(map->GetChildByTag(id + G_AnimTowerRangeTipTag));
    Tower_Remove(*hero->GetTower());
  }
}

}  // namespace
