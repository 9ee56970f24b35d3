// The software render of the game's own busy battle scene (GameBench.h): the map, 40 towers, 200
// monsters with their HP bars, 500 bullets, the HUD and its labels, drawn offscreen by SDL's
// software renderer, the slowest path the game has. Between two measured frames the battle
// steps one frame unmeasured, so that what moves, moves.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "GameBench.h"
#include "render/Offscreen.h"

namespace {

void BM_RenderGameBusyBattle(benchmark::State& state) {
  native::GameScene* scene = gamebench::BuildBusyBattle(gamebench::FreshSaveDir("render"));
  auto renderer = render::OffscreenRenderer::Create();
  if (!scene || !renderer) {
    state.SkipWithError("the busy battle or the renderer could not be set up");
    return;
  }
  engine::Director& dir = engine::Director::GetInstance();
  renderer->Render(dir.GetRunningScene().get());
  for (auto _ : state) {
    state.PauseTiming();
    dir.Step(gamebench::kFrame);
    state.ResumeTiming();
    renderer->Render(dir.GetRunningScene().get());
  }
  gamebench::CountObjects(state, *scene);
  renderer.reset();
  gamebench::ResetGame();
}
// Run with --benchmark_repetitions=5: the fastest and slowest repetitions beside the median.
double Least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Most(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }
BENCHMARK(BM_RenderGameBusyBattle)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Least)
    ->ComputeStatistics("max", Most);

}  // namespace
