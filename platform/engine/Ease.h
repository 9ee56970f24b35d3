// Easing: curves that bend an action's progress, and wrappers that run an action along one.
//
// Every curve maps 0 to exactly 0 and 1 to exactly 1; in between some leave [0, 1] (the back
// curves pull back or overshoot, the elastic one swings past the end). A wrapper lasts as long as
// the action it wraps and passes the bent progress to it. Reversing a wrapper reverses the inner
// action and mirrors the curve (t -> 1 - f(1 - t)), so an ease-in played backwards is an ease-out.
#pragma once

#include <memory>

#include "engine/Action.h"

namespace engine {

namespace ease {
// t^rate.
float In(float t, float rate);
// 1 - (1 - t)^rate: the mirror of In.
float Out(float t, float rate);
// In over the first half, Out over the second.
float InOut(float t, float rate);
float SineIn(float t);
float SineOut(float t);
float SineInOut(float t);
// Pulls back below 0 before going to 1 (BackIn); overshoots 1 and settles (BackOut).
float BackIn(float t);
float BackOut(float t);
// Swings around 1 with shrinking amplitude; `period` is the length of one swing in progress units.
float ElasticOut(float t, float period = 0.3f);
// Falls to 1 and bounces on it three times.
float BounceOut(float t);
}  // namespace ease

// The base of the ease wrappers.
class ActionEase : public ActionInterval {
 public:
  void StartWithTarget(Node* target) override;
  void Stop() override;
  void Update(float t) override;
  ActionPtr Clone() const override;
  FiniteActionPtr Reverse() const override;
  const FiniteActionPtr& GetInner() const { return inner_; }
  // The bent progress for t (mirrored when this wrapper is a reversed one).
  float Ease(float t) const;

 protected:
  explicit ActionEase(FiniteActionPtr inner);
  virtual float Curve(float t) const = 0;
  // A wrapper of the same kind and parameters around another action.
  virtual std::shared_ptr<ActionEase> Rewrap(FiniteActionPtr inner) const = 0;
  // Logs and answers false when there is nothing to wrap.
  static bool CheckInner(const FiniteActionPtr& inner, const char* who);

  FiniteActionPtr inner_;
  bool mirrored_ = false;
};

// Wrappers with a rate (the power of the curve; 1 is linear).
class EaseRate : public ActionEase {
 public:
  EaseRate(FiniteActionPtr inner, float rate) : ActionEase(std::move(inner)), rate_(rate) {}
  float GetRate() const { return rate_; }

 protected:
  float rate_;
};

class EaseIn : public EaseRate {
 public:
  using EaseRate::EaseRate;
  static std::shared_ptr<EaseIn> Create(FiniteActionPtr action, float rate);

 protected:
  float Curve(float t) const override { return ease::In(t, rate_); }
  std::shared_ptr<ActionEase> Rewrap(FiniteActionPtr inner) const override;
};

class EaseOut : public EaseRate {
 public:
  using EaseRate::EaseRate;
  static std::shared_ptr<EaseOut> Create(FiniteActionPtr action, float rate);

 protected:
  float Curve(float t) const override { return ease::Out(t, rate_); }
  std::shared_ptr<ActionEase> Rewrap(FiniteActionPtr inner) const override;
};

class EaseInOut : public EaseRate {
 public:
  using EaseRate::EaseRate;
  static std::shared_ptr<EaseInOut> Create(FiniteActionPtr action, float rate);

 protected:
  float Curve(float t) const override { return ease::InOut(t, rate_); }
  std::shared_ptr<ActionEase> Rewrap(FiniteActionPtr inner) const override;
};

// Wrappers whose curve has no parameter.
#define PW_DECLARE_PLAIN_EASE(Name, Fn)                                       \
  class Name : public ActionEase {                                            \
   public:                                                                    \
    explicit Name(FiniteActionPtr inner) : ActionEase(std::move(inner)) {}    \
    static std::shared_ptr<Name> Create(FiniteActionPtr action);              \
                                                                              \
   protected:                                                                 \
    float Curve(float t) const override { return ease::Fn(t); }               \
    std::shared_ptr<ActionEase> Rewrap(FiniteActionPtr inner) const override; \
  };

PW_DECLARE_PLAIN_EASE(EaseSineIn, SineIn)
PW_DECLARE_PLAIN_EASE(EaseSineOut, SineOut)
PW_DECLARE_PLAIN_EASE(EaseSineInOut, SineInOut)
PW_DECLARE_PLAIN_EASE(EaseBackIn, BackIn)
PW_DECLARE_PLAIN_EASE(EaseBackOut, BackOut)
PW_DECLARE_PLAIN_EASE(EaseBounceOut, BounceOut)
#undef PW_DECLARE_PLAIN_EASE

class EaseElasticOut : public ActionEase {
 public:
  EaseElasticOut(FiniteActionPtr inner, float period)
      : ActionEase(std::move(inner)), period_(period) {}
  static std::shared_ptr<EaseElasticOut> Create(FiniteActionPtr action, float period = 0.3f);
  float GetPeriod() const { return period_; }

 protected:
  float Curve(float t) const override { return ease::ElasticOut(t, period_); }
  std::shared_ptr<ActionEase> Rewrap(FiniteActionPtr inner) const override;

 private:
  float period_;
};

}  // namespace engine
