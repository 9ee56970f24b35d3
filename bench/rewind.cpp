// The wave rewind: the snapshot taken at a wave change and the restore that puts the battle back,
// on level 1 as played (the autoplay's spending rule, into its third wave) and on the busy battle
// of GameBench.h. Each restore puts back what one second of battle (level 1) or ten frames (the
// busy battle) changed. The "bytes" counter is the heap the snapshot holds, counted by this
// program's own operator new and delete.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "GameBench.h"
#include "Record.h"
#include "TimeBack.h"
#include "Tutorial.h"

namespace {
std::atomic<long long> g_live{0};
}  // namespace

void* operator new(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  g_live += static_cast<long long>(malloc_usable_size(p));
  return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  void* p = std::malloc(n ? n : 1);
  if (p) g_live += static_cast<long long>(malloc_usable_size(p));
  return p;
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept {
  if (!p) return;
  g_live -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

// Level 1 entered from a fresh record and played into its third wave.
native::GameScene* Level1AsPlayed() {
  if (!gamebench::StartGame(gamebench::FreshSaveDir("rewind1"))) return nullptr;
  native::GameScene* scene = gamebench::EnterBattle(1);
  if (!scene) return nullptr;
  // A player who has been through the lessons: they would hold the battle for taps.
  Record& record = Record::GetInstance();
  if (native::ConfigNodePtr data = scene->GetLevelData())
    for (int i = 0; i < data->GetArrayCount("Tutorial"); ++i)
      record.TutorialOnFinish(data->GetStringFromArray("Tutorial", i), false);
  for (const std::string& name : std::vector<std::string>(g_GlobalTutorial))
    record.TutorialOnFinish(name, true);
  Tutorial_Drop();
  for (int i = 0; i < 60 * 600 && scene->GetMonsterCreater()->GetCurRound() < 3; ++i) {
    gamebench::PlayFor(scene->GetRunningTime() + 1);
    scene = native::GsMgr::GetGameScene().get();
    if (!scene || scene->GetResult() != 0) return nullptr;
  }
  gamebench::PlayFor(scene->GetRunningTime() + 4);
  return native::GsMgr::GetGameScene().get();
}

long long SnapshotBytes() {
  TimeBack& tb = TimeBack::GetInstance();
  tb.Init();
  const long long before = g_live.load();
  tb.StartRecord();
  return g_live.load() - before;
}

void Snapshot(benchmark::State& state, native::GameScene* scene) {
  if (!scene) {
    state.SkipWithError("the battle could not be set up");
    return;
  }
  TimeBack& tb = TimeBack::GetInstance();
  const long long bytes = SnapshotBytes();
  for (auto _ : state) tb.StartRecord();
  state.counters["bytes"] = static_cast<double>(bytes);
  gamebench::CountObjects(state, *scene);
  gamebench::ResetGame();
}

void Restore(benchmark::State& state, native::GameScene* scene, int framesBetween) {
  if (!scene) {
    state.SkipWithError("the battle could not be set up");
    return;
  }
  TimeBack& tb = TimeBack::GetInstance();
  tb.StartRecord();
  gamebench::CountObjects(state, *scene);
  for (auto _ : state) {
    state.PauseTiming();
    gamebench::Frames(framesBetween);
    state.ResumeTiming();
    if (!tb.Restart()) {
      state.SkipWithError("the rewind failed");
      break;
    }
  }
  gamebench::ResetGame();
}

void BM_RewindSnapshotLevel1(benchmark::State& state) { Snapshot(state, Level1AsPlayed()); }
BENCHMARK(BM_RewindSnapshotLevel1)->Unit(benchmark::kMicrosecond);

void BM_RewindRestoreLevel1(benchmark::State& state) { Restore(state, Level1AsPlayed(), 60); }
BENCHMARK(BM_RewindRestoreLevel1)->Unit(benchmark::kMicrosecond);

void BM_RewindSnapshotBusyBattle(benchmark::State& state) {
  Snapshot(state, gamebench::BuildBusyBattle(gamebench::FreshSaveDir("rewindbusy")));
}
BENCHMARK(BM_RewindSnapshotBusyBattle)->Unit(benchmark::kMicrosecond);

void BM_RewindRestoreBusyBattle(benchmark::State& state) {
  Restore(state, gamebench::BuildBusyBattle(gamebench::FreshSaveDir("rewindbusy")), 10);
}
BENCHMARK(BM_RewindRestoreBusyBattle)->Unit(benchmark::kMicrosecond);

}  // namespace
