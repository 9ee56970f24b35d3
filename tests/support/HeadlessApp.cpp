/*
 * Drives the shared director by hand: Boot gives it an empty scene, the input helpers queue
 * touches or keys, and StepFrames then runs frames of a fixed length. Each touch helper steps one
 * frame after its phase, so a tap takes two. EngineTest resets the director and clears the
 * captured log before and after each test.
 */
#include "support/HeadlessApp.h"

namespace pwtest {

using engine::Director;

engine::ScenePtr HeadlessApp::Boot() {
  auto scene = engine::Scene::Create();
  Director::GetInstance().RunWithScene(scene);
  return scene;
}

void HeadlessApp::StepFrames(int frames, float dt) {
  for (int i = 0; i < frames; ++i) Director::GetInstance().Step(dt);
}

void HeadlessApp::Advance(float seconds, float dt) {
  int frames = static_cast<int>(seconds / dt + 0.5f);
  StepFrames(frames < 1 ? 1 : frames, dt);
}

void HeadlessApp::TouchDown(engine::Vec2 p) {
  Director::GetInstance().QueueTouch(Director::TouchPhase::Began, p);
  StepFrames(1);
}
void HeadlessApp::TouchMove(engine::Vec2 p) {
  Director::GetInstance().QueueTouch(Director::TouchPhase::Moved, p);
  StepFrames(1);
}
void HeadlessApp::TouchUp(engine::Vec2 p) {
  Director::GetInstance().QueueTouch(Director::TouchPhase::Ended, p);
  StepFrames(1);
}
void HeadlessApp::Tap(engine::Vec2 p) {
  TouchDown(p);
  TouchUp(p);
}
void HeadlessApp::PressKey(engine::KeyCode k) {
  // Both halves are queued before the single step, so press and release share one frame.
  Director::GetInstance().QueueKey(k, true);
  Director::GetInstance().QueueKey(k, false);
  StepFrames(1);
}

void EngineTest::SetUp() {
  Director::GetInstance().Reset();
  engine::SetLogCapture(true);
  engine::ClearCapturedLog();
}

void EngineTest::TearDown() {
  Director::GetInstance().Reset();
  engine::ClearCapturedLog();
  engine::SetLogCapture(false);
}

}  // namespace pwtest
