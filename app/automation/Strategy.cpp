#include "automation/Strategy.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <memory>
#include <typeinfo>
#include <unordered_map>

#include "Enum.h"
#include "Fort.h"
#include "GameInterface.h"
#include "GameScene.h"
#include "Quest.h"
#include "Record.h"
#include "Tower.h"
#include "Tutorial.h"
#include "Ui/LevelSceneUI.h"
#include "Util.h"
#include "automation/ScriptRunner.h"
#include "native/Building.h"
#include "native/ConfigTrees.h"
#include "native/GameObject.h"
#include "native/GameScene.h"
#include "native/GsMgr.h"
#include "native/Level.h"
#include "native/Model.h"
#include "native/MonsterCreater.h"
#include "native/ObjMgr.h"
#include "native/TileMap.h"
#include "native/Tower.h"
#include "ui/Widget.h"

namespace automation {

namespace {

constexpr float kTile = 70;
// Design px between a touch and anything else that would take it.
constexpr float kFingerMargin = 15;
// Seconds of battle time between two looks, and between two spending turns.
constexpr double kLookEvery = 1.0 / 6;
constexpr double kSpendEvery = 5;
// Moves of one spending turn at most.
constexpr int kSpendMovesPerTurn = 12;
// The value of a build or upgrade that the goal asks for and that adds no damage (a money box):
// above anything that adds damage.
constexpr float kWantedValue = 1000;
// Towers that stand before what the goal asks for is bought first (and the money saved for it).
constexpr int kGuardsFirst = 2;
// What a place is counted to cost when towers are few: builds come before upgrades until every
// allowed tower stands.
constexpr float kSlotCost = 10;
// Seconds before an upgrade that did not happen is tried again.
constexpr double kRetryUpgradeAfter = 10;
// Seconds after a monster reached the home during which no money is saved for the goal.
constexpr double kCalmAfterLeak = 30;

using native::EGameObjectType;
using native::GameObjectPtr;

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
  char line[256];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  return line;
}

bool IsNet(const std::string& name) { return name == "Net" || name == "Net2"; }

bool Visible(const native::GameObject& o) {
  const native::ModelPtr model = o.GetModel();
  return !model || model->IsVisible();
}

struct RoadTile {
  engine::Vec2 at;
  float weight = 1;
};

// The tiles of the monsters' roads. A tile below a monster-maker point of a fort level counts once
// more for each maker point above it: the makers' monsters walk it too.
std::vector<RoadTile> RoadOf(native::GameScene& scene) {
  std::vector<RoadTile> road;
  for (int p = 0; p < scene.GetWayPathCount(); ++p) {
    const native::WayPath* path = scene.GetWayPath(p);
    if (!path) continue;
    const std::vector<native::Tile>& tiles = path->GetTiles();
    std::vector<float> weight(tiles.size(), 1.0f);
    for (int i = 0; i < scene.GetMonsterCreaterPointCount(); ++i) {
      const std::optional<engine::Vec2> maker = scene.GetMonsterCreaterPoint(i);
      const std::optional<native::Tile> tile =
          maker ? scene.GetTilePosByPoint(*maker) : std::nullopt;
      auto at = tile ? std::find(tiles.begin(), tiles.end(), *tile) : tiles.end();
      for (auto k = at; k != tiles.end(); ++k) weight[static_cast<size_t>(k - tiles.begin())] += 1;
    }
    for (size_t k = 0; k < tiles.size(); ++k)
      road.push_back({scene.GetPointByTilePos(tiles[k]), weight[k]});
  }
  return road;
}

// Road in range of a point, in tiles of road (weighted).
float RoadNear(const std::vector<RoadTile>& road, engine::Vec2 at, float range) {
  float n = 0;
  for (const RoadTile& t : road)
    if (t.at.Distance(at) <= range) n += t.weight;
  return n;
}

// Road in range of a point, in pixels of road (weighted), from its RoadNear: the fort counts as
// three tiles of road once enough towers stand.
float Covered(float roadNear, const SpendRules& rules, int standing, engine::Vec2 at, float range) {
  float n = roadNear;
  if (rules.fort && standing >= rules.fortAfter && rules.fort->Distance(at) <= range + kTile / 2)
    n += 3;
  return n * kTile;
}

struct TowerCount {
  struct OfType {
    const std::string* type;  // the towers' own name (valid while the look lasts)
    int all = 0;              // non-hero towers of the type
    int top = 0;              // of which at level 3
  };
  int standing = 0;  // non-hero towers
  std::vector<OfType> byType;

  const OfType* Find(const std::string& type) const {
    for (const OfType& t : byType)
      if (*t.type == type) return &t;
    return nullptr;
  }
  int Of(const std::string& type) const {
    const OfType* t = Find(type);
    return t ? t->all : 0;
  }
  int TopOf(const std::string& type) const {
    const OfType* t = Find(type);
    return t ? t->top : 0;
  }
};

void CountTowers(native::GameScene& scene, TowerCount& c) {
  c.standing = 0;
  c.byType.clear();
  for (const GameObjectPtr& o : scene.TableRef(EGameObjectType::Tower)) {
    const native::Tower* t = o->GetTower();
    if (!t || t->IsAnimal()) continue;
    ++c.standing;
    const std::string& type = t->GetTowerType();
    auto it = std::find_if(c.byType.begin(), c.byType.end(),
                           [&](const TowerCount::OfType& k) { return *k.type == type; });
    if (it == c.byType.end()) it = c.byType.insert(it, {&type});
    ++it->all;
    if (t->GetLevel() >= 3) ++it->top;
  }
}

// The goal asks for one more tower of `type` (a top-level tower, or a tower whose kills count).
bool BuildWanted(const GoalRules& goal, const TowerCount& c, const std::string& type) {
  if (c.standing < kGuardsFirst) return false;
  const int have = c.Of(type);
  if (auto it = goal.topLevelWanted.find(type);
      it != goal.topLevelWanted.end() && have < it->second)
    return true;
  return goal.killsWanted.count(type) && have < 2;
}

// The goal asks for this type at a higher level (until enough stand at the top level).
bool UpgradeWanted(const GoalRules& goal, const TowerCount& c, const std::string& type) {
  if (c.standing < kGuardsFirst) return false;
  auto it = goal.topLevelWanted.find(type);
  return it != goal.topLevelWanted.end() && c.TopOf(type) < it->second;
}

// What an obstacle may release when it falls: one draw per spawn spec ("Type,Level,Weight#..."),
// each the list of the spec's types.
std::vector<std::vector<std::string>> ReleasesOf(const native::Building& b) {
  std::vector<std::vector<std::string>> out;
  const int tiles = b.GetWidthInTiles() * b.GetHeightInTiles();
  std::vector<std::string> keys;
  if (tiles <= 1)
    keys.push_back(b.GetExtraPropertyString("Tower").empty() ? "Tower1" : "Tower");
  else
    for (int k = 1; k <= tiles; ++k) keys.push_back("Tower" + std::to_string(k));
  for (const std::string& key : keys) {
    std::vector<std::string> types;
    for (const std::string& entry : Util::SplitString(b.GetExtraPropertyString(key), "#")) {
      std::vector<std::string> fields = Util::SplitString(entry, ",");
      if (fields.size() >= 3) types.push_back(fields[0]);
    }
    if (!types.empty()) out.push_back(types);
  }
  return out;
}

// A monster on the map and shown, as the player sees it at a look.
struct SeenMonster {
  const native::GameObject* object;
  engine::Vec2 at;
  bool shielded;  // a shield keeps the towers off it (else the towers may shoot it)
};

// An obstacle that the towers may shoot down, as the player sees it at a look.
struct Obstacle {
  const native::GameObject* object = nullptr;
  bool wanted = false;   // the goal asks for it (its kind, or what it may release)
  bool inReach = false;  // an enabled tower that shoots reaches it
  int towerReleases = 0;
  std::optional<bool> touchable;  // a finger can tap it (asked when a move needs it)
};

}  // namespace

struct StrategyMemo {
  // The battle it is of (a scene freed and another made at its address is another battle).
  const native::GameScene* scene = nullptr;
  std::weak_ptr<const engine::Node> sceneOwner;
  bool Of(const native::GameScene& s) const {
    const std::weak_ptr<const engine::Node> owner = s.weak_from_this();
    return scene == &s && !owner.owner_before(sceneOwner) && !sceneOwner.owner_before(owner);
  }

  // The monsters' road (the level's paths never change in a battle).
  bool roadRead = false;
  std::vector<RoadTile> road;
  // RoadNear at each tile's centre (y * width + x), by range; NaN where not yet worked out.
  std::unordered_map<float, std::vector<float>> roadNearTile;

  // Tower figures by type and level (index level - 1), and whether a type is a hero, read from
  // `towerTree`.
  native::ConfigNodePtr towerTree;
  std::unordered_map<std::string, bool> heroTypes;
  // The reach of the hero's skill by the hero's type and level (the last asked).
  std::string reachType;
  int reachLevel = 0;
  float reach = 0;
  float HeroReach(const native::Tower& hero) {
    if (reachLevel != hero.GetLevel() || reachType != hero.GetTowerType() || reachLevel == 0) {
      reach = hero.GetSkillLevelPropertyFloat("AOERange");
      reachType = hero.GetTowerType();
      reachLevel = hero.GetLevel();
    }
    return reach;
  }
  bool IsHeroType(const std::string& type) {
    auto it = heroTypes.find(type);
    if (it == heroTypes.end()) it = heroTypes.emplace(type, Tower_IsAnimal(type)).first;
    return it->second;
  }
  std::unordered_map<std::string, std::vector<std::optional<TowerFigures>>> figures;

  // What the player needs to know of an object of the building table, read once per object: its
  // kind and type never change, and a building's properties are set before it joins the map.
  struct Release {
    std::string type;
    bool tower = false;
    bool honey = false;
  };
  struct Facts {
    std::weak_ptr<native::GameObject> owner;  // the object they were read from
    const native::Building* building = nullptr;
    bool fortOrNet = false;
    // What it may release when it falls: one draw per spawn spec, each the spec's types.
    std::vector<std::vector<Release>> draws;
    int towers = 0;  // the towers it may release at most
  };
  std::unordered_map<int, Facts> facts;  // by object id

  const Facts& FactsOf(const GameObjectPtr& o) {
    Facts& f = facts[o->GetObjectId()];
    const std::weak_ptr<native::GameObject>& owner = f.owner;
    if (!owner.owner_before(o) && !o.owner_before(owner) && !owner.expired()) return f;
    f = Facts();
    f.owner = o;
    f.building = dynamic_cast<const native::Building*>(o.get());
    if (!f.building) return f;
    f.fortOrNet = o->GetTypeName() == "Fort" || IsNet(o->GetTypeName());
    for (std::vector<std::string>& spec : automation::ReleasesOf(*f.building)) {
      std::vector<Release> draw;
      for (std::string& type : spec) {
        const bool tower = native::Tower::IsTower(type);
        const bool honey = type == "Honey";
        draw.push_back({std::move(type), tower, honey});
      }
      f.towers += std::any_of(draw.begin(), draw.end(), [](const Release& d) { return d.tower; });
      f.draws.push_back(std::move(draw));
    }
    return f;
  }

  // Storage that each look fills anew (one look at a time), kept for its capacity.
  struct Buffers {
    TowerCount count;
    std::vector<std::pair<engine::Vec2, float>> guns;
    std::vector<signed char> gunBusy;  // per gun: a monster in its reach (-1: not yet asked)
    std::vector<SeenMonster> monsters;
    std::vector<Obstacle> obstacles;
  } buffers;

  TowerFigures Figures(const std::string& type, int level) {
    if (level < 1 || level > 64) return TowerFiguresOf(type, level);
    std::vector<std::optional<TowerFigures>>& levels = figures[type];
    if (levels.size() < static_cast<size_t>(level)) levels.resize(static_cast<size_t>(level));
    std::optional<TowerFigures>& f = levels[static_cast<size_t>(level - 1)];
    if (!f) f = TowerFiguresOf(type, level);
    return *f;
  }

  const std::vector<RoadTile>& Road(native::GameScene& s) {
    if (!roadRead) {
      road = RoadOf(s);
      roadRead = true;
    }
    return road;
  }

  // RoadNear at the tiles' centres for `range`, by tile index (y * width + x), NaN where not yet
  // worked out; null for a range that is no number.
  std::vector<float>* RoadNearTiles(native::GameScene& s, float range) {
    if (std::isnan(range)) return nullptr;
    std::vector<float>& near = roadNearTile[range];
    if (near.empty()) {
      const engine::Size size = s.GetMapSize();
      near.assign(static_cast<size_t>(std::max(0, static_cast<int>(size.width)) *
                                      std::max(0, static_cast<int>(size.height))),
                  std::nanf(""));
    }
    return &near;
  }
};

struct Look {
  Look(native::GameScene& s, StrategyMemo& m) : scene(s), memo(m), bufs(m.buffers) {}

  native::GameScene& scene;
  StrategyMemo& memo;

  const TowerCount& Count() {
    if (!countRead) {
      countRead = true;
      CountTowers(scene, bufs.count);
    }
    return bufs.count;
  }
  // Enabled towers that shoot: place, range.
  const std::vector<std::pair<engine::Vec2, float>>& Guns() {
    if (!gunsRead) {
      gunsRead = true;
      bufs.guns.clear();
      for (const GameObjectPtr& o : scene.TableRef(EGameObjectType::Tower))
        if (const native::Tower* t = o->GetTower(); t && t->IsEnable())
          if (const float range = t->GetRange(); range > 0)
            bufs.guns.emplace_back(o->GetPosition(), range);
      bufs.gunBusy.assign(bufs.guns.size(), -1);
    }
    return bufs.guns;
  }
  // Whether a monster that may be shot is in the reach of gun `g`.
  bool GunBusy(size_t g) {
    signed char& busy = bufs.gunBusy[g];
    if (busy < 0) {
      const auto& [gun, range] = bufs.guns[g];
      busy = 0;
      for (const SeenMonster& m : Monsters())
        if (!m.shielded && gun.Distance(m.at) <= range) {
          busy = 1;
          break;
        }
    }
    return busy != 0;
  }
  // The monsters on the map and shown, in the table's order.
  const std::vector<SeenMonster>& Monsters() {
    if (!monstersRead) {
      monstersRead = true;
      bufs.monsters.clear();
      for (const GameObjectPtr& m : scene.TableRef(EGameObjectType::Monster))
        if (!m->IsRemoved() && m->IsOnMap() && Visible(*m))
          bufs.monsters.push_back({m.get(), m->GetPosition(), m->HasBuff(EBuffType::CantBeAttack)});
    }
    return bufs.monsters;
  }
  // The hero: the first tower of a hero type (as GameScene_GetAnimalTower finds it).
  native::Tower* Hero() {
    if (!hero) {
      hero = nullptr;
      if (native::GsMgr::GetGameScene().get() != &scene) {
        hero = GameScene_GetAnimalTower();
      } else {
        for (const GameObjectPtr& o : scene.TableRef(EGameObjectType::Tower))
          if (native::Tower* t = o->GetTower(); t && memo.IsHeroType(t->GetTowerType())) {
            hero = t;
            break;
          }
      }
    }
    return *hero;
  }
  std::vector<Obstacle>& Obstacles(const GoalRules& goal);
  bool TouchableNow(Obstacle& o) {
    if (!o.touchable) o.touchable = Touchable(scene, o.object->GetPosition());
    return *o.touchable;
  }

 private:
  StrategyMemo::Buffers& bufs;
  bool countRead = false, gunsRead = false, monstersRead = false, obstaclesRead = false;
  std::optional<native::Tower*> hero;
};

namespace {

// The towers that the towers' chosen target, an obstacle, may still release.
int PendingReleases(Look& look) {
  const GameObjectPtr o = native::ObjMgr::GetInstance().GetObject(look.scene.GetSelectTargetId());
  return o ? look.memo.FactsOf(o).towers : 0;
}

}  // namespace

// The obstacles that may fall without breaking the goal's conditions: not the fort or a net, not
// a kind the goal keeps, and releasing nothing that would break a tower limit. Worked out once per
// look (the goal is read once per look).
std::vector<Obstacle>& Look::Obstacles(const GoalRules& goal) {
  std::vector<Obstacle>& obstacles = bufs.obstacles;
  if (obstaclesRead) return obstacles;
  obstaclesRead = true;
  obstacles.clear();
  const auto& g = Guns();
  for (const GameObjectPtr& o : scene.TableRef(EGameObjectType::Building)) {
    const StrategyMemo::Facts& r = memo.FactsOf(o);
    const native::Building* b = r.building;
    if (!b || b->GetHP() <= 0 || b->HasBuff(EBuffType::CantBeAttack)) continue;
    const std::string& type = b->GetTypeName();
    if (r.fortOrNet || goal.keepObstacles.count(type)) continue;
    Obstacle ob;
    ob.object = b;
    ob.wanted = goal.allObstacles || goal.obstaclesWanted.count(type);
    // Every tower it may release counts against the limits, as if all were drawn.
    ob.towerReleases = r.towers;
    bool allowed = true;
    for (const std::vector<StrategyMemo::Release>& draw : r.draws)
      for (const StrategyMemo::Release& d : draw) {
        if (d.tower) {
          const TowerCount& c = Count();
          allowed = allowed && goal.MayAdd(d.type, c.standing + r.towers - 1, c.Of(d.type));
          ob.wanted = ob.wanted || goal.anyTowerRelease || goal.releasesWanted.count(d.type);
        } else {
          ob.wanted = ob.wanted || goal.releasesWanted.count(d.type) || (goal.anyFruit && !d.honey);
        }
      }
    if (!allowed) continue;
    for (const auto& [at, range] : g)
      ob.inReach = ob.inReach || at.Distance(b->GetPosition()) <= range;
    obstacles.push_back(ob);
  }
  return obstacles;
}

namespace {}  // namespace

TowerFigures TowerFiguresOf(const std::string& type, int level) {
  TowerFigures f;
  auto tree = native::ConfigTrees::GetInstance().GetTowerTree();
  auto cfg = tree ? tree->GetChildByName(type) : nullptr;
  auto l = cfg && level >= 1 ? cfg->GetChildByIndex("Levels", level - 1) : nullptr;
  if (!l) return f;
  f.money = l->GetInt("Money");
  f.range = l->GetFloat("Range");
  const float cd = l->GetFloat("AttackCD");
  f.dps = cd > 0 ? l->GetFloat("Damage") / cd : 0;
  return f;
}

int MoveFrames(Move::Kind kind) {
  switch (kind) {
    case Move::Kind::Build:
      return kTouchFrames + kMenuSettleFrames + kTouchFrames + kMenuGoneFrames;
    case Move::Kind::Upgrade:
      return kSlideFrames + kTapFrames - kTouchFrames;
    default:
      return kTapFrames;
  }
}

int MoveLeadFrames(Move::Kind kind) {
  switch (kind) {
    case Move::Kind::Build:
      return kTouchFrames + kMenuSettleFrames + kTouchFrames - 1;
    case Move::Kind::Upgrade:
      return kSlideFrames - 1;
    case Move::Kind::UseSkill:
      return kTouchFrames - 1;
    default:
      return 0;
  }
}

bool GoalRules::MayAdd(const std::string& type, int standing, int ofType) const {
  if (maxTowers && standing + 1 > *maxTowers) return false;
  if (auto it = typeLimit.find(type); it != typeLimit.end() && ofType + 1 > it->second)
    return false;
  return true;
}

GoalRules ReadGoalRules() {
  GoalRules g;
  auto keepMin = [](std::map<std::string, int>& m, const std::string& k, int v) {
    auto it = m.find(k);
    if (it == m.end() || v < it->second) m[k] = v;
  };
  for (const QuestRecord& r : Quest::GetInstance().m_Data) {
    if (r.State == EQuestState::Failed || r.State == EQuestState::Broken) continue;
    const bool running = r.State == EQuestState::Running;
    if (running && !Quest_IsBan(r.Type) && r.Type != EQuest::FullHP) g.targetsPending = true;
    const int count = static_cast<int>(r.Count());
    switch (r.Type) {
      case EQuest::BuildTowerMost:
        if (!g.maxTowers || count < *g.maxTowers) g.maxTowers = count;
        break;
      case EQuest::BuildTowerLimit:
        keepMin(g.typeLimit, r.Text(0), count);
        break;
      case EQuest::NoBuildTower:
        keepMin(g.typeLimit, r.Text(0), 0);
        break;
      case EQuest::BuildTowerTopLevel:
        if (running) g.topLevelWanted[r.Text(0)] = count;
        break;
      case EQuest::KillMonsterByTower:
        if (running && !Tower_IsAnimal(r.Text(0))) g.killsWanted[r.Text(0)] = count;
        break;
      case EQuest::DestroyBuilding:
        if (running) g.obstaclesWanted.insert(r.Text(0));
        break;
      case EQuest::ClearAllBuilding:
        if (running) g.allObstacles = true;
        break;
      case EQuest::GetTowerFromBuilding:
      case EQuest::GetFruit:
        if (running) g.releasesWanted.insert(r.Text(0));
        break;
      case EQuest::FindTower:
        if (running) g.anyTowerRelease = true;
        break;
      case EQuest::GetFruitX:
        if (running) g.anyFruit = true;
        break;
      case EQuest::NoDestroyBuilding:
        g.keepObstacles.insert(r.Text(0));
        break;
      case EQuest::NoUseMoneyInTime:
        if (running && r.Time > 0) g.holdMoneyFor = r.Time;
        break;
      case EQuest::NoUseSkill:
        g.noSkill = true;
        break;
      case EQuest::FullHP:
        if (running) g.fullLife = true;
        break;
      default:
        break;
    }
  }
  return g;
}

// What a finger meets, taken once while the scene stands still (a strategy's look at a frame asks
// about hundreds of points): the HUD's touch-enabled widgets and the map's place on screen.
struct FingerView {
  struct Shield {
    engine::Transform toLocal;  // world to the widget's own space
    engine::Size size;
    // The widget's box in world space, widened by a finger's reach and some: a point outside it
    // cannot hit the widget.
    float minX, minY, maxX, maxY;
  };
  native::GameScene* scene = nullptr;
  bool taken = false;  // the widgets and the map were looked at
  std::vector<Shield> shields;
  std::optional<engine::Transform> mapToWorld;
};
namespace {

FingerView* g_fingerView = nullptr;

// The node as a widget, or null: what dynamic_cast answers, asked once per kind of node.
const ui::Widget* AsWidget(const engine::Node& n) {
  static std::vector<std::pair<const std::type_info*, bool>> kinds;
  const std::type_info* type = &typeid(n);
  for (const auto& [t, widget] : kinds)
    if (t == type) return widget ? static_cast<const ui::Widget*>(&n) : nullptr;
  const auto* w = dynamic_cast<const ui::Widget*>(&n);
  kinds.emplace_back(type, w != nullptr);
  return w;
}

// Calls `fn` on every visible touch-enabled widget of the HUD (its hidden parts skipped) until
// `fn` returns true; true when one did.
template <typename Fn>
bool AnyHudWidget(Fn&& fn) {
  const engine::NodePtr hud = LevelSceneUI::Get();
  if (!hud) return false;
  // Nothing changes the tree during the walk: plain pointers are enough.
  static std::vector<const engine::Node*> spare;
  std::vector<const engine::Node*> todo;
  todo.swap(spare);
  todo.clear();
  todo.push_back(hud.get());
  bool hit = false;
  while (!todo.empty() && !hit) {
    const engine::Node* n = todo.back();
    todo.pop_back();
    if (!n->IsVisible()) continue;
    if (const ui::Widget* w = AsWidget(*n); w && w->IsTouchEnabled() && fn(*w)) hit = true;
    for (const engine::NodePtr& c : n->GetChildren()) todo.push_back(c.get());
  }
  todo.swap(spare);
  return hit;
}

constexpr engine::Vec2 kFingerSpots[] = {
    {0, 0}, {kFingerMargin, 0}, {-kFingerMargin, 0}, {0, kFingerMargin}, {0, -kFingerMargin}};
// How far beyond a widget's world box a point is still tested exactly: the finger's reach, and
// room for the rounding of the inverse transform.
constexpr float kShieldSlack = kFingerMargin + 4;

}  // namespace

FingerViewScope::FingerViewScope(native::GameScene& scene) : outer_(g_fingerView) {
  view_ = new FingerView();
  view_->scene = &scene;
  g_fingerView = view_;
}

FingerViewScope::~FingerViewScope() {
  g_fingerView = outer_;
  delete view_;
}

namespace {

// The view of the scope, looked at on its first question.
FingerView* CurrentFingerView() {
  FingerView* view = g_fingerView;
  if (!view || view->taken) return view;
  view->taken = true;
  AnyHudWidget([view](const ui::Widget& w) {
    // The same test as Widget::HitTest, with the transform worked out once.
    const engine::Transform t = w.NodeToWorldTransform();
    if (t.a * t.d - t.b * t.c != 0) {
      const engine::Size size = w.GetContentSize();
      FingerView::Shield sh{t.Inverse(), size, 0, 0, 0, 0};
      const engine::Vec2 corners[] = {t.Apply({0, 0}), t.Apply({size.width, 0}),
                                      t.Apply({0, size.height}),
                                      t.Apply({size.width, size.height})};
      sh.minX = sh.maxX = corners[0].x;
      sh.minY = sh.maxY = corners[0].y;
      for (const engine::Vec2& c : corners) {
        sh.minX = std::min(sh.minX, c.x);
        sh.maxX = std::max(sh.maxX, c.x);
        sh.minY = std::min(sh.minY, c.y);
        sh.maxY = std::max(sh.maxY, c.y);
      }
      sh.minX -= kShieldSlack;
      sh.minY -= kShieldSlack;
      sh.maxX += kShieldSlack;
      sh.maxY += kShieldSlack;
      view->shields.push_back(sh);
    }
    return false;
  });
  if (const auto map = view->scene->GetTmxLayer()) view->mapToWorld = map->NodeToWorldTransform();
  return view;
}

}  // namespace

bool FingerFree(engine::Vec2 world) {
  const engine::Vec2 s = WorldToScript(world);
  if (s.x < kFingerMargin || s.x > kDesignWidth - kFingerMargin || s.y < kFingerMargin ||
      s.y > kDesignHeight - kFingerMargin)
    return false;
  // The HUD's buttons and panels take a touch before the map: keep a finger's width off them.
  if (const FingerView* view = CurrentFingerView()) {
    for (const FingerView::Shield& sh : view->shields) {
      // Written so that a box of NaNs tests exactly.
      if (world.x < sh.minX || world.x > sh.maxX || world.y < sh.minY || world.y > sh.maxY)
        continue;
      for (const engine::Vec2 d : kFingerSpots)
        if (engine::Rect(0, 0, sh.size.width, sh.size.height).Contains(sh.toLocal.Apply(world + d)))
          return false;
    }
    return true;
  }
  return !AnyHudWidget([world](const ui::Widget& w) {
    for (const engine::Vec2 d : kFingerSpots)
      if (w.HitTest(world + d)) return true;
    return false;
  });
}

bool Touchable(native::GameScene& scene, engine::Vec2 mapPoint) {
  if (const FingerView* view = CurrentFingerView())
    return view->mapToWorld && FingerFree(view->mapToWorld->Apply(mapPoint));
  const auto map = scene.GetTmxLayer();
  return map && FingerFree(map->ConvertToWorldSpace(mapPoint));
}

namespace {

// `alsoAvoid`, when given, answers more tiles to avoid; it is asked only when a build is judged.
std::optional<Move> ChooseSpendIn(
    Look& look, const SpendRules& rules,
    const std::function<const std::vector<native::Tile>&()>* alsoAvoid = nullptr) {
  native::GameScene& scene = look.scene;
  StrategyMemo& memo = look.memo;
  std::optional<Move> best;
  const int money = scene.GetMoney();
  const std::vector<GameObjectPtr>& towers = scene.TableRef(EGameObjectType::Tower);
  const TowerCount& count = look.Count();
  const GoalRules& goal = rules.goal;
  // Towers that the obstacle being shot may release count as standing already.
  const int pending = PendingReleases(look);
  auto consider = [&](Move c) {
    if (c.value > 0 && (!best || c.value > best->value)) best = std::move(c);
  };

  const std::vector<RoadTile>& road = memo.Road(scene);
  const engine::Size size = scene.GetMapSize();
  // What the goal asks for comes first: the money is saved for it while it is short (unless the
  // road needs it).
  std::optional<int> wantedCost;
  auto want = [&](int cost) {
    if (cost > 0 && (!wantedCost || cost < *wantedCost)) wantedCost = cost;
  };
  for (const std::string& type : rules.offered) {
    const TowerFigures f = memo.Figures(type, 1);
    if (!goal.MayAdd(type, count.standing + pending, count.Of(type))) continue;
    if (BuildWanted(goal, count, type) ||
        (!rules.reachFor.empty() && f.dps > 0 && count.standing >= kGuardsFirst))
      want(f.money);
  }
  for (const auto& o : towers)
    if (const native::Tower* t = o->GetTower(); t && !t->IsAnimal() && t->IsEnable() &&
                                                t->GetLevel() < rules.topLevel &&
                                                UpgradeWanted(goal, count, t->GetTowerType()))
      want(memo.Figures(t->GetTowerType(), t->GetLevel() + 1).money);
  if (rules.mayWaitForWanted && wantedCost && *wantedCost > money) return std::nullopt;
  // The free tiles that may be built on, in the order they are judged.
  struct FreeTile {
    native::Tile tile;
    int index;
    engine::Vec2 at;
  };
  std::vector<FreeTile> free;
  bool freeRead = false;
  for (const std::string& type : rules.offered) {
    const TowerFigures f = memo.Figures(type, 1);
    if (f.money <= 0 || f.money > money) continue;
    if (!goal.MayAdd(type, count.standing + pending, count.Of(type))) continue;
    const bool wanted = BuildWanted(goal, count, type);
    // A tower that adds no damage is bought only when the goal asks for it.
    const bool shoots = f.dps > 0;
    if (!shoots && !wanted) continue;
    // With few towers allowed, a place is worth what the tower does there at its top level,
    // whatever it costs: the money left goes into upgrades.
    const TowerFigures judged = goal.maxTowers && shoots ? memo.Figures(type, 3) : f;
    const float judgedCost = goal.maxTowers ? kSlotCost : static_cast<float>(f.money);
    if (!freeRead) {
      freeRead = true;
      const std::vector<native::Tile>* more = alsoAvoid ? &(*alsoAvoid)() : nullptr;
      for (int y = 0; y < static_cast<int>(size.height); ++y)
        for (int x = 0; x < static_cast<int>(size.width); ++x) {
          const native::Tile tile{x, y};
          if (scene.GetPhyPropAt(tile) != 0) continue;
          if (std::find(rules.avoid.begin(), rules.avoid.end(), tile) != rules.avoid.end())
            continue;
          if (more && std::find(more->begin(), more->end(), tile) != more->end()) continue;
          free.push_back(
              {tile, y * static_cast<int>(size.width) + x, scene.GetPointByTilePos(tile)});
        }
    }
    const bool killsWanted = goal.killsWanted.count(type) != 0;
    std::vector<float>* near = memo.RoadNearTiles(scene, judged.range);
    for (const FreeTile& ft : free) {
      const engine::Vec2 at = ft.at;
      float roadNear;
      if (near && static_cast<size_t>(ft.index) < near->size()) {
        float& n = (*near)[static_cast<size_t>(ft.index)];
        if (std::isnan(n)) n = RoadNear(road, at, judged.range);
        roadNear = n;
      } else {
        roadNear = RoadNear(road, at, judged.range);
      }
      const float covered = Covered(roadNear, rules, count.standing, at, judged.range);
      // A tower that does not shoot takes the place that guards the least road.
      float value =
          shoots ? judged.dps * covered / static_cast<float>(judgedCost) : -covered / 1000;
      bool reaches = false;
      for (const engine::Vec2& o : rules.reachFor) reaches = reaches || o.Distance(at) <= f.range;
      if (killsWanted) value *= 3;
      if (wanted || (shoots && reaches && count.standing >= kGuardsFirst)) value += kWantedValue;
      if (!(value > 0 && (!best || value > best->value))) continue;
      Move c;
      c.kind = Move::Kind::Build;
      c.type = type;
      c.at = at;
      c.cost = f.money;
      c.value = value;
      consider(std::move(c));
    }
  }
  for (const auto& o : towers) {
    const native::Tower* t = o->GetTower();
    if (!t || t->IsAnimal() || !t->IsEnable() || t->GetLevel() >= rules.topLevel ||
        rules.noUpgrade.count(o->GetObjectId()) || !Touchable(scene, o->GetPosition()))
      continue;
    const TowerFigures now = memo.Figures(t->GetTowerType(), t->GetLevel()),
                       next = memo.Figures(t->GetTowerType(), t->GetLevel() + 1);
    if (next.money <= 0 || next.money > money) continue;
    const bool wanted = UpgradeWanted(goal, count, t->GetTowerType());
    if (next.dps <= 0 && !wanted) continue;
    Move c;
    c.kind = Move::Kind::Upgrade;
    c.type = t->GetTowerType();
    c.at = o->GetPosition();
    c.objectId = o->GetObjectId();
    c.cost = next.money;
    c.value = (next.dps * Covered(RoadNear(road, c.at, next.range), rules, count.standing, c.at,
                                  next.range) -
               now.dps * Covered(RoadNear(road, c.at, now.range), rules, count.standing, c.at,
                                 now.range)) /
              static_cast<float>(next.money);
    if (goal.killsWanted.count(c.type)) c.value *= 3;
    if (wanted) c.value += kWantedValue;
    consider(std::move(c));
  }
  return best;
}

}  // namespace

std::optional<Move> ChooseSpend(native::GameScene& scene, const SpendRules& rules) {
  StrategyMemo memo;
  memo.scene = &scene;
  Look look{scene, memo};
  return ChooseSpendIn(look, rules);
}

std::vector<ObstacleSight> SeeObstacles(native::GameScene& scene, const GoalRules& goal) {
  StrategyMemo memo;
  memo.scene = &scene;
  Look look{scene, memo};
  std::vector<ObstacleSight> out;
  for (const Obstacle& o : look.Obstacles(goal))
    out.push_back({o.object->GetObjectId(), o.wanted, o.inReach, o.towerReleases});
  return out;
}

std::vector<ObstacleSight> Strategy::SeeObstacles(native::GameScene& scene, const GoalRules& goal) {
  Look look{scene, Memo(scene)};
  std::vector<ObstacleSight> out;
  for (const Obstacle& o : look.Obstacles(goal))
    out.push_back({o.object->GetObjectId(), o.wanted, o.inReach, o.towerReleases});
  return out;
}

StrategyMemo& Strategy::Memo(native::GameScene& scene) {
  if (!memo_ || !memo_->Of(scene)) {
    memo_ = std::make_shared<StrategyMemo>();
    memo_->scene = &scene;
    memo_->sceneOwner = scene.weak_from_this();
  }
  // The towers' figures are read again when the configuration was read again.
  native::ConfigNodePtr tree = native::ConfigTrees::GetInstance().GetTowerTree();
  if (tree != memo_->towerTree) {
    memo_->figures.clear();
    memo_->heroTypes.clear();
    memo_->reachLevel = 0;
    memo_->towerTree = std::move(tree);
  }
  return *memo_;
}

void Strategy::Begin(native::GameScene& scene) {
  *this = Strategy();
  if (scene.GetStar() == 1)
    if (auto data = scene.GetLevelData())
      for (int i = 0, n = data->GetArrayCount("Tutorial"); i < n; ++i)
        guided_ = guided_ || data->GetStringFromArray("Tutorial", i) == "Build";
  if (guided_) note_ = "battle: the money waits for the first build's lesson";
}

bool Strategy::Recently(int objectId, double now, double seconds) const {
  auto it = touched_.find(objectId);
  return it != touched_.end() && now - it->second < seconds;
}

std::string Strategy::TakeNote() {
  std::string n;
  n.swap(note_);
  return n;
}

std::optional<Move> Strategy::Next(native::GameScene& scene) {
  // While a tutorial is current its overlay takes every touch: the player answers it first.
  const bool running = scene.IsBattleRunning() && !scene.IsCountDown() && scene.GetResult() == 0 &&
                       !scene.IsPause() && g_CurTutorial == nullptr;
  // A player being shown round keeps the money for the first build's lesson until it is over,
  // or until it did not come in the first wave.
  if (guided_ && (Record::GetInstance().TutorialHasFinished("Build", false) ||
                  (scene.GetMonsterCreater() && scene.GetMonsterCreater()->GetCurRound() >= 2)))
    guided_ = false;
  if (!running || guided_) {
    looking_ = false;
    return std::nullopt;
  }
  const double now = scene.GetRunningTime();
  if (lastLife_ && scene.GetLife() < *lastLife_) lastLeak_ = now;
  lastLife_ = scene.GetLife();
  if (!looking_) {
    if (now < nextLook_) return std::nullopt;
    looking_ = true;
  }
  const GoalRules goal = ReadGoalRules();
  // Nothing below changes the scene: what a finger meets is looked at once, and what the tactics
  // share (the towers, the obstacles) is worked out once.
  const FingerViewScope fingers(scene);
  Look look{scene, Memo(scene)};
  std::optional<Move> m = ShieldMove(look, now);
  if (!m) m = PickupMove(look, now);
  if (!m) m = SkillMove(look, goal);
  if (!m) m = NetMove(look, now);
  if (!m) m = FortMove(look, goal, now);
  if (!m) m = ObstacleMove(look, goal, now);
  if (!m) m = SpendMove(look, goal, now);
  if (!m) {
    looking_ = false;
    nextLook_ = now + kLookEvery;
    return std::nullopt;
  }
  if (m->objectId > 0) touched_[m->objectId] = now;
  return m;
}

std::optional<Move> Strategy::ShieldMove(Look& look, double now) {
  native::GameScene& scene = look.scene;
  std::optional<Move> out;
  for (const SeenMonster& lm : look.Monsters()) {
    if (!lm.shielded) continue;
    const native::GameObject* m = lm.object;
    if (Recently(m->GetObjectId(), now, 0.5) || !Touchable(scene, lm.at)) continue;
    const bool boss = m->GetTypeName() == "BossRastok";
    if (out && !boss) continue;
    Move c;
    c.kind = Move::Kind::BreakShield;
    c.type = m->GetTypeName();
    c.at = lm.at;
    c.objectId = m->GetObjectId();
    c.why = "break the shield of " + c.type;
    out = c;
    if (boss) break;
  }
  return out;
}

std::optional<Move> Strategy::PickupMove(Look& look, double now) {
  native::GameScene& scene = look.scene;
  for (const GameObjectPtr& o : scene.TableRef(EGameObjectType::Object)) {
    if (o->GetObjectType() != EGameObjectType::Fruit || o->IsRemoved() || !o->IsOnMap() ||
        o->GetExtraArg(0) != 0)
      continue;
    const std::string& type = o->GetTypeName();
    const bool item = type == "Pill" || type == "Bullet" || type == "Telescope" || type == "Gun";
    if (type != "Honey" && type != "AddTime" && !item) continue;
    // An item for the hero is worth a tap only while the hero has room for it.
    if (item) {
      const native::Tower* hero = look.Hero();
      if (!hero || hero->GetFruitCount(type) >= 4 || hero->GetTotalFruitCount() >= 8) continue;
    }
    if (Recently(o->GetObjectId(), now, 0.5) || !Touchable(scene, o->GetPosition())) continue;
    Move c;
    c.kind = Move::Kind::TakePickup;
    c.type = type;
    c.at = o->GetPosition();
    c.objectId = o->GetObjectId();
    c.why = "take the pick-up " + type;
    return c;
  }
  return std::nullopt;
}

std::optional<Move> Strategy::SkillMove(Look& look, const GoalRules& goal) {
  if (goal.noSkill) return std::nullopt;
  native::Tower* hero = look.Hero();
  if (!hero || !hero->IsEnable() || hero->IsUsingSkill() || hero->IsCoolingDown() ||
      !Tower_IsCanUseSkill(hero))
    return std::nullopt;
  const std::vector<SeenMonster>& monsters = look.Monsters();
  // The skill pays with three monsters to shoot in reach, or the boss: without as many, or the
  // boss, it cannot.
  int canShoot = 0;
  bool bossAround = false;
  for (const SeenMonster& m : monsters)
    if (!m.shielded) {
      ++canShoot;
      bossAround = bossAround || m.object->GetTypeName() == "BossRastok";
    }
  if (canShoot < 3 && !bossAround) return std::nullopt;
  const engine::Vec2 at = hero->GetGameObject().GetPosition();
  const float reach = look.memo.HeroReach(*hero);
  int inReach = 0, total = 0;
  bool boss = false;
  for (const SeenMonster& m : monsters) {
    if (m.shielded) continue;
    ++total;
    if (m.at.Distance(at) > reach) continue;
    ++inReach;
    boss = boss || m.object->GetTypeName() == "BossRastok";
  }
  const bool most = inReach >= 3 && 2 * inReach >= total;
  if (!boss && !most) return std::nullopt;
  Move c;
  c.kind = Move::Kind::UseSkill;
  c.type = hero->GetTowerType();
  c.at = at;
  c.why = boss ? Format("the hero's skill on the boss (%d monsters in reach)", inReach)
               : Format("the hero's skill (%d of %d monsters in reach)", inReach, total);
  return c;
}

std::optional<Move> Strategy::NetMove(Look& look, double now) {
  native::GameScene& scene = look.scene;
  auto& objects = native::ObjMgr::GetInstance();
  if (GameObjectPtr chosen = objects.GetObject(scene.GetSelectTargetId()))
    if (IsNet(chosen->GetTypeName())) return std::nullopt;
  for (const GameObjectPtr& b : scene.TableRef(EGameObjectType::Building)) {
    if (!IsNet(b->GetTypeName()) || b->GetExtraArg(0) <= 0 || b->GetHP() <= 0) continue;
    if (!objects.GetObject(static_cast<int>(b->GetExtraArg(0)))) continue;
    if (Recently(b->GetObjectId(), now, 1) || !Touchable(scene, b->GetPosition())) continue;
    Move c;
    c.kind = Move::Kind::Target;
    c.type = b->GetTypeName();
    c.at = b->GetPosition();
    c.objectId = b->GetObjectId();
    c.why = "make the net over a tower the towers' target";
    return c;
  }
  return std::nullopt;
}

std::optional<Move> Strategy::FortMove(Look& look, const GoalRules& goal, double now) {
  native::GameScene& scene = look.scene;
  if (scene.GetLevelType() != ELevelType::Fort || !Fort_IsCanSelect()) return std::nullopt;
  auto& objects = native::ObjMgr::GetInstance();
  GameObjectPtr chosen = objects.GetObject(scene.GetSelectTargetId());
  if (chosen && (IsNet(chosen->GetTypeName()) || chosen->GetTypeName() == "Fort"))
    return std::nullopt;
  // Towers guard the road first; once four stand the fort becomes their common target, unless
  // the goal still asks for something: the fort's fall ends the battle.
  if (look.Count().standing < 4 || goal.targetsPending) return std::nullopt;
  for (const GameObjectPtr& b : scene.TableRef(EGameObjectType::Building)) {
    if (b->GetTypeName() != "Fort" || b->HasBuff(EBuffType::CantBeAttack)) continue;
    if (Recently(b->GetObjectId(), now, 2) || !Touchable(scene, b->GetPosition())) continue;
    Move c;
    c.kind = Move::Kind::Target;
    c.type = "Fort";
    c.at = b->GetPosition();
    c.objectId = b->GetObjectId();
    c.why = chosen ? "make the fort the towers' target instead of the obstacle"
                   : "make the fort the towers' target";
    return c;
  }
  return std::nullopt;
}

std::optional<Move> Strategy::ObstacleMove(Look& look, const GoalRules& goal, double now) {
  native::GameScene& scene = look.scene;
  auto& objects = native::ObjMgr::GetInstance();
  // The towers that reach a point, and whether a monster is in reach of any of them: shooting
  // the obstacle there would take their fire off the road.
  const std::vector<std::pair<engine::Vec2, float>>& guns = look.Guns();
  auto threatened = [&](engine::Vec2 at) {
    for (size_t g = 0; g < guns.size(); ++g) {
      const auto& [gun, range] = guns[g];
      // (Written so that a distance that is no number asks the gun, as a plain loop would.)
      if (!(gun.Distance(at) > range) && look.GunBusy(g)) return true;
    }
    return false;
  };
  GameObjectPtr chosen = objects.GetObject(scene.GetSelectTargetId());
  const bool chosenIsObstacle = chosen && chosen->GetObjectType() == EGameObjectType::Building &&
                                chosen->GetTypeName() != "Fort" && !IsNet(chosen->GetTypeName());
  if (chosenIsObstacle) {
    if (!threatened(chosen->GetPosition()) || Recently(chosen->GetObjectId(), now, 0.5))
      return std::nullopt;
    Move c;
    c.kind = Move::Kind::Target;
    c.type = chosen->GetTypeName();
    c.at = chosen->GetPosition();
    c.objectId = chosen->GetObjectId();
    c.why = "let the obstacle " + c.type + " go: monsters come";
    return c;
  }
  if (chosen && chosen->GetObjectType() == EGameObjectType::Building) return std::nullopt;

  std::optional<Move> best;
  float bestScore = 0;
  for (Obstacle& o : look.Obstacles(goal)) {
    if (!o.inReach || Recently(o.object->GetObjectId(), now, 1) ||
        threatened(o.object->GetPosition()) || !look.TouchableNow(o))
      continue;
    // What the goal asks for first, then the quickest to fall.
    const float score =
        (o.wanted ? 1e6f : 0) + 1e5f / static_cast<float>(std::max(1.0, o.object->GetHP()));
    if (best && score <= bestScore) continue;
    bestScore = score;
    Move c;
    c.kind = Move::Kind::Target;
    c.type = o.object->GetTypeName();
    c.at = o.object->GetPosition();
    c.objectId = o.object->GetObjectId();
    c.why = "make the obstacle " + c.type + " the towers' target" + (o.wanted ? " (the goal)" : "");
    best = c;
  }
  return best;
}

std::optional<Move> Strategy::SpendMove(Look& look, const GoalRules& goal, double now) {
  native::GameScene& scene = look.scene;
  native::MonsterCreater* creater = scene.GetMonsterCreater();
  const int round = creater ? creater->GetCurRound() : 0;
  // A time without spending: after the first turn the money is held until the goal is met.
  const bool hold = goal.holdMoneyFor && firstSpendDone_;
  if (hold != holding_) {
    holding_ = hold;
    note_ = hold ? Format(
                       "battle %.0f s: the goal asks for %.0f s without spending; the money is "
                       "held",
                       now, *goal.holdMoneyFor)
                 : Format("battle %.0f s: spending again", now);
  }
  if (!spending_) {
    if (hold || (round == lastRound_ && now - lastSpend_ < kSpendEvery)) return std::nullopt;
    spending_ = true;
    spendMoves_ = 0;
    lastRound_ = round;
    lastSpend_ = now;
  }
  SpendRules rules;
  for (const std::string& type : g_BuildTowers.Towers)
    if (!look.memo.IsHeroType(type) && !GameInterface::IsHideTower(type))
      rules.offered.push_back(type);
  rules.avoid = avoid_;
  // The tiles a finger cannot reach, as they were at the first look of the spending turn: looked
  // at when a build is first judged, or at the end of that look when the turn goes on.
  if (spendMoves_ == 0) untouchableRead_ = false;
  const std::function<const std::vector<native::Tile>&()> untouchable =
      [&]() -> const std::vector<native::Tile>& {
    if (!untouchableRead_) {
      untouchableRead_ = true;
      untouchable_.clear();
      const engine::Size size = scene.GetMapSize();
      for (int y = 0; y < static_cast<int>(size.height); ++y)
        for (int x = 0; x < static_cast<int>(size.width); ++x)
          if (!Touchable(scene, scene.GetPointByTilePos({x, y}))) untouchable_.push_back({x, y});
    }
    return untouchable_;
  };
  for (const GameObjectPtr& b : scene.TableRef(EGameObjectType::Building))
    if (b->GetTypeName() == "Fort") rules.fort = b->GetPosition();
  rules.goal = goal;
  rules.mayWaitForWanted = now - lastLeak_ >= kCalmAfterLeak;
  for (const auto& [id, when] : noUpgrade_)
    if (now - when < kRetryUpgradeAfter) rules.noUpgrade.insert(id);
  for (Obstacle& o : look.Obstacles(goal))
    if (o.wanted && !o.inReach && look.TouchableNow(o))
      rules.reachFor.push_back(o.object->GetPosition());
  std::optional<Move> c =
      spendMoves_ < kSpendMovesPerTurn ? ChooseSpendIn(look, rules, &untouchable) : std::nullopt;
  if (!c) {
    spending_ = false;
    firstSpendDone_ = true;
    return std::nullopt;
  }
  if (spendMoves_ == 0) untouchable();
  ++spendMoves_;
  const std::optional<native::Tile> tile = scene.GetTilePosByPoint(c->at);
  if (c->kind == Move::Kind::Build) {
    c->why = Format("money %d: build %s on tile (%d, %d)", scene.GetMoney(), c->type.c_str(),
                    tile ? tile->x : -1, tile ? tile->y : -1);
  } else {
    GameObjectPtr t = native::ObjMgr::GetInstance().GetObject(c->objectId);
    const int level = t && t->GetTower() ? t->GetTower()->GetLevel() : 0;
    c->why = Format("money %d: upgrade %s on tile (%d, %d) to %d", scene.GetMoney(),
                    c->type.c_str(), tile ? tile->x : -1, tile ? tile->y : -1, level + 1);
    c->level = level + 1;
  }
  return c;
}

std::string Strategy::After(native::GameScene& scene, const Move& m) {
  auto& objects = native::ObjMgr::GetInstance();
  GameObjectPtr o = objects.GetObject(m.objectId);
  switch (m.kind) {
    case Move::Kind::Build: {
      const std::optional<native::Tile> tile = scene.GetTilePosByPoint(m.at);
      if (tile && scene.GetPhyPropAt(*tile) == static_cast<int>(native::EPhy::Tower)) {
        ++counts_.builds;
        return "";
      }
      if (tile) avoid_.push_back(*tile);
      return "  nothing was built; the tile is given up";
    }
    case Move::Kind::Upgrade:
      if (o && o->GetTower() && o->GetTower()->GetLevel() >= m.level) {
        ++counts_.upgrades;
        return "";
      }
      noUpgrade_[m.objectId] = scene.GetRunningTime();
      return "  the upgrade did not happen";
    case Move::Kind::BreakShield:
      if (!o || !o->HasBuff(EBuffType::CantBeAttack)) {
        ++counts_.shields;
        return "";
      }
      return "  the shield held";
    case Move::Kind::TakePickup:
      if (!o || o->GetExtraArg(0) != 0) {
        ++counts_.pickups;
        return "";
      }
      return "  the pick-up was not taken";
    case Move::Kind::UseSkill: {
      const native::Tower* hero = GameScene_GetAnimalTower();
      if (hero && (hero->IsUsingSkill() || hero->IsCoolingDown())) {
        ++counts_.skills;
        return "";
      }
      return "  the skill was not used";
    }
    case Move::Kind::Target: {
      const bool chosen = scene.GetSelectTargetId() == m.objectId;
      if (IsNet(m.type)) {
        if (chosen || !o) ++counts_.nets;
        return chosen || !o ? "" : "  the net was not chosen";
      }
      if (m.type == "Fort") {
        if (chosen) ++counts_.forts;
        return chosen ? "" : "  the fort was not chosen";
      }
      if (chosen) ++counts_.obstacles;
      return "";
    }
  }
  return "";
}

}  // namespace automation
