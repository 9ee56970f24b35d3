/*
 * Advances one movement of an armature at a time and reports what its time passes. Play and Stop
 * reset the playback state; Update then moves the time on, gathers the events that fell due
 * through Collect and hands them out through Deliver once its own state is settled. Bones are not
 * moved by Update: it only marks a pose as waiting, and the armature calls ApplyPose when one is
 * needed. A change of epoch_ tells an Update still delivering that its remaining events are void.
 */
#include "anim/Animation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "anim/Armature.h"
#include "engine/Log.h"

namespace anim {
namespace {
// Frames of a fixed step add up with rounding; within this slack a time counts as reached.
constexpr double kSlack = 1e-5;
// Loops passed in one step beyond this many are skipped without their events.
constexpr int kMaxWrapsPerStep = 64;
}  // namespace

bool Animation::Play(const std::string& movementName, float durationTo, int loop) {
  const MovementData* m = owner_.GetArmatureData().FindMovement(movementName);
  if (!m) {
    if (movement_)
      engine::Log("Armature '%s': no movement '%s'; '%s' keeps playing",
                  owner_.GetArmatureName().c_str(), movementName.c_str(), movement_->name.c_str());
    else
      engine::Log("Armature '%s': no movement '%s'; nothing plays",
                  owner_.GetArmatureName().c_str(), movementName.c_str());
    return false;
  }
  // An infinite or NaN duration counts like a negative one and takes the movement's own blend.
  const float blend = (durationTo < 0 || !std::isfinite(durationTo)) ? m->blend : durationTo;
  // An ease starts from the pose the bones have now (set first when one waits); without one the
  // new movement's pose replaces every bone's.
  if (blend > 0) owner_.EnsurePose();
  blendFrom_.clear();
  blendTime_ = 0;
  if (blend > 0) {
    blendFrom_ = owner_.GetLocalPoses();
    blendTime_ = blend;
  }
  // The old pose had to be read before this line, because setting a waiting pose samples whatever
  // movement_ points to.
  movement_ = m;
  loop_ = loop < 0 ? m->loop : loop > 0;
  complete_ = false;
  paused_ = false;
  startDue_ = true;
  elapsed_ = 0;
  sincePlay_ = 0;
  nextEvent_ = 0;
  SyncNextEvent();
  // If a callback made this call, the Update that is delivering sees the new number and drops the
  // rest of its events.
  ++epoch_;
  owner_.MarkPoseStale();
  TickStateChanged();
  return true;
}

void Animation::Stop() {
  // The bones keep the pose they have at the stop.
  owner_.EnsurePose();
  // ApplyPose does nothing without a movement, so a waiting pose would be lost if this came before
  // EnsurePose.
  movement_ = nullptr;
  complete_ = false;
  paused_ = false;
  startDue_ = false;
  elapsed_ = 0;
  sincePlay_ = 0;
  nextEvent_ = 0;
  SyncNextEvent();
  blendFrom_.clear();
  blendTime_ = 0;
  ++epoch_;
  TickStateChanged();
}

void Animation::Pause() {
  paused_ = true;
  TickStateChanged();
}

void Animation::Resume() {
  paused_ = false;
  // Without this the shared tick would go on passing over the armature.
  TickStateChanged();
}

void Animation::TickStateChanged() { owner_.UpdateTickState(); }

// Must run after movement_ or nextEvent_ changes, since Update's short path trusts these two
// copies. Infinity never compares as reached, so no separate test for a missing event is needed.
void Animation::SyncNextEvent() {
  duration_ = movement_ ? movement_->duration : 0;
  nextEventAt_ = movement_ && nextEvent_ < movement_->events.size()
                     ? static_cast<double>(movement_->events[nextEvent_].time)
                     : std::numeric_limits<double>::infinity();
}

const std::string& Animation::GetCurrentMovementId() const {
  static const std::string kNone;
  return movement_ ? movement_->name : kNone;
}

void Animation::SetSpeedScale(float scale) {
  // Zero is accepted: the movement stays current while its time stands still.
  if (!std::isfinite(scale) || scale < 0) {
    engine::Log("Armature '%s': speed scale %g is not usable; keeping %g",
                owner_.GetArmatureName().c_str(), static_cast<double>(scale),
                static_cast<double>(speed_));
    return;
  }
  speed_ = scale;
}

size_t Animation::GetMovementCount() const { return owner_.GetArmatureData().movements.size(); }

bool Animation::HasMovement(const std::string& movementName) const {
  return owner_.GetArmatureData().FindMovement(movementName) != nullptr;
}

std::vector<std::string> Animation::GetMovementNames() const {
  std::vector<std::string> names;
  for (const auto& m : owner_.GetArmatureData().movements) names.push_back(m.name);
  return names;
}

void Animation::ApplyPose() {
  if (!movement_) return;
  // sincePlay_ does not restart with a loop, so an ease may run on past the movement's end. With
  // blendTime_ 0.4 and sincePlay_ 0.1 the bones stand a quarter of the way.
  if (blendTime_ > 0 && sincePlay_ < blendTime_) {
    owner_.ApplyPose(movement_, static_cast<float>(elapsed_), &blendFrom_,
                     static_cast<float>(sincePlay_ / blendTime_));
    return;
  }
  blendFrom_.clear();
  blendTime_ = 0;
  owner_.ApplyPose(movement_, static_cast<float>(elapsed_), nullptr, 1);
}

// Queues events from nextEvent_ on and stops at the first later one, so it relies on events being
// sorted by time. Needs a current movement.
void Animation::Collect(double upTo, std::vector<Due>& due) {
  const auto& events = movement_->events;
  while (nextEvent_ < events.size() && events[nextEvent_].time <= upTo + kSlack) {
    due.push_back({Due::Frame, &events[nextEvent_]});
    ++nextEvent_;
  }
}

bool Animation::Deliver(const Due& due, uint64_t epoch) {
  // Comes before movement_ is used: an earlier callback may have called Stop, which leaves it
  // null.
  if (epoch_ != epoch) return false;
  // The movement's name lives in the armature's data, which outlives this step.
  const std::string& id = movement_->name;
  if (due.kind == Due::Frame) {
    if (!frameCb_) return true;
    FrameEventCallback cb = frameCb_;  // the callback may replace the listener
    std::shared_ptr<Bone> bone =
        due.event->bone.empty() ? nullptr : owner_.GetBone(due.event->bone);
    cb(bone.get(), due.event->name, id, due.event->time);
  } else {
    if (!movementCb_) return true;
    MovementEventCallback cb = movementCb_;
    const MovementEventType type = due.kind == Due::Start      ? MovementEventType::Start
                                   : due.kind == Due::Complete ? MovementEventType::Complete
                                                               : MovementEventType::LoopComplete;
    cb(&owner_, type, id);
  }
  return epoch_ == epoch;
}

void Animation::Update(float dt) {
  if (!movement_ || paused_ || complete_) return;
  // Callbacks may drop every other reference to the armature: it is held while any run.
  std::shared_ptr<engine::Node> keep;
  // Taken before the first callback, so a Play or Stop made from Start ends this step too.
  const uint64_t epoch = epoch_;
  if (startDue_) {
    startDue_ = false;
    keep = owner_.weak_from_this().lock();
    if (!Deliver({Due::Start}, epoch)) return;
  }
  const double step = (std::isfinite(dt) && dt > 0 ? dt : 0) * speed_;
  elapsed_ += step;
  sincePlay_ += step;
  // Most steps reach neither the end nor an event (the two times are kept at hand).
  if (elapsed_ + kSlack < duration_ && !(nextEventAt_ <= elapsed_ + kSlack)) {
    poseWaiting_ = true;
    owner_.PoseAdvanced();
    return;
  }
  const double duration = movement_->duration;
  std::vector<Due> due;
  // Each turn handles one pass of the end. With duration 1 and elapsed_ 2.3, a looping movement
  // queues two full loops with their Loop entries, then the events up to 0.3.
  for (int wraps = 0;;) {
    if (elapsed_ + kSlack < duration) {
      Collect(elapsed_, due);
      break;
    }
    Collect(duration, due);
    if (!loop_) {
      // Resting exactly on the end makes the last pose the one shown, however far the step
      // overshot.
      elapsed_ = duration;
      complete_ = true;
      TickStateChanged();
      due.push_back({Due::Complete});
      break;
    }
    due.push_back({Due::Loop});
    nextEvent_ = 0;
    // A movement without length loops once a step; subtracting its duration would never bring the
    // time below the end.
    if (duration <= 0) {
      elapsed_ = 0;
      break;
    }
    // The slack can count the end as reached slightly early, which would leave a tiny negative
    // time.
    elapsed_ = std::max(0.0, elapsed_ - duration);
    if (++wraps >= kMaxWrapsPerStep) {
      // With duration 0.1 and elapsed_ 10.05, 64 loops leave 3.65; the remainder 0.05 is kept and
      // 36 loops go unreported.
      elapsed_ = std::fmod(elapsed_, duration);
      if (elapsed_ + kSlack >= duration) elapsed_ = 0;
      Collect(elapsed_, due);
      break;
    }
  }
  // All state is final before the first callback below, so what a callback sets through Play or
  // Stop is not overwritten.
  SyncNextEvent();
  poseWaiting_ = true;
  owner_.PoseAdvanced();
  if (due.empty()) return;
  if (!keep) keep = owner_.weak_from_this().lock();
  for (const Due& d : due)
    if (!Deliver(d, epoch)) return;
}

}  // namespace anim
