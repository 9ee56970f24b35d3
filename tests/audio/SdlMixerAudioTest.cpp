/*
 * Writes a small WAV file into a temporary directory for each test and plays it through the SDL
 * mixer backend, checking effect handles, the effect cache, music state and logged load errors. A
 * second test forces a bad driver name to see which engine the factory returns. Both tests depend
 * on SDL_AUDIODRIVER, which is process-wide, so the driver must be chosen before an engine is
 * constructed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "audio/AudioEngine.h"
#include "audio/SdlMixerAudio.h"
#include "support/HeadlessApp.h"

namespace {

void Put16(std::ofstream& out, uint16_t v) {
  // WAV fields are little-endian, so the low byte goes first whatever the host's order: 0x0400 is
  // written as 00 04.
  char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
  out.write(b, 2);
}
void Put32(std::ofstream& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Two seconds of a quiet 16-bit mono square wave.
void WriteWav(const std::filesystem::path& file) {
  // 44100 samples of two bytes give 88200 data bytes; the RIFF size adds the 36 header bytes that
  // follow its own field, 88236.
  const uint32_t rate = 22050, samples = rate * 2, bytes = samples * 2;
  std::ofstream out(file, std::ios::binary);
  out.write("RIFF", 4);
  Put32(out, 36 + bytes);
  out.write("WAVEfmt ", 8);
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, rate);
  Put32(out, rate * 2);
  Put16(out, 2);
  Put16(out, 16);
  out.write("data", 4);
  Put32(out, bytes);
  // The sign flips every 50 samples, so a period is 100 samples, about 220 Hz, swinging between
  // -1024 and 1024.
  for (uint32_t i = 0; i < samples; ++i) Put16(out, (i / 50) % 2 ? 0x0400 : 0xfc00);
}

}  // namespace

// The device backend, run only where SDL can open its silent "dummy" driver.
class SdlMixerAudioTest : public pwtest::EngineTest {
 protected:
  void SetUp() override {
    pwtest::EngineTest::SetUp();
    // The final 0 keeps a driver already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    dir_ = std::filesystem::temp_directory_path() / ("pw_audio_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    wav_ = (dir_ / "tone.wav").string();
    WriteWav(wav_);
  }
  void TearDown() override {
    // With an error code, a failed removal doesn't throw and the base teardown still runs.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    pwtest::EngineTest::TearDown();
  }
  std::filesystem::path dir_;
  std::string wav_;
};

TEST_F(SdlMixerAudioTest, PlaysCachesAndStopsEffectsAndMusic) {
  audio::SdlMixerAudio sdl;
  if (!sdl.IsOpen()) GTEST_SKIP() << "no audio device: " << sdl.OpenError();

  int a = sdl.PlayEffect(wav_);
  int b = sdl.PlayEffect(wav_);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, a);
  EXPECT_EQ(sdl.CachedEffects(), 1u) << "one file is loaded once";
  EXPECT_TRUE(sdl.IsEffectPlaying(a));
  sdl.StopEffect(a);
  // Stopping a finished handle or an unknown one must leave b playing.
  sdl.StopEffect(a);
  sdl.StopEffect(12345);
  EXPECT_FALSE(sdl.IsEffectPlaying(a));
  EXPECT_TRUE(sdl.IsEffectPlaying(b));
  sdl.StopAllEffects();
  EXPECT_FALSE(sdl.IsEffectPlaying(b));

  EXPECT_EQ(sdl.PlayEffect((dir_ / "missing.wav").string()), 0);
  EXPECT_TRUE(app.LogContains("cannot load effect"));
  EXPECT_EQ(sdl.CachedEffects(), 1u);

  sdl.PlayMusic(wav_, true);
  EXPECT_TRUE(sdl.IsMusicPlaying());
  // A failed load still ends the music that was playing.
  sdl.PlayMusic((dir_ / "missing.wav").string(), true);
  EXPECT_FALSE(sdl.IsMusicPlaying());
  EXPECT_TRUE(app.LogContains("cannot load music"));
  sdl.PlayMusic(wav_, false);
  sdl.StopMusic();
  EXPECT_FALSE(sdl.IsMusicPlaying());
}

TEST_F(SdlMixerAudioTest, FactoryFallsBackToRecordingWithoutADevice) {
  // Copied into a string because setenv may invalidate the pointer getenv returned.
  std::string saved = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
  setenv("SDL_AUDIODRIVER", "pw_no_such_driver", 1);
  auto fallback = audio::CreateAudioEngine(true);
  setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  EXPECT_STREQ(fallback->BackendName(), "recording");
  EXPECT_TRUE(app.LogContains("no audio device opened"));

  bool open = audio::SdlMixerAudio().IsOpen();
  EXPECT_STREQ(audio::CreateAudioEngine(true)->BackendName(), open ? "sdl_mixer" : "recording");
}
