/*
 * Implements the concrete actions that move, scale, turn, fade, tint, blink or remove a node, and
 * the composites that order, repeat or speed up other actions. A simple action that runs over time
 * reads the node's state in StartWithTarget, and Update(t) works out the value for progress t from
 * that reading, so it must be started first. Composites turn elapsed time or progress into a time
 * for AdvanceTo, which drives the parts through Update and stops them as they finish. A part may
 * run game code through CallFunc that stops or restarts the enclosing action, so composites save
 * run_ and check it before going on. Clone builds a new action from the arguments, not from the
 * progress made.
 */
#include "engine/Actions.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace engine {
namespace {

// A duration that is negative or not a number becomes 0.
float CheckDuration(float d, const char* who) {
  if (d >= 0) return d;
  Log("%s: duration %g is not valid; using 0", who, d);
  return 0;
}

// Clone returns the base type, so the copy is cast back to the type composites hold. The result is
// null for a null action and for one whose Clone gives null, such as a Repeat whose inner action
// cannot be cloned.
FiniteActionPtr CloneFinite(const FiniteActionPtr& a) {
  if (!a) return nullptr;
  return std::dynamic_pointer_cast<FiniteTimeAction>(a->Clone());
}

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// The end value is returned as it stands at t 1. Otherwise the mix is rounded and clamped: 0 to
// 255 at 0.5 gives 127.5 and so 128, and a t of 1.2 gives 306, held at 255.
uint8_t LerpByte(uint8_t from, uint8_t to, float t) {
  if (t == 1) return to;
  return ToByte(from + (static_cast<float>(to) - from) * t);
}

uint8_t AddClamped(uint8_t c, int d) { return static_cast<uint8_t>(std::clamp(c + d, 0, 255)); }

// A relative point on a cubic Bezier path that starts at the origin.
Vec2 BezierPoint(const BezierConfig& c, float t) {
  float u = 1 - t;
  float b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
  return c.control1 * b1 + c.control2 * b2 + c.end * b3;
}

// Takes in how far others moved the node since this action last set its position.
Vec2 TrackDrift(Node* target, Vec2 last, Vec2 drift) {
  // If this action last put the node at (10, 0) and it now stands at (10, 5), the drift grows by
  // (0, 5). Adding it to each new position lets two moves on one node add up instead of
  // overwriting each other.
  return drift + (target->GetPosition() - last);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// MoveBy / MoveTo

MoveBy::MoveBy(float duration, Vec2 delta) : delta_(delta) {
  duration_ = CheckDuration(duration, "MoveBy");
}

std::shared_ptr<MoveBy> MoveBy::Create(float duration, Vec2 delta) {
  return Make<MoveBy>(duration, delta);
}

void MoveBy::StartWithTarget(Node* target) {
  ActionInterval::StartWithTarget(target);
  start_ = last_ = target->GetPosition();
  end_ = start_ + delta_;
  drift_ = Vec2();
}

void MoveBy::Update(float t) {
  if (!target_) return;
  drift_ = TrackDrift(target_, last_, drift_);
  // At t 1 the stored end is used, so rounding in delta_ * t cannot leave the node a little off.
  // Drift is added in both cases.
  Vec2 p = (t == 1 ? end_ : start_ + delta_ * t) + drift_;
  target_->SetPosition(p);
  last_ = p;
}

ActionPtr MoveBy::Clone() const { return Make<MoveBy>(duration_, delta_); }
FiniteActionPtr MoveBy::Reverse() const { return Make<MoveBy>(duration_, -delta_); }

// The base gets duration 0 and the real one is checked here, so a bad value is logged once and
// under MoveTo's name.
MoveTo::MoveTo(float duration, Vec2 position) : MoveBy(0, Vec2()), goal_(position) {
  duration_ = CheckDuration(duration, "MoveTo");
}

std::shared_ptr<MoveTo> MoveTo::Create(float duration, Vec2 position) {
  return Make<MoveTo>(duration, position);
}

void MoveTo::StartWithTarget(Node* target) {
  // Worked out at each start, so the same action can run again from another position. It must be
  // set before MoveBy::StartWithTarget, which builds end_ from it; end_ is then replaced by the
  // goal itself, because start + (goal - start) may differ from it by rounding.
  delta_ = goal_ - target->GetPosition();
  MoveBy::StartWithTarget(target);
  end_ = goal_;
}

ActionPtr MoveTo::Clone() const { return Make<MoveTo>(duration_, goal_); }

// ---------------------------------------------------------------------------------------------
// JumpBy

JumpBy::JumpBy(float duration, Vec2 delta, float height, int jumps)
    : delta_(delta), height_(height), jumps_(jumps) {
  duration_ = CheckDuration(duration, "JumpBy");
  if (jumps_ < 0) {
    Log("JumpBy: %d jumps; using 0", jumps_);
    jumps_ = 0;
  }
}

std::shared_ptr<JumpBy> JumpBy::Create(float duration, Vec2 delta, float height, int jumps) {
  return Make<JumpBy>(duration, delta, height, jumps);
}

void JumpBy::StartWithTarget(Node* target) {
  ActionInterval::StartWithTarget(target);
  start_ = last_ = target->GetPosition();
  drift_ = Vec2();
}

void JumpBy::Update(float t) {
  if (!target_) return;
  drift_ = TrackDrift(target_, last_, drift_);
  Vec2 p;
  if (t == 1) {
    p = start_ + delta_;
  } else {
    // phase runs from 0 to 1 within each jump, and 4 * phase * (1 - phase) is a parabola that is 0
    // at both ends and 1 in the middle. With 2 jumps, t 0.25 gives phase 0.5 and the full height,
    // and t 0.5 gives phase 0, back on the line. With 0 jumps the node moves straight.
    float phase = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    float lift = height_ * 4 * phase * (1 - phase);
    p = start_ + Vec2(delta_.x * t, delta_.y * t + lift);
  }
  p += drift_;
  target_->SetPosition(p);
  last_ = p;
}

ActionPtr JumpBy::Clone() const { return Make<JumpBy>(duration_, delta_, height_, jumps_); }
FiniteActionPtr JumpBy::Reverse() const {
  return Make<JumpBy>(duration_, -delta_, height_, jumps_);
}

// ---------------------------------------------------------------------------------------------
// BezierBy / BezierTo

BezierBy::BezierBy(float duration, const BezierConfig& config) : config_(config), path_(config) {
  duration_ = CheckDuration(duration, "BezierBy");
}

std::shared_ptr<BezierBy> BezierBy::Create(float duration, const BezierConfig& config) {
  return Make<BezierBy>(duration, config);
}

void BezierBy::StartWithTarget(Node* target) {
  ActionInterval::StartWithTarget(target);
  start_ = last_ = target->GetPosition();
  drift_ = Vec2();
  path_ = config_;
}

void BezierBy::Update(float t) {
  if (!target_) return;
  drift_ = TrackDrift(target_, last_, drift_);
  Vec2 p = (t == 1 ? start_ + path_.end : start_ + BezierPoint(path_, t)) + drift_;
  target_->SetPosition(p);
  last_ = p;
}

ActionPtr BezierBy::Clone() const { return Make<BezierBy>(duration_, config_); }

FiniteActionPtr BezierBy::Reverse() const {
  // The same curve walked from its end: points relative to the end.
  BezierConfig r{config_.control2 - config_.end, config_.control1 - config_.end, -config_.end};
  // With controls (20, 50) and (80, 50) and end (100, 0), the reverse has controls (-20, 50) and
  // (-80, 50) and end (-100, 0).
  return Make<BezierBy>(duration_, r);
}

BezierTo::BezierTo(float duration, const BezierConfig& config) : BezierBy(0, config) {
  duration_ = CheckDuration(duration, "BezierTo");
}

std::shared_ptr<BezierTo> BezierTo::Create(float duration, const BezierConfig& config) {
  return Make<BezierTo>(duration, config);
}

void BezierTo::StartWithTarget(Node* target) {
  BezierBy::StartWithTarget(target);
  // The configured points are absolute, so the start is taken off each to suit the relative path
  // that BezierBy::Update walks. The base call has to come first because it sets start_.
  path_ = {config_.control1 - start_, config_.control2 - start_, config_.end - start_};
}

ActionPtr BezierTo::Clone() const { return Make<BezierTo>(duration_, config_); }

// ---------------------------------------------------------------------------------------------
// ScaleTo / ScaleBy

ScaleTo::ScaleTo(float duration, float sx, float sy) : argX_(sx), argY_(sy) {
  duration_ = CheckDuration(duration, "ScaleTo");
}

std::shared_ptr<ScaleTo> ScaleTo::Create(float duration, float s) {
  return Make<ScaleTo>(duration, s, s);
}
std::shared_ptr<ScaleTo> ScaleTo::Create(float duration, float sx, float sy) {
  return Make<ScaleTo>(duration, sx, sy);
}

void ScaleTo::StartWithTarget(Node* target) {
  ActionInterval::StartWithTarget(target);
  fromX_ = target->GetScaleX();
  fromY_ = target->GetScaleY();
  // Copied from the arguments at each start so that ScaleBy can replace the targets with products
  // while argX_ and argY_ stay as given for Clone.
  toX_ = argX_;
  toY_ = argY_;
}

void ScaleTo::Update(float t) {
  if (target_) target_->SetScale(std::lerp(fromX_, toX_, t), std::lerp(fromY_, toY_, t));
}

ActionPtr ScaleTo::Clone() const { return Make<ScaleTo>(duration_, argX_, argY_); }

ScaleBy::ScaleBy(float duration, float sx, float sy) : ScaleTo(0, sx, sy) {
  duration_ = CheckDuration(duration, "ScaleBy");
}

std::shared_ptr<ScaleBy> ScaleBy::Create(float duration, float s) {
  return Make<ScaleBy>(duration, s, s);
}
std::shared_ptr<ScaleBy> ScaleBy::Create(float duration, float sx, float sy) {
  return Make<ScaleBy>(duration, sx, sy);
}

void ScaleBy::StartWithTarget(Node* target) {
  ScaleTo::StartWithTarget(target);
  // From a scale of 2, a factor of 1.5 ends at 3. Running the action again multiplies the scale
  // found then.
  toX_ = fromX_ * argX_;
  toY_ = fromY_ * argY_;
}

ActionPtr ScaleBy::Clone() const { return Make<ScaleBy>(duration_, argX_, argY_); }

FiniteActionPtr ScaleBy::Reverse() const {
  if (argX_ == 0 || argY_ == 0) {
    Log("ScaleBy::Reverse: a scale by 0 cannot be undone");
    return nullptr;
  }
  return Make<ScaleBy>(duration_, 1 / argX_, 1 / argY_);
}

// ---------------------------------------------------------------------------------------------
// RotateBy / RotateTo

RotateBy::RotateBy(float duration, float degrees) : delta_(degrees) {
  duration_ = CheckDuration(duration, "RotateBy");
}

std::shared_ptr<RotateBy> RotateBy::Create(float duration, float degrees) {
  return Make<RotateBy>(duration, degrees);
}

void RotateBy::StartWithTarget(Node* target) {
  ActionInterval::StartWithTarget(target);
  from_ = target->GetRotation();
  to_ = from_ + delta_;
}

void RotateBy::Update(float t) {
  if (target_) target_->SetRotation(std::lerp(from_, to_, t));
}

ActionPtr RotateBy::Clone() const { return Make<RotateBy>(duration_, delta_); }
FiniteActionPtr RotateBy::Reverse() const { return Make<RotateBy>(duration_, -delta_); }

RotateTo::RotateTo(float duration, float degrees) : goal_(degrees) {
  duration_ = CheckDuration(duration, "RotateTo");
}

std::shared_ptr<RotateTo> RotateTo::Create(float duration, float degrees) {
  return Make<RotateTo>(duration, degrees);
}

void RotateTo::StartWithTarget(Node* target) {
  ActionInterval::StartWithTarget(target);
  from_ = target->GetRotation();
  // Finds the shorter way round. fmod leaves a turn between -360 and 360, and the two lines below
  // bring it to -180..180. From 350 to 10 the difference is -340, which becomes +20, so the node
  // turns on through 360 instead of going back. A difference of exactly 180 or -180 is kept as it
  // is.
  float turn = std::fmod(goal_ - from_, 360.0f);
  if (turn > 180) turn -= 360;
  if (turn < -180) turn += 360;
  turn_ = turn;
}

void RotateTo::Update(float t) {
  // The last step sets the goal itself: from 350 to 10 the turn would reach 370, but the node is
  // left at 10.
  if (target_) target_->SetRotation(t == 1 ? goal_ : from_ + turn_ * t);
}

ActionPtr RotateTo::Clone() const { return Make<RotateTo>(duration_, goal_); }

// ---------------------------------------------------------------------------------------------
// Fades, tints, blink

FadeTo::FadeTo(float duration, uint8_t opacity) : to_(opacity) {
  duration_ = CheckDuration(duration, "FadeTo");
}

std::shared_ptr<FadeTo> FadeTo::Create(float duration, uint8_t opacity) {
  return Make<FadeTo>(duration, opacity);
}

void FadeTo::StartWithTarget(Node* target) {
  ActionInterval::StartWithTarget(target);
  from_ = target->GetOpacity();
}

void FadeTo::Update(float t) {
  if (target_) target_->SetOpacity(LerpByte(from_, to_, t));
}

ActionPtr FadeTo::Clone() const { return Make<FadeTo>(duration_, to_); }

std::shared_ptr<FadeIn> FadeIn::Create(float duration) { return Make<FadeIn>(duration); }
ActionPtr FadeIn::Clone() const { return Make<FadeIn>(duration_); }
FiniteActionPtr FadeIn::Reverse() const { return Make<FadeOut>(duration_); }

std::shared_ptr<FadeOut> FadeOut::Create(float duration) { return Make<FadeOut>(duration); }
ActionPtr FadeOut::Clone() const { return Make<FadeOut>(duration_); }
FiniteActionPtr FadeOut::Reverse() const { return Make<FadeIn>(duration_); }

TintTo::TintTo(float duration, uint8_t r, uint8_t g, uint8_t b) : to_(r, g, b) {
  duration_ = CheckDuration(duration, "TintTo");
}

std::shared_ptr<TintTo> TintTo::Create(float duration, uint8_t r, uint8_t g, uint8_t b) {
  return Make<TintTo>(duration, r, g, b);
}

void TintTo::StartWithTarget(Node* target) {
  ActionInterval::StartWithTarget(target);
  from_ = target->GetColor();
}

void TintTo::Update(float t) {
  if (!target_) return;
  target_->SetColor(Color3B(LerpByte(from_.r, to_.r, t), LerpByte(from_.g, to_.g, t),
                            LerpByte(from_.b, to_.b, t)));
}

ActionPtr TintTo::Clone() const { return Make<TintTo>(duration_, to_.r, to_.g, to_.b); }

// The changes are held to -255..255, as far as a colour byte can move, so that the sums in
// AddClamped and the negations in Reverse cannot overflow an int.
TintBy::TintBy(float duration, int dr, int dg, int db)
    : dr_(std::clamp(dr, -255, 255)),
      dg_(std::clamp(dg, -255, 255)),
      db_(std::clamp(db, -255, 255)) {
  duration_ = CheckDuration(duration, "TintBy");
}

std::shared_ptr<TintBy> TintBy::Create(float duration, int dr, int dg, int db) {
  return Make<TintBy>(duration, dr, dg, db);
}

void TintBy::StartWithTarget(Node* target) {
  TintTo::StartWithTarget(target);
  to_ = Color3B(AddClamped(from_.r, dr_), AddClamped(from_.g, dg_), AddClamped(from_.b, db_));
}

ActionPtr TintBy::Clone() const { return Make<TintBy>(duration_, dr_, dg_, db_); }
FiniteActionPtr TintBy::Reverse() const { return Make<TintBy>(duration_, -dr_, -dg_, -db_); }

Blink::Blink(float duration, int times) : times_(times) {
  duration_ = CheckDuration(duration, "Blink");
  if (times_ < 0) {
    Log("Blink: %d times; using 0", times_);
    times_ = 0;
  }
}

std::shared_ptr<Blink> Blink::Create(float duration, int times) {
  return Make<Blink>(duration, times);
}

void Blink::StartWithTarget(Node* target) {
  ActionInterval::StartWithTarget(target);
  original_ = target->IsVisible();
}

void Blink::Stop() {
  // Visibility is restored before the base call clears target_, so a blink stopped halfway leaves
  // the node as it was at the start.
  if (target_) target_->SetVisible(original_);
  ActionInterval::Stop();
}

void Blink::Update(float t) {
  if (!target_) return;
  // Progress at or beyond either end gives the visibility found at the start. times_ of 0 must be
  // caught here too, since slice divides by it.
  if (t >= 1 || t <= 0 || times_ == 0) {
    target_->SetVisible(original_);
    return;
  }
  // Each blink is one slice of the duration: first half toggled, second half as at start.
  float slice = 1.0f / static_cast<float>(times_);
  // With 2 blinks a slice is 0.5: t 0.1 falls in the toggled half, t 0.3 in the other, and t 0.6
  // is 0.1 into the second slice and so toggled again.
  float within = std::fmod(t, slice);
  target_->SetVisible(within > slice / 2 ? original_ : !original_);
}

ActionPtr Blink::Clone() const { return Make<Blink>(duration_, times_); }
FiniteActionPtr Blink::Reverse() const { return Make<Blink>(duration_, times_); }

// ---------------------------------------------------------------------------------------------
// Delay and instants

DelayTime::DelayTime(float duration) { duration_ = CheckDuration(duration, "DelayTime"); }

std::shared_ptr<DelayTime> DelayTime::Create(float duration) { return Make<DelayTime>(duration); }
ActionPtr DelayTime::Clone() const { return Make<DelayTime>(duration_); }
FiniteActionPtr DelayTime::Reverse() const { return Make<DelayTime>(duration_); }

std::shared_ptr<CallFunc> CallFunc::Create(std::function<void()> fn) {
  if (!fn) Log("CallFunc::Create: no function given; the action does nothing");
  return Make<CallFunc>(std::move(fn));
}

void CallFunc::StartWithTarget(Node* target) {
  ActionInstant::StartWithTarget(target);
  called_ = false;
}

void CallFunc::Update(float) {
  // called_ limits the function to one call per start, however often Update comes. It is set
  // before the call, so a function that leads back here does not run itself again.
  if (called_ || !target_) return;
  called_ = true;
  // The function may stop this action, remove the node or start new actions: touch nothing of
  // this action after the call.
  if (fn_) fn_();
}

ActionPtr CallFunc::Clone() const { return Make<CallFunc>(fn_); }
FiniteActionPtr CallFunc::Reverse() const { return Make<CallFunc>(fn_); }

std::shared_ptr<Show> Show::Create() { return Make<Show>(); }
void Show::Update(float) {
  if (target_) target_->SetVisible(true);
}
ActionPtr Show::Clone() const { return Make<Show>(); }
FiniteActionPtr Show::Reverse() const { return Make<Hide>(); }

std::shared_ptr<Hide> Hide::Create() { return Make<Hide>(); }
void Hide::Update(float) {
  if (target_) target_->SetVisible(false);
}
ActionPtr Hide::Clone() const { return Make<Hide>(); }
FiniteActionPtr Hide::Reverse() const { return Make<Show>(); }

std::shared_ptr<ToggleVisibility> ToggleVisibility::Create() { return Make<ToggleVisibility>(); }
void ToggleVisibility::Update(float) {
  if (target_) target_->SetVisible(!target_->IsVisible());
}
ActionPtr ToggleVisibility::Clone() const { return Make<ToggleVisibility>(); }
FiniteActionPtr ToggleVisibility::Reverse() const { return Make<ToggleVisibility>(); }

std::shared_ptr<RemoveSelf> RemoveSelf::Create(bool cleanup) { return Make<RemoveSelf>(cleanup); }
void RemoveSelf::Update(float) {
  // Removal with cleanup stops this action (target_ goes): use a copy.
  if (Node* node = target_) node->RemoveFromParent(cleanup_);
}
ActionPtr RemoveSelf::Clone() const { return Make<RemoveSelf>(cleanup_); }

std::shared_ptr<Place> Place::Create(Vec2 position) { return Make<Place>(position); }
void Place::Update(float) {
  if (target_) target_->SetPosition(position_);
}
ActionPtr Place::Clone() const { return Make<Place>(position_); }
FiniteActionPtr Place::Reverse() const { return Make<Place>(position_); }

// ---------------------------------------------------------------------------------------------
// CompositeAction

void CompositeAction::StartWithTarget(Node* target) {
  ActionInterval::StartWithTarget(target);
  // Each start gets a new number. AdvanceTo saves it and passes the saved value to Interrupted
  // after running a part, since a restart made from inside that part changes run_.
  ++run_;
}

void CompositeAction::Step(float dt) {
  if (firstTick_) {
    firstTick_ = false;
    elapsed_ = 0;
  }
  elapsed_ += dt;
  // Within the slack of the end the time becomes duration_ itself, so rounding in the sum of
  // frames does not hold back the last part. The time stays a double here and does not pass
  // through a float progress as it does in Update.
  AdvanceTo(elapsed_ + kTimeSlack >= duration_ ? static_cast<double>(duration_) : elapsed_);
}

void CompositeAction::Update(float t) {
  // Progress outside [0, 1] (from a curve that overshoots) holds at the ends: parts that have
  // finished do not run again.
  AdvanceTo(static_cast<double>(std::clamp(t, 0.0f, 1.0f)) * duration_);
}

namespace {
// Takes out null parts so that the composites can use the rest unchecked. Order is kept, and the
// index in the log counts from 0 in the caller's list.
std::vector<FiniteActionPtr> DropEmpty(std::vector<FiniteActionPtr> parts, const char* who) {
  std::vector<FiniteActionPtr> out;
  out.reserve(parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i])
      out.push_back(std::move(parts[i]));
    else
      Log("%s: part %zu is empty; skipped", who, i);
  }
  return out;
}

std::vector<FiniteActionPtr> CloneAll(const std::vector<FiniteActionPtr>& parts) {
  std::vector<FiniteActionPtr> out;
  out.reserve(parts.size());
  for (const auto& p : parts) out.push_back(CloneFinite(p));
  return out;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Sequence

Sequence::Sequence(std::vector<FiniteActionPtr> parts) {
  std::vector<FiniteActionPtr> kept = DropEmpty(std::move(parts), "Sequence");
  parts_.reserve(kept.size());
  double end = 0;
  for (auto& p : kept) {
    // Each part stores the time at which it ends, counted from the start of the sequence: parts of
    // 1, 0 and 2 seconds end at 1, 1 and 3.
    end += p->GetDuration();
    parts_.push_back({std::move(p), end});
  }
  duration_ = static_cast<float>(end);
  // The last part ends with the sequence, to the bit.
  if (!parts_.empty()) parts_.back().end = duration_;
}

std::shared_ptr<Sequence> Sequence::Create(std::vector<FiniteActionPtr> parts) {
  return Make<Sequence>(std::move(parts));
}

void Sequence::StartWithTarget(Node* target) {
  CompositeAction::StartWithTarget(target);
  current_ = 0;
  currentStarted_ = false;
  if (!parts_.empty()) {
    // The first part starts along with the sequence; later ones start in AdvanceTo when their turn
    // comes, so that they read the node's state as the earlier parts left it.
    parts_[0].action->StartWithTarget(target);
    currentStarted_ = true;
  }
}

void Sequence::Stop() {
  // Only the current part can be running: those before it were stopped in AdvanceTo, and later
  // ones have not been started in this run.
  if (current_ < parts_.size() && currentStarted_ && !parts_[current_].action->IsStopped())
    parts_[current_].action->Stop();
  CompositeAction::Stop();
}

void Sequence::AdvanceTo(double time) {
  const uint32_t run = run_;
  // One call can pass through several parts. With ends at 1, 1 and 3, a jump to 1.5 finishes the
  // first, starts and finishes the second, then starts the third and sets it to (1.5 - (3 - 2)) /
  // 2 = 0.25. Finished parts still get their Update(1), so a long frame skips no end state or
  // callback.
  while (current_ < parts_.size()) {
    const Part& entry = parts_[current_];
    FiniteTimeAction& part = *entry.action;
    if (!currentStarted_) {
      part.StartWithTarget(target_);
      currentStarted_ = true;
    }
    if (time + kTimeSlack >= entry.end) {
      part.Update(1);
      if (Interrupted(run)) return;
      part.Stop();
      ++current_;
      currentStarted_ = false;
      continue;
    }
    double d = part.GetDuration();
    part.Update(static_cast<float>(std::clamp((time - (entry.end - d)) / d, 0.0, 1.0)));
    return;
  }
}

ActionPtr Sequence::Clone() const {
  std::vector<FiniteActionPtr> copies;
  copies.reserve(parts_.size());
  for (const auto& p : parts_) copies.push_back(CloneFinite(p.action));
  return Make<Sequence>(std::move(copies));
}

FiniteActionPtr Sequence::Reverse() const {
  std::vector<FiniteActionPtr> rev;
  rev.reserve(parts_.size());
  // Goes from the last part to the first, as undoing has to. The test compares i before lowering
  // it, so the loop ends after part 0 although size_t cannot go below 0.
  for (size_t i = parts_.size(); i-- > 0;) {
    FiniteActionPtr r = parts_[i].action->Reverse();
    if (!r) {
      Log("Sequence::Reverse: part %zu has no reverse", i);
      return nullptr;
    }
    rev.push_back(std::move(r));
  }
  return Make<Sequence>(std::move(rev));
}

// ---------------------------------------------------------------------------------------------
// Spawn

Spawn::Spawn(std::vector<FiniteActionPtr> parts) : parts_(DropEmpty(std::move(parts), "Spawn")) {
  float longest = 0;
  for (const auto& p : parts_) longest = std::max(longest, p->GetDuration());
  duration_ = longest;
}

std::shared_ptr<Spawn> Spawn::Create(std::vector<FiniteActionPtr> parts) {
  return Make<Spawn>(std::move(parts));
}

void Spawn::StartWithTarget(Node* target) {
  CompositeAction::StartWithTarget(target);
  for (auto& p : parts_) p->StartWithTarget(target);
}

void Spawn::Stop() {
  for (auto& p : parts_)
    if (!p->IsStopped()) p->Stop();
  CompositeAction::Stop();
}

void Spawn::AdvanceTo(double time) {
  const uint32_t run = run_;
  for (auto& p : parts_) {
    if (p->IsStopped()) continue;  // finished earlier
    // With parts of 1 and 3 seconds, time 1.5 gives the first its Update(1) and stops it, and sets
    // the second to 0.5. A part of 0 seconds ends on the first call, so the division is not
    // reached for it.
    double d = p->GetDuration();
    bool ends = time + kTimeSlack >= d;
    p->Update(ends ? 1.0f : static_cast<float>(std::clamp(time / d, 0.0, 1.0)));
    if (Interrupted(run)) return;
    if (ends) p->Stop();
  }
}

ActionPtr Spawn::Clone() const { return Make<Spawn>(CloneAll(parts_)); }

FiniteActionPtr Spawn::Reverse() const {
  std::vector<FiniteActionPtr> rev;
  rev.reserve(parts_.size());
  for (size_t i = 0; i < parts_.size(); ++i) {
    FiniteActionPtr r = parts_[i]->Reverse();
    if (!r) {
      Log("Spawn::Reverse: part %zu has no reverse", i);
      return nullptr;
    }
    // The part that ended first has to be undone last. With parts of 1 and 3 seconds, the short
    // one's reverse waits 2 seconds and then runs, so both end together at 3.
    float wait = duration_ - parts_[i]->GetDuration();
    if (wait > 0) r = Sequence::Create(DelayTime::Create(wait), std::move(r));
    rev.push_back(std::move(r));
  }
  return Make<Spawn>(std::move(rev));
}

// ---------------------------------------------------------------------------------------------
// Repeat

Repeat::Repeat(FiniteActionPtr action, unsigned times) : inner_(std::move(action)), times_(times) {
  // Without an inner action the count drops to 0, which keeps StartWithTarget and AdvanceTo from
  // using the null pointer.
  if (!inner_) times_ = 0;
  duration_ = inner_ ? static_cast<float>(static_cast<double>(inner_->GetDuration()) * times_) : 0;
}

std::shared_ptr<Repeat> Repeat::Create(FiniteActionPtr action, int times) {
  if (!action) {
    Log("Repeat::Create: no action to repeat");
    return nullptr;
  }
  if (times < 0) {
    Log("Repeat::Create: %d times; using 0", times);
    times = 0;
  }
  return Make<Repeat>(std::move(action), static_cast<unsigned>(times));
}

void Repeat::StartWithTarget(Node* target) {
  CompositeAction::StartWithTarget(target);
  done_ = 0;
  if (times_ > 0) inner_->StartWithTarget(target);
}

void Repeat::Stop() {
  if (inner_ && !inner_->IsStopped()) inner_->Stop();
  CompositeAction::Stop();
}

void Repeat::AdvanceTo(double time) {
  const uint32_t run = run_;
  const double d = inner_ ? inner_->GetDuration() : 0;
  // As in Sequence, one call can finish several runs. With an inner action of 2 seconds run 3
  // times, time 5 finishes the runs ending at 2 and 4 and sets the third to (5 - 4) / 2 = 0.5. An
  // inner action of 0 seconds goes through all its runs in a single call.
  while (done_ < times_) {
    // The last run ends with the repeat itself, to the bit.
    double end = done_ + 1 == times_ ? static_cast<double>(duration_) : d * (done_ + 1);
    if (time + kTimeSlack >= end) {
      inner_->Update(1);
      if (Interrupted(run)) return;
      inner_->Stop();
      ++done_;
      // Started again only if a run is left, so the inner action stays stopped after the last one.
      // Each start reads the node afresh, so a repeated MoveBy goes on from where it got to.
      if (done_ < times_) inner_->StartWithTarget(target_);
      continue;
    }
    inner_->Update(static_cast<float>(std::clamp((time - d * done_) / d, 0.0, 1.0)));
    return;
  }
}

ActionPtr Repeat::Clone() const {
  FiniteActionPtr inner = CloneFinite(inner_);
  if (!inner) return nullptr;
  return Make<Repeat>(std::move(inner), times_);
}

FiniteActionPtr Repeat::Reverse() const {
  FiniteActionPtr inner = inner_ ? inner_->Reverse() : nullptr;
  if (!inner) {
    Log("Repeat::Reverse: the repeated action has no reverse");
    return nullptr;
  }
  return Make<Repeat>(std::move(inner), times_);
}

// ---------------------------------------------------------------------------------------------
// RepeatForever

namespace {
// More runs than this in one frame (a tiny inner duration against a long frame) drop the rest
// of the frame's time instead of looping on.
constexpr int kMaxRunsPerStep = 10000;
}  // namespace

std::shared_ptr<RepeatForever> RepeatForever::Create(FiniteActionPtr action) {
  if (!action) {
    Log("RepeatForever::Create: no action to repeat");
    return nullptr;
  }
  return Make<RepeatForever>(std::move(action));
}

void RepeatForever::StartWithTarget(Node* target) {
  Action::StartWithTarget(target);
  ++run_;
  time_ = 0;
  inner_->StartWithTarget(target);
}

void RepeatForever::Stop() {
  if (inner_ && !inner_->IsStopped()) inner_->Stop();
  Action::Stop();
}

void RepeatForever::Step(float dt) {
  if (!target_ || stopped_) return;
  const uint32_t run = run_;
  // Asked after each Update(1), which may run a callback. If that stopped or restarted this
  // action, stopping and starting the inner one here would undo the change.
  auto interrupted = [&] { return stopped_ || !target_ || run != run_; };
  const double d = inner_->GetDuration();
  time_ += dt;
  if (d <= ActionInterval::kTimeSlack) {
    // No duration to spread over: one run per frame.
    inner_->Update(1);
    if (interrupted()) return;
    inner_->Stop();
    inner_->StartWithTarget(target_);
    time_ = 0;
    return;
  }
  int runs = 0;
  // Time left over carries into the next run: with an inner action of 0.5 seconds and time_ at
  // 1.2, two runs finish, time_ becomes 0.2 and the third run is set to 0.4.
  while (time_ + ActionInterval::kTimeSlack >= d) {
    inner_->Update(1);
    if (interrupted()) return;
    inner_->Stop();
    time_ -= d;
    inner_->StartWithTarget(target_);
    if (++runs >= kMaxRunsPerStep) {
      // Keeps less than one run's worth of time, so what was dropped does not come back next
      // frame. max covers a time_ slightly below 0, which the slack in the loop test allows.
      time_ = std::fmod(std::max(time_, 0.0), d);
      break;
    }
  }
  inner_->Update(static_cast<float>(std::clamp(time_ / d, 0.0, 1.0)));
}

ActionPtr RepeatForever::Clone() const {
  FiniteActionPtr inner = CloneFinite(inner_);
  if (!inner) return nullptr;
  return Make<RepeatForever>(std::move(inner));
}

std::shared_ptr<RepeatForever> RepeatForever::Reverse() const {
  FiniteActionPtr inner = inner_->Reverse();
  if (!inner) {
    Log("RepeatForever::Reverse: the repeated action has no reverse");
    return nullptr;
  }
  return Make<RepeatForever>(std::move(inner));
}

// ---------------------------------------------------------------------------------------------
// Speed

std::shared_ptr<Speed> Speed::Create(ActionPtr action, float factor) {
  if (!action) {
    Log("Speed::Create: no action given");
    return nullptr;
  }
  // Written as a negation so that NaN is refused along with negative factors. 0 is allowed and
  // passes on steps of 0 seconds.
  if (!(factor >= 0)) {
    Log("Speed::Create: factor %g is not valid; using 1", factor);
    factor = 1;
  }
  return Make<Speed>(std::move(action), factor);
}

void Speed::SetSpeed(float factor) {
  if (!(factor >= 0)) {
    Log("Speed::SetSpeed: factor %g is not valid; kept %g", factor, factor_);
    return;
  }
  factor_ = factor;
}

void Speed::StartWithTarget(Node* target) {
  Action::StartWithTarget(target);
  inner_->StartWithTarget(target);
}

void Speed::Stop() {
  if (!inner_->IsStopped()) inner_->Stop();
  Action::Stop();
}

void Speed::Step(float dt) {
  // Only the step is scaled: at factor 2 a frame of 0.02 seconds advances the inner action by
  // 0.04. The inner action keeps its own duration and decides in IsDone when this one ends.
  if (target_ && !inner_->IsStopped()) inner_->Step(dt * factor_);
}

bool Speed::IsDone() const { return inner_->IsDone(); }

ActionPtr Speed::Clone() const {
  ActionPtr inner = inner_->Clone();
  if (!inner) return nullptr;
  return Make<Speed>(std::move(inner), factor_);
}

std::shared_ptr<Speed> Speed::Reverse() const {
  // Reverse is called through FiniteTimeAction, so an inner action of another type gives null here
  // and ends in the log line.
  auto finite = std::dynamic_pointer_cast<FiniteTimeAction>(inner_);
  FiniteActionPtr inner = finite ? finite->Reverse() : nullptr;
  if (!inner) {
    Log("Speed::Reverse: the action has no reverse");
    return nullptr;
  }
  return Make<Speed>(std::move(inner), factor_);
}

}  // namespace engine
