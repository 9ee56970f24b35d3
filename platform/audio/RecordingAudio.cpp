#include "audio/RecordingAudio.h"

#include <cstdio>

#include "engine/Log.h"

namespace audio {
namespace {

std::string VolumeText(float v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
  return buf;
}

}  // namespace

void RecordingAudio::PlayMusic(const std::string& path, bool loop) {
  calls_.push_back("music:" + path + (loop ? ":loop" : ":once"));
  if (path.empty()) {
    engine::Log("audio: PlayMusic without a path; the music stops");
    musicPlaying_ = false;
    musicPath_.clear();
    return;
  }
  if (failing_.count(path)) {
    engine::Log("audio: cannot load music \"%s\"", path.c_str());
    musicPlaying_ = false;
    return;
  }
  musicPath_ = path;
  musicLoop_ = loop;
  musicPlaying_ = true;
}

void RecordingAudio::StopMusic() {
  calls_.push_back("stop_music");
  musicPlaying_ = false;
}

int RecordingAudio::PlayEffect(const std::string& path, bool loop) {
  calls_.push_back("effect:" + path + (loop ? ":loop" : ""));
  if (path.empty()) {
    engine::Log("audio: PlayEffect without a path");
    return 0;
  }
  if (failing_.count(path)) {
    engine::Log("audio: cannot load effect \"%s\"", path.c_str());
    return 0;
  }
  int id = nextId_++;
  playing_.insert(id);
  return id;
}

void RecordingAudio::StopEffect(int id) {
  calls_.push_back("stop_effect:" + std::to_string(id));
  playing_.erase(id);
}

void RecordingAudio::StopAllEffects() {
  calls_.push_back("stop_all_effects");
  playing_.clear();
}

void RecordingAudio::PauseAll() {
  calls_.push_back("pause_all");
  paused_ = true;
}

void RecordingAudio::ResumeAll() {
  calls_.push_back("resume_all");
  paused_ = false;
}

void RecordingAudio::SetMusicVolume(float volume) {
  if (!ClampVolume(volume, musicVolume_)) {
    engine::Log("audio: music volume is not a number; kept at %.2f",
                static_cast<double>(musicVolume_));
    return;
  }
  calls_.push_back("music_volume:" + VolumeText(musicVolume_));
}

void RecordingAudio::SetEffectsVolume(float volume) {
  if (!ClampVolume(volume, effectsVolume_)) {
    engine::Log("audio: effects volume is not a number; kept at %.2f",
                static_cast<double>(effectsVolume_));
    return;
  }
  calls_.push_back("effects_volume:" + VolumeText(effectsVolume_));
}

size_t RecordingAudio::CountCalls(const std::string& prefix) const {
  size_t n = 0;
  for (const auto& c : calls_)
    if (c.compare(0, prefix.size(), prefix) == 0) ++n;
  return n;
}

}  // namespace audio
