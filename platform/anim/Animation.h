// The playback of an armature's movements. One movement plays at a time; its time advances with
// the armature's life: every frame while the armature is in the running scene and not paused
// (battle timers being held does not hold it), and not at all once it has left the scene.
//
// Play(name, durationTo, loop):
//   durationTo: seconds over which the pose eases from where the bones are into the movement;
//               negative: the movement's own "blend"; 0: none.
//   loop:       negative: the movement's own "loop" flag; 0: once; positive: loop.
// Playing a movement starts it from its beginning, the one already playing included. A movement
// the armature does not have gives a log line and changes nothing: what played keeps playing.
//
// Events, delivered during the frame step, in time order:
//   Start        on the first step after Play;
//   frame events on the step whose time reaches theirs (an event at the end of a loop comes
//                before that loop's LoopComplete, one at time 0 after it);
//   LoopComplete each time a looping movement passes its end;
//   Complete     when a movement played once reaches its end; it then rests on its last pose,
//                IsComplete() is true and the movement id stays until the next Play or Stop.
// A callback may play another movement, stop, remove the armature or drop the last reference to
// it: the rest of that step's events are then not delivered, and nothing is used after it is
// freed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "anim/ArmatureData.h"

namespace anim {

class Armature;
class Bone;

enum class MovementEventType { Start, Complete, LoopComplete };

using MovementEventCallback =
    std::function<void(Armature* armature, MovementEventType type, const std::string& movementId)>;
// `bone` is the bone the event names (nullptr when it names none); `eventTime` is the event's
// time within the movement.
using FrameEventCallback = std::function<void(Bone* bone, const std::string& eventName,
                                              const std::string& movementId, float eventTime)>;

// Aligned to a cache line: the frame's step of a playing armature reads and writes only the
// first one.
class alignas(64) Animation {
 public:
  explicit Animation(Armature& owner) : owner_(owner) {}
  Animation(const Animation&) = delete;
  Animation& operator=(const Animation&) = delete;

  // False (with a log line) when the armature has no such movement.
  bool Play(const std::string& movementName, float durationTo = -1, int loop = -1);
  // Ends playback: no movement is current, the bones keep their pose, no further events.
  void Stop();
  // Holds and releases the movement's time. Play releases it too.
  void Pause();
  void Resume();
  bool IsPaused() const { return paused_; }

  // A movement is current, not complete and not paused.
  bool IsPlaying() const { return movement_ && !complete_ && !paused_; }
  // The current movement was played once and reached its end.
  bool IsComplete() const { return movement_ && complete_; }
  // The current movement's name; "" when none.
  const std::string& GetCurrentMovementId() const;
  bool IsLooping() const { return movement_ && loop_; }
  // Seconds into the current movement (into the current loop for a looping one).
  float GetCurrentTime() const { return static_cast<float>(elapsed_); }

  // Multiplies the time that passes; 1 is normal speed. Negative or non-finite: log line, kept.
  void SetSpeedScale(float scale);
  float GetSpeedScale() const { return speed_; }

  size_t GetMovementCount() const;
  bool HasMovement(const std::string& movementName) const;
  std::vector<std::string> GetMovementNames() const;

  // One listener each; setting replaces the old one, an empty function removes it.
  void SetMovementEventCallback(MovementEventCallback fn) { movementCb_ = std::move(fn); }
  void SetFrameEventCallback(FrameEventCallback fn) { frameCb_ = std::move(fn); }

  // Advances by dt seconds (times the speed scale) and delivers the events that fall due. The
  // armature calls it every frame; tools and tests may call it by hand.
  void Update(float dt);
  // Ends the delivery of the current step's events (the armature leaves the scene).
  void Interrupt() { ++epoch_; }

 private:
  friend class Armature;
  struct Due {
    enum Kind { Start, Frame, Loop, Complete } kind;
    const FrameEventData* event = nullptr;
  };
  void Collect(double upTo, std::vector<Due>& due);
  // Sets the pose of the current movement's time on the bones.
  void ApplyPose();
  bool Deliver(const Due& due, uint64_t epoch);

  // Whether the frame's tick has anything to advance.
  bool NeedsUpdate() const { return movement_ && !paused_ && !complete_; }
  // Tells the armature's tick whether this animation needs it.
  void TickStateChanged();

  // Sets duration_ and nextEventAt_ from the movement and nextEvent_.
  void SyncNextEvent();

  // What every frame's step reads and writes comes first, in one cache line.
  Armature& owner_;
  const MovementData* movement_ = nullptr;  // points into the armature's own shared data
  double duration_ = 0;                     // the movement's
  double nextEventAt_ = 0;                  // the next frame event's time; infinity: none
  double elapsed_ = 0;                      // within the current loop
  double sincePlay_ = 0;                    // since Play, for the ease-in
  float speed_ = 1;
  float blendTime_ = 0;
  bool loop_ = false;
  bool complete_ = false;
  bool paused_ = false;
  bool startDue_ = false;
  // The pose of the current time is still to be set on the bones.
  bool poseWaiting_ = false;
  size_t nextEvent_ = 0;
  uint64_t epoch_ = 0;
  std::vector<BonePose> blendFrom_;
  MovementEventCallback movementCb_;
  FrameEventCallback frameCb_;
};

}  // namespace anim
