/*
 * Shapes an action's progress in two layers: free functions that turn a progress value into a bent
 * one, and wrapper actions that feed the result to the action they hold. A wrapper takes its
 * duration from the inner action, starts and stops it along with itself, and on each Update hands
 * it the value from Ease, which calls the subclass's Curve. Clone and Reverse both copy or reverse
 * the inner action first, then have Rewrap build a wrapper of the same kind around it. The
 * mirrored_ flag travels outside Rewrap, so both set it on the result themselves.
 */
#include "engine/Ease.h"

#include <cmath>
#include <numbers>

#include "engine/Log.h"

namespace engine {

namespace ease {
namespace {
constexpr float kPi = std::numbers::pi_v<float>;
// How far the back curves pull back (about 10% of the way).
constexpr float kBackPull = 1.70158f;

// The curves are exact at their ends whatever rounding the formula has there.
template <typename F>
float Pinned(float t, F f) {
  // Progress outside 0 to 1 is clamped here too, so the power curves do not see a negative base.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  return f(t);
}
}  // namespace

float In(float t, float rate) {
  return Pinned(t, [rate](float x) { return std::pow(x, rate); });
}

float Out(float t, float rate) {
  return Pinned(t, [rate](float x) { return 1 - std::pow(1 - x, rate); });
}

float InOut(float t, float rate) {
  return Pinned(t, [rate](float x) {
    // The halves meet at 0.5. With rate 2, x = 0.25 gives 0.5 * 0.25 = 0.125 and x = 0.75 gives 1
    // - 0.125 = 0.875.
    if (x < 0.5f) return 0.5f * std::pow(2 * x, rate);
    return 1 - 0.5f * std::pow(2 * (1 - x), rate);
  });
}

float SineIn(float t) {
  return Pinned(t, [](float x) { return 1 - std::cos(x * kPi / 2); });
}

float SineOut(float t) {
  return Pinned(t, [](float x) { return std::sin(x * kPi / 2); });
}

float SineInOut(float t) {
  return Pinned(t, [](float x) { return 0.5f * (1 - std::cos(x * kPi)); });
}

float BackIn(float t) {
  // Negative until x is about 0.63 (1.70158 / 2.70158): x = 0.5 gives 0.25 * (1.35079 - 1.70158),
  // about -0.088.
  return Pinned(t, [](float x) { return x * x * ((kBackPull + 1) * x - kBackPull); });
}

float BackOut(float t) {
  return Pinned(t, [](float x) {
    // BackIn seen from the other end, so t = 0.5 gives about 1.088.
    float y = 1 - x;
    return 1 - y * y * ((kBackPull + 1) * y - kBackPull);
  });
}

float ElasticOut(float t, float period) {
  // Written as a negation so that NaN gets the default as well as zero and negative periods.
  if (!(period > 0)) period = 0.3f;
  return Pinned(t, [period](float x) {
    // The shift by a quarter period puts the sine at -1 for x = 0, so the curve starts from 0.
    // With period 0.3, x = 0.15 is the first peak: 2^-1.5 + 1, about 1.35.
    return std::pow(2.0f, -10 * x) * std::sin((x - period / 4) * 2 * kPi / period) + 1;
  });
}

float BounceOut(float t) {
  return Pinned(t, [](float x) {
    // Four parabolas of falling height, each touching 1 where the next one starts.
    constexpr float k = 7.5625f, w = 2.75f;
    // k is w squared, so this arc reaches 1 at x = 1 / w. The next is half as wide on each side of
    // its middle: k * (0.5 / w)^2 = 0.25, which with 0.75 makes 1 at both edges.
    if (x < 1 / w) return k * x * x;
    if (x < 2 / w) {
      x -= 1.5f / w;
      return k * x * x + 0.75f;
    }
    if (x < 2.5f / w) {
      x -= 2.25f / w;
      return k * x * x + 0.9375f;
    }
    x -= 2.625f / w;
    return k * x * x + 0.984375f;
  });
}
}  // namespace ease

ActionEase::ActionEase(FiniteActionPtr inner) : inner_(std::move(inner)) {
  duration_ = inner_ ? inner_->GetDuration() : 0;
}

bool ActionEase::CheckInner(const FiniteActionPtr& inner, const char* who) {
  if (inner) return true;
  Log("%s::Create: no action to ease", who);
  return false;
}

void ActionEase::StartWithTarget(Node* target) {
  ActionInterval::StartWithTarget(target);
  if (inner_) inner_->StartWithTarget(target);
}

void ActionEase::Stop() {
  // An inner action that has already stopped is not stopped a second time.
  if (inner_ && !inner_->IsStopped()) inner_->Stop();
  ActionInterval::Stop();
}

float ActionEase::Ease(float t) const {
  if (!mirrored_) return Curve(t);
  // For EaseIn with rate 2, t = 0.25 gives 1 - 0.75^2 = 0.4375, just what EaseOut gives.
  return 1 - Curve(1 - t);
}

void ActionEase::Update(float t) {
  // The back and elastic curves can pass values below 0 or above 1, so the inner action must cope
  // with those.
  if (inner_ && target_) inner_->Update(Ease(t));
}

ActionPtr ActionEase::Clone() const {
  auto inner = inner_ ? std::dynamic_pointer_cast<FiniteTimeAction>(inner_->Clone()) : nullptr;
  if (!inner) return nullptr;
  auto copy = Rewrap(std::move(inner));
  // Rewrap returns an unmirrored wrapper; without this line the clone of a reversed ease would run
  // the forward curve.
  copy->mirrored_ = mirrored_;
  return copy;
}

FiniteActionPtr ActionEase::Reverse() const {
  FiniteActionPtr inner = inner_ ? inner_->Reverse() : nullptr;
  if (!inner) {
    Log("ActionEase::Reverse: the eased action has no reverse");
    return nullptr;
  }
  auto copy = Rewrap(std::move(inner));
  // Flipped rather than set, so reversing twice brings the first curve back.
  copy->mirrored_ = !mirrored_;
  return copy;
}

std::shared_ptr<EaseIn> EaseIn::Create(FiniteActionPtr action, float rate) {
  if (!CheckInner(action, "EaseIn")) return nullptr;
  return Make<EaseIn>(std::move(action), rate);
}
std::shared_ptr<ActionEase> EaseIn::Rewrap(FiniteActionPtr inner) const {
  return Make<EaseIn>(std::move(inner), rate_);
}

std::shared_ptr<EaseOut> EaseOut::Create(FiniteActionPtr action, float rate) {
  if (!CheckInner(action, "EaseOut")) return nullptr;
  return Make<EaseOut>(std::move(action), rate);
}
std::shared_ptr<ActionEase> EaseOut::Rewrap(FiniteActionPtr inner) const {
  return Make<EaseOut>(std::move(inner), rate_);
}

std::shared_ptr<EaseInOut> EaseInOut::Create(FiniteActionPtr action, float rate) {
  if (!CheckInner(action, "EaseInOut")) return nullptr;
  return Make<EaseInOut>(std::move(action), rate);
}
std::shared_ptr<ActionEase> EaseInOut::Rewrap(FiniteActionPtr inner) const {
  return Make<EaseInOut>(std::move(inner), rate_);
}

// The curve is fixed by the type, so Rewrap has no parameter to carry over besides the inner
// action.
#define PW_DEFINE_PLAIN_EASE(Name)                                        \
  std::shared_ptr<Name> Name::Create(FiniteActionPtr action) {            \
    if (!CheckInner(action, #Name)) return nullptr;                       \
    return Make<Name>(std::move(action));                                 \
  }                                                                       \
  std::shared_ptr<ActionEase> Name::Rewrap(FiniteActionPtr inner) const { \
    return Make<Name>(std::move(inner));                                  \
  }

PW_DEFINE_PLAIN_EASE(EaseSineIn)
PW_DEFINE_PLAIN_EASE(EaseSineOut)
PW_DEFINE_PLAIN_EASE(EaseSineInOut)
PW_DEFINE_PLAIN_EASE(EaseBackIn)
PW_DEFINE_PLAIN_EASE(EaseBackOut)
PW_DEFINE_PLAIN_EASE(EaseBounceOut)
#undef PW_DEFINE_PLAIN_EASE

std::shared_ptr<EaseElasticOut> EaseElasticOut::Create(FiniteActionPtr action, float period) {
  if (!CheckInner(action, "EaseElasticOut")) return nullptr;
  if (!(period > 0)) {
    Log("EaseElasticOut::Create: period %g is not positive; using 0.3", period);
    // Replaced before construction, so that GetPeriod reports the period in use.
    period = 0.3f;
  }
  return Make<EaseElasticOut>(std::move(action), period);
}
std::shared_ptr<ActionEase> EaseElasticOut::Rewrap(FiniteActionPtr inner) const {
  return Make<EaseElasticOut>(std::move(inner), period_);
}

}  // namespace engine
