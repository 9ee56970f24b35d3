// Frame cost of the engine core: one Director::Step of 1/60 s over a running scene with 2,000
// nodes running looping action mixes and 200 scheduler entries.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/Actions.h"
#include "engine/Director.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kNodes = 2000;
constexpr int kEntries = 200;

// Bumped by the action callbacks and by the scheduler entries, and carried on from one benchmark
// to the next, since nothing sets it back to zero.
uint64_t g_calls = 0;

// One of four looping mixes, picked by index.
ActionPtr MakeLoop(int i) {
  // Spreads the x distance of the first mix only: i = 4 gives f = 4 and a move of (14, -5), i = 8
  // gives f = 1 and (11, -5).
  float f = static_cast<float>(i % 7);
  auto call = CallFunc::Create([] { ++g_calls; });
  switch (i % 4) {
    case 0:
      return RepeatForever::Create(Sequence::Create(MoveBy::Create(0.5f, {10 + f, -5}),
                                                    ScaleTo::Create(0.3f, 1.2f),
                                                    DelayTime::Create(0.2f), call));
    case 1:
      return RepeatForever::Create(
          Sequence::Create(Spawn::Create(MoveBy::Create(0.4f, {0, 8}), RotateBy::Create(0.6f, 90)),
                           EaseSineInOut::Create(ScaleTo::Create(0.25f, 0.8f, 1.1f)), call));
    case 2:
      return RepeatForever::Create(Sequence::Create(FadeTo::Create(0.3f, 100), FadeIn::Create(0.3f),
                                                    TintTo::Create(0.2f, 200, 120, 40), call));
    default: {
      auto move = MoveBy::Create(0.35f, {5, 5});
      return RepeatForever::Create(Sequence::Create(EaseBackOut::Create(move), move->Reverse(),
                                                    DelayTime::Create(0.1f), call));
    }
  }
}

void BuildScene(int nodes = kNodes) {
  Director& dir = Director::GetInstance();
  // The Director is a singleton and the library may call a benchmark function several times, so
  // each build starts by resetting it.
  dir.Reset();
  auto scene = Scene::Create();
  dir.RunWithScene(scene);
  for (int i = 0; i < nodes; ++i) {
    auto n = Node::Create();
    n->SetPosition(static_cast<float>(i % 960), static_cast<float>(i % 640));
    n->RunAction(MakeLoop(i));
    scene->AddChild(n);
  }
  // Every-frame and half-second entries, a third of them battle timers, half bound to nodes.
  Scheduler& sched = dir.GetScheduler();
  const auto& kids = scene->GetChildren();
  for (int i = 0; i < kEntries; ++i) {
    float interval = (i % 2 == 0) ? 0.0f : 0.5f;
    bool battle = i % 3 == 0;
    // Adds 1 per call with a positive dt; DoNotOptimize keeps the compiler from dropping the work.
    auto fn = [](float dt) { benchmark::DoNotOptimize(g_calls += dt > 0 ? 1 : 0); };
    // Entry 5 goes to child 35 with a 0.5 s interval and no battle flag. The modulo matters for
    // small scenes: with 500 nodes, entry 197 gives 1379 and wraps to child 379. The scene must
    // have at least one child.
    if (i % 4 < 2)
      kids[static_cast<size_t>(i * 7) % kids.size()]->Schedule(fn, interval, battle);
    else
      sched.Schedule(fn, interval, battle);
  }
  // Settle into the loops before measuring.
  for (int i = 0; i < 60; ++i) dir.Step(kFrame);
}

void BM_DirectorStep(benchmark::State& state) {
  BuildScene();
  Director& dir = Director::GetInstance();
  for (auto _ : state) {
    dir.Step(kFrame);
  }
  benchmark::DoNotOptimize(g_calls);
  state.counters["nodes"] = kNodes;
  dir.Reset();
}
BENCHMARK(BM_DirectorStep)->Unit(benchmark::kMicrosecond);

void BM_DirectorStepBattleHeld(benchmark::State& state) {
  BuildScene();
  Director& dir = Director::GetInstance();
  // Set after BuildScene, so the 60 settling steps still run with the battle entries unpaused.
  dir.GetScheduler().SetBattlePause(true);
  for (auto _ : state) {
    dir.Step(kFrame);
  }
  benchmark::DoNotOptimize(g_calls);
  dir.Reset();
}
BENCHMARK(BM_DirectorStepBattleHeld)->Unit(benchmark::kMicrosecond);

// How the frame cost grows with the number of animated nodes.
void BM_DirectorStepByNodes(benchmark::State& state) {
  // Only the node count varies; the scheduler entries stay at 200, so the difference between two
  // sizes comes from the nodes.
  BuildScene(static_cast<int>(state.range(0)));
  Director& dir = Director::GetInstance();
  for (auto _ : state) {
    dir.Step(kFrame);
  }
  dir.Reset();
}
BENCHMARK(BM_DirectorStepByNodes)->Arg(500)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace
