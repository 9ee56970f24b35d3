/*
 * Takes a pick-up from its appearance to its reward. Fruit_OnCreate animates it, and
 * Fruit_OnSelected decides by type name: gift bags and try-outs open their window at once, easter
 * eggs are recorded at once, and the rest fly to a HUD widget or a hero. A flight is entered in
 * g_FlyingFruit, and Arrive erases it, hands over what is due and removes the object. The same map
 * lets Fruit_FindAnimal count items still in the air against a hero's limits. Egg_Drop is the
 * separate source of the eggs.
 */
#include "Fruit.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "Boss.h"
#include "CompLabel.h"
#include "DialogBox_Gift.h"
#include "Enum.h"
#include "GameScene.h"
#include "GsMgrIntro.h"
#include "Hud.h"
#include "Main.h"
#include "Monster.h"
#include "Record.h"
#include "Stat.h"
#include "TimeBack.h"
#include "Util.h"
#include "engine/Actions.h"
#include "engine/Sprite.h"
#include "native/Callbacks.h"
#include "native/Effect.h"
#include "native/GsMgr.h"
#include "native/Model.h"
#include "native/ObjMgr.h"
#include "native/TileMap.h"
#include "native/Tower.h"

namespace {
struct FruitState {
  std::map<int, FlyingFruit> g_FlyingFruit;
  EggSettings EggConfig;
};
FruitState g_State;
}  // namespace

// Both names refer to members of g_State, so they stay valid when Fruit_Reset assigns a fresh
// state.
std::map<int, FlyingFruit>& g_FlyingFruit = g_State.g_FlyingFruit;
EggSettings& EggConfig = g_State.EggConfig;

namespace {

constexpr const char* kTakeSound = "dianjiwupin.wav";

bool IsGiftBag(const std::string& t) { return t == "Gift" || t == "Gift2" || t == "Gift3"; }
bool IsTryOut(const std::string& t) {
  return t == "Bear3TryOut" || t == "Bear5TryOut" || t == "Equip4TryOut" || t == "Equip5TryOut";
}
bool IsHeroItem(const std::string& t) {
  return t == "Pill" || t == "Bullet" || t == "Telescope" || t == "Gun";
}

engine::NodePtr SpriteOf(const GameObject& obj) {
  auto model = obj.GetModel();
  return model ? model->GetSprite() : nullptr;
}

// The centre of the HUD widget `parent`/`name` in map-layer coordinates, or nothing.
std::optional<engine::Vec2> HudPointOnMap(const char* parent, const char* name) {
  GameScene* scene = GsMgr::GetGameScene().get();
  engine::NodePtr hud = LevelSceneUI::Get();
  if (!scene || !hud || !scene->GetTmxLayer()) return std::nullopt;
  engine::NodePtr bar = hud->GetChildByName(parent);
  engine::NodePtr widget = bar ? bar->GetChildByName(name) : nullptr;
  if (!widget) return std::nullopt;
  // The widget and the pick-ups live under different parents, so the point goes through world
  // coordinates into the map layer's own.
  return scene->GetTmxLayer()->ConvertToNodeSpace(ui::WorldCentre(*widget));
}

void RemoveFromBattle(int fruitId) {
  GameScene* scene = GsMgr::GetGameScene().get();
  auto obj = native::ObjMgr::GetInstance().GetObject(fruitId);
  if (scene && obj) scene->RemoveObject(obj);
}

// The Bezier flight from the pick-up's position by `delta` (zero components already replaced):
// both control points on the perpendicular through the point 100 px behind the pick-up (away
// from the target), 100 px to either side, the one with the larger x first.
engine::BezierConfig FlightPath(engine::Vec2 delta) {
  // The length must not be 0, which the caller ensures. For delta (300, 400) the length is 500,
  // the point behind is (-60, -80), and the two sides are (-140, -20) and (20, -140). They are
  // swapped, so the curve bends through (20, -140) first.
  const float len = std::sqrt(delta.x * delta.x + delta.y * delta.y);
  const engine::Vec2 u{delta.x / len, delta.y / len};
  const engine::Vec2 q{-100 * u.x, -100 * u.y};
  const engine::Vec2 n{-u.y, u.x};
  engine::Vec2 a{q.x + 100 * n.x, q.y + 100 * n.y};
  engine::Vec2 b{q.x - 100 * n.x, q.y - 100 * n.y};
  if (b.x > a.x) std::swap(a, b);
  return {a, b, delta};
}

// The range circle of a hero that took a telescope: grows from a tenth of its scale in 0.5 s,
// stays 0.5 s and goes.
void ShowTelescopeRange(const GameObject& hero, const native::Tower& tower) {
  GameScene* scene = GsMgr::GetGameScene().get();
  auto map = scene ? scene->GetTmxLayer() : nullptr;
  engine::SpritePtr circle = Util::CreateCircleNode(tower.GetRange());
  if (!map || !circle) return;
  // The scale the circle came with is its final size, so it is kept before shrinking and used as
  // the goal of the growth.
  const float sx = circle->GetScaleX(), sy = circle->GetScaleY();
  circle->SetPosition(hero.GetPosition());
  circle->SetScale(sx / 10, sy / 10);
  map->AddChild(circle, 9000, EGameLayerTag::range);
  circle->RunAction(engine::Sequence::Create(engine::ScaleTo::Create(0.5f, sx, sy),
                                             engine::DelayTime::Create(0.5f),
                                             engine::RemoveSelf::Create()));
}

// The end of a flight.
void Arrive(int fruitId, const std::string& type, int heroId, const std::string& text) {
  // The flight is erased first, so an item added to the hero below is not counted both as held and
  // as flying. "AddTime" has no branch here because its time was granted when it was taken.
  g_FlyingFruit.erase(fruitId);
  if (type == "Honey") {
    Record::GetInstance().AddData(ESaveNumType::Honey, 1, EDataGetType::Free);
    LevelSceneUI::SetHoney(true);
    TimeBack::GetInstance().RemoveGift(fruitId);
  } else if (IsHeroItem(type) && heroId) {
    // The hero is looked up again because it may have disappeared during the flight.
    GameObject* hero = ObjMgr::GetInstance().GetObject(heroId).get();
    native::Tower* tower = hero ? hero->GetTower() : nullptr;
    if (!tower) {
      gamelog("Fruit: the hero #%d is gone; %s is lost", heroId, type.c_str());
    } else if (tower->GetFruitCount(type) >= g_MaxFruit ||
               tower->GetTotalFruitCount() >= g_MaxTotalFruit) {
      // The limits are tested again on arrival. A hero with 4 items of this type, or 8 in total,
      // gets only the message, and the pick-up is still used up below.
      Fruit_AddTip(*hero, "道具满喽");
    } else {
      // The item is handed over as an object while it still exists, else by its type name.
      if (GameObject* fruit = ObjMgr::GetInstance().GetObject(fruitId).get())
        tower->AddFruit(*fruit);
      else
        tower->AddFruitByName(type);
      if (!text.empty()) Fruit_AddTip(*hero, text);
      if (type == "Telescope") ShowTelescopeRange(*hero, *tower);
    }
  }
  // The removal comes last because AddFruit above still needs the object.
  RemoveFromBattle(fruitId);
}

// The first number in the type name, the egg's id; -1 without one.
int EggId(const std::string& type) {
  // Reading starts at the first digit and stops at the next non-digit, so "Egg12" gives 12 and
  // "a3b4" gives 3.
  for (size_t i = 0; i < type.size(); ++i)
    if (std::isdigit(static_cast<unsigned char>(type[i]))) return std::atoi(type.c_str() + i);
  return -1;
}

// A taken pick-up of an unknown type: an easter egg. It is removed at once and does not fly.
void TakeEgg(GameObject& fruit, const std::string& text) {
  // Type and position are copied first, because the pick-up is removed before they are used.
  const std::string type = fruit.GetTypeName();
  const engine::Vec2 at = fruit.GetPosition();
  RemoveFromBattle(fruit.GetObjectId());
  Record& rec = Record::GetInstance();
  const int id = EggId(type);
  if (id >= 0 && !rec.GetEggsID(id)) {
    rec.SetEggsID(id);
    GsMgr_ShowTipWithText("你拾取了一枚彩蛋!");
  } else {
    GsMgr_ShowTipWithText("你已经拥有该彩蛋。");
  }
  if (!text.empty()) {
    const RichText t = RichTextOfSegment(RichTextOutlined(
        RichTextSegment(text, 40, engine::Color3B{195, 0, 100}), engine::Color3B::White()));
    GameScene* scene = GsMgr::GetGameScene().get();
    auto map = scene ? scene->GetTmxLayer() : nullptr;
    GsMgr_ShowTip(t, map ? std::optional(map->ConvertToWorldSpace(at)) : std::nullopt);
  }
  Util_PlaySoundEffect(kTakeSound);
}

}  // namespace

// ---- battle layer callbacks ----

void Fruit_OnCreate(const native::FruitPtr& fruit) {
  engine::NodePtr sprite = fruit ? SpriteOf(*fruit) : nullptr;
  if (!sprite) {
    gamelog("Fruit_OnCreate: a pick-up without a model");
    return;
  }
  const std::string type = fruit->GetTypeName();
  bool touchHint = false;
  if (IsGiftBag(type)) {
    fruit->SetExtraArg(1, 0);
    sprite->SetScale(1.5f);
    if (auto glow = engine::Sprite::Create(g_UiKitPath + "tx_jl1.png")) {
      glow->SetName(kFruitGlowName);
      sprite->AddChild(glow, 0);
      // A quarter turn per second, repeated for as long as the glow exists.
      glow->RunAction(engine::RepeatForever::Create(engine::RotateBy::Create(1.f, 90.f)));
    }
    GameScene* scene = GsMgr::GetGameScene().get();
    // The touch hint is limited to the first four levels of chapter 1 at star 1.
    touchHint =
        scene && scene->GetChapterId() == 1 && scene->GetLevel() <= 4 && scene->GetStar() == 1;
  }
  // Read after the gift bag's enlargement, so the pop is relative to it: a bag swells from 1.5 to
  // 2.25 and settles back at 1.5.
  const float sx = sprite->GetScaleX(), sy = sprite->GetScaleY();
  // The sprite owns the action and the action owns this callback; a strong pointer inside it would
  // make the sprite keep itself alive.
  std::weak_ptr<engine::Node> weak = sprite;
  sprite->RunAction(engine::Sequence::Create(
      engine::ScaleTo::Create(0.2f, 1.5f * sx, sy),
      engine::ScaleTo::Create(0.1f, 1.5f * sx, 1.5f * sy), engine::ScaleTo::Create(0.3f, sx, sy),
      engine::CallFunc::Create([weak, touchHint] {
        auto s = weak.lock();
        if (!s || !touchHint) return;
        if (auto hint = native::Effect::Create("tutorial_touch2")) {
          hint->SetPosition(0, 50);
          hint->SetScale(0.65f);
          hint->SetName(kFruitTouchHintName);
          s->AddChild(hint, 1000);
        }
      })));
  Stat::GetInstance().OnGetFruit(type);
}

void Fruit_OnTime3(const native::FruitPtr& fruit) {
  // Twenty blinks in ten seconds, two per second.
  if (auto model = fruit ? fruit->GetModel() : nullptr)
    model->RunAction(engine::Blink::Create(10.f, 20));
}

void Fruit_OnTimeout(const native::FruitPtr& fruit) {
  // Slot 0 is 1 once the pick-up has been taken. Its flight must then finish, and Arrive does the
  // removal.
  if (!fruit || fruit->GetExtraArg(0) != 0) return;
  if (GameScene* scene = GsMgr::GetGameScene().get()) scene->RemoveObject(fruit);
}

// ---- taking ----

void Fruit_OnSelected(int fruitId) {
  GameObject* fruit = ObjMgr::GetInstance().GetObject(fruitId).get();
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!fruit || !scene || fruit->GetObjectType() != native::EGameObjectType::Fruit) {
    gamelog("Fruit_OnSelected: no pick-up #%d", fruitId);
    return;
  }
  // A second tap during the flight would start another one and grant the reward twice.
  if (g_FlyingFruit.count(fruitId)) {
    gamelog("Fruit_OnSelected: #%d is taken already", fruitId);
    return;
  }
  fruit->SetExtraArg(4, 0);
  const std::string type = fruit->GetTypeName();
  auto cfg = fruit->GetFruitConfig();
  const std::string text = cfg ? cfg->GetString("ShowText") : "";

  // Stays empty when the HUD widget or the hero cannot be found; the pick-up then flies up off its
  // place instead.
  std::optional<engine::Vec2> target;
  int heroId = 0;
  if (type == "Honey") {
    target = HudPointOnMap("Image_Down", "Image_Dian1");
  } else if (type == "AddTime") {
    // The time is added at once; the flight to the bar that follows is only for show.
    Boss_AddTime(g_AddTime);
    if (auto icon = Util::GetMoneyNode(ESaveNumType::AddTime, g_AddTime)) {
      if (auto map = scene->GetTmxLayer()) {
        const engine::Vec2 p = fruit->GetFixPosition();
        icon->SetPosition(p.x - 35, p.y + 35);
        map->AddChild(icon, 10000);
        Util_RunMoneyAction(icon);
      }
    }
    target = HudPointOnMap("Image_Up", "Hp");
  } else if (IsGiftBag(type)) {
    Monster_CancelAutoOpen();
    GameScene_SetPause(true);
    // The popup is given the pick-up itself, so the removal has to follow it.
    DialogBox_Gift(fruit, std::nullopt, !g_ShowFreeGift);
    RemoveFromBattle(fruitId);
    Util_PlaySoundEffect(kTakeSound);
    return;
  } else if (IsTryOut(type)) {
    Monster_CancelAutoOpen();
    CreateTryOutUI(*fruit);
    RemoveFromBattle(fruitId);
    Util_PlaySoundEffect(kTakeSound);
    return;
  } else if (IsHeroItem(type)) {
    FruitTarget found = Fruit_FindAnimal(*fruit);
    if (!found.anyHero) {
      GsMgr_ShowTipWithText("你还没有小伙伴");
      // Leaves before the pick-up is marked as taken, so it can be tapped again once there is a
      // hero.
      return;
    }
    heroId = found.heroId;
    if (GameObject* hero = ObjMgr::GetInstance().GetObject(heroId).get())
      target = hero->GetPosition();
  } else {
    TakeEgg(*fruit, text);
    return;
  }

  // From here on the timeout ignores the pick-up, and the map entry blocks further taps and
  // reserves a place with the hero.
  fruit->SetExtraArg(0, 1);
  g_FlyingFruit[fruitId] = FlyingFruit{heroId, type};
  engine::NodePtr sprite = SpriteOf(*fruit);
  if (!sprite) {
    // With no sprite no action would ever call Arrive, so it is called directly.
    Arrive(fruitId, type, heroId, text);
    return;
  }
  // Growing and shrinking take 1.3 s together, slightly longer than the 1.2 s curve started below,
  // so the reward comes after the item has reached its target.
  sprite->RunAction(engine::Sequence::Create(
      engine::ScaleBy::Create(0.3f, 2.f), engine::ScaleTo::Create(1.f, 0.f),
      engine::CallFunc::Create(
          [fruitId, type, heroId, text] { Arrive(fruitId, type, heroId, text); })));
  if (target) {
    engine::Vec2 d{target->x - fruit->GetPosition().x, target->y - fruit->GetPosition().y};
    // Replacing zero components keeps the length in FlightPath above 0 even when the pick-up lies
    // exactly on its target.
    if (d.x == 0) d.x = 2;
    if (d.y == 0) d.y = 2;
    sprite->RunAction(engine::BezierBy::Create(1.2f, FlightPath(d)));
  } else {
    sprite->RunAction(engine::MoveBy::Create(0.5f, {0, 800}));
  }
  Util_PlaySoundEffect(kTakeSound);
}

int Fruit_GetFlyingFruitCountToAnimal(int heroId, const std::optional<std::string>& type) {
  int n = 0;
  for (const auto& [id, flying] : g_FlyingFruit) {
    // An entry whose object has left the battle no longer reserves a place. Without a type, items
    // of all types are counted.
    if (flying.Animal != heroId || !ObjMgr::GetInstance().GetObject(id)) continue;
    if (!type || flying.Type == *type) ++n;
  }
  return n;
}

FruitTarget Fruit_FindAnimal(const GameObject& fruit) {
  FruitTarget out;
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return out;
  const std::string& type = fruit.GetTypeName();
  const engine::Vec2 at = fruit.GetPosition();
  // Also the limit of the search: a hero 10000 or more away is not chosen as the nearest.
  float best = 10000;
  int bestId = 0, lastId = 0;
  for (const auto& obj : scene->GetObjectTable(native::EGameObjectType::Tower)) {
    const native::Tower* tower = obj->GetTower();
    if (!tower || !tower->IsAnimal()) continue;
    out.anyHero = true;
    lastId = obj->GetObjectId();
    const engine::Vec2 p = obj->GetPosition();
    const float dist = std::hypot(p.x - at.x, p.y - at.y);
    if (dist >= best) continue;
    // Items in the air count as held. A hero with 3 pills and 1 on the way is at 4, so a further
    // pill goes to the next nearest hero with room.
    const int ofType = tower->GetFruitCount(type) + Fruit_GetFlyingFruitCountToAnimal(lastId, type);
    const int all = tower->GetTotalFruitCount() + Fruit_GetFlyingFruitCountToAnimal(lastId);
    if (ofType < g_MaxFruit && all < g_MaxTotalFruit) {
      best = dist;
      bestId = lastId;
    }
  }
  // If no hero has room, the last one in the table is taken, and the item flies there only to meet
  // the full message in Arrive. With no hero at all the id is 0.
  out.heroId = bestId ? bestId : lastId;
  return out;
}

void Fruit_AddTip(const GameObject& hero, const std::string& text) {
  gamelog("Fruit_AddTip(#%d, %s)", hero.GetObjectId(), text.c_str());
  engine::NodePtr sprite = SpriteOf(hero);
  if (!sprite) return;
  const RichText t = RichTextOfSegment(
      RichTextOutlined(RichTextSegment(text, 28, engine::Color3B::White()), kStrokeColour));
  engine::Vec2 p = sprite->ConvertToWorldSpace({0, 0});
  GsMgr_ShowTip(t, engine::Vec2{p.x, p.y + 40});
}

int Fruit_GetFlyingHoneyCount() {
  int n = 0;
  // Honey is saved only on arrival, so jars in flight have to be counted separately.
  for (const auto& [id, flying] : g_FlyingFruit)
    if (flying.Type == "Honey" && ObjMgr::GetInstance().GetObject(id)) ++n;
  return n;
}

int GetMaxHoney() { return g_MaxHoney + (Record::GetInstance().IsMoreHoney() ? 1 : 0); }

// ---- easter eggs ----

void Egg_Drop(const std::string& eggType, engine::Vec2 point) {
  if (!EggConfig.IsOpen) return;
  // The count goes up before the comparison, and only an exact match drops an egg. With thresholds
  // 10 and 30, the 10th and the 30th call for a type do so, and the calls between them do not.
  const int n = ++EggConfig.Counter[eggType];
  for (int threshold : EggConfig.Thresholds) {
    if (n != threshold) continue;
    GameScene* scene = GsMgr::GetGameScene().get();
    auto egg = native::Fruit::Create(eggType);
    if (!scene || !egg) return;
    egg->SetPosition(point);
    // The hit-point fields carry the drop point here, x as the current and y as the maximum value;
    // they are not health.
    egg->SetHP(point.x);
    egg->SetMaxHP(point.y);
    scene->AddObject(egg);
    return;
  }
}

// Only the counters start again; the open flag and the thresholds stay.
void SetEggConfig() { EggConfig.Counter.clear(); }

// Unlike SetEggConfig, this also drops the egg settings and the flights. An Arrive that still runs
// later erases an absent id, which does nothing.
void Fruit_Reset() { g_State = {}; }

void Fruit_OnLoad() {
  // Without the enumerations the callbacks stay unregistered and the try-out state is not reset.
  if (!Load("Enum")) return;
  Load("DialogBox_Gift");  // a taken gift bag opens the drop-gift popup
  native::Callbacks& cb = native::GetCallbacks();
  cb.Fruit_OnCreate = Fruit_OnCreate;
  cb.Fruit_OnTime3 = Fruit_OnTime3;
  cb.Fruit_OnTimeout = Fruit_OnTimeout;
  TryOut_Reset();
}
