// The audio backend of tests and of runs without a device: plays nothing, keeps every call in
// order as a line of text (unless told not to), and tracks what would be playing.
//
// A one-shot effect ends by itself on a device; here, where nothing plays, it counts as ended once
// kChannels newer one-shot effects have started (a device mixes that many at once). A looping
// effect plays until it is stopped.
//
// Call lines:
//   "music:<path>:loop" / "music:<path>:once"   PlayMusic
//   "stop_music"                                StopMusic
//   "effect:<path>" / "effect:<path>:loop"      PlayEffect (also when it fails)
//   "stop_effect:<id>"                          StopEffect (also for stale ids)
//   "stop_all_effects", "pause_all", "resume_all"
//   "music_volume:<v>" / "effects_volume:<v>"   with two decimals, after clamping
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "audio/AudioEngine.h"

namespace audio {

class RecordingAudio : public AudioEngine {
 public:
  // One-shot effects that count as playing at once, at most.
  static constexpr size_t kChannels = 32;

  void PlayMusic(const std::string& path, bool loop) override;
  void StopMusic() override;
  bool IsMusicPlaying() const override { return musicPlaying_; }

  int PlayEffect(const std::string& path, bool loop = false) override;
  void StopEffect(int id) override;
  void StopAllEffects() override;
  bool IsEffectPlaying(int id) const override;

  void PauseAll() override;
  void ResumeAll() override;
  bool IsPaused() const { return paused_; }

  void SetMusicVolume(float volume) override;
  void SetEffectsVolume(float volume) override;
  float GetMusicVolume() const override { return musicVolume_; }
  float GetEffectsVolume() const override { return effectsVolume_; }

  const char* BackendName() const override { return "recording"; }

  // The calls so far, oldest first.
  const std::vector<std::string>& Calls() const { return calls_; }
  // Whether calls are kept (by default they are; a long run without a device need not keep them).
  // Switching it off forgets the calls kept so far.
  void SetKeepCalls(bool keep);
  bool KeepsCalls() const { return keepCalls_; }
  void ClearCalls() { calls_.clear(); }
  // How many calls start with `prefix` ("effect:res/sound/win32/anniu.wav", "stop_effect:").
  size_t CountCalls(const std::string& prefix) const;

  // The music piece last started ("" when none was), and whether it loops.
  const std::string& MusicPath() const { return musicPath_; }
  bool IsMusicLooping() const { return musicLoop_; }
  // Effect ids that are playing, in id order.
  std::vector<int> PlayingEffects() const;

  // Makes later plays of `path` fail as an unreadable file would (id 0 and a log line).
  void FailPath(const std::string& path) { failing_.insert(path); }
  // What a device does by itself: an effect or a piece of music that comes to its end.
  void FinishEffect(int id) { Forget(id); }
  void FinishMusic() { musicPlaying_ = false; }

 private:
  void Keep(std::string call) {
    if (keepCalls_) calls_.push_back(std::move(call));
  }
  void Forget(int id);

  std::vector<std::string> calls_;
  bool keepCalls_ = true;
  std::set<std::string> failing_;
  // The effects playing, in id order (ids only grow), each with whether it loops.
  std::vector<std::pair<int, bool>> playing_;
  size_t oneShots_ = 0;  // of which play once
  std::string musicPath_;
  bool musicPlaying_ = false;
  bool musicLoop_ = false;
  bool paused_ = false;
  float musicVolume_ = 1.0f;
  float effectsVolume_ = 1.0f;
  int nextId_ = 1;
};

}  // namespace audio
