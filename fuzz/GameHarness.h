// The game as the fuzz targets of its readers run it: started once per process the way the
// headless app fixture starts it (the game's res/ as the resource folder, the save record in
// memory, a virtual clock in UTC, the recording audio, a fake host off Android, every module of
// a battle loaded), with a running scene. Each input then builds what it needs and calls
// EndInput, which takes the battle and the screens down again.
#pragma once

#include <memory>
#include <string>

#include "Main.h"
#include "Record.h"
#include "audio/AudioEngine.h"
#include "audio/RecordingAudio.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "host/FakeHost.h"
#include "native/GameScene.h"
#include "native/GsMgr.h"
#include "native/KeyedFileStore.h"
#include "native/Level.h"

namespace fuzzgame {

inline constexpr float kFrame = 1.0f / 60.0f;

// Starts the game once; `firstSearchPath` (absolute) is looked in before res/ when given.
inline void Boot(const std::string& firstSearchPath = "") {
  static const bool booted = [&] {
    engine::SetLogCapture(true);
    engine::SetClock(std::make_shared<engine::VirtualClock>(1700000000.0));
    engine::SetTimeZone("UTC");
    auto& files = engine::FileUtils::GetInstance();
    if (!firstSearchPath.empty()) files.AddSearchPath(firstSearchPath);
    files.AddSearchPath("res");
    native::Util::UseMemoryStore(true);
    audio::SetAudio(std::make_shared<audio::RecordingAudio>());
    static std::shared_ptr<host::FakeHost> fakeHost = host::InstallFakeHost(host::Platform::Other);
    Main_OnLoad();
    for (const char* m : {"GameObject", "GameScene", "Tower", "MonsterCreater", "Bullet", "Fruit",
                          "GameInterface", "Stat", "Quest", "TimeBack", "DialogBox_RePlaying",
                          "LoginUI", "ChooseLevelUI", "LevelSceneUI", "TreeUI"})
      Load(m);
    Record::GetInstance().Init();
    engine::Director::GetInstance().RunWithScene(engine::Scene::Create());
    return true;
  }();
  (void)booted;
}

inline void Step(int frames) {
  for (int i = 0; i < frames; ++i) engine::Director::GetInstance().Step(kFrame);
}

// Nodes under `node`, itself included, counting at most `limit`.
inline size_t CountNodes(const engine::Node* node, size_t limit = 1000000) {
  if (!node) return 0;
  size_t n = 1;
  for (const auto& c : node->GetChildren()) {
    if (n >= limit) break;
    n += CountNodes(c.get(), limit - n);
  }
  return n;
}

// Takes the battle and any screen down, back to a bare running scene and a new record.
inline void EndInput() {
  native::GsMgr::Shutdown();
  engine::Director::GetInstance().RunWithScene(engine::Scene::Create());
  Step(1);
  Record::GetInstance().Init();
  native::Util::ClearMemoryStore();
  engine::ClearCapturedLog();
}

}  // namespace fuzzgame
