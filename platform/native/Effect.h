// Named effects from the effect table (Data/Effect.json): an effect node shows the entry's file
// (an armature, a particle file or an image) and plays its movement.
//
// Timing, counted from the moment the effect is on the running scene:
//   - t2 > 0 delays the start: the effect stays hidden for t2 seconds;
//   - a one-shot effect ("Loop" false) lasts its "Duration" (without one: its armature
//     movement's duration), or t1 seconds when t1 > 0;
//   - a looping effect stays until removed, or lasts t1 seconds when t1 > 0.
// When an effect ends it removes itself (freeing its tag), then runs its end callback (an id from
// GetScriptFuncId) once. An effect removed or destroyed before its end drops the callback. The
// flag asks for pooled resources; it changes nothing in the behaviour.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Node.h"
#include "native/ConfigNode.h"

namespace native {

class Effect;
using EffectPtr = std::shared_ptr<Effect>;

class Effect : public engine::Node {
 public:
  Effect(std::string name, ConfigNodePtr entry, float t1, float t2, int endCallbackId, bool flag);
  ~Effect() override;
  const char* TypeName() const override { return "Effect"; }

  // The effect of that name, or nothing (with a log line) for a name without an entry.
  static EffectPtr Create(const std::string& name, float t1 = 0, float t2 = 0,
                          int endCallbackId = 0, bool flag = false);

  const std::string& GetEffectName() const { return name_; }
  bool IsLoop() const { return loop_; }
  // Seconds from the start to the end; below 0 for an effect that stays until removed.
  float GetLifetime() const { return lifetime_; }
  float GetDelay() const { return delay_; }
  bool IsStarted() const { return started_; }
  bool IsEnded() const { return ended_; }
  int GetEndCallbackId() const { return endCallbackId_; }

  void OnEnter() override;

 private:
  void Tick(float dt);
  void Finish();

  std::string name_;
  ConfigNodePtr entry_;
  float delay_ = 0;
  float lifetime_ = -1;
  bool loop_ = false;
  bool flag_ = false;
  int endCallbackId_ = 0;
  float elapsed_ = 0;
  uint64_t scheduleId_ = 0;
  bool started_ = false;
  bool ended_ = false;
};

}  // namespace native
