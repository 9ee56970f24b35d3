/*
 * Stands in for a sound device by writing calls down as text and keeping a model of what would be
 * playing. PlayEffect appends to playing_, and StopEffect and FinishEffect both go through Forget
 * to take an entry out. playing_ stays sorted because ids only grow, which the binary searches in
 * Forget and IsEffectPlaying need. oneShots_ must equal the number of non-looping entries in
 * playing_, so code that changes one has to change the other.
 */
#include "audio/RecordingAudio.h"

#include <algorithm>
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
  Keep("music:" + path + (loop ? ":loop" : ":once"));
  if (path.empty()) {
    engine::Log("audio: PlayMusic without a path; the music stops");
    musicPlaying_ = false;
    musicPath_.clear();
    return;
  }
  // musicPath_ and musicLoop_ keep the last piece that did start; just the playing flag goes down.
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
  Keep("stop_music");
  musicPlaying_ = false;
}

int RecordingAudio::PlayEffect(const std::string& path, bool loop) {
  // Tested here as well as in Keep so that no text is built when calls are not kept.
  if (keepCalls_) Keep("effect:" + path + (loop ? ":loop" : ""));
  if (path.empty()) {
    engine::Log("audio: PlayEffect without a path");
    return 0;
  }
  if (failing_.count(path)) {
    engine::Log("audio: cannot load effect \"%s\"", path.c_str());
    return 0;
  }
  int id = nextId_++;
  playing_.emplace_back(id, loop);
  // The 33rd one-shot raises the count above 32 and pushes out the one-shot with the lowest id.
  // Looping effects do not count, and the search is sure to find an entry because 33 here are
  // one-shots.
  if (!loop && ++oneShots_ > kChannels) {
    // The oldest one-shot effect has ended by now.
    auto oldest = std::find_if(playing_.begin(), playing_.end(),
                               [](const std::pair<int, bool>& p) { return !p.second; });
    playing_.erase(oldest);
    --oneShots_;
  }
  return id;
}

void RecordingAudio::StopEffect(int id) {
  if (keepCalls_) Keep("stop_effect:" + std::to_string(id));
  Forget(id);
}

void RecordingAudio::StopAllEffects() {
  Keep("stop_all_effects");
  playing_.clear();
  oneShots_ = 0;
}

void RecordingAudio::PauseAll() {
  Keep("pause_all");
  paused_ = true;
}

void RecordingAudio::ResumeAll() {
  Keep("resume_all");
  paused_ = false;
}

void RecordingAudio::SetMusicVolume(float volume) {
  if (!ClampVolume(volume, musicVolume_)) {
    engine::Log("audio: music volume is not a number; kept at %.2f",
                static_cast<double>(musicVolume_));
    return;
  }
  Keep("music_volume:" + VolumeText(musicVolume_));
}

void RecordingAudio::SetEffectsVolume(float volume) {
  if (!ClampVolume(volume, effectsVolume_)) {
    engine::Log("audio: effects volume is not a number; kept at %.2f",
                static_cast<double>(effectsVolume_));
    return;
  }
  Keep("effects_volume:" + VolumeText(effectsVolume_));
}

void RecordingAudio::Forget(int id) {
  // false sorts before true, so (id, false) lands on the entry for id whether it loops or not.
  auto it = std::lower_bound(playing_.begin(), playing_.end(), std::pair<int, bool>(id, false));
  if (it == playing_.end() || it->first != id) return;
  if (!it->second) --oneShots_;
  playing_.erase(it);
}

bool RecordingAudio::IsEffectPlaying(int id) const {
  auto it = std::lower_bound(playing_.begin(), playing_.end(), std::pair<int, bool>(id, false));
  return it != playing_.end() && it->first == id;
}

std::vector<int> RecordingAudio::PlayingEffects() const {
  std::vector<int> ids;
  ids.reserve(playing_.size());
  for (const auto& [id, loop] : playing_) ids.push_back(id);
  return ids;
}

void RecordingAudio::SetKeepCalls(bool keep) {
  keepCalls_ = keep;
  if (!keep) {
    calls_.clear();
    calls_.shrink_to_fit();
  }
}

size_t RecordingAudio::CountCalls(const std::string& prefix) const {
  size_t n = 0;
  // A call shorter than the prefix compares unequal; an empty prefix counts every call.
  for (const auto& c : calls_)
    if (c.compare(0, prefix.size(), prefix) == 0) ++n;
  return n;
}

}  // namespace audio
