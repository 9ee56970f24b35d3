// A whole level simulated headless: the long fixture level of tests/data/native/sim (12 waves,
// 32 towers) from its first step to its result, with a minimal game stand-in (the win test, the
// loss released at once). The "frames" counter gives the frames simulated per second.
#include <benchmark/benchmark.h>

#include <memory>

#include "BattleBench.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "native/Callbacks.h"
#include "native/ConfigTrees.h"
#include "native/GameScene.h"
#include "native/GsMgr.h"
#include "native/ObjMgr.h"
#include "native/ResPool.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMaxFrames = 60 * 60 * 20;  // 20 minutes of battle

// Boots the fixture level up to the start of its battle, or gives null when it cannot be created.
// The callbacks are set after ResetBattleWorld because that call clears them. `done` is captured
// by reference, so it must outlive the stepping of the level.
std::shared_ptr<native::GameScene> StartLevel(bool& done) {
  engine::Director& dir = engine::Director::GetInstance();
  benchsupport::ResetBattleWorld();
  native::Callbacks& cb = native::GetCallbacks();
  cb.GameScene_CheckIsWin = [] {
    auto s = native::GsMgr::GetGameScene();
    // Both tests are needed: the field can be empty between two waves, and the last wave's
    // monsters may still be walking when the creater has finished.
    if (s->GetMonsterCreater()->IsFinished() &&
        s->GetObjectCount(native::EGameObjectType::Monster) == 0)
      s->SetResult(static_cast<int>(native::EResult::Win));
  };
  cb.DialogBox_RePlaying = [](native::GameScene& s) { s.SetResultStep(0); };
  cb.GameScene_OnResult = [&done] { done = true; };
  dir.RunWithScene(engine::Scene::Create());
  if (!native::GsMgr::CreateLevel(1, 952, 1)) return nullptr;
  dir.Step(kFrame);
  auto scene = native::GsMgr::GetGameScene();
  // Gives the start animation two seconds in one step instead of 120 frames.
  dir.Step(2.0f);
  dir.Step(kFrame);
  scene->SetLife(20, true);
  scene->SetCountDown(false);
  return scene;
}

// Only the stepping loop is timed; building the level and tearing it down happen while the timer
// is paused.
void BM_WholeLevel(benchmark::State& state) {
  const bool doubleSpeed = state.range(0) != 0;
  int64_t frames = 0;
  int wins = 0;
  engine::Director& dir = engine::Director::GetInstance();
  for (auto _ : state) {
    state.PauseTiming();
    bool done = false;
    auto scene = StartLevel(done);
    if (!scene) {
      state.SkipWithError("the fixture level cannot be read");
      return;
    }
    scene->SetSpeedUp(doubleSpeed);
    state.ResumeTiming();
    int n = 0;
    // The cap, 72000 frames, ends a level that reports no result.
    while (!done && n < kMaxFrames) {
      dir.Step(kFrame);
      ++n;
    }
    frames += n;
    state.PauseTiming();
    if (scene->GetResult() == static_cast<int>(native::EResult::Win)) ++wins;
    native::GsMgr::Shutdown();
    dir.Reset();
    state.ResumeTiming();
  }
  // kIsRate divides the total by the measured time and kAvgIterations by the iterations: 90000
  // frames over 3 iterations give 30000 per level.
  state.counters["frames"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["frames_per_level"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  state.counters["wins"] = wins;
}
BENCHMARK(BM_WholeLevel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
