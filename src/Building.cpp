/*
 * Runs a building's life in battle: on creation its tiles are blocked, and on destruction it pays
 * its money, frees those tiles and releases what its spawn lists draw. A list passes through
 * parsing, a weighted draw and then a release as a tower or a pick-up. Building_GetTilePoints ties
 * the steps together, since its walk order decides both which tiles change kind and which numbered
 * list belongs to which tile. Freeing must come before releasing, because a released tower marks
 * its own tile again.
 */
#include "Building.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "Enum.h"
#include "Fort.h"
#include "Fruit.h"
#include "GameObject.h"
#include "GameScene.h"
#include "Main.h"
#include "Stat.h"
#include "Tower.h"
#include "Util.h"
#include "engine/Actions.h"
#include "engine/Random.h"
#include "native/Callbacks.h"
#include "native/Fruit.h"
#include "native/Model.h"
#include "native/Tower.h"

namespace {
struct BuildingState {
  int g_AddTime = 0;
};
BuildingState g_State;
}  // namespace

// A reference into g_State, so Building_Reset, which assigns over the same object, also resets
// what other modules see through this name.
int& g_AddTime = g_State.g_AddTime;
void Building_Reset() { g_State = {}; }

namespace {

// Null for an object that is not a building; callers then fall back to one tile, no money and no
// spawn lists.
const native::Building* AsBuilding(const GameObject& obj) {
  return dynamic_cast<const native::Building*>(&obj);
}

// A whole number written in full ("12", "-3"); nothing otherwise.
std::optional<int> WholeNumber(const std::string& text) {
  int v = 0;
  const char* end = text.data() + text.size();
  // from_chars skips no spaces and takes no plus sign, so " 3", "+3", "" and numbers beyond int
  // all give nothing; the end check rejects "12a".
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return v;
}

bool IsNet(const std::string& typeName) { return typeName == "Net" || typeName == "Net2"; }

int ReleaseTower(GameScene& scene, const GameObject& building, const SpawnEntry& e,
                 engine::Vec2 point) {
  // The level is raised to at least 1, so an entry whose level could not be read (0) still
  // releases a level 1 tower.
  auto obj = native::Tower::Create(e.Type, std::max(1, e.Level));
  if (!obj || !obj->GetTower()) {
    gamelog("Building.CreateTower towerType error:%s", e.Type.c_str());
    return 0;
  }
  obj->SetPosition(point);
  if (!scene.AddObject(obj)) {
    gamelog("Building.CreateTower: %s could not be put on the map", e.Type.c_str());
    return 0;
  }
  // Done only once the tower is on the map, so a failed release leaves the tile as it was.
  scene.SetPhyProp(EPhy::Tower, point);
  // A released tower is free: no price, and no stamina owed for it.
  Tower_OnBuild(*obj->GetTower(), true);
  Stat::GetInstance().OnGetTowerFromBuilding(e.Type);
  const native::Building* b = AsBuilding(building);
  // A cage's tower type moves from the hidden list to the buildable one. A type that is no longer
  // hidden is left alone, so a second cage with the same tower adds no duplicate.
  if (b && b->GetBuildingType() == "Cage") {
    auto& hidden = g_BuildTowers.HideTowers;
    auto it = std::find(hidden.begin(), hidden.end(), e.Type);
    if (it != hidden.end()) {
      hidden.erase(it);
      g_BuildTowers.Towers.push_back(e.Type);
    }
  }
  return obj->GetObjectId();
}

int ReleaseFruit(GameScene& scene, const SpawnEntry& e, engine::Vec2 point) {
  native::FruitPtr fruit = native::Fruit::Create(e.Type);
  if (!fruit) {
    gamelog("Building.CreateFruit fruitType error:%s", e.Type.c_str());
    return 0;
  }
  // The delayed pick-up below captures this id instead of the object, and looks it up again,
  // because the fruit may be gone when the second has passed.
  const int id = fruit->GetObjectId();
  if (e.Type == "AddTime") {
    g_AddTime = e.Level;
    fruit->SetExtraArg(kAddTimeWaitSlot, 1);
    // Taken by itself a second later, unless a tap took it first (the tap clears the slot).
    if (auto model = fruit->GetModel())
      model->RunAction(engine::Sequence::Create(
          engine::DelayTime::Create(kAddTimeAutoPickSeconds), engine::CallFunc::Create([id] {
            GameObject* f = ObjMgr::GetInstance().GetObject(id).get();
            if (f && f->GetExtraArg(kAddTimeWaitSlot) == 1) Fruit_OnSelected(id);
          })));
  }
  fruit->SetPosition(point);
  // The pick-up keeps its drop point in its hit points.
  fruit->SetHP(point.x);
  fruit->SetMaxHP(point.y);
  if (!scene.AddObject(fruit)) {
    gamelog("Building.CreateFruit: %s could not be put on the map", e.Type.c_str());
    return 0;
  }
  return id;
}

}  // namespace

// ---- battle layer callback ----

void Building_OnCreate(const native::BuildingPtr& building) {
  if (!building) return;
  building->RegisterUpdate();
  Building_SetPhyProp(*building, EPhy::Block);
  if (building->GetBuildingType() == "XiongDong") {
    // The level's own values, else the building type's.
    double amount = building->GetExtraPropertyDouble("MoneyGet");
    if (amount == 0) amount = building->GetBuildingProperty("MoneyGet");
    double interval = building->GetExtraPropertyDouble("MoneyCD");
    if (interval == 0) interval = building->GetBuildingProperty("MoneyCD");
    building->SetExtraArg(0, amount);
    building->SetExtraArg(1, interval);
  }
  // The fort is handed on last, when its tiles are already Block.
  if (building->GetTypeName() == "Fort") Fort_OnCreateFort(*building);
}

// ---- routines ----

std::vector<engine::Vec2> Building_GetTilePoints(const GameObject& building) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return {};
  const native::Building* b = AsBuilding(building);
  const int w = b ? b->GetWidthInTiles() : 1;
  const int h = b ? b->GetHeightInTiles() : 1;
  // This also covers objects that are not buildings, as both sizes are 1 for them; below this line
  // b is therefore never null.
  if (w <= 1 && h <= 1) return {building.GetPosition()};
  const engine::Size tile = scene->GetTileSize();
  engine::Vec2 corner;
  if (b->GetExtraProperties().count("x") && b->GetExtraProperties().count("y")) {
    corner = {static_cast<float>(b->GetExtraProperty("x")),
              static_cast<float>(b->GetExtraProperty("y"))};
  } else {
    // A building the game made itself stands at the centre of its area.
    const engine::Vec2 p = building.GetPosition();
    corner = {p.x - tile.width * static_cast<float>(w) / 2,
              p.y - tile.height * static_cast<float>(h) / 2};
  }
  const engine::Vec2 origin{corner.x + tile.width / 2, corner.y + tile.height / 2};
  std::vector<engine::Vec2> out;
  out.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int j = 1; j <= h; ++j)
    for (int i = 1; i <= w; ++i)
      out.push_back({origin.x + static_cast<float>(i - 1) * tile.width,
                     origin.y + static_cast<float>(j - 1) * tile.height});
  return out;
}

void Building_SetPhyProp(const GameObject& building, int kind, std::optional<engine::Vec2> point) {
  (void)point;
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return;
  for (engine::Vec2 p : Building_GetTilePoints(building)) scene->SetPhyProp(kind, p);
}

// Does nothing outside a battle. The building must still have its position and properties, since
// the money, the tiles and the spawn lists are all read from it here.
void Building_OnDestroy(GameObject& building) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return;
  Util_PlaySoundEffect("zhangaiwu.wav");
  const native::Building* b = AsBuilding(building);
  const int64_t money = b ? Util::ToInt(b->GetBuildingProperty("Money")) : 0;
  if (money > 0) scene->AddMoney(static_cast<int>(money), false, building.GetPosition());
  // Must precede the releases below: ReleaseTower sets its tile to Tower, and freeing afterwards
  // would wipe that mark.
  Building_SetPhyProp(building, EPhy::Empty);
  if (IsNet(building.GetTypeName())) {
    Fort_OnDestroyNet(building);
    return;
  }
  if (!b || !b->HasExtraProperty()) return;
  const std::vector<engine::Vec2> points = Building_GetTilePoints(building);
  // A building on one tile uses "Tower", or "Tower1" when that is empty, and releases at most one
  // object.
  if (points.size() == 1) {
    std::string list = b->GetExtraPropertyString("Tower");
    if (list.empty()) list = b->GetExtraPropertyString("Tower1");
    if (!list.empty()) Building_CreateObject(building, list, points[0]);
    return;
  }
  // Larger buildings draw once per tile, with list k belonging to the k-th tile in walk order. On
  // a 2 x 2 building "Tower3" is released on the left tile of the second row; a tile without a
  // list stays empty.
  for (size_t k = 1; k <= points.size(); ++k) {
    const std::string list = b->GetExtraPropertyString("Tower" + std::to_string(k));
    if (!list.empty()) Building_CreateObject(building, list, points[k - 1]);
  }
}

std::vector<SpawnEntry> Building_ParseSpawnList(const std::string& list) {
  std::vector<SpawnEntry> out;
  for (const std::string& piece : Util::SplitString(list, "#")) {
    const std::vector<std::string> f = Util::SplitString(piece, ",");
    if (f.size() < 3) continue;
    // The weight is checked before the level, so an entry that is dropped logs only its weight.
    std::optional<int> weight = WholeNumber(f[2]);
    if (!weight || *weight <= 0) {
      gamelog("Building spawn list \"%s\": weight '%s' is no positive whole number", list.c_str(),
              f[2].c_str());
      continue;
    }
    std::optional<int> level = WholeNumber(f[1]);
    if (!level)
      gamelog("Building spawn list \"%s\": level '%s' reads 0", list.c_str(), f[1].c_str());
    out.push_back({f[0], level.value_or(0), *weight});
  }
  return out;
}

std::optional<SpawnEntry> Building_DrawSpawnList(const std::string& list) {
  const std::vector<SpawnEntry> entries = Building_ParseSpawnList(list);
  // Summed in 64 bits so that large weights cannot overflow; a sum beyond int is refused below
  // because the random draw takes int bounds.
  int64_t total = 0;
  for (const SpawnEntry& e : entries) total += e.Weight;
  if (total <= 0 || total > INT32_MAX) {
    gamelog("Building spawn list \"%s\": no entry to draw from", list.c_str());
    return std::nullopt;
  }
  const int r = engine::GetRandom().Int(1, static_cast<int>(total));
  int64_t sum = 0;
  // With weights 3 and 5, r runs from 1 to 8: 1 to 3 gives the first entry and 4 to 8 the second,
  // so each chance is proportional to its weight.
  for (const SpawnEntry& e : entries) {
    sum += e.Weight;
    if (r <= sum) return e;
  }
  return std::nullopt;
}

// The return value 0 covers every way to release nothing: no battle, no entry to draw, an unknown
// type or an object that could not be placed.
int Building_CreateObject(const GameObject& building, const std::string& list, engine::Vec2 point) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return 0;
  std::optional<SpawnEntry> e = Building_DrawSpawnList(list);
  if (!e) return 0;
  if (native::Tower::IsTower(e->Type)) return ReleaseTower(*scene, building, *e, point);
  if (native::Fruit::IsFruit(e->Type)) return ReleaseFruit(*scene, *e, point);
  gamelog("Building.CreateObject: %s is neither a tower nor a pick-up", e->Type.c_str());
  return 0;
}

bool Building_IsAllClear() {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return false;
  for (const auto& b : scene->GetObjectTable(native::EGameObjectType::Building)) {
    const std::string& t = b->GetTypeName();
    if (t == "Fort" || IsNet(t)) continue;
    // The first building that can still be attacked settles the answer; a map without buildings
    // counts as clear.
    if (!b->HasBuff(EBuffType::CantBeAttack)) return false;
  }
  return true;
}

native::ConfigNodePtr Building_GetConfigByType(const std::string& typeName) {
  native::ConfigNodePtr tree = native::Building::GetBuildingConfigTree();
  return tree && !typeName.empty() ? tree->GetChildByName(typeName) : nullptr;
}

void Building_OnLoad() {
  // When "Enum" does not load, the creation callback stays unregistered.
  if (!Load("Enum")) return;
  g_AddTime = 0;
  native::GetCallbacks().Building_OnCreate = Building_OnCreate;
}
