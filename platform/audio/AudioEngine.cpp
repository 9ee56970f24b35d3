/*
 * Keeps the one engine the game plays through and the one path resolver, each in a function-local
 * static that is built on first use. GetAudio fills an empty slot with a RecordingAudio and
 * SetAudio puts one in for null, so callers get an engine without setting anything up.
 * CreateAudioEngine only builds an engine; the game plays through it once it is passed to
 * SetAudio.
 */
#include "audio/AudioEngine.h"

#include <cmath>

#include "audio/RecordingAudio.h"
#include "audio/SdlMixerAudio.h"
#include "engine/Log.h"

namespace audio {
namespace {

AudioEnginePtr& Current() {
  static AudioEnginePtr current;
  return current;
}

std::function<std::string(const std::string&)>& Resolver() {
  static std::function<std::string(const std::string&)> resolver;
  return resolver;
}

}  // namespace

AudioEnginePtr GetAudio() {
  AudioEnginePtr& current = Current();
  if (!current) current = std::make_shared<RecordingAudio>();
  return current;
}

void SetAudio(AudioEnginePtr engine) {
  AudioEnginePtr& current = Current();
  // Release the old engine before making the new one current, so a device is closed first.
  current.reset();
  current = engine ? std::move(engine) : std::make_shared<RecordingAudio>();
}

AudioEnginePtr CreateAudioEngine(bool wantDevice) {
  if (wantDevice) {
    auto sdl = std::make_shared<SdlMixerAudio>();
    if (sdl->IsOpen()) return sdl;
    engine::Log("audio: no audio device opened (%s); sounds are recorded, not played",
                sdl->OpenError().c_str());
  }
  return std::make_shared<RecordingAudio>();
}

void SetPathResolver(std::function<std::string(const std::string&)> resolver) {
  Resolver() = std::move(resolver);
}

std::string ResolvePath(const std::string& path) {
  const auto& resolver = Resolver();
  return resolver ? resolver(path) : path;
}

bool ClampVolume(float in, float& out) {
  // NaN fails both comparisons below and would pass through as the volume, so it is turned away
  // first.
  if (std::isnan(in)) return false;
  out = in < 0.0f ? 0.0f : (in > 1.0f ? 1.0f : in);
  return true;
}

}  // namespace audio
