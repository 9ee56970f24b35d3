// The audio backend for play, over SDL_mixer. The constructor opens the audio device; when it
// cannot, IsOpen() is false, OpenError() says why and every call is a quiet no-op (use
// CreateAudioEngine, which then falls back to the recording backend). Effect files are loaded
// once and kept until the backend goes; music is loaded per piece.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace audio {

class SdlMixerAudio : public AudioEngine {
 public:
  SdlMixerAudio();
  ~SdlMixerAudio() override;
  SdlMixerAudio(const SdlMixerAudio&) = delete;
  SdlMixerAudio& operator=(const SdlMixerAudio&) = delete;

  bool IsOpen() const { return open_; }
  const std::string& OpenError() const { return openError_; }

  void PlayMusic(const std::string& path, bool loop) override;
  void StopMusic() override;
  bool IsMusicPlaying() const override;

  int PlayEffect(const std::string& path, bool loop = false) override;
  void StopEffect(int id) override;
  void StopAllEffects() override;
  bool IsEffectPlaying(int id) const override;

  void PauseAll() override;
  void ResumeAll() override;

  void SetMusicVolume(float volume) override;
  void SetEffectsVolume(float volume) override;
  float GetMusicVolume() const override { return musicVolume_; }
  float GetEffectsVolume() const override { return effectsVolume_; }

  const char* BackendName() const override { return "sdl_mixer"; }

  // Effect files loaded so far.
  size_t CachedEffects() const { return chunks_.size(); }

 private:
  Mix_Chunk* LoadChunk(const std::string& path);
  void FreeMusic();

  bool open_ = false;
  bool initedSubsystem_ = false;
  std::string openError_;
  std::map<std::string, Mix_Chunk*> chunks_;
  _Mix_Music* music_ = nullptr;
  // The id of the effect each mixing channel last started (0: none).
  std::vector<int> channelIds_;
  int nextId_ = 1;
  float musicVolume_ = 1.0f;
  float effectsVolume_ = 1.0f;
};

}  // namespace audio
