// The headless app fixture: a running scene, a fixed frame step, injected touches and keys, and
// the captured log. Suites derive from EngineTest (a fresh director and log per test) and use a
// HeadlessApp to drive frames.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/Director.h"
#include "engine/Log.h"

namespace pwtest {

inline constexpr float kFrame = 1.0f / 60.0f;

class HeadlessApp {
 public:
  // Boots a fresh scene as the running scene.
  engine::ScenePtr Boot();
  engine::ScenePtr Scene() const { return engine::Director::GetInstance().GetRunningScene(); }

  void StepFrames(int frames, float dt = kFrame);
  // Steps whole frames until at least `seconds` of game time have passed.
  void Advance(float seconds, float dt = kFrame);

  // A tap is a touch that begins and ends at one point; each phase is dispatched on its own frame.
  void TouchDown(engine::Vec2 p);
  void TouchMove(engine::Vec2 p);
  void TouchUp(engine::Vec2 p);
  void Tap(engine::Vec2 p);
  void PressKey(engine::KeyCode k);  // press and release

  bool LogContains(const std::string& s) const { return engine::LogContains(s); }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  HeadlessApp app;
};

}  // namespace pwtest
