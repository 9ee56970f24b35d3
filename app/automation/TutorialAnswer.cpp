/*
 * Plays a running tutorial by touch, one step per call of Answer. Each call looks up the tutorial
 * layer in the running scene, picks a response from what the layer shows, queues touches on the
 * Director and steps the frontend's frames between them. False means that no tutorial layer was
 * found or that the frames stopped; true means that the caller can go on and ask again.
 */
#include "automation/TutorialAnswer.h"

#include <cstdio>

#include "Enum.h"
#include "Tutorial.h"
#include "engine/Director.h"
#include "ui/Widget.h"

namespace automation {

using engine::Director;
using engine::Vec2;
using TouchPhase = engine::Director::TouchPhase;

bool TutorialAnswerer::Frames(int count) {
  for (int i = 0; i < count; ++i)
    if (Director::GetInstance().IsEnding() || !frontend_.StepFrame()) return false;
  return true;
}

bool TutorialAnswerer::TapAt(Vec2 world) {
  Director& d = Director::GetInstance();
  d.QueueTouch(TouchPhase::Began, world);
  if (!Frames(1)) return false;
  d.QueueTouch(TouchPhase::Ended, world);
  return Frames(1);
}

bool TutorialAnswerer::Answer(const std::function<void(const std::string&)>& say) {
  auto running = Director::GetInstance().GetRunningScene();
  engine::NodePtr layer = running ? running->GetChildByTag(ESceneTag::Tutorial) : nullptr;
  // Forgetting the name between tutorials lets the same one be announced again if it starts a
  // second time.
  if (!g_CurTutorial) last_.clear();
  if (!layer) return false;
  if (g_CurTutorial && g_CurTutorialName != last_) {
    last_ = g_CurTutorialName;
    say("tutorial " + last_);
  }
  auto shown = [&](const char* name) {
    engine::NodePtr n = ui::SeekNodeByName(layer, name);
    return n && n->IsVisibleInTree() ? n : nullptr;
  };
  auto where = [](const char* what, Vec2 world) {
    const Vec2 s = WorldToScript(world);
    char line[160];
    std::snprintf(line, sizeof line, "%s (%.0f, %.0f)", what, static_cast<double>(s.x),
                  static_cast<double>(s.y));
    return std::string(line);
  };
  Director& d = Director::GetInstance();
  if (layer->GetChildByTag(TutoTag::Hero)) {
    // The bubble grows or refills before its continue label shows.
    auto next = shown(kTutorialContinueName);
    // True without a touch: the caller has to call again until the label is visible.
    if (!next) return Frames(1);
    const Vec2 at = ui::WorldCentre(*next);
    say(where((std::string("tap ") + kTutorialContinueName + " at").c_str(), at));
    if (!TapAt(at)) return false;
  } else if (auto finger = shown(kTutorialFingerName)) {
    // A press at the finger answers a tap step; the slide up from it answers a slide-up step.
    engine::Node* parent = finger->GetParent();
    // A node's position is in its parent's space, so the parent converts it.
    const Vec2 at = parent ? parent->ConvertToWorldSpace(finger->GetPosition()) : Vec2{};
    say(where((std::string("press and slide up at ") + kTutorialFingerName).c_str(), at));
    d.QueueTouch(TouchPhase::Began, at);
    if (!Frames(1)) return false;
    // The finger rises 10, 20, 30, then 40 above the press, one frame each.
    for (int i = 1; i <= 4; ++i) {
      d.QueueTouch(TouchPhase::Moved, at + Vec2(0, 10.f * static_cast<float>(i)));
      if (!Frames(1)) return false;
    }
    // Only queued here; the two frames stepped at the end follow it.
    d.QueueTouch(TouchPhase::Ended, at + Vec2(0, 40));
  } else {
    say("tap the tutorial overlay");
    if (!TapAt(ScriptToWorld({kDesignWidth / 2, kDesignHeight / 2}))) return false;
  }
  // The next step shows at the battle's next tick.
  return Frames(2);
}

}  // namespace automation
