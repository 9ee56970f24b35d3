/*
 * Plays music and effects through SDL_mixer, with one music piece at a time and effects spread
 * over the mixing channels. PlayEffect gets its chunk from the cache in LoadChunk, lets the mixer
 * pick a channel and writes a new id into that channel's slot of channelIds_. StopEffect and
 * IsEffectPlaying search those slots, so an id is good until its channel is given to a later
 * effect. The device calls are guarded by open_, which is set at the end of a successful
 * constructor.
 */
#include "audio/SdlMixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/Log.h"

namespace audio {
namespace {

// Equal to RecordingAudio::kChannels, which models this limit; change the two together.
constexpr int kChannels = 32;

// Adding 0.5 rounds to the nearest step: with MIX_MAX_VOLUME at 128, 0.3 gives 38.9 and so 38, and
// 1 gives 128.
int ToMixVolume(float v) { return static_cast<int>(v * MIX_MAX_VOLUME + 0.5f); }

}  // namespace

SdlMixerAudio::SdlMixerAudio() {
  // The audio subsystem is reference-counted by SDL, so this pairs with the destructor's quit.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    openError_ = SDL_GetError();
    return;
  }
  initedSubsystem_ = true;
  // Ogg support is optional: without it .wav files still play and .ogg ones fail to load.
  Mix_Init(MIX_INIT_OGG);
  // On failure the earlier steps are undone in reverse order, and the flag is cleared so that the
  // destructor does not quit the subsystem a second time.
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    openError_ = Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    initedSubsystem_ = false;
    return;
  }
  int channels = Mix_AllocateChannels(kChannels);
  channelIds_.assign(static_cast<size_t>(channels > 0 ? channels : 0), 0);
  open_ = true;
}

SdlMixerAudio::~SdlMixerAudio() {
  if (open_) {
    // Playback is halted before the music and chunks are freed, and both are freed before
    // Mix_CloseAudio shuts the mixer they belong to.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    FreeMusic();
    for (auto& entry : chunks_) Mix_FreeChunk(entry.second);
    chunks_.clear();
    Mix_CloseAudio();
    Mix_Quit();
  }
  if (initedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlMixerAudio::FreeMusic() {
  if (music_) {
    Mix_FreeMusic(music_);
    music_ = nullptr;
  }
}

void SdlMixerAudio::PlayMusic(const std::string& path, bool loop) {
  if (!open_) return;
  // The new piece replaces the old one even when it cannot be loaded.
  Mix_HaltMusic();
  FreeMusic();
  if (path.empty()) {
    engine::Log("audio: PlayMusic without a path; the music stops");
    return;
  }
  const std::string file = ResolvePath(path);
  music_ = Mix_LoadMUS(file.c_str());
  if (!music_) {
    engine::Log("audio: cannot load music \"%s\": %s", file.c_str(), Mix_GetError());
    return;
  }
  // Loops: -1 repeats for ever, 0 plays once.
  if (Mix_PlayMusic(music_, loop ? -1 : 0) != 0) {
    engine::Log("audio: cannot play music \"%s\": %s", file.c_str(), Mix_GetError());
    FreeMusic();
  }
}

void SdlMixerAudio::StopMusic() {
  if (!open_) return;
  Mix_HaltMusic();
  FreeMusic();
}

bool SdlMixerAudio::IsMusicPlaying() const { return open_ && music_ && Mix_PlayingMusic() != 0; }

Mix_Chunk* SdlMixerAudio::LoadChunk(const std::string& path) {
  // The key is the path as the game names it, so a loaded effect stays in use even if the path
  // resolver changes later.
  auto it = chunks_.find(path);
  if (it != chunks_.end()) return it->second;
  const std::string file = ResolvePath(path);
  Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
  if (!chunk) {
    // Not cached: the file may appear later (a download, a test writing it).
    engine::Log("audio: cannot load effect \"%s\": %s", file.c_str(), Mix_GetError());
    return nullptr;
  }
  chunks_.emplace(path, chunk);
  return chunk;
}

int SdlMixerAudio::PlayEffect(const std::string& path, bool loop) {
  if (!open_) return 0;
  if (path.empty()) {
    engine::Log("audio: PlayEffect without a path");
    return 0;
  }
  Mix_Chunk* chunk = LoadChunk(path);
  if (!chunk) return 0;
  // Channel -1 asks for the first free one; with all of them busy the call fails, and the new
  // effect is dropped rather than an old one cut off.
  int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (channel < 0) {
    engine::Log("audio: cannot play effect \"%s\": %s", path.c_str(), Mix_GetError());
    return 0;
  }
  if (static_cast<size_t>(channel) >= channelIds_.size())
    channelIds_.resize(static_cast<size_t>(channel) + 1, 0);
  int id = nextId_++;
  channelIds_[static_cast<size_t>(channel)] = id;
  return id;
}

void SdlMixerAudio::StopEffect(int id) {
  if (!open_ || id <= 0) return;
  for (size_t ch = 0; ch < channelIds_.size(); ++ch) {
    // A channel that went on to another effect no longer answers to the old id.
    if (channelIds_[ch] != id) continue;
    Mix_HaltChannel(static_cast<int>(ch));
    channelIds_[ch] = 0;
    return;
  }
}

void SdlMixerAudio::StopAllEffects() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (int& id : channelIds_) id = 0;
}

bool SdlMixerAudio::IsEffectPlaying(int id) const {
  if (!open_ || id <= 0) return false;
  // A slot keeps its id after the effect has ended, so the mixer is asked whether the channel is
  // still in use.
  for (size_t ch = 0; ch < channelIds_.size(); ++ch)
    if (channelIds_[ch] == id) return Mix_Playing(static_cast<int>(ch)) != 0;
  return false;
}

void SdlMixerAudio::PauseAll() {
  if (!open_) return;
  Mix_Pause(-1);
  Mix_PauseMusic();
}

void SdlMixerAudio::ResumeAll() {
  if (!open_) return;
  Mix_Resume(-1);
  Mix_ResumeMusic();
}

void SdlMixerAudio::SetMusicVolume(float volume) {
  if (!ClampVolume(volume, musicVolume_)) {
    engine::Log("audio: music volume is not a number; kept at %.2f",
                static_cast<double>(musicVolume_));
    return;
  }
  // The volume is kept even without a device, so the getter answers what was set.
  if (open_) Mix_VolumeMusic(ToMixVolume(musicVolume_));
}

void SdlMixerAudio::SetEffectsVolume(float volume) {
  if (!ClampVolume(volume, effectsVolume_)) {
    engine::Log("audio: effects volume is not a number; kept at %.2f",
                static_cast<double>(effectsVolume_));
    return;
  }
  if (open_) Mix_Volume(-1, ToMixVolume(effectsVolume_));
}

}  // namespace audio
