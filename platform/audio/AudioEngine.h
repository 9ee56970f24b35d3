// Music and sound effects. One piece of background music plays at a time; effects are one-shot
// (or looping) sounds, each named by an id above 0 that can stop it. Ids are never reused, so a
// stale id (an effect that ended, was stopped, or never existed) is harmless to stop.
// Everything here runs on the main loop.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace audio {

class AudioEngine {
 public:
  virtual ~AudioEngine() = default;

  // Starts `path` as the background music, replacing whatever music played.
  virtual void PlayMusic(const std::string& path, bool loop) = 0;
  virtual void StopMusic() = 0;
  virtual bool IsMusicPlaying() const = 0;

  // Starts an effect; answers its id, or 0 when nothing plays (the failure is logged).
  virtual int PlayEffect(const std::string& path, bool loop = false) = 0;
  // Stops the effect behind `id`; stale, unknown and non-positive ids do nothing.
  virtual void StopEffect(int id) = 0;
  virtual void StopAllEffects() = 0;
  virtual bool IsEffectPlaying(int id) const = 0;

  // Holds and releases the music and every effect (the app going to the background).
  virtual void PauseAll() {}
  virtual void ResumeAll() {}

  // Volumes from 0 (silent) to 1 (full); values outside are clamped, NaN is ignored.
  virtual void SetMusicVolume(float volume) = 0;
  virtual void SetEffectsVolume(float volume) = 0;
  virtual float GetMusicVolume() const = 0;
  virtual float GetEffectsVolume() const = 0;

  // "recording" or "sdl_mixer".
  virtual const char* BackendName() const = 0;
};

using AudioEnginePtr = std::shared_ptr<AudioEngine>;

// The engine the game plays through. Until SetAudio is called it is a RecordingAudio.
AudioEnginePtr GetAudio();
// Installs `engine`; null installs a fresh RecordingAudio (and releases the old engine, which is
// how the app closes the audio device before shutting SDL down).
void SetAudio(AudioEnginePtr engine);

// With `wantDevice` an SdlMixerAudio when an audio device opens; otherwise (or when no device
// opens, which is logged) a RecordingAudio.
AudioEnginePtr CreateAudioEngine(bool wantDevice);

// Turns the paths the game names ("res/sound/win32/anniu.wav") into the files a device backend
// opens. The default answers the path unchanged. The recording backend records paths as given.
void SetPathResolver(std::function<std::string(const std::string&)> resolver);
std::string ResolvePath(const std::string& path);

// Clamps a volume to 0..1; answers false (and leaves `out` alone) for NaN.
bool ClampVolume(float in, float& out);

}  // namespace audio
