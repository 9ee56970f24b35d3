/*
 * Builds a playable level from parsed level data, keeps its live objects in per-kind tables and
 * advances it frame by frame until it is torn down. Control enters through OnEnter, which runs the
 * set-up once, then through StepSimulation on each frame, and ends in Shutdown, which OnExit calls
 * if nothing else has. Objects come on through AddObject and leave through RemoveObject, which
 * only counts and marks them; the table drops them when it is next read through TableFor. Game
 * callbacks run in the middle of many of these steps and may end the battle, so shutDown_ is
 * tested again after them.
 */
#include "native/GameScene.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "native/Callbacks.h"
#include "native/ConfigTrees.h"
#include "native/GsMgr.h"
#include "native/Model.h"
#include "native/ObjMgr.h"
#include "native/Simulation.h"

namespace native {

// Members are initialised in declaration order, so MonsterCreater and Simulation receive the scene
// while map_ is still null and tables_ is not yet constructed. Their constructors must not read
// either through the reference.
GameScene::GameScene(int chapterId, int levelId, int star, LevelData level)
    : chapterId_(chapterId),
      levelId_(levelId),
      star_(star),
      levelData_(std::move(level.data)),
      levelObjects_(std::move(level.objects)),
      paths_(std::move(level.paths)),
      makerPoints_(std::move(level.makerPoints)),
      creater_(std::make_unique<MonsterCreater>(*this)),
      sim_(std::make_unique<Simulation>(*this)) {
  if (!levelData_) levelData_ = ConfigNode::Empty();
  root_ = engine::Node::Create();
  AddChild(root_, kRootTag, kRootTag);
  map_ = TileMap::Create(std::move(level.map), level.mapFolder);
  mapHeight_ = map_->GetSizePix().height;
  const engine::Size screen = engine::Director::GetInstance().GetVisibleSize();
  const engine::Size px = map_->GetSizePix();
  // Half the difference goes to each side. A map 1200 pixels wide on a screen 960 wide gets x =
  // (960 - 1200) / 2 = -120, so it overhangs both edges by the same amount.
  map_->SetPosition((screen.width - px.width) / 2, (screen.height - px.height) / 2);
  root_->AddChild(map_, static_cast<int>(EMapTag::Tmx), static_cast<int>(EMapTag::Tmx));
  // Monsters walk between these points every step: worked out once.
  for (WayPath& path : paths_) {
    std::vector<engine::Vec2> points;
    points.reserve(path.GetTiles().size());
    for (Tile t : path.GetTiles()) points.push_back(map_->GetPointByTilePos(t));
    path.SetPoints(std::move(points));
  }
}

// Shutdown makes the same call, but a scene that never entered is destroyed without passing
// through it.
GameScene::~GameScene() { GsMgr::Forget(this); }

bool GameScene::ReloadLevelData() {
  ConfigNodePtr data = ConfigNode::Load(LevelDataFileName(levelId_));
  if (!data || !data->IsObject()) {
    engine::Log("GameScene: level data of level %d cannot be read again", levelId_);
    return false;
  }
  // The old data is replaced only once the new data has proved to be an object, so a failed read
  // leaves the level as it was. Only the wave generator is loaded again here; money, level type
  // and the random-tower lists keep the values RunSetUp read.
  levelData_ = std::move(data);
  creater_->Load(levelData_);
  return true;
}

void GameScene::SetLife(int life, bool full) {
  life_ = life;
  fullLife_ = full;
}

int GameScene::GetPhyProp(engine::Vec2 p) const {
  auto t = map_->GetTilePosByPoint(p);
  // A point off the map reads as an empty tile, so a caller cannot tell the two apart here.
  // GetTilePosByPoint does tell them apart.
  return t ? map_->GetPhyProp(*t) : static_cast<int>(EPhy::Empty);
}

const WayPath* GameScene::GetWayPath(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= paths_.size()) return nullptr;
  // The pointer goes into paths_, which is filled in the constructor and not resized afterwards,
  // so it holds for the life of the scene.
  return &paths_[static_cast<size_t>(index)];
}

std::optional<engine::Vec2> GameScene::GetMonsterCreaterPoint(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= makerPoints_.size()) return std::nullopt;
  return makerPoints_[static_cast<size_t>(index)];
}

bool GameScene::IsBattleRunning() const {
  // The result plays no part in this: a battle that is already won or lost still counts as running
  // until it is paused or shut down.
  return setUpDone_ && !shutDown_ && startAnimDone_ && !countDown_ && !paused_;
}

// ---------------------------------------------------------------------------------------------
// Money

void GameScene::AddMoney(int n, bool notEarned, engine::Vec2 point) {
  money_ += n;
  NATIVE_CALLBACK(GameScene_OnAddMoney, n, notEarned ? 1 : 0, point.x, point.y);
}

bool GameScene::DecMoney(int n) {
  // The subtraction is done in long long so that it cannot overflow int. Spending down to exactly
  // 0 is allowed: with 100 in hand, 100 is taken and 101 is refused.
  if (static_cast<long long>(money_) - n < 0) {
    engine::Log("GameScene::DecMoney: %d is more than the money (%d); refused", n, money_);
    return false;
  }
  money_ -= n;
  NATIVE_CALLBACK(GameScene_OnDecMoney, n);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Object tables

std::vector<GameObjectPtr>* GameScene::TableFor(EGameObjectType kind) {
  // Forwards to the const overload so that the pruning exists once. Casting the const away is
  // valid because this overload is only reached on a non-const scene.
  return const_cast<std::vector<GameObjectPtr>*>(std::as_const(*this).TableFor(kind));
}

// Fruit, Object and MonsterCreater share table 4, so readers that want just one of them must
// filter by object type. Home and Born fall to -1 because they live in home_ and born_, and
// callers must test for that before indexing tables_.
int GameScene::TableIndex(EGameObjectType kind) {
  switch (kind) {
    case EGameObjectType::Tower:
      return 0;
    case EGameObjectType::Bullet:
      return 1;
    case EGameObjectType::Building:
      return 2;
    case EGameObjectType::Monster:
      return 3;
    case EGameObjectType::Fruit:
    case EGameObjectType::Object:
    case EGameObjectType::MonsterCreater:
      return 4;
    default:
      return -1;
  }
}

const std::vector<GameObjectPtr>* GameScene::TableFor(EGameObjectType kind) const {
  const int i = TableIndex(kind);
  if (i < 0) return nullptr;
  // Reading prunes, even through const getters, hence the cast here and the mutable counter. A
  // read can therefore erase elements and invalidate references and iterators into the same table:
  // do not read a kind again inside a loop over its TableRef if objects may be removed there.
  std::vector<GameObjectPtr>& table = const_cast<std::vector<GameObjectPtr>&>(tables_[i]);
  // Removed objects leave their table here, in one pass for all removed since the last read.
  if (removedPending_[i] > 0) {
    // The erase keeps the order of the rest, so later indexes move down. With monsters A, B, C and
    // B removed, index 1 gives C at the next read.
    removedPending_[i] = 0;
    std::erase_if(table, [](const GameObjectPtr& o) { return o->IsRemoved(); });
  }
  return &table;
}

const std::vector<GameObjectPtr>& GameScene::TableRef(EGameObjectType kind) const {
  static const std::vector<GameObjectPtr> kNone;
  // These two kinds are only part of the shared object list, and a reference to the whole table
  // cannot leave the others out. Use GetObjectTable for them.
  if (kind == EGameObjectType::Fruit || kind == EGameObjectType::MonsterCreater) return kNone;
  const std::vector<GameObjectPtr>* table = TableFor(kind);
  return table ? *table : kNone;
}

// The result is a copy that shares ownership of its objects, so a caller may add or remove objects
// while looping over it. Objects removed meanwhile stay in the copy, marked removed.
std::vector<GameObjectPtr> GameScene::GetObjectTable(EGameObjectType kind) const {
  if (kind == EGameObjectType::Home || kind == EGameObjectType::Born) {
    const GameObjectPtr& one = kind == EGameObjectType::Home ? home_ : born_;
    if (!one) return {};
    return {one};
  }
  const std::vector<GameObjectPtr>* table = TableFor(kind);
  if (!table) return {};
  if (kind == EGameObjectType::Fruit || kind == EGameObjectType::MonsterCreater) {
    std::vector<GameObjectPtr> part;
    for (const GameObjectPtr& o : *table)
      if (o->GetObjectType() == kind) part.push_back(o);
    return part;
  }
  return *table;
}

int GameScene::GetObjectCount(EGameObjectType kind) const {
  if (kind == EGameObjectType::Fruit || kind == EGameObjectType::MonsterCreater ||
      kind == EGameObjectType::Home || kind == EGameObjectType::Born)
    return static_cast<int>(GetObjectTable(kind).size());
  const std::vector<GameObjectPtr>* table = TableFor(kind);
  return table ? static_cast<int>(table->size()) : 0;
}

GameObjectPtr GameScene::GetObjectByIndex(EGameObjectType kind, int index) const {
  if (index < 0) return nullptr;
  const std::vector<GameObjectPtr>* table = TableFor(kind);
  const bool part = kind == EGameObjectType::Fruit || kind == EGameObjectType::MonsterCreater ||
                    kind == EGameObjectType::Home || kind == EGameObjectType::Born;
  if (part) {
    // The index counts within the filtered list, not the shared table: with Object, Fruit, Object,
    // Fruit in the table, Fruit index 1 is the fourth entry. The filtered list is built anew on
    // each call, so a loop over these kinds is cheaper with one GetObjectTable.
    std::vector<GameObjectPtr> list = GetObjectTable(kind);
    return static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)] : nullptr;
  }
  if (!table || static_cast<size_t>(index) >= table->size()) return nullptr;
  return (*table)[static_cast<size_t>(index)];
}

int GameScene::ZOrderAt(engine::Vec2 p) const {
  // On a map 640 high, a point at y = 600 gives 40 and one at y = 100 gives 540, so the lower one
  // is drawn in front. Points above the top edge are clamped to 0.
  const float fromTop = mapHeight_ - p.y;
  return static_cast<int>(std::clamp(fromTop, 0.0f, 100000.0f));
}

bool GameScene::AddObject(const GameObjectPtr& obj) {
  if (!obj) {
    engine::Log("GameScene::AddObject: no object given");
    return false;
  }
  // The removed mark stays on an object, so one that has been taken off cannot be added again; a
  // new object has to be created in its place.
  if (obj->IsOnMap() || obj->IsRemoved()) {
    engine::Log("GameScene::AddObject: object %d is %s", obj->GetObjectId(),
                obj->IsRemoved() ? "removed" : "already on the map");
    return false;
  }
  const EGameObjectType kind = obj->GetObjectType();
  if (kind == EGameObjectType::Home || kind == EGameObjectType::Born) {
    GameObjectPtr& slot = kind == EGameObjectType::Home ? home_ : born_;
    // There is one slot each for the home and the entrance, so a second one pushes out the first.
    // RemoveObject resets this very slot while its parameter still refers to it, which is why it
    // works on its own copy of the pointer.
    if (slot) RemoveObject(slot);
    slot = obj;
  } else if (std::vector<GameObjectPtr>* table = TableFor(kind)) {
    table->push_back(obj);
    if (kind == EGameObjectType::Monster) GameObject::NoteMonstersChanged();
  } else {
    engine::Log("GameScene::AddObject: object %d has no table (kind %d)", obj->GetObjectId(),
                static_cast<int>(kind));
    return false;
  }
  obj->MarkOnMap(true);
  // The z-order and the model's place are taken from the object's position at this moment, so
  // callers set the position before adding. Bullets get a fixed 5000 instead, which puts them in
  // front of anything less than 5000 pixels below the map's top.
  const int z = kind == EGameObjectType::Bullet ? 5000 : ZOrderAt(obj->GetFixPosition());
  if (ModelPtr model = obj->GetModel()) {
    model->RemoveFromParent(false);
    model->SetPosition(obj->GetPosition());
    map_->AddChild(model, z);
  }
  obj->SetZOrder(z);
  ObjMgr::GetInstance().Register(obj);
  return true;
}

void GameScene::RemoveObject(const GameObjectPtr& obj) {
  // Removing the same object twice does nothing the second time, so each removal is counted once
  // in removedPending_.
  if (!obj || obj->IsRemoved() || !obj->IsOnMap()) return;
  // Held here so that erasing it from its table cannot free it.
  GameObjectPtr keep = obj;
  const EGameObjectType kind = keep->GetObjectType();
  if (kind == EGameObjectType::Home && home_ == keep) home_.reset();
  if (kind == EGameObjectType::Born && born_ == keep) born_.reset();
  // The table lets it go at its next read (TableFor): no search, no shifting, per removal.
  if (const int i = TableIndex(kind); i >= 0) ++removedPending_[i];
  if (kind == EGameObjectType::Monster) GameObject::NoteMonstersChanged();
  keep->MarkOnMap(false);
  // The table must not be read between the count above and this mark. Such a read would zero the
  // counter while the object still looked present, and it would then stay in the table until
  // another object of that table was removed.
  keep->MarkRemoved();
  ObjMgr::GetInstance().Unregister(keep->GetObjectId());
  if (ModelPtr model = keep->GetModel()) model->RemoveFromParent(true);
  ObjMgr::GetInstance().KeepUntilStepEnd(std::move(keep));
}

GameObjectPtr GameScene::CreateObjectAt(EGameObjectType kind, const std::string& type,
                                        engine::Vec2 point, int level) {
  GameObjectPtr obj;
  switch (kind) {
    case EGameObjectType::Tower:
      obj = Tower::Create(type, level);
      break;
    case EGameObjectType::Monster:
      obj = Monster::ScriptCreate(nullptr, type, level);
      break;
    case EGameObjectType::Building:
      obj = Building::CreateScript(type, nullptr);
      break;
    case EGameObjectType::Fruit:
      obj = Fruit::Create(type);
      break;
    case EGameObjectType::Object:
    case EGameObjectType::MonsterCreater:
      obj = GameObject::Create(kind, "", type, false);
      break;
    default:
      engine::Log("GameScene::CreateObjectAt: kind %d cannot be created", static_cast<int>(kind));
      return nullptr;
  }
  if (!obj) return nullptr;
  // Must come before AddObject, which derives the z-order and the model's place from the position.
  obj->SetFixPosition(point);
  if (!AddObject(obj)) return nullptr;
  return obj;
}

std::vector<int> GameScene::ScriptGetTowersByAnimal(const GameObject& hero) const {
  std::vector<int> ids;
  const Tower* heroTower = hero.GetTower();
  if (!heroTower || !heroTower->IsAnimal()) return ids;
  for (const GameObjectPtr& t : TableRef(EGameObjectType::Tower))
    if (t.get() != &hero && heroTower->IsInAnimalRange(*t)) ids.push_back(t->GetObjectId());
  return ids;
}

std::vector<int> GameScene::ScriptGetObjectsByRange(const GameObject& hero, float range,
                                                    EGameObjectType kind) const {
  std::vector<int> ids;
  // Distance is measured between the two fixed positions, without regard to collision sizes, and
  // the limit is inclusive: at range 100 an object exactly 100 pixels away counts.
  for (const GameObjectPtr& o : GetObjectTable(kind))
    if (o.get() != &hero && o->GetFixPosition().Distance(hero.GetFixPosition()) <= range)
      ids.push_back(o->GetObjectId());
  return ids;
}

// ---------------------------------------------------------------------------------------------
// Set-up

void GameScene::OnEnter() {
  engine::Scene::OnEnter();
  // Since OnExit shuts the scene down, a scene that has left cannot be set up again by entering
  // once more; a replay needs a new GameScene.
  if (!setUpDone_ && !shutDown_) RunSetUp();
}

void GameScene::OnExit() {
  if (!shutDown_) Shutdown();
  engine::Scene::OnExit();
}

void GameScene::RunSetUp() {
  setUpDone_ = true;
  countDown_ = true;
  paused_ = false;
  // Overwrites any money set before the scene entered. GameScene_BeforeInit runs later, so a
  // change made there survives.
  money_ = levelData_->GetInt("Money");
  // A missing "Type" quietly means 1, while a value outside 1 to 3, such as an explicit 0, is
  // logged before it is replaced by 1.
  levelType_ = levelData_->HasKey("Type") ? levelData_->GetInt("Type") : 1;
  if (levelType_ < 1 || levelType_ > 3) {
    engine::Log("GameScene: level %d has unknown type %d; played as a normal level", levelId_,
                levelType_);
    levelType_ = 1;
  }
  creater_->Load(levelData_);
  randomTowerTypes_.clear();
  randomTowerRates_.clear();
  if (ConfigNodePtr random = levelData_->GetChildByName("RandomTowers")) {
    for (int i = 0; i < random->GetChildCount(); ++i) {
      ConfigNodePtr e = random->GetChildByIndex(i);
      // Entries without a type or with a rate of 0 or less are skipped whole, so the two lists
      // stay the same length and index i in one belongs to index i in the other.
      if (!e || e->GetString("Type").empty() || e->GetInt("Rate") <= 0) continue;
      randomTowerTypes_.push_back(e->GetString("Type"));
      randomTowerRates_.push_back(e->GetInt("Rate"));
    }
  }

  NATIVE_CALLBACK(GameScene_BeforeInit, *this);
  if (shutDown_) return;
  CreateLevelObjects();
  if (shutDown_) return;
  NATIVE_CALLBACK(GameScene_AddLevelBg);
  if (shutDown_) return;
  NATIVE_CALLBACK(GameScene_OnInit, *this);
}

void GameScene::CreateLevelObjects() {
  // The outer loop goes by kind and the inner one by map order: a map listing tower A, home, tower
  // B creates the home, then A, then B. Maker points are absent here because they create no
  // object; their case below only completes the switch.
  const LevelObjectKind order[] = {LevelObjectKind::Home,  LevelObjectKind::Born,
                                   LevelObjectKind::Tower, LevelObjectKind::Building,
                                   LevelObjectKind::Fruit, LevelObjectKind::Object};
  for (LevelObjectKind kind : order) {
    for (const LevelObject& lo : levelObjects_) {
      if (lo.kind != kind) continue;
      if (shutDown_) return;
      switch (kind) {
        case LevelObjectKind::Home:
          CreateHomeOrBorn(lo, EGameObjectType::Home);
          break;
        case LevelObjectKind::Born:
          CreateHomeOrBorn(lo, EGameObjectType::Born);
          break;
        case LevelObjectKind::Tower:
          CreateTowerFromMap(lo);
          break;
        case LevelObjectKind::Building:
          CreateBuildingFromMap(lo);
          break;
        case LevelObjectKind::Fruit:
          CreateFruitFromMap(lo);
          break;
        case LevelObjectKind::Object:
          CreatePlainFromMap(lo);
          break;
        case LevelObjectKind::MakerPoint:
          break;
      }
    }
  }
}

namespace {

std::string Property(const engine::TmxObject& o, const char* key) {
  auto it = o.properties.find(key);
  // A missing property and an empty one both come back as an empty string, so callers treat them
  // alike.
  return it == o.properties.end() ? "" : it->second;
}

int IntProperty(const engine::TmxObject& o, const char* key, int fallback) {
  ConfigNode::Json text = Property(o, key);
  const std::string s = text.get<std::string>();
  // Only missing or empty text gives the fallback; a written "0" goes through JsonToInt. The text
  // is wrapped in a JSON value because that is what JsonToInt takes.
  return s.empty() ? fallback : JsonToInt(&text);
}

}  // namespace

GameObjectPtr GameScene::CreateHomeOrBorn(const LevelObject& lo, EGameObjectType kind) {
  const engine::TmxObject& o = *lo.source;
  std::string name, file, armature;
  if (kind == EGameObjectType::Home) {
    ConfigNodePtr home = levelData_->GetChildByName("Home");
    name = home ? home->GetString("Name") : "";
    if (name.empty()) name = "HomeTree";
    // The home's look comes from the home configuration under the name in the level data, while
    // the entrance takes its look from its own map object. If the name is unknown, both model
    // names stay empty, but the home is still created and added.
    ConfigNodePtr cfg = Building::GetHomeConfig()->GetChildByName(name);
    if (cfg) {
      file = cfg->GetString("Anim");
      armature = cfg->GetString("AnimName");
    } else {
      engine::Log("GameScene: no home configuration for \"%s\"", name.c_str());
    }
  } else {
    name = o.name.empty() ? "Born" : o.name;
    file = Property(o, "Anim");
    armature = Property(o, "AnimName");
  }
  auto obj = std::make_shared<GameObject>(kind, name);
  obj->SetModel(MakeObjectModel(file, armature, true));
  obj->SetCollideSize(GetTileSize());
  obj->SetFixPosition(ObjectCentre(o));
  AddObject(obj);
  return obj;
}

void GameScene::CreateTowerFromMap(const LevelObject& lo) {
  const engine::TmxObject& o = *lo.source;
  std::string type = Property(o, "Type");
  // The hero type is read at this point, so SetUseTower has to be called before the scene enters.
  if (type == "Hero") type = useTower_;
  // The tile is looked up before the tower is created, so a tower off the map is dropped without
  // running any creation callback.
  auto tile = GetTilePosByPoint(ObjectCentre(o));
  if (!tile) {
    engine::Log("GameScene: tower \"%s\" of level %d lies off the map", type.c_str(), levelId_);
    return;
  }
  GameObjectPtr obj = Tower::Create(type, IntProperty(o, "Level", 1));
  if (!obj || shutDown_) return;
  obj->SetCollideSize(GetTileSize());
  obj->SetFixPosition(GetPointByTilePos(*tile));
  AddObject(obj);
  // The tile is marked before Tower_InitOnBuild, so the callback already finds it occupied.
  map_->SetPhyPropAt(static_cast<int>(EPhy::Tower), *tile);
  NATIVE_CALLBACK(Tower_InitOnBuild, *obj->GetTower());
}

void GameScene::CreateBuildingFromMap(const LevelObject& lo) {
  const engine::TmxObject& o = *lo.source;
  const std::string typeName = Property(o, "Type");
  BuildingPtr b = Building::CreateScript(typeName, lo.source);
  if (!b) return;
  // The covered tiles: Width x Height from the bottom-left tile of the map object.
  const engine::Size tile = GetTileSize();
  // The probe lies half a tile inside the bottom-left corner, so it does not fall on a tile
  // border. With tiles of 80 and an object at x = 160, y = 320, height 160, it is (200, 200).
  auto first = GetTilePosByPoint({o.x + tile.width / 2, o.y - o.height + tile.height / 2});
  if (!first) {
    engine::Log("GameScene: building \"%s\" of level %d lies off the map", typeName.c_str(),
                levelId_);
    return;
  }
  const int w = b->GetWidthInTiles(), h = b->GetHeightInTiles();
  const engine::Vec2 corner = map_->GetTileOrigin(*first);
  b->SetExtraProperty("x", static_cast<double>(corner.x));
  b->SetExtraProperty("y", static_cast<double>(corner.y));
  // The size comes from the building's own width and height in tiles, not from the rectangle drawn
  // on the map. With tiles of 80, a 2 x 1 building whose corner is (160, 160) is 160 x 80 and
  // centred at (240, 200).
  b->SetCollideSize({tile.width * static_cast<float>(w), tile.height * static_cast<float>(h)});
  // Exactly the tile centre for 1 x 1 buildings, so keys built from it match GetPointByTilePos.
  b->SetFixPosition(w == 1 && h == 1
                        ? GetPointByTilePos(*first)
                        : corner + engine::Vec2(tile.width * static_cast<float>(w) / 2,
                                                tile.height * static_cast<float>(h) / 2));
  AddObject(b);
  if (b->GetHP() > 0) {
    ModelPtr model = b->GetModel();
    NATIVE_CALLBACK(Util_AddHpBar, b, static_cast<engine::Node*>(model.get()));
    if (engine::NodePtr bar = model ? model->GetChildByTag(Model::kHpTag) : nullptr) {
      b->UpdateStatus();
      NATIVE_CALLBACK(Model_FixHpBarPos, *bar, b);
    }
  }
  if (shutDown_) return;
  NATIVE_CALLBACK(Building_OnCreate, b);
  if (shutDown_) return;
  NATIVE_CALLBACK(GameScene_OnInitBuilding, b);
}

void GameScene::CreateFruitFromMap(const LevelObject& lo) {
  const engine::TmxObject& o = *lo.source;
  const std::string type = Property(o, "Type");
  auto tile = GetTilePosByPoint(ObjectCentre(o));
  if (!tile) {
    engine::Log("GameScene: pick-up \"%s\" of level %d lies off the map", type.c_str(), levelId_);
    return;
  }
  FruitPtr fruit = Fruit::Create(type);
  if (!fruit || shutDown_) return;
  fruit->SetFixPosition(GetPointByTilePos(*tile));
  AddObject(fruit);
}

void GameScene::CreatePlainFromMap(const LevelObject& lo) {
  const engine::TmxObject& o = *lo.source;
  GameObjectPtr obj = GameObject::Create(EGameObjectType::Object, Property(o, "Anim"),
                                         Property(o, "AnimName"), true);
  if (!obj || shutDown_) return;
  const std::string type = Property(o, "Type");
  // Unlike towers and pick-ups, a plain object keeps its exact map position instead of snapping to
  // a tile, and its map name stands in when it has no "Type".
  obj->SetTypeName(type.empty() ? o.name : type);
  obj->SetFixPosition(ObjectCentre(o));
  AddObject(obj);
}

bool GameScene::AddHpBar(const GameObjectPtr& obj) {
  ModelPtr model = obj ? obj->GetModel() : nullptr;
  if (!model) return false;
  // The old bar has to go before the callback. Otherwise the lookup by tag could find it and
  // report success although the game made no new one.
  model->ClearHpNode();
  NATIVE_CALLBACK(Util_AddHpBar, obj, static_cast<engine::Node*>(model.get()));
  engine::NodePtr bar = model->GetChildByTag(Model::kHpTag);
  if (!bar) return false;
  obj->UpdateStatus();
  NATIVE_CALLBACK(Model_FixHpBarPos, *bar, obj);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Frames

void GameScene::StepSimulation(float dt) {
  if (setUpDone_ && !shutDown_) {
    if (!startAnimDone_) {
      // The timer is read before the callback because the callback may move it. Going from 1.79 to
      // 1.81 ends the animation at once, whereas a jump from 0 to 2.0 ends it one frame later,
      // when the timer is already above 0. Either way StepBattle first runs on the following
      // frame.
      const float before = startAnimTimer_;
      NATIVE_CALLBACK(GameScene_OnStartAnimUpdate, dt);
      if (before > 0 && startAnimTimer_ > kStartAnimSeconds) startAnimDone_ = true;
    } else {
      StepBattle(dt);
    }
  }
  // The tables let go of their removed objects first, so that these are freed now, as always.
  for (EGameObjectType kind :
       {EGameObjectType::Tower, EGameObjectType::Bullet, EGameObjectType::Building,
        EGameObjectType::Monster, EGameObjectType::Object})
    TableFor(kind);
  // This sits outside the checks above, so objects removed during the start animation or while the
  // battle is paused are also let go at the end of the frame.
  ObjMgr::GetInstance().FreeRemoved();
}

void GameScene::StepBattle(float dt) { sim_->StepFrame(dt); }

void GameScene::Shutdown() {
  if (shutDown_) return;
  // Set before anything is taken apart, so a nested call returns at once and set-up code further
  // up the stack stops at its next test.
  shutDown_ = true;
  // The objects are gathered here and the tables emptied first, so code that runs while objects
  // are being destroyed finds no half-cleared table.
  std::vector<GameObjectPtr> all;
  for (std::vector<GameObjectPtr>& table : tables_) {
    all.insert(all.end(), table.begin(), table.end());
    table.clear();
  }
  removedPending_.fill(0);
  GameObject::NoteMonstersChanged();
  if (home_) all.push_back(std::move(home_));
  if (born_) all.push_back(std::move(born_));
  home_.reset();
  born_.reset();
  // With this mark off, a later RemoveObject on an object someone still holds returns early and
  // does not touch the cleared counters.
  for (const GameObjectPtr& o : all) o->MarkOnMap(false);
  // The manager is emptied while the local list still holds the objects, so ids stop resolving
  // before that list lets its objects go.
  ObjMgr::GetInstance().Clear();
  all.clear();
  GsMgr::Forget(this);
}

}  // namespace native
