// The director owns the running scene and the main loop. One frame (Step) does, in order:
//   1. work posted from other threads runs, then queued input (touches, keys, text) is dispatched;
//   2. the scheduler runs due functions (battle timers are held while the battle holds them);
//   3. actions advance;
//   4. the running scene's simulation steps;
//   5. a scene replacement asked for during the frame takes effect (the old scene exits and is
//      cleaned up; the new one is the running scene while it enters);
//   6. the render hook draws, when one is attached;
//   7. the work asked for the frame's end runs (RunAtFrameEnd: the save record's write).
// Nodes removed during the frame are kept alive until its end.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/Action.h"
#include "engine/EventDispatcher.h"
#include "engine/Geometry.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

namespace engine {

enum class Projection { Default2D, Perspective3D };

class Director {
 public:
  static Director& GetInstance();

  // Runs the first scene at once; when a scene already runs, it is the same as ReplaceScene.
  void RunWithScene(const ScenePtr& scene);
  // Replaces the running scene at the end of the current (or next) frame.
  void ReplaceScene(const ScenePtr& scene);
  ScenePtr GetRunningScene() const { return running_; }
  ScenePtr GetPendingScene() const { return pending_; }

  // The design resolution is 960 x 640 with the origin at (0, 0).
  Size GetVisibleSize() const { return visibleSize_; }
  Vec2 GetVisibleOrigin() const { return visibleOrigin_; }
  Vec2 GetVisibleCenter() const {
    return {visibleOrigin_.x + visibleSize_.width / 2, visibleOrigin_.y + visibleSize_.height / 2};
  }
  void SetVisibleSize(Size s, Vec2 origin = {});

  Projection GetProjection() const { return projection_; }
  void SetProjection(Projection p) { projection_ = p; }

  Scheduler& GetScheduler() { return scheduler_; }
  ActionManager& GetActionManager() { return actions_; }
  EventDispatcher& GetEventDispatcher() { return dispatcher_; }

  // Input waiting for the start of the next frame.
  enum class TouchPhase { Began, Moved, Ended, Cancelled };
  void QueueTouch(TouchPhase phase, Vec2 screenPoint, int touchId = 0);
  void QueueKey(KeyCode key, bool pressed);
  void QueueTextInsert(const std::string& utf8);
  void QueueTextDeleteBackward();

  // Runs `fn` on the main loop at the start of the next frame. The one call that is safe from
  // other threads (workers deliver their results through it).
  void RunOnMainLoop(std::function<void()> fn);

  // One frame of dt seconds.
  void Step(float dt);
  uint64_t GetFrameCount() const { return frames_; }
  // Seconds of game time since start (the sum of the frames' dt).
  double GetTotalTime() const { return totalTime_; }
  float GetLastDelta() const { return lastDt_; }

  void SetRenderHook(std::function<void(Scene&)> hook) { renderHook_ = std::move(hook); }
  // Runs `fn` once at the end of the current frame, after drawing (at the end of the next frame
  // when asked between frames). Asking again with the same `key` before then replaces the
  // function, so the work runs once however often it was asked for; work asked for while the
  // frame's end runs waits for the next frame. Reset drops what is waiting. Main thread only.
  void RunAtFrameEnd(const void* key, std::function<void()> fn);
  // Asks the main loop to stop after this frame.
  void End() { ending_ = true; }
  bool IsEnding() const { return ending_; }

  // Nodes taken out of their tree (Node::RemoveChild) and stencils replaced by another are kept
  // here, so a node that has a parent stays alive until the frame's end whatever code that runs
  // meanwhile does (short of Reset): code that calls into nodes need hold only those without.
  void RetainUntilFrameEnd(NodePtr node);
  // Back to the state at program start: no scene, no entries, no listeners, no actions.
  void Reset();

 private:
  Director() = default;
  void ApplyPendingScene();
  void DispatchQueuedInput();

  struct InputEvent {
    enum Kind { Touch, Key, Text, Backspace } kind = Touch;
    TouchPhase phase = TouchPhase::Began;
    Vec2 point;
    int touchId = 0;
    KeyCode key = KeyCode::None;
    bool pressed = false;
    std::string text;
  };

  ScenePtr running_;
  ScenePtr pending_;
  Size visibleSize_{960, 640};
  Vec2 visibleOrigin_{};
  Projection projection_ = Projection::Default2D;
  Scheduler scheduler_;
  ActionManager actions_;
  EventDispatcher dispatcher_;
  std::vector<InputEvent> input_;
  std::mutex postedMutex_;
  std::vector<std::function<void()>> posted_;
  std::vector<NodePtr> keepAlive_;
  std::function<void(Scene&)> renderHook_;
  std::vector<std::pair<const void*, std::function<void()>>> frameEnd_;
  uint64_t frames_ = 0;
  double totalTime_ = 0;
  float lastDt_ = 0;
  bool ending_ = false;
};

}  // namespace engine
