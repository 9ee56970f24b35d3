// The fixture of the campaign's players: the game started as the app starts it (a fixed seed, a
// virtual clock, a fresh save record in memory, the recording audio), and the frames stepped as a
// headless run steps them.
#pragma once

#include <memory>

#include "GameTest.h"
#include "Record.h"
#include "audio/AudioEngine.h"
#include "audio/RecordingAudio.h"
#include "automation/ScriptRunner.h"
#include "engine/TextureCache.h"
#include "native/KeyedFileStore.h"
#include "ui/TextStyle.h"

namespace contenttest {

class PlayerTest : public pwtest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Fresh();
  }
  void TearDown() override {
    Leave();
    GameTest::TearDown();
  }
  // Starts the game with `seed`, as `pinewold --seed` does.
  bool Boot(uint64_t seed) {
    StartUpOptions opts;
    opts.seed = seed;
    return Main_Run(opts);
  }
  // Everything back to a fresh install, ready for the next Boot.
  void Restart() {
    Leave();
    Clean();
    engine::Director::GetInstance().Reset();
    Fresh();
  }

  automation::HeadlessFrontend frontend;

 private:
  void Fresh() {
    engine::SetClock(std::make_shared<engine::VirtualClock>(1700000000.0));
    native::Util::ClearMemoryStore();
    native::Util::UseMemoryStore(true);
    audio_ = std::make_shared<audio::RecordingAudio>();
    audio::SetAudio(audio_);
  }
  void Leave() {
    native::GsMgr::Shutdown();
    audio::SetAudio(nullptr);
    Record::GetInstance().Init();
    native::Util::UseMemoryStore(false);
    native::Util::ClearMemoryStore();
    engine::TextureCache::GetInstance().RemoveAllTextures();
    ui::ClearBitmapFontCache();
  }
  std::shared_ptr<audio::RecordingAudio> audio_;
};

}  // namespace contenttest
