// The game as a player meets it, from outside: BM_StartUpToTitle boots the game the way the app
// does (every module, the search paths, the save record read from its folder) until the title
// screen shows; BM_WholeLevelAutoplay plays level 1 through the autoplay (every screen tapped as
// a player taps it, from the title screen to the result screen, the save record written to a
// folder on disk) and counts the frames it took.
#include <benchmark/benchmark.h>

#include "GameBench.h"
#include "automation/Autoplay.h"

namespace {

void BM_StartUpToTitle(benchmark::State& state) {
  const std::string dir = gamebench::FreshSaveDir("startup");
  for (auto _ : state) {
    if (!gamebench::StartGame(dir)) {
      state.SkipWithError("the game did not start");
      break;
    }
  }
  gamebench::ResetGame();
}
BENCHMARK(BM_StartUpToTitle)->Unit(benchmark::kMillisecond);

void BM_WholeLevelAutoplay(benchmark::State& state) {
  int64_t frames = 0;
  int wins = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string dir = gamebench::FreshSaveDir("level");
    const bool started = gamebench::StartGame(dir);
    const uint64_t before = engine::Director::GetInstance().GetFrameCount();
    state.ResumeTiming();
    if (!started) {
      state.SkipWithError("the game did not start");
      break;
    }
    automation::HeadlessFrontend frontend;
    automation::Autoplay autoplay(frontend, "", nullptr);
    const automation::AutoplayResult r = autoplay.Play({1, 1});
    state.PauseTiming();
    frames += static_cast<int64_t>(engine::Director::GetInstance().GetFrameCount() - before);
    wins += r.result == "win";
    gamebench::ResetGame();
    state.ResumeTiming();
  }
  state.counters["frames_per_level"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  state.counters["wins"] = wins;
}
BENCHMARK(BM_WholeLevelAutoplay)->Unit(benchmark::kMillisecond);

}  // namespace
