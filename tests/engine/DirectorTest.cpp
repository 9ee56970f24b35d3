/*
 * Drives the director frame by frame in a headless app and checks when queued work takes effect.
 * Scene replacement, touches and work from other threads are only requested at first; they are
 * carried out when StepFrames runs a frame. Callbacks record what they see into local variables,
 * which the tests compare after the frame.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/Director.h"
#include "support/HeadlessApp.h"

using namespace engine;

class DirectorTest : public pwtest::EngineTest {};

TEST_F(DirectorTest, ReplacementTakesEffectAtTheEndOfTheFrame) {
  auto first = app.Boot();
  auto next = Scene::Create();
  std::vector<std::string> seen;
  ScenePtr runningDuringEnter, runningDuringOldExit;
  // Captures the running scene at the moment of entry. Together with the popup's exit callback
  // this fixes the order: the old scene exits while it is still the running one, then the switch
  // happens, then the new scene enters.
  next->SetOnEnterCallback([&] { runningDuringEnter = Director::GetInstance().GetRunningScene(); });
  auto popup = Node::Create();
  popup->SetOnExitCallback([&] {
    runningDuringOldExit = Director::GetInstance().GetRunningScene();
    seen.push_back("popup exit");
  });
  first->AddChild(popup, 8, 9);
  int ticks = 0;
  popup->Schedule([&](float) { ++ticks; }, 0);

  // Asked for from inside a scheduled function, mid-frame.
  Director::GetInstance().GetScheduler().Schedule(
      [&](float) {
        // Limits the request to one, since the function can be called again in later frames; the
        // first request makes the list non-empty.
        if (Director::GetInstance().GetPendingScene() == nullptr && seen.empty()) {
          Director::GetInstance().ReplaceScene(next);
          seen.push_back("asked");
          EXPECT_EQ(Director::GetInstance().GetRunningScene(), first) << "not yet";
        }
      },
      0);
  app.StepFrames(1);
  EXPECT_EQ(Director::GetInstance().GetRunningScene(), next);
  EXPECT_EQ(runningDuringEnter, next);
  EXPECT_EQ(runningDuringOldExit, first);
  EXPECT_FALSE(popup->IsRunning());
  // The count is taken after the replacing frame, because the popup may still tick during that
  // frame.
  int before = ticks;
  app.StepFrames(3);
  EXPECT_EQ(ticks, before) << "the old scene's functions went with it";
}

TEST_F(DirectorTest, VisibleSizeAndProjectionFlag) {
  EXPECT_EQ(Director::GetInstance().GetVisibleSize(), Size(960, 640));
  // Half the visible size in each direction.
  EXPECT_EQ(Director::GetInstance().GetVisibleCenter(), Vec2(480, 320));
  Director::GetInstance().SetProjection(Projection::Perspective3D);
  EXPECT_EQ(Director::GetInstance().GetProjection(), Projection::Perspective3D);
  Director::GetInstance().Reset();
  EXPECT_EQ(Director::GetInstance().GetProjection(), Projection::Default2D);
}

TEST_F(DirectorTest, FrameOrderIsInputSchedulerActionsSimulationReplacement) {
  struct SimScene : Scene {
    // Set before the first frame is stepped, since StepSimulation dereferences it without a check.
    std::vector<std::string>* log = nullptr;
    void StepSimulation(float) override { log->push_back("sim"); }
  };
  std::vector<std::string> log;
  auto scene = Make<SimScene>();
  scene->log = &log;
  Director::GetInstance().RunWithScene(scene);
  auto l = std::make_shared<TouchListener>();
  l->onBegan = [&](const Touch&) {
    log.push_back("touch");
    return false;
  };
  Director::GetInstance().GetEventDispatcher().AddTouchListener(l, scene);
  Director::GetInstance().GetScheduler().Schedule([&](float) { log.push_back("timer"); }, 0);
  auto next = Scene::Create();
  next->SetOnEnterCallback([&] { log.push_back("enter"); });
  Director::GetInstance().QueueTouch(Director::TouchPhase::Began, {1, 1});
  // Requested before the frame starts, yet "enter" must come last: the old scene still gets its
  // touch, timer and simulation step.
  Director::GetInstance().ReplaceScene(next);
  app.StepFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"touch", "timer", "sim", "enter"}));
}

TEST_F(DirectorTest, WorkPostedFromAnotherThreadRunsOnTheNextFrame) {
  app.Boot();
  int ran = 0;
  // Joining at once guarantees the work has been posted before the checks. The zero that follows
  // shows it did not run on the posting thread, so the plain int needs no lock.
  std::thread([&] { Director::GetInstance().RunOnMainLoop([&] { ++ran; }); }).join();
  EXPECT_EQ(ran, 0);
  app.StepFrames(1);
  EXPECT_EQ(ran, 1);
}
