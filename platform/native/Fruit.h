// Pick-ups ("fruits"): a game object whose type name keys its entry in the pick-up
// configuration (Data/Fruit.json).
//
// Name clash: the configuration root is Fruit::GetFruitConfigTree(); the object's own entry is
// GetFruitConfig(), as on every game object.
#pragma once

#include <memory>
#include <string>

#include "native/GameObject.h"

namespace native {

class Fruit;
using FruitPtr = std::shared_ptr<Fruit>;

class Fruit : public GameObject {
 public:
  Fruit(const std::string& type, ConfigNodePtr config);

  // A pick-up of that type, not yet on the map; it calls Fruit_OnCreate before it returns. A type
  // without configuration gives a log line and nothing.
  static FruitPtr Create(const std::string& type);
  static bool IsFruit(const std::string& type);
  static ConfigNodePtr GetFruitConfigTree();

  ConfigNodePtr GetFruitConfig() const override { return config_; }

  // Seconds the pick-up lasts on the map (the configuration's "Life"; 0: for ever).
  float GetLife() const { return life_; }
  // Seconds the pick-up has been on the map, and whether its 10-s warning and its time-out were
  // given.
  float GetLifeTimer() const { return lifeTimer_; }
  void SetLifeTimer(float s) { lifeTimer_ = s; }
  bool IsTime3Fired() const { return time3Fired_; }
  void SetTime3Fired(bool on) { time3Fired_ = on; }
  bool IsTimeoutFired() const { return timeoutFired_; }

  // One battle step: the life timer runs; Fruit_OnTime3(pick-up) once 10 s before the life is
  // over (at once for a life of 10 s or less), Fruit_OnTimeout(pick-up) once when it is over.
  // The game removes the pick-up (unless it was taken).
  void StepLife(float dt);

 private:
  ConfigNodePtr config_;
  float life_ = 0;
  float lifeTimer_ = 0;
  bool time3Fired_ = false;
  bool timeoutFired_ = false;
};

}  // namespace native
