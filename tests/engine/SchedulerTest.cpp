/*
 * Drives the engine's scheduler with a headless app whose frames have a fixed length, so each
 * expected call count follows from a number of frames. Boot comes first, then functions are
 * scheduled and StepFrames moves time on. The tests cover intervals, the battle pause, changes
 * made from inside a running function, and functions tied to a node's life in the scene. Scheduled
 * lambdas write to locals of the test, which the checks read between steps.
 */
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "support/HeadlessApp.h"

using namespace engine;

class SchedulerTest : public pwtest::EngineTest {
 protected:
  // Looks the scheduler up through the Director on each call, so the fixture stores no reference
  // to it.
  Scheduler& sched() { return Director::GetInstance().GetScheduler(); }
};

TEST_F(SchedulerTest, IntervalsFireOnTimeWithTheTimeSinceTheLastRun) {
  app.Boot();
  std::vector<float> halfSecond, everyFrame;
  sched().Schedule([&](float dt) { halfSecond.push_back(dt); }, 0.5f);
  sched().Schedule([&](float dt) { everyFrame.push_back(dt); }, 0);
  // 29 frames are about 0.483 s, just short of the interval.
  app.StepFrames(29);
  EXPECT_TRUE(halfSecond.empty());
  app.StepFrames(1);
  ASSERT_EQ(halfSecond.size(), 1u) << "30 frames of 1/60 s make 0.5 s";
  EXPECT_NEAR(halfSecond[0], 0.5f, 1e-4);
  app.StepFrames(30);
  EXPECT_EQ(halfSecond.size(), 2u);
  EXPECT_EQ(everyFrame.size(), 60u);
  // With interval 0 the function gets the length of a single frame.
  EXPECT_NEAR(everyFrame[0], pwtest::kFrame, 1e-6);
}

TEST_F(SchedulerTest, HeldBattleTimersNeitherFireNorCountTimeOthersRunOn) {
  app.Boot();
  int battle = 0, plain = 0;
  sched().Schedule([&](float) { ++battle; }, 0.5f, true);
  sched().Schedule([&](float) { ++plain; }, 0.5f, false);
  app.StepFrames(15);
  sched().SetBattlePause(true);
  app.StepFrames(120);
  EXPECT_EQ(battle, 0);
  // The plain timer has run for 15 + 120 = 135 frames, or 2.25 s, and fires at frames 30, 60, 90
  // and 120. The battle timer is still at its 15 frames.
  EXPECT_EQ(plain, 4);
  sched().SetBattlePause(false);
  // The 15 frames from before the pause still count, so the battle timer needs 15 more: 14 must
  // not fire it and the next one must.
  app.StepFrames(14);
  EXPECT_EQ(battle, 0) << "the held time does not count";
  app.StepFrames(1);
  EXPECT_EQ(battle, 1);
}

TEST_F(SchedulerTest, SchedulingAndUnschedulingFromInsideARunningFunction) {
  app.Boot();
  int once = 0, inner = 0, victim = 0;
  // Both ids are declared ahead of the lambda and captured by reference, because Schedule returns
  // them after the lambda has been built.
  ScheduleId onceId = 0, victimId = 0;
  onceId = sched().Schedule(
      [&](float) {
        ++once;
        sched().Unschedule(onceId);  // a one-shot
        sched().Unschedule(victimId);
        sched().Schedule([&](float) { ++inner; }, 0);
      },
      0);
  // Scheduled after the one-shot, so the one-shot runs first in the frame and can cancel this
  // entry before its turn.
  victimId = sched().Schedule([&](float) { ++victim; }, 0);
  app.StepFrames(1);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(victim, 0) << "unscheduled earlier in the same frame";
  EXPECT_EQ(inner, 0) << "a new entry starts next frame";
  app.StepFrames(2);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(inner, 2);
  EXPECT_FALSE(sched().IsScheduled(onceId));
}

TEST_F(SchedulerTest, NodeBoundFunctionsStopWhenTheNodeLeavesAndWaitUntilItRuns) {
  auto scene = app.Boot();
  auto n = Node::Create();
  int ticks = 0;
  n->Schedule([&](float) { ++ticks; }, 0);
  app.StepFrames(2);
  EXPECT_EQ(ticks, 0) << "not in the running scene yet";
  scene->AddChild(n);
  app.StepFrames(2);
  EXPECT_EQ(ticks, 2);
  n->Pause();
  app.StepFrames(2);
  EXPECT_EQ(ticks, 2);
  // Resumed before removal, so that the missing ticks below come from leaving the tree and not
  // from the pause.
  n->Resume();
  n->RemoveFromParent();
  app.StepFrames(2);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(sched().Count(), 0u) << "cleanup unscheduled it";
}

TEST_F(SchedulerTest, ScheduleOnceRunsOnceAfterItsDelay) {
  auto scene = app.Boot();
  int n = 0;
  scene->ScheduleOnce([&] { ++n; }, 0.1f);
  // Five frames are about 0.083 s; the sixth reaches 0.1 s.
  app.StepFrames(5);
  EXPECT_EQ(n, 0);
  app.StepFrames(1);
  EXPECT_EQ(n, 1);
  app.StepFrames(20);
  EXPECT_EQ(n, 1);
}

// A function that takes its own node out of the tree, dropping the last reference to it, may
// go on using the node: it lives until the frame's end (ASan would see a use after free).
TEST_F(SchedulerTest, AFunctionThatRemovesItsNodeMayStillUseIt) {
  auto scene = app.Boot();
  auto n = Node::Create();
  scene->AddChild(n);
  std::weak_ptr<Node> weak = n;
  // A raw pointer goes into the lambda because a captured NodePtr would keep the node alive and
  // the expiry check below could not pass.
  Node* raw = n.get();
  int tagSeen = 0;
  n->Schedule(
      [&, raw](float) {
        raw->RemoveFromParent();
        raw->SetTag(7);
        tagSeen = raw->GetTag();
      },
      0);
  // Leaves the scene as the node's owner, so RemoveFromParent inside the function drops the last
  // lasting reference.
  n.reset();
  app.StepFrames(1);
  EXPECT_EQ(tagSeen, 7);
  EXPECT_TRUE(weak.expired()) << "freed at the frame's end";
  app.StepFrames(1);
  EXPECT_EQ(sched().Count(), 0u);
}
