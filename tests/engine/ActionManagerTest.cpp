/*
 * Checks when a node's actions receive time and how they end. They advance while the node is in
 * the running scene and not paused, and stopping or removing them leaves no callback behind.
 * Probe, a small test action, turns its progress into an x position and can call a function at its
 * end, so a position or a counter shows how far it got. A default step is 1/60 s, so 30 steps
 * bring a 1 s Probe to x = 50.
 */
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "support/HeadlessApp.h"

using namespace engine;

namespace {
// Records the progress values it is given and moves its node's x from 0 to 100.
class Probe : public ActionInterval {
 public:
  explicit Probe(float d, std::function<void()> atEnd = {}) : atEnd_(std::move(atEnd)) {
    duration_ = d;
  }
  void Update(float t) override {
    target_->SetPositionX(100 * t);
    if (t >= 1 && atEnd_) atEnd_();
  }
  ActionPtr Clone() const override { return Make<Probe>(duration_, atEnd_); }

 private:
  std::function<void()> atEnd_;
};
}  // namespace

class ActionManagerTest : public pwtest::EngineTest {};

TEST_F(ActionManagerTest, RunsOnlyWhileTheNodeRunsAndIsNotPaused) {
  auto scene = app.Boot();
  auto n = Node::Create();
  n->RunAction(Make<Probe>(1.0f));
  app.StepFrames(30);
  EXPECT_EQ(n->GetPositionX(), 0) << "waits until the node is in the running scene";
  scene->AddChild(n);
  app.StepFrames(30);
  EXPECT_NEAR(n->GetPositionX(), 50, 0.01);
  n->Pause();
  app.StepFrames(30);
  EXPECT_NEAR(n->GetPositionX(), 50, 0.01);
  n->Resume();
  Director::GetInstance().GetScheduler().SetBattlePause(true);
  app.StepFrames(30);
  EXPECT_NEAR(n->GetPositionX(), 100, 0.01) << "held battle timers do not hold actions";
  EXPECT_EQ(n->GetNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, StopByTagAndStoppingEverythingFromInsideAnAction) {
  auto scene = app.Boot();
  auto n = Node::Create();
  scene->AddChild(n);
  // Holding the returned action keeps it readable after the node has dropped it, which the
  // IsStopped check below needs.
  auto a = n->RunAction(Make<Probe>(1.0f));
  a->SetTag(1);
  n->RunAction(Make<Probe>(2.0f))->SetTag(2);
  EXPECT_EQ(n->GetActionByTag(2)->GetTag(), 2);
  n->StopActionByTag(1);
  EXPECT_TRUE(a->IsStopped());
  EXPECT_EQ(n->GetNumberOfRunningActions(), 1u);

  int ended = 0;
  auto m = Node::Create();
  scene->AddChild(m);
  // The callback belongs to an action of this node, so an owning pointer in it would keep the node
  // alive and the expiry check would fail.
  std::weak_ptr<Node> wm = m;
  m->RunAction(Make<Probe>(0.1f, [&, wm] {
    ++ended;
    if (auto mm = wm.lock()) {
      mm->StopAllActions();
      mm->RemoveFromParent();
    }
  }));
  // A second action is still under way when the first one's callback stops everything, so the stop
  // happens in the middle of an update.
  m->RunAction(Make<Probe>(5.0f));
  m.reset();
  app.StepFrames(10);
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(wm.expired());
}

TEST_F(ActionManagerTest, RemovedNodesActionsNeverCallBack) {
  auto scene = app.Boot();
  auto n = Node::Create();
  scene->AddChild(n);
  int ended = 0;
  // It needs 30 frames and gets 10 before the removal; the 60 frames afterwards would be ample to
  // finish it if it had survived.
  n->RunAction(Make<Probe>(0.5f, [&] { ++ended; }));
  app.StepFrames(10);
  n->RemoveFromParent();
  scene->AddChild(n);  // back in, but its actions were cleaned up
  app.StepFrames(60);
  EXPECT_EQ(ended, 0);
}
