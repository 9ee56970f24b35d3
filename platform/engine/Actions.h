// The library of concrete actions. Each has a static Create returning a shared pointer, a Clone
// for running the same action on another node, and a Reverse where undoing makes sense (nullptr
// where it does not).
//
// "By" actions are relative to the node's state when they start, "To" actions absolute. MoveBy,
// MoveTo, JumpBy and the Bezier actions add up when several run on one node at once: each frame
// they apply their own change since their last frame on top of wherever others moved the node.
//
// Composites (Sequence, Spawn, Repeat, RepeatForever) drive their parts by time, so a part that
// ends inside a frame hands the rest of that frame to what follows, and a finished part always
// gets its final state (progress 1) before the next one starts. A part may stop its own action,
// remove or clean up the node, or start new actions on it: the composite checks after every part
// and returns at once when it was stopped or restarted.
//
// Bad arguments (negative durations, missing parts, zero factors) give a log line and a safe
// fallback: a duration of 0, a skipped part, or nullptr from Create/Reverse.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/Action.h"
#include "engine/Ease.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Movement

class MoveBy : public ActionInterval {
 public:
  MoveBy(float duration, Vec2 delta);
  static std::shared_ptr<MoveBy> Create(float duration, Vec2 delta);
  void StartWithTarget(Node* target) override;
  void Update(float t) override;
  ActionPtr Clone() const override;
  FiniteActionPtr Reverse() const override;
  Vec2 GetDelta() const { return delta_; }

 protected:
  Vec2 delta_;
  Vec2 start_;  // position at start
  Vec2 end_;    // position at the end when nothing else moves the node
  Vec2 last_;   // position this action set last frame
  Vec2 drift_;  // what others moved the node since start
};

class MoveTo : public MoveBy {
 public:
  MoveTo(float duration, Vec2 position);
  static std::shared_ptr<MoveTo> Create(float duration, Vec2 position);
  void StartWithTarget(Node* target) override;
  ActionPtr Clone() const override;
  FiniteActionPtr Reverse() const override { return nullptr; }

 private:
  Vec2 goal_;
};

// Jumps `jumps` times along the way, each arc `height` high.
class JumpBy : public ActionInterval {
 public:
  JumpBy(float duration, Vec2 delta, float height, int jumps);
  static std::shared_ptr<JumpBy> Create(float duration, Vec2 delta, float height, int jumps);
  void StartWithTarget(Node* target) override;
  void Update(float t) override;
  ActionPtr Clone() const override;
  FiniteActionPtr Reverse() const override;

 private:
  Vec2 delta_;
  float height_;
  int jumps_;
  Vec2 start_, last_, drift_;
};

// A cubic Bezier path: starts at the node, bends towards the two control points, ends at `end`.
struct BezierConfig {
  Vec2 control1;
  Vec2 control2;
  Vec2 end;
};

// Points of the config are relative to the node's position at start.
class BezierBy : public ActionInterval {
 public:
  BezierBy(float duration, const BezierConfig& config);
  static std::shared_ptr<BezierBy> Create(float duration, const BezierConfig& config);
  void StartWithTarget(Node* target) override;
  void Update(float t) override;
  ActionPtr Clone() const override;
  FiniteActionPtr Reverse() const override;

 protected:
  BezierConfig config_;  // as given
  BezierConfig path_;    // relative to start_, as run
  Vec2 start_, last_, drift_;
};

// Points of the config are absolute positions in the parent's space.
class BezierTo : public BezierBy {
 public:
  BezierTo(float duration, const BezierConfig& config);
  static std::shared_ptr<BezierTo> Create(float duration, const BezierConfig& config);
  void StartWithTarget(Node* target) override;
  ActionPtr Clone() const override;
  FiniteActionPtr Reverse() const override { return nullptr; }
};

// ---------------------------------------------------------------------------------------------
// Scale and rotation

class ScaleTo : public ActionInterval {
 public:
  ScaleTo(float duration, float sx, float sy);
  static std::shared_ptr<ScaleTo> Create(float duration, float s);
  static std::shared_ptr<ScaleTo> Create(float duration, float sx, float sy);
  void StartWithTarget(Node* target) override;
  void Update(float t) override;
  ActionPtr Clone() const override;

 protected:
  float argX_, argY_;  // as given: the goal (ScaleTo) or the factor (ScaleBy)
  float fromX_ = 1, fromY_ = 1, toX_ = 1, toY_ = 1;
};

// Multiplies the scale at start by the factors.
class ScaleBy : public ScaleTo {
 public:
  ScaleBy(float duration, float sx, float sy);
  static std::shared_ptr<ScaleBy> Create(float duration, float s);
  static std::shared_ptr<ScaleBy> Create(float duration, float sx, float sy);
  void StartWithTarget(Node* target) override;
  ActionPtr Clone() const override;
  // Nothing when a factor is 0.
  FiniteActionPtr Reverse() const override;
};

// Degrees clockwise, added to the rotation at start.
class RotateBy : public ActionInterval {
 public:
  RotateBy(float duration, float degrees);
  static std::shared_ptr<RotateBy> Create(float duration, float degrees);
  void StartWithTarget(Node* target) override;
  void Update(float t) override;
  ActionPtr Clone() const override;
  FiniteActionPtr Reverse() const override;

 private:
  float delta_;
  float from_ = 0, to_ = 0;
};

// Turns to an absolute angle the short way round (at most 180 degrees) and ends at exactly that
// angle.
class RotateTo : public ActionInterval {
 public:
  RotateTo(float duration, float degrees);
  static std::shared_ptr<RotateTo> Create(float duration, float degrees);
  void StartWithTarget(Node* target) override;
  void Update(float t) override;
  ActionPtr Clone() const override;

 private:
  float goal_;
  float from_ = 0, turn_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Opacity, colour, visibility

class FadeTo : public ActionInterval {
 public:
  FadeTo(float duration, uint8_t opacity);
  static std::shared_ptr<FadeTo> Create(float duration, uint8_t opacity);
  void StartWithTarget(Node* target) override;
  void Update(float t) override;
  ActionPtr Clone() const override;

 protected:
  uint8_t to_;
  uint8_t from_ = 255;
};

// Fades from the opacity at start to 255.
class FadeIn : public FadeTo {
 public:
  explicit FadeIn(float duration) : FadeTo(duration, 255) {}
  static std::shared_ptr<FadeIn> Create(float duration);
  ActionPtr Clone() const override;
  FiniteActionPtr Reverse() const override;
};

// Fades from the opacity at start to 0.
class FadeOut : public FadeTo {
 public:
  explicit FadeOut(float duration) : FadeTo(duration, 0) {}
  static std::shared_ptr<FadeOut> Create(float duration);
  ActionPtr Clone() const override;
  FiniteActionPtr Reverse() const override;
};

class TintTo : public ActionInterval {
 public:
  TintTo(float duration, uint8_t r, uint8_t g, uint8_t b);
  static std::shared_ptr<TintTo> Create(float duration, uint8_t r, uint8_t g, uint8_t b);
  void StartWithTarget(Node* target) override;
  void Update(float t) override;
  ActionPtr Clone() const override;

 protected:
  TintTo() = default;
  Color3B from_, to_;
};

// Adds the deltas (-255..255) to the colour at start; channels stay within 0..255.
class TintBy : public TintTo {
 public:
  TintBy(float duration, int dr, int dg, int db);
  static std::shared_ptr<TintBy> Create(float duration, int dr, int dg, int db);
  void StartWithTarget(Node* target) override;
  ActionPtr Clone() const override;
  FiniteActionPtr Reverse() const override;

 private:
  int dr_, dg_, db_;
};

// Toggles visibility `times` times over the duration; the visibility at start comes back when
// it ends or is stopped.
class Blink : public ActionInterval {
 public:
  Blink(float duration, int times);
  static std::shared_ptr<Blink> Create(float duration, int times);
  void StartWithTarget(Node* target) override;
  void Stop() override;
  void Update(float t) override;
  ActionPtr Clone() const override;
  FiniteActionPtr Reverse() const override;

 private:
  int times_;
  bool original_ = true;
};

// ---------------------------------------------------------------------------------------------
// Time and instants

class DelayTime : public ActionInterval {
 public:
  explicit DelayTime(float duration);
  static std::shared_ptr<DelayTime> Create(float duration);
  void Update(float) override {}
  ActionPtr Clone() const override;
  FiniteActionPtr Reverse() const override;
};

// Calls a function once when it runs. Capture ids or weak handles in it, not raw pointers.
class CallFunc : public ActionInstant {
 public:
  explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
  static std::shared_ptr<CallFunc> Create(std::function<void()> fn);
  void StartWithTarget(Node* target) override;
  void Update(float t) override;
  ActionPtr Clone() const override;
  // The same call: a call has nothing to undo.
  FiniteActionPtr Reverse() const override;

 private:
  std::function<void()> fn_;
  bool called_ = false;
};

class Show : public ActionInstant {
 public:
  static std::shared_ptr<Show> Create();
  void Update(float t) override;
  ActionPtr Clone() const override;
  FiniteActionPtr Reverse() const override;
};

class Hide : public ActionInstant {
 public:
  static std::shared_ptr<Hide> Create();
  void Update(float t) override;
  ActionPtr Clone() const override;
  FiniteActionPtr Reverse() const override;
};

class ToggleVisibility : public ActionInstant {
 public:
  static std::shared_ptr<ToggleVisibility> Create();
  void Update(float t) override;
  ActionPtr Clone() const override;
  FiniteActionPtr Reverse() const override;
};

// Removes its node from its parent (with cleanup unless told otherwise). The director keeps the
// node alive until the frame ends, so what follows in a composite is safe.
class RemoveSelf : public ActionInstant {
 public:
  explicit RemoveSelf(bool cleanup) : cleanup_(cleanup) {}
  static std::shared_ptr<RemoveSelf> Create(bool cleanup = true);
  void Update(float t) override;
  ActionPtr Clone() const override;

 private:
  bool cleanup_;
};

class Place : public ActionInstant {
 public:
  explicit Place(Vec2 position) : position_(position) {}
  static std::shared_ptr<Place> Create(Vec2 position);
  void Update(float t) override;
  ActionPtr Clone() const override;
  FiniteActionPtr Reverse() const override;

 private:
  Vec2 position_;
};

// ---------------------------------------------------------------------------------------------
// Composites

// The shared part of Sequence, Spawn and Repeat: progress is turned into seconds and the parts
// are driven by time. A top-level composite steps by its own elapsed time (no rounding through
// progress).
class CompositeAction : public ActionInterval {
 public:
  void StartWithTarget(Node* target) override;
  void Step(float dt) override;
  void Update(float t) override;

 protected:
  // Brings the parts to `time` seconds since start (0..duration).
  virtual void AdvanceTo(double time) = 0;
  // True when the part just run stopped this action, detached it or restarted it.
  bool Interrupted(uint32_t run) const { return stopped_ || !target_ || run != run_; }
  uint32_t run_ = 0;
};

// Convertible to a part list entry: shared pointers to finite actions, or nullptr.
template <typename T>
concept FinitePart = std::is_convertible_v<T, FiniteActionPtr>;

// Runs its parts one after another. Empty entries are skipped with a log line.
class Sequence : public CompositeAction {
 public:
  explicit Sequence(std::vector<FiniteActionPtr> parts);
  static std::shared_ptr<Sequence> Create(std::vector<FiniteActionPtr> parts);
  template <FinitePart... Ts>
  static std::shared_ptr<Sequence> Create(Ts&&... parts) {
    return Create(std::vector<FiniteActionPtr>{FiniteActionPtr(std::forward<Ts>(parts))...});
  }
  void StartWithTarget(Node* target) override;
  void Stop() override;
  ActionPtr Clone() const override;
  // The parts reversed, in reverse order; nothing when a part has no reverse.
  FiniteActionPtr Reverse() const override;
  size_t GetPartCount() const { return parts_.size(); }

 protected:
  void AdvanceTo(double time) override;

 private:
  struct Part {
    FiniteActionPtr action;
    double end;  // when it ends, in seconds since the sequence started
  };
  std::vector<Part> parts_;
  size_t current_ = 0;  // the part running now (parts_.size() when all are done)
  bool currentStarted_ = false;
};

// Runs its parts together; lasts as long as the longest. Empty entries are skipped with a log
// line.
class Spawn : public CompositeAction {
 public:
  explicit Spawn(std::vector<FiniteActionPtr> parts);
  static std::shared_ptr<Spawn> Create(std::vector<FiniteActionPtr> parts);
  template <FinitePart... Ts>
  static std::shared_ptr<Spawn> Create(Ts&&... parts) {
    return Create(std::vector<FiniteActionPtr>{FiniteActionPtr(std::forward<Ts>(parts))...});
  }
  void StartWithTarget(Node* target) override;
  void Stop() override;
  ActionPtr Clone() const override;
  // Each part reversed and delayed so that all of them end together.
  FiniteActionPtr Reverse() const override;

 protected:
  void AdvanceTo(double time) override;

 private:
  std::vector<FiniteActionPtr> parts_;
};

// Runs an action `times` times in a row (0: not at all).
class Repeat : public CompositeAction {
 public:
  Repeat(FiniteActionPtr action, unsigned times);
  static std::shared_ptr<Repeat> Create(FiniteActionPtr action, int times);
  void StartWithTarget(Node* target) override;
  void Stop() override;
  ActionPtr Clone() const override;
  FiniteActionPtr Reverse() const override;
  const FiniteActionPtr& GetInner() const { return inner_; }
  // Runs of the inner action completed so far.
  unsigned GetCompletedRuns() const { return done_; }

 protected:
  void AdvanceTo(double time) override;

 private:
  FiniteActionPtr inner_;
  unsigned times_;
  unsigned done_ = 0;
};

// Runs an action again and again until stopped. An inner action of no duration runs once a
// frame.
class RepeatForever : public Action {
 public:
  explicit RepeatForever(FiniteActionPtr action) : inner_(std::move(action)) {}
  static std::shared_ptr<RepeatForever> Create(FiniteActionPtr action);
  void StartWithTarget(Node* target) override;
  void Stop() override;
  void Step(float dt) override;
  bool IsDone() const override { return false; }
  ActionPtr Clone() const override;
  std::shared_ptr<RepeatForever> Reverse() const;
  const FiniteActionPtr& GetInner() const { return inner_; }

 private:
  FiniteActionPtr inner_;
  double time_ = 0;  // seconds into the current run
  uint32_t run_ = 0;
};

// Runs an action faster (factor > 1) or slower (0 < factor < 1).
class Speed : public Action {
 public:
  Speed(ActionPtr action, float factor) : inner_(std::move(action)), factor_(factor) {}
  static std::shared_ptr<Speed> Create(ActionPtr action, float factor);
  void StartWithTarget(Node* target) override;
  void Stop() override;
  void Step(float dt) override;
  bool IsDone() const override;
  ActionPtr Clone() const override;
  // Nothing when the inner action has no reverse.
  std::shared_ptr<Speed> Reverse() const;
  float GetSpeed() const { return factor_; }
  void SetSpeed(float factor);
  const ActionPtr& GetInner() const { return inner_; }

 private:
  ActionPtr inner_;
  float factor_;
};

}  // namespace engine
