// Shared set-up of the simulation suites: the fixture levels of tests/data/native/sim (950: two
// waves on a straight path; 951: the fort level; 952: a long level with towers), a battle started
// past its start animation and count-down, and a trace stamped with the battle time.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "NativeTestSupport.h"
#include "engine/Director.h"
#include "native/GameScene.h"
#include "native/GsMgr.h"
#include "native/Model.h"
#include "native/ObjMgr.h"

namespace nativetest {

struct Stamped {
  double time;
  std::string line;
};

class SimTest : public NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    engine::FileUtils::GetInstance().SetResourceRoot(PW_TEST_DATA "/native/sim");
  }

  // Builds the level, runs its set-up and start animation and ends the count-down; the trace is
  // empty and the battle time 0 when it returns.
  std::shared_ptr<native::GameScene> StartBattle(int levelId, int life = 10) {
    app.Boot();
    native::GetCallbacks().GameScene_OnStartAnimUpdate = [](float dt) {
      auto s = native::GsMgr::GetGameScene();
      s->SetStartAnimTimer(s->GetStartAnimTimer() + dt);
    };
    if (!native::GsMgr::CreateLevel(1, levelId, 1)) return nullptr;
    app.StepFrames(1);
    scene = native::GsMgr::GetGameScene();
    if (!scene) return nullptr;
    app.StepFrames(1, 2.0f);
    app.StepFrames(1);
    scene->SetLife(life, true);
    scene->SetCountDown(false);
    native::ClearCallTrace();
    seen = 0;
    timeline.clear();
    return scene;
  }

  // Steps frames of 1/60 s for `seconds` of frame time, stamping the new trace entries named in
  // `names` (all when empty) with the battle time after their frame.
  void Run(double seconds, const std::vector<std::string>& names = {}) {
    const int frames = static_cast<int>(std::lround(seconds * 60));
    for (int i = 0; i < frames; ++i) {
      app.StepFrames(1);
      Stamp(names);
    }
  }
  void Stamp(const std::vector<std::string>& names) {
    const auto& trace = native::GetCallTrace();
    const double t = scene ? scene->GetRunningTime() : 0;
    for (; seen < trace.size(); ++seen) {
      const native::TraceEntry& e = trace[seen];
      if (names.empty() || std::find(names.begin(), names.end(), e.name) != names.end())
        timeline.push_back({t, e.ToString()});
    }
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (const Stamped& s : timeline) out.push_back(s.line);
    return out;
  }
  // The battle time of the first stamped line equal to `line`, or -1.
  double TimeOf(const std::string& line) const {
    for (const Stamped& s : timeline)
      if (s.line == line) return s.time;
    return -1;
  }
  int Count(const std::string& name) const {
    return static_cast<int>(native::GetCallTraceLines({name}).size());
  }

  // A monster of `type` on path 0 at the path's start, added to the map.
  std::shared_ptr<native::Monster> AddMonster(const std::string& type) {
    auto m = std::dynamic_pointer_cast<native::Monster>(scene->CreateObjectAt(
        native::EGameObjectType::Monster, type, scene->GetPointByTilePos({0, 2}), 0));
    return m;
  }
  // A monster standing at tile (x, 2) of path 0.
  std::shared_ptr<native::Monster> AddMonsterAt(const std::string& type, int x) {
    auto m = AddMonster(type);
    if (!m) return m;
    m->SetFixPosition(scene->GetPointByTilePos({x, 2}));
    m->UpdateCurrentStep();
    return m;
  }
  // A tower of `type` on tile `t`, added to the map.
  native::GameObjectPtr AddTower(const std::string& type, native::Tile t, int level = 1) {
    return scene->CreateObjectAt(native::EGameObjectType::Tower, type, scene->GetPointByTilePos(t),
                                 level);
  }

  std::shared_ptr<native::GameScene> scene;
  size_t seen = 0;
  std::vector<Stamped> timeline;
};

}  // namespace nativetest
