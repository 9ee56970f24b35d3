/*
 * Owns the running scene and drives each frame in a fixed order. The Queue methods, RunOnMainLoop
 * and ReplaceScene mostly just store requests, and Step carries them out: posted functions and
 * input first, then the scheduler, actions and scene, then the scene change, the render hook and
 * the frame-end functions. Nodes handed over for keeping are released after all of these, so code
 * still running on a removed node does not lose it mid-frame.
 */
#include "engine/Director.h"

#include "engine/Log.h"

namespace engine {

Director& Director::GetInstance() {
  // Never destroyed: nodes freed during static destruction may still unregister from it.
  static Director* instance = new Director();
  return *instance;
}

void Director::RunWithScene(const ScenePtr& scene) {
  if (!scene) {
    Log("Director::RunWithScene: no scene given");
    return;
  }
  if (running_) {
    ReplaceScene(scene);
    return;
  }
  // The first scene enters at once, and running_ is set beforehand so that code in OnEnter already
  // finds it.
  running_ = scene;
  scene->OnEnter();
}

void Director::ReplaceScene(const ScenePtr& scene) {
  if (!scene) {
    Log("Director::ReplaceScene: no scene given");
    return;
  }
  if (!running_) {
    RunWithScene(scene);
    return;
  }
  // Only the latest request in a frame counts; a scene replaced here before Step applies it never
  // enters.
  pending_ = scene;
}

void Director::ApplyPendingScene() {
  if (!pending_) return;
  // Emptying pending_ first lets OnExit or OnEnter ask for yet another scene; that request waits
  // for the next Step.
  ScenePtr next = std::move(pending_);
  pending_.reset();
  ScenePtr old = running_;
  if (old == next) return;
  if (old) {
    old->OnExit();
    old->Cleanup();
    keepAlive_.push_back(old);
  }
  running_ = next;
  next->OnEnter();
}

void Director::SetVisibleSize(Size s, Vec2 origin) {
  visibleSize_ = s;
  visibleOrigin_ = origin;
}

void Director::QueueTouch(TouchPhase phase, Vec2 p, int touchId) {
  InputEvent e;
  e.kind = InputEvent::Touch;
  e.phase = phase;
  e.point = p;
  e.touchId = touchId;
  input_.push_back(std::move(e));
}

void Director::QueueKey(KeyCode key, bool pressed) {
  InputEvent e;
  e.kind = InputEvent::Key;
  e.key = key;
  e.pressed = pressed;
  input_.push_back(std::move(e));
}

void Director::QueueTextInsert(const std::string& utf8) {
  InputEvent e;
  e.kind = InputEvent::Text;
  e.text = utf8;
  input_.push_back(std::move(e));
}

void Director::QueueTextDeleteBackward() {
  InputEvent e;
  e.kind = InputEvent::Backspace;
  input_.push_back(std::move(e));
}

void Director::RunOnMainLoop(std::function<void()> fn) {
  if (!fn) return;
  // The lock lets other threads post work. input_ has no lock, so the Queue methods belong on the
  // main loop's thread.
  std::lock_guard<std::mutex> lock(postedMutex_);
  posted_.push_back(std::move(fn));
}

void Director::DispatchQueuedInput() {
  std::vector<std::function<void()>> posted;
  {
    std::lock_guard<std::mutex> lock(postedMutex_);
    // The lock covers just the swap, so a posted function may call RunOnMainLoop without deadlock;
    // what it adds runs next frame.
    posted.swap(posted_);
  }
  for (auto& fn : posted) fn();
  std::vector<InputEvent> events;
  // Swapped after the posted functions ran, so input they queue is delivered now, while input
  // queued by handlers waits a frame.
  events.swap(input_);
  for (const auto& e : events) {
    switch (e.kind) {
      case InputEvent::Touch:
        switch (e.phase) {
          case TouchPhase::Began:
            dispatcher_.TouchBegan(e.point, e.touchId);
            break;
          case TouchPhase::Moved:
            dispatcher_.TouchMoved(e.point, e.touchId);
            break;
          case TouchPhase::Ended:
            dispatcher_.TouchEnded(e.point, e.touchId);
            break;
          case TouchPhase::Cancelled:
            dispatcher_.TouchCancelled(e.point, e.touchId);
            break;
        }
        break;
      case InputEvent::Key:
        if (e.pressed)
          dispatcher_.KeyPressed(e.key);
        else
          dispatcher_.KeyReleased(e.key);
        break;
      case InputEvent::Text:
        dispatcher_.InsertText(e.text);
        break;
      case InputEvent::Backspace:
        dispatcher_.DeleteBackward();
        break;
    }
  }
}

void Director::Step(float dt) {
  if (dt < 0) dt = 0;
  ++frames_;
  totalTime_ += dt;
  lastDt_ = dt;
  DispatchQueuedInput();
  scheduler_.Update(dt);
  actions_.Update(dt);
  // The local pointer keeps the scene alive through its own update even if running_ is cleared
  // meanwhile.
  if (ScenePtr scene = running_) scene->StepSimulation(dt);
  // Done before rendering, so a new scene is drawn in the frame it enters, before its first
  // simulation step.
  ApplyPendingScene();
  if (renderHook_ && running_) renderHook_(*running_);
  if (!frameEnd_.empty()) {
    std::vector<std::pair<const void*, std::function<void()>>> due;
    // Functions registered while these run go into the emptied list and wait for the next frame.
    due.swap(frameEnd_);
    for (auto& [key, fn] : due) fn();
  }
  keepAlive_.clear();
  FlushLogIfDue();
}

void Director::RunAtFrameEnd(const void* key, std::function<void()> fn) {
  for (auto& [k, f] : frameEnd_)
    if (k == key) {
      // A repeated key swaps in the new function but keeps the old place in the running order.
      f = std::move(fn);
      return;
    }
  frameEnd_.emplace_back(key, std::move(fn));
}

void Director::RetainUntilFrameEnd(NodePtr node) {
  if (node) keepAlive_.push_back(std::move(node));
}

void Director::Reset() {
  pending_.reset();
  if (ScenePtr old = running_) {
    // Cleared before the exit calls, so code they run finds no running scene. The queues are
    // emptied afterwards, which also drops whatever that code scheduled.
    running_.reset();
    if (old->IsRunning()) old->OnExit();
    old->Cleanup();
  }
  scheduler_.Clear();
  frameEnd_.clear();
  actions_.Clear();
  dispatcher_.Clear();
  input_.clear();
  {
    std::lock_guard<std::mutex> lock(postedMutex_);
    posted_.clear();
  }
  keepAlive_.clear();
  renderHook_ = nullptr;
  visibleSize_ = Size(960, 640);
  visibleOrigin_ = Vec2();
  projection_ = Projection::Default2D;
  frames_ = 0;
  totalTime_ = 0;
  lastDt_ = 0;
  ending_ = false;
}

}  // namespace engine
