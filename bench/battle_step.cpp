// Frame cost of a busy battle: the long fixture level of tests/data/native/sim (32 towers along a
// winding path) with 8 more towers, 200 monsters walking the path and 500 bullets in flight, the
// game's callbacks empty. BM_BattleFrame measures a whole Director::Step of 1/60 s (armature
// ticks of every model included); BM_BattleSimulationStep one fixed step of the simulation alone.
#include <benchmark/benchmark.h>

#include <memory>

#include "BattleBench.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "native/Bullet.h"
#include "native/Callbacks.h"
#include "native/ConfigTrees.h"
#include "native/GameScene.h"
#include "native/GsMgr.h"
#include "native/ObjMgr.h"
#include "native/ResPool.h"
#include "native/Simulation.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kExtraTowers = 8;
constexpr int kMonsters = 200;
constexpr int kBullets = 500;

// Builds the load both benchmarks measure, or gives null when the level cannot be created. The
// start animation is stepped through first, then the waves are emptied, and only then are towers,
// monsters and bullets added, each bullet needing a tower to copy its settings from and a monster
// id to aim at.
std::shared_ptr<native::GameScene> BuildBusyBattle() {
  engine::Director& dir = engine::Director::GetInstance();
  benchsupport::ResetBattleWorld();
  dir.RunWithScene(engine::Scene::Create());
  if (!native::GsMgr::CreateLevel(1, 952, 1)) return nullptr;
  dir.Step(kFrame);
  auto scene = native::GsMgr::GetGameScene();
  dir.Step(2.0f);
  dir.Step(kFrame);
  // Monsters that reach the end of the path must not lose the battle while it is being measured.
  scene->SetLife(1000000, true);
  scene->SetCountDown(false);
  // No waves: the monsters below are all there is.
  scene->GetMonsterCreater()->Load(native::ConfigNode::FromText(R"({"Monsters": []})", "none"));

  const native::WayPath& path = *scene->GetWayPath(0);
  const engine::Size map = scene->GetMapSize();
  int added = 0;
  // Looks at every fifth path tile and puts at most one tower beside it, trying the tile above and
  // then the one below. Fewer than kExtraTowers are built when the path runs out first.
  for (int i = 1; i < path.GetTileCount() && added < kExtraTowers; i += 5) {
    const native::Tile t = *path.GetTile(i);
    for (native::Tile c : {native::Tile{t.x, t.y - 1}, native::Tile{t.x, t.y + 1}}) {
      if (c.x < 0 || c.y < 0 || c.x >= map.width || c.y >= map.height) continue;
      if (scene->GetPhyPropAt(c) != static_cast<int>(native::EPhy::Empty)) continue;
      if (scene->CreateObjectAt(native::EGameObjectType::Tower, "Gun",
                                scene->GetPointByTilePos(c))) {
        // Marks the tile as taken, so that a later path tile bordering the same spot fails the
        // Empty test and does not stack a second tower there.
        scene->GetTmxLayer()->SetPhyPropAt(static_cast<int>(native::EPhy::Tower), c);
        ++added;
        break;
      }
    }
  }
  std::vector<int> monsterIds;
  for (int i = 0; i < kMonsters; ++i) {
    auto m = std::dynamic_pointer_cast<native::Monster>(
        scene->CreateObjectAt(native::EGameObjectType::Monster, "Tank", {}, 0));
    // Against bullets of damage 1 this much HP keeps the number of monsters steady.
    m->SetHP(1e12);
    m->SetMaxHP(1e12);
    m->SetSpeed(0.5f);
    // Spreads the monsters from the path's start and leaves its last 10 tiles free, so the path
    // must be longer than 10 tiles. On one of 60 tiles monster 49 stands on tile 49 and monster 50
    // on tile 0 again.
    m->SetFixPosition(scene->GetPointByTilePos(*path.GetTile(i % (path.GetTileCount() - 10))));
    m->UpdateCurrentStep();
    monsterIds.push_back(m->GetObjectId());
  }
  const auto towers = scene->GetObjectTable(native::EGameObjectType::Tower);
  for (int i = 0; i < kBullets; ++i) {
    const native::GameObjectPtr& tower = towers[static_cast<size_t>(i) % towers.size()];
    native::Tower& t = *tower->GetTower();
    native::GameObjectPtr b = native::Bullet::ScriptCreate(
        t.GetTowerType(), t.GetLevel(), t.GetConfig(), t.GetBulletConfig(), nullptr);
    // Targets go round in turn: with 500 bullets and 200 monsters the first 100 monsters get three
    // bullets and the others two.
    b->GetBullet()->SetTargetId(monsterIds[static_cast<size_t>(i) % monsterIds.size()]);
    b->GetBullet()->SetSpeed(0.25f);  // slower than the monsters: in flight for good
    b->GetBullet()->SetDamage(1);
    b->SetFixPosition(tower->GetPosition());
    scene->AddObject(b);
  }
  // Settle: towers loaded and shooting.
  for (int i = 0; i < 120; ++i) dir.Step(kFrame);
  return scene;
}

// Called after the timed loop, so the counters show the load that was left at its end.
void Report(benchmark::State& state, const native::GameScene& scene) {
  state.counters["monsters"] = scene.GetObjectCount(native::EGameObjectType::Monster);
  state.counters["towers"] = scene.GetObjectCount(native::EGameObjectType::Tower);
  state.counters["bullets"] = scene.GetObjectCount(native::EGameObjectType::Bullet);
}

// The battle is built once, outside the timing, and each iteration carries it on by one frame.
void BM_BattleFrame(benchmark::State& state) {
  auto scene = BuildBusyBattle();
  if (!scene) {
    state.SkipWithError("the fixture level cannot be read");
    return;
  }
  engine::Director& dir = engine::Director::GetInstance();
  for (auto _ : state) dir.Step(kFrame);
  Report(state, *scene);
  native::GsMgr::Shutdown();
  dir.Reset();
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond);

void BM_BattleSimulationStep(benchmark::State& state) {
  auto scene = BuildBusyBattle();
  if (!scene) {
    state.SkipWithError("the fixture level cannot be read");
    return;
  }
  native::Simulation& sim = scene->GetSimulation();
  for (auto _ : state) {
    sim.Step(static_cast<float>(native::Simulation::kStep));
    // This loop does not step the director, so removed objects are freed by hand here, and that
    // cost is part of the time measured.
    native::ObjMgr::GetInstance().FreeRemoved();
  }
  Report(state, *scene);
  native::GsMgr::Shutdown();
  engine::Director::GetInstance().Reset();
}
BENCHMARK(BM_BattleSimulationStep)->Unit(benchmark::kMicrosecond);

}  // namespace
