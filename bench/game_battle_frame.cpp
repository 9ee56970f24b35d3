// Frame cost of a busy battle with the game's own callbacks: a real level (GameBench.h) entered
// through the game's start path, with 40 towers, 200 monsters and 500 bullets. BM_GameBattleFrame
// measures a whole Director::Step of 1/60 s (the scheduler, the actions, the armature ticks of
// every model, the simulation and every callback the game answers); BM_GameBattleSimulationStep
// one fixed step of the simulation alone, callbacks included.
#include <benchmark/benchmark.h>

#include "GameBench.h"
#include "native/Simulation.h"

namespace {

void BM_GameBattleFrame(benchmark::State& state) {
  native::GameScene* scene = gamebench::BuildBusyBattle(gamebench::FreshSaveDir("frame"));
  if (!scene) {
    state.SkipWithError("the busy battle could not be set up");
    return;
  }
  engine::Director& dir = engine::Director::GetInstance();
  for (auto _ : state) dir.Step(gamebench::kFrame);
  gamebench::CountObjects(state, *scene);
  gamebench::ResetGame();
}
BENCHMARK(BM_GameBattleFrame)->Unit(benchmark::kMicrosecond);

void BM_GameBattleSimulationStep(benchmark::State& state) {
  native::GameScene* scene = gamebench::BuildBusyBattle(gamebench::FreshSaveDir("sim"));
  if (!scene) {
    state.SkipWithError("the busy battle could not be set up");
    return;
  }
  native::Simulation& sim = scene->GetSimulation();
  for (auto _ : state) {
    sim.Step(static_cast<float>(native::Simulation::kStep));
    native::ObjMgr::GetInstance().FreeRemoved();
  }
  gamebench::CountObjects(state, *scene);
  gamebench::ResetGame();
}
BENCHMARK(BM_GameBattleSimulationStep)->Unit(benchmark::kMicrosecond);

}  // namespace
