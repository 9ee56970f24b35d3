// The fixture of the campaign's players: the game started as the app starts it (a fixed seed, a
// virtual clock, a fresh save record in memory, the recording audio), and the frames stepped as a
// headless run steps them.
#pragma once

#include <memory>

#include "GameTest.h"
#include "audio/AudioEngine.h"
#include "audio/RecordingAudio.h"
#include "automation/ScriptRunner.h"
#include "native/KeyedFileStore.h"

namespace contenttest {

class PlayerTest : public pwtest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Fresh();
  }
  void TearDown() override {
    GameTest::TearDown();
    Leave();
  }
  // Starts the game with `seed`, as `pinewold --seed` does.
  bool Boot(uint64_t seed) {
    StartUpOptions opts;
    opts.seed = seed;
    return Main_Run(opts);
  }
  // Back to a fresh install (the game's one reset, an empty save record), ready for the next Boot.
  void Restart() {
    Main_Reset();
    Leave();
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
    audio::SetAudio(nullptr);
    native::Util::UseMemoryStore(false);
    native::Util::ClearMemoryStore();
  }
  std::shared_ptr<audio::RecordingAudio> audio_;
};

}  // namespace contenttest
