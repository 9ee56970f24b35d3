// The battle map's touches (tap, drag, slide up, long touch), the pickers that find what lies
// under a point, the shield tap, the build-spot tips and the tiles of a hero's aura.
#include <cmath>

#include "Enum.h"
#include "Fruit.h"
#include "GameInterface.h"
#include "GameScene.h"
#include "Main.h"
#include "Model.h"
#include "SoundConfig.h"
#include "Tower.h"
#include "Util.h"
#include "engine/Actions.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "native/Building.h"
#include "native/Effect.h"
#include "native/GsMgr.h"
#include "native/Model.h"
#include "native/Tower.h"

namespace {

using native::Tile;

float Dist(engine::Vec2 a, engine::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The box is centred on the object's position and its edges count as inside: a collide size of 60
// by 40 accepts points up to 30 sideways and 20 up or down.
bool InBox(const GameObject& o, engine::Vec2 p) {
  engine::Vec2 c = o.GetPosition();
  engine::Size s = o.GetCollideSize();
  return std::abs(p.x - c.x) <= s.width / 2 && std::abs(p.y - c.y) <= s.height / 2;
}

double WallNow() { return engine::GetClock().Now(); }

// The hero being moved, while it still exists.
GameObject* MovingHero() {
  // The gesture stores an id, with 0 for no hero, because the hero may be removed while the finger
  // is still down.
  return g_MovingTower ? ObjMgr::GetInstance().GetObject(g_MovingTower).get() : nullptr;
}
bool MovingHeroEnabled() {
  GameObject* hero = MovingHero();
  const native::Tower* t = hero ? hero->GetTower() : nullptr;
  return t && t->IsEnable();
}

void StopTicker() {
  // The id is set to 0 in every case, so a second call has nothing left to unschedule.
  if (g_TouckTickScheduler && g_Scheduler) g_Scheduler->Unschedule(g_TouckTickScheduler);
  g_TouckTickScheduler = 0;
}

// The map point of a touch, or nothing outside a battle.
std::optional<engine::Vec2> MapPoint(const engine::Touch& touch) {
  GameScene* scene = GsMgr::GetGameScene().get();
  auto map = scene ? scene->GetTmxLayer() : nullptr;
  if (!map) return std::nullopt;
  // Screen points are converted into the map's own space, in which object positions and tile
  // centres are compared.
  return map->ConvertToNodeSpace(touch.GetLocation());
}

// Maps without this layer have no tile kinds, so callers test it before they rely on GetPhyPropAt.
bool HasPhy(const GameScene& scene) {
  auto map = scene.GetTmxLayer();
  return map && map->GetLayer("phy");
}

void SelectSound() { Util_PlaySoundEffect("xuanzemubiao.wav"); }

void DropCurrentTarget(GameScene& scene) {
  if (scene.GetSelectTargetId() > 0) Model_DisSelected();
}

// A one-shot timer that dies with the battle scene.
void OnceAfter(float seconds, std::function<void()> fn) {
  if (!g_Scheduler || !GsMgr::GetGameScene()) return;
  // The callback has to unschedule itself, but its id is known only after Schedule returns. The
  // shared cell lets the lambda read the id later; without the Unschedule the timer would repeat.
  auto id = std::make_shared<engine::ScheduleId>(0);
  *id = g_Scheduler->Schedule(
      [id, fn = std::move(fn)](float) {
        g_Scheduler->Unschedule(*id);
        fn();
      },
      seconds, false, native::GsMgr::GetGameScene());
}

// The crow that flies off the home on a home tap.
void HomeCrow(GameScene& scene, const GameObject& home) {
  auto map = scene.GetTmxLayer();
  if (!map) return;
  engine::Vec2 h = home.GetPosition();
  // The distance still to climb to y = 640 sets both the flight time and the sideways spread. A
  // home at (300, 400) gives 240: the crow lands somewhere between x = -180 and 780 after 240 /
  // 150 = 1.6 s.
  float d = 640 - h.y;
  if (d <= 0) return;  // a home at or above the top has no flight
  auto crow = native::Model::Create("res/anim/wuya/wuya.ExportJson", "wuya", true);
  if (!crow) return;
  crow->SetPosition({h.x, h.y + 35});
  map->AddChild(crow, 10002);
  // The movement "A" is the rare one, chosen in about 6 of 100 taps.
  crow->RunAnim(Util::GetRandomInt(0, 101) <= 5 ? "A" : "I", 0, -1);
  float lo = h.x - 2 * std::abs(d), hi = h.x + 2 * std::abs(d);
  float x = static_cast<float>(Util::GetRandomInt(lo, hi));
  if (x > h.x) crow->SetFlip(true);
  // The action is owned by the crow, so a strong pointer inside it would make the crow hold on to
  // itself.
  std::weak_ptr<native::Model> weak = crow;
  crow->RunAction(engine::Sequence::Create(engine::MoveTo::Create(d / 150, {x, 640}),
                                           engine::CallFunc::Create([weak] {
                                             if (auto c = weak.lock()) c->RemoveFromParent();
                                           })));
}

void HomeFace(const GameObject& home) {
  auto model = home.GetModel();
  if (!model) return;
  // One face at a time: a quick second tap replaces the face of the first instead of stacking
  // another on it.
  model->RemoveChildByTag(888);
  auto face = native::Effect::Create("home_face");
  if (!face) return;
  model->AddChild(face, 1000, 888);
  // The child takes the body's horizontal scale, sign included, so the face matches a home that is
  // drawn stretched or mirrored.
  if (auto inner = face->GetChildByTag(1))
    if (auto body = model->GetSprite()) inner->SetScaleX(body->GetScaleX());
}

// The entrance tap: a laugh and the "L" movement, then a 3-s hold on the sound.
void BornTap(GameScene& scene, GameObject& born) {
  // The flag works as a lock on the whole reaction, movement included. It is set below and taken
  // back by the timer after 3 s. During a pause the laugh is still heard but the movement is left
  // out.
  if (g_PlaySoundTabel.touchSound) return;
  if (auto it = gSoundTable.find("RastokTouch"); it != gSoundTable.end())
    Util_PlayRandomSound(it->second);
  if (auto model = born.GetModel(); model && !scene.IsPause()) model->RunAnim("L", -1, -1);
  g_PlaySoundTabel.touchSound = true;
  OnceAfter(3.f, [] { g_PlaySoundTabel.touchSound = false; });
}

// Marks a touch whose release matters. GameScene_OnTouchEnd acts when both values are set and the
// id is the same, so a press that was handled at once, and never got here, does nothing more when
// the finger lifts.
void TrackTouch(const engine::Touch& touch, engine::Vec2 p) {
  g_TouchBeginPos = p;
  g_CurTouch = touch.id;
}

// Cancels the gesture of a hero that was netted meanwhile; true when it did.
bool CancelNettedHero() {
  // A hero that no longer exists counts as not enabled too, so its gesture is dropped in the same
  // way.
  if (!g_MovingTower || MovingHeroEnabled()) return false;
  GameScene_RemoveSpaceTips();
  GameInterface_RemoveMoveArrow();
  GameScene_ClearTouchStat();
  return true;
}

}  // namespace

// ---- gestures ----

bool GameScene_OnTouchBegan(const engine::Touch& touch) {
  // Forgetting the last touch first means that the early returns below leave nothing for the
  // release to act on. Every path returns true, even those that ignore the press.
  g_TouchBeginPos.reset();
  g_CurTouch.reset();
  g_TouchInMoving = false;
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene || scene->IsCountDown()) return true;
  auto mp = MapPoint(touch);
  if (!mp) return true;
  engine::Vec2 p = *mp;
  g_TouchCurPos = p;
  // From here on the order of the tests is the order of priority, because the first match ends the
  // touch. Open menus come first and the kind of the tile last.
  if (GameInterface::CheckMenuTips(scene)) return true;
  engine::Size pix = scene->GetSizePix();
  if (p.x < 0 || p.x > pix.width || p.y < 0 || p.y > pix.height) {
    GameInterface::BlockedTips(scene, p);
    return true;
  }
  if (GameObject* fruit = GameScene_GetFruitByPos(p)) {
    Fruit_OnSelected(fruit->GetObjectId());
    return true;
  }
  if (GameObject* star = GameScene_GetStar(p)) {
    Star_OnSelected(star);
    return true;
  }
  int type = scene->GetLevelType();
  if (type != ELevelType::Boss && type != ELevelType::Fort)
    if (GameObject* born = GameScene_GetMonsterBron(p)) {
      BornTap(*scene, *born);
      return true;
    }
  // Stands after fruits, stars and the entrance, so those still react once the battle is decided,
  // while targets, towers and build spots no longer do.
  if (scene->GetResult() != 0) return true;

  bool broke = false;
  // One tap breaks the shield of every protected monster nearer than 100, not just the closest,
  // and then ends the touch so that it doesn't also select a target.
  for (const auto& m : scene->GetObjectTable(native::EGameObjectType::Monster))
    if (Dist(m->GetPosition(), p) < 100 && m->HasBuff(EBuffType::CantBeAttack)) {
      GameScene_DelTouchShiled(*m);
      broke = true;
    }
  if (broke) return true;

  auto tile = scene->GetTilePosByPoint(p);
  // Pickers below get the centre of the touched tile instead of the finger's point, which makes
  // the whole tile react alike. Outside the tiles the raw point is used.
  engine::Vec2 centre = tile ? scene->GetPointByTilePos(*tile) : p;
  if (GameObject* monster = GameScene_GetMonsterByPos(centre)) {
    // The old target is deselected while its id is still stored; setting the new id first would
    // lose track of it.
    DropCurrentTarget(*scene);
    scene->SetSelectTargetId(monster->GetObjectId());
    Model_OnSelected(monster->GetModel().get());
    SelectSound();
    return true;
  }
  if (auto home = scene->GetHome();
      home && type != ELevelType::Boss && Dist(p, home->GetPosition()) < 40) {
    if (!g_CurHomeConfig.ClickedSnd.empty()) Util_PlaySoundEffect(g_CurHomeConfig.ClickedSnd);
    HomeCrow(*scene, *home);
    HomeFace(*home);
    // The press has already shown the crow and the face, but it is still tracked so that its
    // release can open the home's menu.
    TrackTouch(touch, p);
    return true;
  }
  if (GameObject* t = GameScene_GetTowerByPos(centre)) {
    const native::Tower* tw = t->GetTower();
    if (tw && tw->IsEnable() && Tower_IsAnimal(tw->GetTowerType())) {
      // No return follows: pressing a hero only prepares a move, and the tile test below still
      // tracks the touch, so that a short tap can open the hero's menu. An older timer is stopped
      // first, which leaves one at a time.
      g_MovingTower = t->GetObjectId();
      StopTicker();
      if (g_Scheduler)
        g_TouckTickScheduler = g_Scheduler->Schedule([](float) { GameScene_LongTouch(); },
                                                     static_cast<float>(g_LongTouchTime), false,
                                                     native::GsMgr::GetGameScene());
    }
  }
  g_TouchBeginTime = WallNow();
  if (!tile || !HasPhy(*scene)) return true;
  // Block tiles answer on the press. Tower and empty tiles wait for the release, since only then
  // is it known whether the touch was a tap, a slide or a drag.
  switch (scene->GetPhyPropAt(*tile)) {
    case EPhy::Block: {
      GameObject* b = GameScene_GetBuildingByTilePos(*tile);
      // A building with this buff can't be chosen as a target and shows the blocked tip instead.
      if (b && b->HasBuff(EBuffType::CantBeAttack)) {
        GameInterface::BlockedTips(scene, centre);
      } else {
        DropCurrentTarget(*scene);
        SelectSound();
        GameInterface::SelectBuilding(scene, centre, *tile);
      }
      break;
    }
    case EPhy::Tower:
    case EPhy::Empty:
      TrackTouch(touch, p);
      break;
    default:
      GameInterface::BlockedTips(scene, centre);
  }
  return true;
}

void GameScene_LongTouch() {
  // The ticker repeats until it is unscheduled, so it is stopped before anything else can return.
  StopTicker();
  GameScene* scene = GsMgr::GetGameScene().get();
  auto map = scene ? scene->GetTmxLayer() : nullptr;
  GameObject* hero = MovingHero();
  // An arrow already on the map was drawn by GameScene_OnTouchMove and is kept up to date there.
  if (!map || !hero || !g_TouchCurPos || map->GetChildByTag(EGameLayerTag::MoveArrow)) return;
  GameInterface_UpdateMoveArrow(hero, *g_TouchCurPos, Dist(*g_TouchCurPos, hero->GetPosition()));
}

void GameScene_OnTouchMove(const engine::Touch& touch) {
  if (CancelNettedHero()) return;
  auto p = MapPoint(touch);
  if (!p) return;
  g_TouchInMoving = true;
  g_TouchCurPos = *p;
  // Before the long-touch time is over, a moving finger may still become a slide up, so the arrow
  // is not drawn yet. After it, the arrow follows the finger as long as the hero exists.
  if (GameScene_IsSlideUp(*p) == ESlideAct::TimeOut)
    if (GameObject* hero = MovingHero())
      GameInterface_UpdateMoveArrow(hero, *p, Dist(*p, hero->GetPosition()));
}

ESlideAct GameScene_IsSlideUp(engine::Vec2 point) {
  if (!g_TouchBeginPos) return ESlideAct::Other;
  // Tested before the upward distance, so a hero held long enough and then dragged upward is being
  // moved and not slid. Without a hero in the gesture there is no time limit on a slide.
  if (g_MovingTower && WallNow() - g_TouchBeginTime > g_LongTouchTime) return ESlideAct::TimeOut;
  // Measured from the start of the touch, and the limit itself is not enough: from y = 200, a
  // finger at 210 gives Other and one at 211 gives IsUp.
  if (point.y - g_TouchBeginPos->y > 10) return ESlideAct::IsUp;
  return ESlideAct::Other;
}

void GameScene_OnTouchEnd(const engine::Touch& touch) {
  GameScene* scene = GsMgr::GetGameScene().get();
  auto finish = [] {
    GameScene_ClearTouchStat();
    GameScene_RemoveSpaceTips();
    GameInterface_RemoveMoveArrow();
  };
  if (!scene || scene->IsCountDown()) {
    GameScene_ClearTouchStat();
    return;
  }
  if (CancelNettedHero()) return;
  auto mp = MapPoint(touch);
  // A different finger, or a press that was never tracked, skips the actions and goes straight to
  // the cleaning up.
  if (mp && g_CurTouch == touch.id && g_TouchBeginPos && HasPhy(*scene)) {
    engine::Vec2 p = *mp, b = *g_TouchBeginPos;
    // A wobble of up to 10 in both directions still counts as a tap; more than 10 in either one
    // makes it a movement.
    bool moved = g_TouchInMoving && (std::abs(p.x - b.x) > 10 || std::abs(p.y - b.y) > 10);
    auto tile = scene->GetTilePosByPoint(p);
    // The -1 for a point outside the tiles matches none of the kinds tested below, so such a
    // release has no tap or drop action.
    int kind = tile ? scene->GetPhyPropAt(*tile) : -1;
    engine::Vec2 centre = tile ? scene->GetPointByTilePos(*tile) : p;
    if (!moved) {
      if (kind == EPhy::Empty) {
        if (g_MovingTower)
          GameInterface::MoveTower(scene, centre);
        else
          GameInterface::BuildMenus(scene, centre);
      } else if (kind == EPhy::Tower) {
        GameInterface::OperateTower(scene, centre);
      } else if (kind == EPhy::Block) {
        // A block tile answers the release just when the home stands on it, tested from the tile's
        // centre. Other block tiles were dealt with on the press.
        if (auto home = scene->GetHome(); home && Dist(centre, home->GetPosition()) < 10)
          GameInterface::OperateHome(scene, centre);
      }
    } else if (GameScene_IsSlideUp(p) == ESlideAct::IsUp) {
      // A slide belongs to the tower where it began, so the starting point picks the tile, not the
      // point where the finger was lifted.
      auto bt = scene->GetTilePosByPoint(b);
      GameInterface::OperateTowerByGesture(scene, bt ? scene->GetPointByTilePos(*bt) : b);
    } else if (g_MovingTower && kind == EPhy::Empty) {
      GameInterface::MoveTower(scene, centre);
    }
  }
  // Runs after the actions because the branches above still need the moving hero's id, which
  // belongs to the gesture being ended.
  finish();
}

void GameScene_OnTouchCancelled(const engine::Touch& touch) {
  (void)touch;
  GameScene_ClearTouchStat();
  GameScene_RemoveSpaceTips();
  GameInterface_RemoveMoveArrow();
}

void GameScene_ClearTouchStat() {
  // The timer is stopped before the state is reset, so no long touch fires for a gesture that has
  // ended.
  StopTicker();
  g_BattleTouch = {};
}

// ---- pickers ----

GameObject* GameScene_GetMonsterByPos(engine::Vec2 p) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return nullptr;
  // The first monster in table order nearer than 35 wins, which need not be the nearest one when
  // several crowd together.
  for (const auto& m : scene->GetObjectTable(native::EGameObjectType::Monster))
    if (Dist(m->GetPosition(), p) < 35) return m.get();
  return nullptr;
}

GameObject* GameScene_GetFruitByPos(engine::Vec2 p) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return nullptr;
  // Fruits are kept in the general object table and are sorted out by their type. A fruit whose
  // extra argument 0 is no longer 0 is passed over.
  for (const auto& o : scene->GetObjectTable(native::EGameObjectType::Object))
    if (o->GetObjectType() == native::EGameObjectType::Fruit && o->GetExtraArg(0) == 0 &&
        InBox(*o, p))
      return o.get();
  return nullptr;
}

GameObject* GameScene_GetTowerByPos(engine::Vec2 p) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return nullptr;
  // The tolerance of 2 merely absorbs rounding, so callers have to pass a tile centre; a raw
  // finger point would miss most of the time.
  for (const auto& t : scene->GetObjectTable(native::EGameObjectType::Tower))
    if (Dist(t->GetPosition(), p) <= 2) return t.get();
  return nullptr;
}

GameObject* GameScene_GetBuildingByTilePos(Tile tile) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return nullptr;
  engine::Size ts = scene->GetTileSize();
  for (const auto& o : scene->GetObjectTable(native::EGameObjectType::Building)) {
    // The tile under the building's position settles the common case. The footprint is worked out
    // when that fails, and just for buildings larger than one tile.
    auto own = scene->GetTilePosByPoint(o->GetPosition());
    if (own && *own == tile) return o.get();
    auto* b = dynamic_cast<native::Building*>(o.get());
    if (!b) continue;
    int w = std::max(1, static_cast<int>(b->GetBuildingProperty("Width")));
    int h = std::max(1, static_cast<int>(b->GetBuildingProperty("Height")));
    if (w <= 1 && h <= 1) continue;
    // The "x" and "y" properties give a corner, and half a tile is added to reach the centre of
    // the first tile. With 80-wide tiles, x = 160 and a Width of 2, the tested centres are 200 and
    // 280.
    engine::Vec2 origin{static_cast<float>(b->GetExtraProperty("x")) + ts.width / 2,
                        static_cast<float>(b->GetExtraProperty("y")) + ts.height / 2};
    for (int j = 1; j <= h; ++j)
      for (int i = 1; i <= w; ++i) {
        auto t = scene->GetTilePosByPoint(
            engine::Vec2(origin.x + (i - 1) * ts.width, origin.y + (j - 1) * ts.height));
        if (t && *t == tile) return o.get();
      }
  }
  return nullptr;
}

GameObject* GameScene_GetObjByPos(native::EGameObjectType type, engine::Vec2 p) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return nullptr;
  for (const auto& o : scene->GetObjectTable(type))
    if (Dist(o->GetPosition(), p) <= 20) return o.get();
  return nullptr;
}

// ---- shields ----

void GameScene_DelTouchShiled(GameObject& monster) {
  if (auto model = monster.GetModel()) {
    if (auto fx = native::Effect::Create("Skill_shield_disappear")) {
      // The boss gets a fixed size; other monsters pass on the size of the shield they wear. It
      // has to be read before the children are removed below, and without a shield child the
      // effect keeps its own size.
      if (monster.GetMonsterType() == "BossRastok") {
        fx->SetScale(2.4f);
      } else if (auto shield = model->GetChildByTag(monster.GetEffectTagByName("Skill_shield"))) {
        fx->SetScale(shield->GetScaleX());
        auto cfg = monster.GetMonsterConfig();
        fx->SetPositionY(fx->GetPosition().y +
                         static_cast<float>(cfg ? cfg->GetInt("BossEffectOffsetY") : 0));
      }
      model->AddChild(fx, 10000);
    }
    model->RemoveChildByTag(1000);
    model->RemoveChildByTag(1001);
  }
  // Outside the model test, so a monster without a model loses its protection as well.
  monster.RemoveBuffByTypeAndValue(EBuffType::CantBeAttack, 1);
}

// ---- build-spot tips ----

void GameScene_ShowTower() {
  gamelog("GameScene_ShowTower");
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene || !scene->GetTmxLayer()) return;
  g_SpaceEffect.clear();
  engine::Size ms = scene->GetMapSize();
  // Collects the empty tiles with a running tag, so the first spot gets spaceTip + 0, the second
  // spaceTip + 1 and so on. GameScene_RemoveSpaceTip later finds a tip through this list.
  if (HasPhy(*scene))
    for (int x = 0; x < static_cast<int>(ms.width); ++x)
      for (int y = 0; y < static_cast<int>(ms.height); ++y)
        if (scene->GetPhyPropAt({x, y}) == EPhy::Empty)
          g_SpaceEffect.push_back(
              {scene->GetPointByTilePos({x, y}),
               EGameLayerTag::spaceTip + static_cast<int>(g_SpaceEffect.size())});
  for (const auto& obj : scene->GetObjectTable(native::EGameObjectType::Tower)) {
    if (auto model = obj->GetModel()) model->SetVisible(true);
    if (native::Tower* t = obj->GetTower()) Tower_ShowBuildEffect(*t);
  }
  // With more than five empty tiles no tips are drawn, though the list stays filled and the towers
  // above have been shown. With five or fewer, spots that have a tower on them are left out.
  if (g_SpaceEffect.size() > 5) return;
  for (const SpaceEffect& spot : g_SpaceEffect)
    if (!GameScene_GetTowerByPos(spot.pos)) GameScene_SpaceEffect(spot.pos, spot.index);
}

void GameScene_SpaceEffect(engine::Vec2 point, int tag) {
  GameScene* scene = GsMgr::GetGameScene().get();
  auto map = scene ? scene->GetTmxLayer() : nullptr;
  if (!map) return;
  auto fx = native::Effect::Create("buildTip", 3, 0, 0, false);
  if (!fx) return;
  fx->SetPosition(point);
  map->AddChild(fx, 10000, tag);
}

void GameScene_RemoveSpaceTip(GameScene* scene, engine::Vec2 point) {
  auto map = scene ? scene->GetTmxLayer() : nullptr;
  if (!map) return;
  // The points are compared exactly, so the caller must pass the tile centre as GetPointByTilePos
  // gives it; a point merely near it removes nothing.
  for (const SpaceEffect& spot : g_SpaceEffect)
    if (spot.pos == point) {
      map->RemoveChildByTag(spot.index);
      return;
    }
}

void GameScene_ShowSpaceTips(std::optional<engine::Vec2> point) {
  GameScene* scene = GsMgr::GetGameScene().get();
  auto map = scene ? scene->GetTmxLayer() : nullptr;
  if (!map) return;
  // The previous layer goes with all its tips, so a repeated call replaces them instead of adding
  // to them.
  map->RemoveChildByTag(EGameLayerTag::SpaceTipLayer);
  auto layer = engine::Node::Create();
  map->AddChild(layer, EGameLayerTag::SpaceTipLayer, EGameLayerTag::SpaceTipLayer);
  int w = static_cast<int>(scene->GetMapSize().width);
  auto place = [&](Tile t) {
    auto fx = native::Effect::Create("buildTip", 0, 0, 0, true);
    if (!fx) return;
    fx->SetPosition(scene->GetPointByTilePos(t));
    // The tag is the tile's number counted row by row: on a map 12 wide, tile (3, 2) gets 3 + 2 *
    // 12 = 27. GameScene_RemoveSpaceTips repeats this formula, so the two must change together.
    layer->AddChild(fx, 0, t.x + t.y * w);
  };
  // A given point gets its tip without a test of the tile's kind; the choice is left to the
  // caller.
  if (point) {
    if (auto t = scene->GetTilePosByPoint(*point)) place(*t);
    return;
  }
  if (!HasPhy(*scene)) return;
  engine::Size ms = scene->GetMapSize();
  for (int x = 0; x < static_cast<int>(ms.width); ++x)
    for (int y = 0; y < static_cast<int>(ms.height); ++y)
      if (scene->GetPhyPropAt({x, y}) == EPhy::Empty) place({x, y});
}

void GameScene_RemoveSpaceTips(std::optional<engine::Vec2> point) {
  GameScene* scene = GsMgr::GetGameScene().get();
  auto map = scene ? scene->GetTmxLayer() : nullptr;
  if (!map) return;
  // Without a point the layer is removed whole; with one, a single tip goes and the layer stays,
  // even when it is empty.
  if (!point) {
    map->RemoveChildByTag(EGameLayerTag::SpaceTipLayer);
    return;
  }
  auto layer = map->GetChildByTag(EGameLayerTag::SpaceTipLayer);
  auto t = scene->GetTilePosByPoint(*point);
  if (layer && t)
    layer->RemoveChildByTag(t->x + t->y * static_cast<int>(scene->GetMapSize().width));
}

// ---- a hero's aura ----

std::pair<std::vector<Tile>, Tile> GameScene_GetAnimTowerRangPos(const GameObject& hero) {
  std::vector<Tile> tiles;
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene || !scene->GetTmxLayer()) return {tiles, {}};
  // A hero outside the tiles is treated as standing on the default tile, so its aura is counted
  // from there.
  Tile own = scene->GetTilePosByPoint(hero.GetPosition()).value_or(Tile{});
  const native::Tower* t = hero.GetTower();
  auto cfg = t ? t->GetConfig() : nullptr;
  auto range = cfg ? cfg->GetChildByName("AnimalBuffRange") : nullptr;
  if (!range) return {tiles, own};
  engine::Size ms = scene->GetMapSize();
  for (int i = 0, n = cfg->GetArrayCount("AnimalBuffRange"); i < n; ++i) {
    auto e = range->GetChildByIndex(i);
    if (!e) continue;
    // Entries are offsets from the hero's tile: for a hero on (5, 4), the entry (-1, 0) means (4,
    // 4). The bounds are tested before the kind is read, so no tile off the map is looked up.
    Tile c{own.x + e->GetInt("x"), own.y + e->GetInt("y")};
    if (c.x < 0 || c.y < 0 || c.x >= static_cast<int>(ms.width) ||
        c.y >= static_cast<int>(ms.height))
      continue;
    int kind = scene->GetPhyPropAt(c);
    // The comparison depends on the order of the enumerators: a kind added at or after Star is
    // left out of auras without any change here.
    if (kind == EPhy::Way || kind >= EPhy::Star) continue;
    tiles.push_back(c);
  }
  return {tiles, own};
}

void GameScene_ShowAnimTowerRangeTips(const GameObject& hero, bool tutorial) {
  GameScene* scene = GsMgr::GetGameScene().get();
  auto map = scene ? scene->GetTmxLayer() : nullptr;
  if (!map) return;
  auto [tiles, own] = GameScene_GetAnimTowerRangPos(hero);
  // The object id makes the tag differ from hero to hero. GameScene_RemoveAnimTowerRangeTips
  // builds the same sum, and removing the tag first keeps a repeated call from doubling the tips.
  int tag = hero.GetObjectId() + G_AnimTowerRangeTipTag;
  map->RemoveChildByTag(tag);
  auto box = engine::Node::Create();
  map->AddChild(box, 10000, tag);
  std::string name = Tower_GetAnimBuffEftName(hero.GetTower());
  std::vector<Tile> drawn;
  for (Tile t : tiles) {
    // The list may name a tile twice or include the hero's own, so both cases are dropped here;
    // otherwise effects would lie on top of each other.
    if (t == own || std::find(drawn.begin(), drawn.end(), t) != drawn.end()) continue;
    drawn.push_back(t);
    // A chapter effect is used when it has a name, with the tutorial effect as a child on top in
    // tutorial mode. Without a name the tutorial effect stands alone, whatever the flag says.
    engine::NodePtr fx = name.empty() ? nullptr : native::Effect::Create(name);
    if (fx && tutorial)
      if (auto extra = native::Effect::Create("tutorial_jqgj")) fx->AddChild(extra, 1);
    if (name.empty()) fx = native::Effect::Create("tutorial_jqgj");
    if (!fx) continue;
    fx->SetPosition(scene->GetPointByTilePos(t));
    box->AddChild(fx, 1);
  }
}

void GameScene_RemoveAnimTowerRangeTips(const GameObject& hero) {
  GameScene* scene = GsMgr::GetGameScene().get();
  auto map = scene ? scene->GetTmxLayer() : nullptr;
  if (map) map->RemoveChildByTag(hero.GetObjectId() + G_AnimTowerRangeTipTag);
}
