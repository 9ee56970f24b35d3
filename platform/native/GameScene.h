// The battle scene: the level's map and objects, the battle's state with its accessors and
// setters, and the per-frame step that drives the battle's callbacks.
//
// Node tree: the scene holds the map's root node (GetRootNode, draw order 1); the root holds the
// tile map (GetTmxLayer, tag and draw order 1), centred on the screen, and the game adds the
// level background under it (tag 0). Object models are children of the tile map at their
// object's z-order, so lower rows draw in front.
//
// Set-up (when the scene first enters, as the running scene):
//   1. state: count-down on, not paused, money = level data "Money", level type = "Type" (1);
//   2. GameScene_BeforeInit(scene);
//   3. the level's objects, kind by kind, each kind in map order: the home, the entrance; towers
//      (Tower::Create with Tower_BeforeCreate and Tower_OnCreate, placed on their tile, added, the
//      tile marked Tower, then Tower_InitOnBuild; a "Type" of "Hero" is the scene's hero type);
//      buildings (placed at the centre of the tiles they cover, extra properties from the map
//      object, added; with HP above 0 Util_AddHpBar and Model_FixHpBarPos; then Building_OnCreate
//      and GameScene_OnInitBuilding); pick-ups (Fruit::Create with Fruit_OnCreate, added); plain
//      objects (GameObject::Create with GameObject_OnInit, added);
//   4. GameScene_AddLevelBg(), then GameScene_OnInit(scene).
// Then, each frame, GameScene_OnStartAnimUpdate(dt) runs until the start animation is done: the
// call that found the timer above 0 and left it above 1.8 s is the last one (the game advances
// the timer through SetStartAnimTimer). A first frame that takes the timer from 0 past 1.8 s is
// therefore followed by one more call, which hands over to the intro.
//
// The battle runs once the start animation is done, the count-down is over (SetCountDown(false))
// and the scene is not paused; Simulation (Simulation.h) is its per-frame step. Battle time
// (GetRunningTime) runs twice as fast at double speed.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "native/Building.h"
#include "native/Fruit.h"
#include "native/GameObject.h"
#include "native/Level.h"
#include "native/Monster.h"
#include "native/MonsterCreater.h"
#include "native/TileMap.h"
#include "native/Tower.h"

namespace native {

class Simulation;

class GameScene : public engine::Scene {
 public:
  GameScene(int chapterId, int levelId, int star, LevelData level);
  ~GameScene() override;
  const char* TypeName() const override { return "GameScene"; }

  static constexpr float kStartAnimSeconds = 1.8f;
  static constexpr int kRootTag = 1;  // the map root's tag and draw order on the scene

  // ---- identity and level ----
  int GetChapterId() const { return chapterId_; }
  int GetLevel() const { return levelId_; }
  int GetStar() const { return star_; }
  int GetLevelType() const { return levelType_; }
  ConfigNodePtr GetLevelData() const { return levelData_; }
  // Debug builds: reads the level data file again (the map stays). False when it cannot be read.
  bool ReloadLevelData();

  // ---- hero, equipment, honey, life ----
  void SetUseTower(const std::string& type) { useTower_ = type; }
  const std::string& GetUseTower() const { return useTower_; }
  void SetUseTowerLevel(int level) { useTowerLevel_ = level; }
  int GetUseTowerLevel() const { return useTowerLevel_; }
  void SetUseEquip(const std::string& type) { useEquip_ = type; }
  const std::string& GetUseEquip() const { return useEquip_; }
  void SetUseEquipLevel(int level) { useEquipLevel_ = level; }
  int GetUseEquipLevel() const { return useEquipLevel_; }
  void SetHoney(int n) { honey_ = n; }
  int GetHoney() const { return honey_; }
  void SetLife(int life, bool full);
  int GetLife() const { return life_; }
  bool IsFullLife() const { return fullLife_; }

  // ---- map and coordinates ----
  std::shared_ptr<TileMap> GetTmxLayer() const { return map_; }
  engine::NodePtr GetRootNode() const { return root_; }
  engine::Size GetTileSize() const { return map_->GetTileSize(); }
  engine::Size GetSizePix() const { return map_->GetSizePix(); }
  engine::Size GetMapSize() const { return map_->GetMapSize(); }
  engine::Vec2 GetPointByTilePos(Tile t) const { return map_->GetPointByTilePos(t); }
  std::optional<Tile> GetTilePosByPoint(engine::Vec2 p) const { return map_->GetTilePosByPoint(p); }
  // Sets the "phy" kind of the point's tile; false for points off the map.
  bool SetPhyProp(int kind, engine::Vec2 p) { return map_->SetPhyProp(kind, p); }
  int GetPhyProp(engine::Vec2 p) const;
  int GetPhyPropAt(Tile t) const { return map_->GetPhyProp(t); }
  // Path i, or null when the level has none of that index.
  const WayPath* GetWayPath(int index) const;
  int GetWayPathCount() const { return static_cast<int>(paths_.size()); }

  // ---- map objects ----
  GameObjectPtr GetHome() const { return home_; }
  GameObjectPtr GetBorn() const { return born_; }
  int GetMonsterCreaterPointCount() const { return static_cast<int>(makerPoints_.size()); }
  std::optional<engine::Vec2> GetMonsterCreaterPoint(int index) const;

  // ---- battle state ----
  float GetStartAnimTimer() const { return startAnimTimer_; }
  void SetStartAnimTimer(float s) { startAnimTimer_ = s; }
  bool IsStartAnimDone() const { return startAnimDone_; }
  bool IsCountDown() const { return countDown_; }
  void SetCountDown(bool on) { countDown_ = on; }
  bool IsPause() const { return paused_; }
  void SetPause(bool on) { paused_ = on; }
  bool IsSpeedUp() const { return speedUp_; }
  void SetSpeedUp(bool on) { speedUp_ = on; }
  double GetRunningTime() const { return runningTime_; }
  void SetRunningTime(double s) { runningTime_ = s; }
  bool GetDelTili() const { return delTili_; }
  void SetDelTili(bool on) { delTili_ = on; }
  int GetSelectTargetId() const { return selectTargetId_; }
  void SetSelectTargetId(int id) { selectTargetId_ = id; }
  int GetSelectTowerId() const { return selectTowerId_; }
  void SetSelectTowerId(int id) { selectTowerId_ = id; }
  // 0 undecided, 1 win, 2 lose.
  int GetResult() const { return result_; }
  void SetResult(int r) { result_ = r; }
  // While not 0 a loss is held.
  int GetResultStep() const { return resultStep_; }
  void SetResultStep(int n) { resultStep_ = n; }
  bool IsResultReported() const { return resultReported_; }
  void SetResultReported(bool on) { resultReported_ = on; }
  int GetFortId() const { return fortId_; }
  void SetFortId(int id) { fortId_ = id; }
  int GetFlyBossId() const { return flyBossId_; }
  void SetFlyBossId(int id) { flyBossId_ = id; }
  // True once the set-up has run, and while the battle layer steps the scene.
  bool IsSetUpDone() const { return setUpDone_; }
  bool IsShutDown() const { return shutDown_; }
  // True while the battle runs: set up, start animation over, count-down over, not paused.
  bool IsBattleRunning() const;

  // ---- waves ----
  // The wave generator (never null).
  MonsterCreater* GetMonsterCreater() const { return creater_.get(); }
  Simulation& GetSimulation() const { return *sim_; }

  // ---- money ----
  int GetMoney() const { return money_; }
  // Raises the money, then calls GameScene_OnAddMoney(n, notEarned, x, y).
  void AddMoney(int n, bool notEarned, engine::Vec2 point);
  // Lowers the money, then calls GameScene_OnDecMoney(n). Money that would go below 0 is
  // refused: false, nothing changes and nothing is called.
  bool DecMoney(int n);
  // Sets the money without a callback.
  void SetMoney(int n) { money_ = n; }

  // ---- objects ----
  // A copy of the list of that kind: Tower, Bullet, Building, Monster; Object gives the whole
  // object list (pick-ups, plain objects and makers), Fruit and MonsterCreater their part of it;
  // Home and Born the home or the entrance. Other kinds give an empty list.
  std::vector<GameObjectPtr> GetObjectTable(EGameObjectType kind) const;
  int GetObjectCount(EGameObjectType kind) const;
  // 0-based; nothing outside the list.
  GameObjectPtr GetObjectByIndex(EGameObjectType kind, int index) const;
  // Internal (the simulation): the table itself of Tower, Bullet, Building, Monster or Object
  // (the object list); an empty list for other kinds.
  const std::vector<GameObjectPtr>& TableRef(EGameObjectType kind) const;
  // Puts the object into the list of its kind, its model onto the map and its id into the object
  // manager. False (with a log line) for null, removed or already added objects.
  bool AddObject(const GameObjectPtr& obj);
  // Takes the object off at once: out of its list, its model off the map, its id unregistered
  // (ObjMgr::GetObject gives nothing). The object itself stays readable until the end of the
  // current battle step.
  void RemoveObject(const GameObjectPtr& obj);
  // Creates an object of a kind and type at a map point and adds it (the factories' callbacks
  // run; buildings get none). Kinds: Tower (level), Monster (level = path index), Building,
  // Fruit, Object and MonsterCreater (type = armature). Nothing for an unknown kind or type.
  GameObjectPtr CreateObjectAt(EGameObjectType kind, const std::string& type, engine::Vec2 point,
                               int level = 1);
  // Gives an object on the map a fresh HP bar, the way the battle layer does for the monsters and
  // buildings it makes (the game's rewind uses it for what it re-creates or sets back): the old
  // bar (model child tag 1) goes, Util_AddHpBar(obj, model) makes the new one, which is set from
  // HP / max HP and placed by Model_FixHpBarPos. False when the game made no bar.
  bool AddHpBar(const GameObjectPtr& obj);

  // The level's own random-tower types and weights ("RandomTowers"), in parallel.
  const std::vector<std::string>& GetRandomTowerTypes() const { return randomTowerTypes_; }
  const std::vector<int>& GetRandomTowerRates() const { return randomTowerRates_; }
  // Ids of the towers that stand in the hero's aura (the hero itself excluded).
  std::vector<int> ScriptGetTowersByAnimal(const GameObject& hero) const;
  // Ids of the objects of that kind within `range` pixels of the hero.
  std::vector<int> ScriptGetObjectsByRange(const GameObject& hero, float range,
                                           EGameObjectType kind) const;
  // The z-order of an object standing at `p`: lower on the map draws in front.
  int ZOrderAt(engine::Vec2 p) const;

  // ---- life ----
  void OnEnter() override;
  void OnExit() override;
  void StepSimulation(float dt) override;
  // Ends the battle: every object is freed, the object manager is emptied and GsMgr forgets the
  // scene. The node stays where it is until the director replaces it.
  void Shutdown();

 protected:
  // One frame of the battle once the start animation is over.
  virtual void StepBattle(float dt);

 private:
  void RunSetUp();
  void CreateLevelObjects();
  void CreateTowerFromMap(const LevelObject& lo);
  void CreateBuildingFromMap(const LevelObject& lo);
  void CreateFruitFromMap(const LevelObject& lo);
  void CreatePlainFromMap(const LevelObject& lo);
  GameObjectPtr CreateHomeOrBorn(const LevelObject& lo, EGameObjectType kind);
  // The table of a kind (see TableRef), without the objects removed since its last read.
  std::vector<GameObjectPtr>* TableFor(EGameObjectType kind);
  const std::vector<GameObjectPtr>* TableFor(EGameObjectType kind) const;
  // The index in tables_ of a kind's table, -1 for kinds without one.
  static int TableIndex(EGameObjectType kind);

  int chapterId_, levelId_, star_;
  int levelType_ = 1;
  ConfigNodePtr levelData_;
  std::vector<LevelObject> levelObjects_;
  std::vector<WayPath> paths_;
  std::vector<engine::Vec2> makerPoints_;
  engine::NodePtr root_;
  std::shared_ptr<TileMap> map_;
  float mapHeight_ = 0;  // the map's height in pixels (the map never changes)

  std::string useTower_, useEquip_;
  int useTowerLevel_ = 1, useEquipLevel_ = 1;
  int honey_ = 0;
  int life_ = 0;
  bool fullLife_ = false;
  int money_ = 0;

  float startAnimTimer_ = 0;
  bool startAnimDone_ = false;
  bool countDown_ = true;
  bool paused_ = false;
  bool speedUp_ = false;
  double runningTime_ = 0;
  bool delTili_ = false;
  int selectTargetId_ = 0, selectTowerId_ = 0;
  int result_ = 0, resultStep_ = 0;
  bool resultReported_ = false;
  int fortId_ = 0, flyBossId_ = 0;
  bool setUpDone_ = false;
  bool shutDown_ = false;

  std::unique_ptr<MonsterCreater> creater_;
  std::unique_ptr<Simulation> sim_;

  std::vector<std::string> randomTowerTypes_;
  std::vector<int> randomTowerRates_;

  GameObjectPtr home_, born_;
  // Towers, bullets, buildings, monsters and the object list, in the order they were added. A
  // removed object stays in its table, marked removed, until the table is next read.
  std::array<std::vector<GameObjectPtr>, 5> tables_;
  mutable std::array<int, 5> removedPending_{};
};

}  // namespace native
