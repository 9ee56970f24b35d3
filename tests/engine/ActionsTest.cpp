/*
 * Pins down the timing and the end states of the action classes: intervals, composites, repeats,
 * speed, blinking and easing, then cloning, reversing and bad input. Each test puts nodes into a
 * booted headless scene, runs actions on them, steps a known number of frames and reads the node
 * or a record kept by callbacks. A default step is 1/60 s, so a 1 s action is half-way after 30
 * steps and done after 60. Many checks sit one frame before and exactly on a boundary, so a change
 * in how time is accumulated or carried over shows up as a frame of difference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "support/HeadlessApp.h"

using namespace engine;

namespace {

// The count starts at 0 on boot, so a callback due after 0.5 s reports 30 if its action was
// started before the first step. A test that has already stepped must compare with a stored count
// instead.
uint64_t Frame() { return Director::GetInstance().GetFrameCount(); }

// These readers bring different properties into one shape, a list of floats, so that a single
// table and a single comparison serve them all. They are plain functions because the table stores
// function pointers.
std::vector<float> Pos(const Node& n) { return {n.GetPositionX(), n.GetPositionY()}; }
std::vector<float> Scale(const Node& n) { return {n.GetScaleX(), n.GetScaleY()}; }
std::vector<float> Rot(const Node& n) { return {n.GetRotation()}; }
std::vector<float> Opacity(const Node& n) { return {static_cast<float>(n.GetOpacity())}; }
std::vector<float> Color(const Node& n) {
  Color3B c = n.GetColor();
  return {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b)};
}

// The size check leaves this helper at once on a mismatch, so the loop cannot index past the
// shorter list. A tolerance of 0 demands exact equality.
void ExpectValues(const std::vector<float>& got, const std::vector<float>& want, float tol,
                  const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], want[i], tol) << what << " [" << i << "]";
}

}  // namespace

// The scene is booted by the first AddNode and shared by all later nodes of the same test. Code
// that uses scene_ directly must therefore come after an AddNode call.
class ActionsTest : public pwtest::EngineTest {
 protected:
  NodePtr AddNode() {
    if (!scene_) scene_ = app.Boot();
    auto n = Node::Create();
    scene_->AddChild(n);
    return n;
  }
  ScenePtr scene_;
};

// ---- the interval families: state half-way and at the end of a 1 s action ----

TEST_F(ActionsTest, IntervalActionsMidwayAndEndStates) {
  // One row of the table: setup gives the node its starting state before the action exists, and
  // mid and end are what read must return after 30 and 60 frames.
  struct Case {
    const char* name;
    std::function<void(Node&)> setup;
    std::function<ActionPtr()> make;
    std::vector<float> (*read)(const Node&);
    std::vector<float> mid, end;
  };
  // Two control points, then the end point. Half-way the start, the controls and the end weigh
  // 1/8, 3/8, 3/8 and 1/8, so a relative run has moved x by 37.5 + 12.5 = 50 and y by 37.5 + 37.5
  // = 75. From (10, 10) that gives (60, 85). The absolute form started at (20, 0) adds 20 / 8 to
  // x, hence 52.5.
  const BezierConfig arc{{0, 100}, {100, 100}, {100, 0}};
  // The rotation rows show that RotateTo takes the shorter turn but finishes on the angle asked
  // for. From 350 to 10 it turns +20, passing 360 half-way, and ends as 10, not 370. From 0 to 200
  // it turns -160, passing -80, and ends as 200, not -160. ScaleBy multiplies the starting scale:
  // 1.5 by 2 ends at 3, with 2.25 half-way.
  const Case cases[] = {
      {"MoveBy",
       [](Node& n) { n.SetPosition(5, 5); },
       [] {
         // Relative to the start at (5, 5): half of the offset gives (10, -5), the whole of it
         // (15, -15).
         return MoveBy::Create(1, {10, -20});
       },
       Pos,
       {10, -5},
       {15, -15}},
      {"MoveTo",
       [](Node& n) { n.SetPosition(20, 10); },
       [] {
         return MoveTo::Create(1, {100, 50});
       },
       Pos,
       {60, 30},
       {100, 50}},
      {"JumpBy",
       [](Node&) {},
       [] {
         // A single jump of height 50 is at its peak half-way, while x has covered half of its
         // 100; at the end the height is back to 0.
         return JumpBy::Create(1, {100, 0}, 50, 1);
       },
       Pos,
       {50, 50},
       {100, 0}},
      {"BezierBy",
       [](Node& n) { n.SetPosition(10, 10); },
       [arc] { return BezierBy::Create(1, arc); },
       Pos,
       {60, 85},
       {110, 10}},
      {"BezierTo absolute",
       [](Node& n) { n.SetPosition(20, 0); },
       [arc] { return BezierTo::Create(1, arc); },
       Pos,
       {52.5f, 75},
       {100, 0}},
      {"ScaleBy uniform",
       [](Node& n) { n.SetScale(1.5f); },
       [] { return ScaleBy::Create(1, 2); },
       Scale,
       {2.25f, 2.25f},
       {3, 3}},
      {"ScaleBy x/y",
       [](Node&) {},
       [] { return ScaleBy::Create(1, 2, 0.5f); },
       Scale,
       {1.5f, 0.75f},
       {2, 0.5f}},
      {"ScaleTo uniform",
       [](Node&) {},
       [] { return ScaleTo::Create(1, 3); },
       Scale,
       {2, 2},
       {3, 3}},
      {"ScaleTo x/y",
       [](Node& n) { n.SetScale(1, 2); },
       [] { return ScaleTo::Create(1, 0.5f, 4); },
       Scale,
       {0.75f, 3},
       {0.5f, 4}},
      {"RotateBy",
       [](Node& n) { n.SetRotation(10); },
       [] { return RotateBy::Create(1, 90); },
       Rot,
       {55},
       {100}},
      {"RotateTo across 0",
       [](Node& n) { n.SetRotation(350); },
       [] { return RotateTo::Create(1, 10); },
       Rot,
       {360},
       {10}},
      {"RotateTo the short way",
       [](Node&) {},
       [] { return RotateTo::Create(1, 200); },
       Rot,
       {-80},
       {200}},
      {"FadeOut",
       [](Node& n) { n.SetOpacity(200); },
       [] { return FadeOut::Create(1); },
       Opacity,
       {100},
       {0}},
      {"FadeIn",
       [](Node& n) { n.SetOpacity(55); },
       [] { return FadeIn::Create(1); },
       Opacity,
       {155},
       {255}},
      {"FadeTo", [](Node&) {}, [] { return FadeTo::Create(1, 55); }, Opacity, {155}, {55}},
      {"TintTo",
       [](Node&) {},
       [] { return TintTo::Create(1, 55, 155, 255); },
       Color,
       {155, 205, 255},
       {55, 155, 255}},
      {"TintBy clamps",
       [](Node& n) {
         // Blue starts at 0 and is tinted by -80, so it has to stay at 0 both half-way and at the
         // end instead of going negative. Red and green move freely: 200 - 50 = 150 and 100 + 25 =
         // 125 half-way.
         n.SetColor({200, 100, 0});
       },
       [] { return TintBy::Create(1, -100, 50, -80); },
       Color,
       {150, 125, 0},
       {100, 150, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh node for each row, so no state is left over from the row before. Finished nodes stay
    // in the scene, which does no harm as they have no actions left.
    auto n = AddNode();
    c.setup(*n);
    n->RunAction(c.make());
    app.StepFrames(30);
    ExpectValues(c.read(*n), c.mid, 1e-3f, "midway");
    EXPECT_EQ(n->GetNumberOfRunningActions(), 1u);
    app.StepFrames(30);
    ExpectValues(c.read(*n), c.end, 0, "end");  // end states are exact
    EXPECT_EQ(n->GetNumberOfRunningActions(), 0u) << "done on the frame 1 s is reached";
  }
}

// Relative moves must add their own share to the position instead of writing start plus offset, or
// the last one to run would wipe out the others. After 30 frames y holds the finished 50 of the
// short move plus the Bezier's height of 30 * (3/8 + 3/8) = 22.5; after 60 the Bezier has returned
// to 0 and 50 remains.
TEST_F(ActionsTest, MovesStackWhenSeveralRunOnOneNode) {
  auto n = AddNode();
  n->RunAction(MoveBy::Create(1, {100, 0}));
  n->RunAction(MoveBy::Create(0.5f, {0, 50}));
  n->RunAction(BezierBy::Create(1, {{0, 30}, {0, 30}, {0, 0}}));  // up and back down
  app.StepFrames(30);
  EXPECT_NEAR(n->GetPositionX(), 50, 1e-3);
  EXPECT_NEAR(n->GetPositionY(), 50 + 22.5f, 1e-3);
  app.StepFrames(30);
  EXPECT_NEAR(n->GetPositionX(), 100, 1e-3);
  EXPECT_NEAR(n->GetPositionY(), 50, 1e-3);
}

// ---- composites: timing to the frame ----

TEST_F(ActionsTest, SequenceCarriesLeftOverTimeIntoTheNextPart) {
  auto n = AddNode();
  uint64_t calledAt = 0;
  n->RunAction(
      Sequence::Create(DelayTime::Create(0.5f), CallFunc::Create([&] { calledAt = Frame(); })));
  auto m = AddNode();
  // The first move ends on frame 60 and the second takes over within that same frame with whatever
  // time is left, here next to nothing. The second must be half-way on frame 90 and end on frame
  // 120, not a frame later.
  m->RunAction(Sequence::Create(MoveBy::Create(1, {100, 0}), MoveBy::Create(1, {0, 100})));
  // Ten short delays add up without losing a frame.
  auto k = AddNode();
  uint64_t tenthAt = 0;
  std::vector<FiniteActionPtr> parts;
  // 0.1 s has no exact binary form, so ten of them summed can fall slightly short of or beyond 1
  // s. The call after them must still land on frame 60.
  for (int i = 0; i < 10; ++i) parts.push_back(DelayTime::Create(0.1f));
  parts.push_back(CallFunc::Create([&] { tenthAt = Frame(); }));
  k->RunAction(Sequence::Create(std::move(parts)));

  // Stepping 29 frames and then one more checks both sides of the boundary: not too early, and not
  // a frame late.
  app.StepFrames(29);
  EXPECT_EQ(calledAt, 0u);
  app.StepFrames(1);
  EXPECT_EQ(calledAt, 30u) << "fires on the frame where 0.5 s is reached";
  app.StepFrames(30);
  EXPECT_EQ(m->GetPositionX(), 100);
  EXPECT_NEAR(m->GetPositionY(), 0, 1e-4) << "the second move has only the frame's left-over";
  EXPECT_EQ(tenthAt, 60u);
  app.StepFrames(30);
  EXPECT_NEAR(m->GetPositionY(), 50, 1e-3) << "the second move started on time";
  app.StepFrames(29);
  EXPECT_EQ(m->GetNumberOfRunningActions(), 1u);
  app.StepFrames(1);
  EXPECT_EQ(m->GetPosition(), Vec2(100, 100));
  EXPECT_EQ(m->GetNumberOfRunningActions(), 0u) << "ends exactly at 2 s";
}

// Parts without a duration must not cost a frame each. The first step runs everything up to the
// delay, and the frame that reaches 0.25 s, the 15th, runs everything after it. Each note records
// the frame and the visibility at that moment, so the order relative to Hide, Show and
// ToggleVisibility is visible too.
TEST_F(ActionsTest, InstantsInASequenceRunInOrderOnTheFrameTheyAreReached) {
  auto n = AddNode();
  std::vector<std::string> seen;
  auto note = [&](std::string s) {
    // The letter is captured by value because the parameter is gone by the time the action runs;
    // the list and the node pointer are locals of the test that outlive the steps.
    return CallFunc::Create([&seen, &n, s] {
      seen.push_back(s + "@" + std::to_string(Frame()) + (n->IsVisible() ? "" : " hidden"));
    });
  };
  n->RunAction(Sequence::Create(note("a"), Hide::Create(), note("b"), Place::Create({7, 8}),
                                DelayTime::Create(0.25f), note("c"), Show::Create(), note("d"),
                                ToggleVisibility::Create(), note("e")));
  app.StepFrames(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"a@1", "b@1 hidden"}));
  EXPECT_EQ(n->GetPosition(), Vec2(7, 8));
  app.StepFrames(14);
  // The notes so far are a, b, c, d and e. Show comes between c and d, and the toggle hides the
  // node again before e.
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen.back(), "e@15 hidden");
  EXPECT_EQ(seen[3], "d@15");
}

TEST_F(ActionsTest, SpawnRunsPartsTogetherAndLastsAsLongAsTheLongest) {
  auto n = AddNode();
  uint64_t calledAt = 0;
  auto spawn = Spawn::Create(
      MoveBy::Create(0.5f, {30, 0}), RotateBy::Create(1, 90),
      Sequence::Create(DelayTime::Create(0.25f), CallFunc::Create([&] { calledAt = Frame(); })));
  // The longest part decides: 0.5 s, 1 s and 0.25 s make 1 s.
  EXPECT_FLOAT_EQ(spawn->GetDuration(), 1);
  n->RunAction(spawn);
  app.StepFrames(15);
  EXPECT_EQ(calledAt, 15u);
  app.StepFrames(15);
  EXPECT_EQ(n->GetPositionX(), 30);
  EXPECT_NEAR(n->GetRotation(), 45, 1e-3);
  // Frame 59: the move and the call have long ended, but the turn keeps the whole group running
  // until frame 60.
  app.StepFrames(29);
  EXPECT_EQ(n->GetNumberOfRunningActions(), 1u);
  app.StepFrames(1);
  EXPECT_EQ(n->GetRotation(), 90);
  EXPECT_EQ(n->GetNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatRunsItsCountWithTimeCarriedOver) {
  auto n = AddNode();
  int calls = 0;
  std::vector<uint64_t> at;
  // Each round takes 15 frames. If the time left over at the end of a round were lost, the later
  // calls would slip past frames 30 and 45.
  n->RunAction(Repeat::Create(Sequence::Create(DelayTime::Create(0.25f), CallFunc::Create([&] {
                                                 ++calls;
                                                 at.push_back(Frame());
                                               })),
                              3));
  auto m = AddNode();
  m->RunAction(Repeat::Create(MoveBy::Create(0.5f, {10, 0}), 3));
  auto k = AddNode();
  int instant = 0;
  // This repeat and the next share one counter. The count of 4 expected after the first frame
  // therefore also shows that a repeat of 0 times does not run its action at all.
  k->RunAction(Repeat::Create(CallFunc::Create([&] { ++instant; }), 4));
  auto z = AddNode();
  z->RunAction(Repeat::Create(CallFunc::Create([&] { ++instant; }), 0));

  app.StepFrames(1);
  EXPECT_EQ(instant, 4) << "a repeat of an instant runs all its times at once";
  app.StepFrames(44);
  EXPECT_EQ(at, (std::vector<uint64_t>{15, 30, 45}));
  EXPECT_EQ(n->GetNumberOfRunningActions(), 0u);
  // 90 frames in all: the three moves of 30 frames each have just ended, and the delayed call has
  // not fired a fourth time.
  app.StepFrames(45);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(m->GetPosition(), Vec2(30, 0));
  EXPECT_EQ(m->GetNumberOfRunningActions(), 0u);
}

// Small timing errors add up over many rounds, so this runs 3000 frames, or 50 turns. One frame is
// 360 / 60 = 6 degrees, far above the tolerance of 0.01. Rotation is not wrapped at 360, which is
// why the expected value is 50 * 360.
TEST_F(ActionsTest, RepeatForeverDoesNotDriftOverManyRuns) {
  auto n = AddNode();
  n->RunAction(RepeatForever::Create(RotateBy::Create(1, 360)));
  auto m = AddNode();
  std::vector<uint64_t> at;
  m->RunAction(RepeatForever::Create(
      Sequence::Create(DelayTime::Create(0.5f), CallFunc::Create([&] { at.push_back(Frame()); }))));
  auto k = AddNode();
  int perFrame = 0;
  // Unlike a counted Repeat, an endless one cannot run all its rounds of an instant at once, as
  // the frame would not end. It is held to one round a frame.
  k->RunAction(RepeatForever::Create(CallFunc::Create([&] { ++perFrame; })));

  app.StepFrames(60 * 50);
  EXPECT_NEAR(n->GetRotation(), 50 * 360, 1e-2) << "a frame of drift would be 6 degrees";
  app.StepFrames(15);
  EXPECT_NEAR(n->GetRotation(), 50 * 360 + 90, 1e-2);
  // The 100th call falls on frame 3000 and the next is due on 3030, so the 15 extra frames add
  // none.
  ASSERT_EQ(at.size(), 100u);
  for (size_t i = 0; i < at.size(); ++i) EXPECT_EQ(at[i], 30 * (i + 1)) << i;
  EXPECT_EQ(perFrame, 60 * 50 + 15) << "no duration: one run a frame";
  EXPECT_EQ(n->GetNumberOfRunningActions(), 1u);
}

// The frames add up to exactly 1 s of the inner move: 15 at double speed give 0.5 s, then 30 and
// 30 at half speed give 0.25 s each. In distance that is 30, 45 and 60. A new speed applies from
// then on and leaves the progress already made alone.
TEST_F(ActionsTest, SpeedScalesTime) {
  auto n = AddNode();
  auto fast = Speed::Create(MoveBy::Create(1, {60, 0}), 2);
  n->RunAction(fast);
  app.StepFrames(15);
  EXPECT_NEAR(n->GetPositionX(), 30, 1e-3);
  fast->SetSpeed(0.5f);
  app.StepFrames(30);
  EXPECT_NEAR(n->GetPositionX(), 45, 1e-3);
  app.StepFrames(30);
  EXPECT_EQ(n->GetPositionX(), 60);
  EXPECT_EQ(n->GetNumberOfRunningActions(), 0u);
}

// ---- visibility ----

TEST_F(ActionsTest, BlinkTogglesAndRestoresTheVisibilityItStartedWith) {
  // Both starting visibilities matter: a blink that simply hid and showed the node would pass for
  // a visible node and leave a hidden one showing.
  struct Case {
    bool visible;
    int framesBeforeStop;  // -1: runs to the end
  };
  for (Case c : {Case{true, -1}, Case{false, -1}, Case{true, 5}, Case{false, 5}}) {
    SCOPED_TRACE(testing::Message() << "visible " << c.visible << " stop " << c.framesBeforeStop);
    auto n = AddNode();
    n->SetVisible(c.visible);
    auto blink = n->RunAction(Blink::Create(1, 4));  // a blink every 15 frames
    int toggled = 0;
    bool last = c.visible;
    int frames = c.framesBeforeStop < 0 ? 60 : c.framesBeforeStop;
    for (int i = 0; i < frames; ++i) {
      app.StepFrames(1);
      // Changes are counted by comparing each frame with the one before, so the step that puts the
      // starting visibility back counts as well: 4 blinks of two changes make 8.
      if (n->IsVisible() != last) ++toggled;
      last = n->IsVisible();
    }
    if (c.framesBeforeStop < 0) {
      EXPECT_EQ(toggled, 8) << "4 blinks: off and on again each";
    } else {
      // Frame 5 lies within the first 7.5 frames, the toggled half of a 15-frame blink. Stopping
      // there must still put the starting visibility back, which the check after the branch
      // covers.
      EXPECT_NE(n->IsVisible(), c.visible) << "first half of a blink is toggled";
      n->StopAction(blink);
    }
    EXPECT_EQ(n->IsVisible(), c.visible);
  }
}

// ---- safety: callbacks that stop, remove or restart ----

TEST_F(ActionsTest, CallbackInsideACompositeMayStopRemoveOrRestartItsNode) {
  // What the callback does to its own node while the action that called it is still being updated.
  enum class Does { StopAll, RemoveWithCleanup, StopAllAndRunNew };
  using Wrap = std::function<ActionPtr(FiniteActionPtr)>;
  // Every wrapper gets the same inner sequence, so the callback fires from within a different kind
  // of parent each time. A parent that went on after the stop would start the next part, the next
  // round or the remaining time of its child, and the counter after the callback would show it.
  const std::pair<const char*, Wrap> wrappers[] = {
      {"plain", [](FiniteActionPtr a) { return a; }},
      {"in Spawn", [](FiniteActionPtr a) { return Spawn::Create(a, RotateBy::Create(2, 10)); }},
      {"in Repeat", [](FiniteActionPtr a) { return Repeat::Create(a, 3); }},
      {"in RepeatForever", [](FiniteActionPtr a) { return RepeatForever::Create(a); }},
      {"in Sequence", [](FiniteActionPtr a) { return Sequence::Create(a, CallFunc::Create({})); }},
      {"eased", [](FiniteActionPtr a) { return EaseSineInOut::Create(a); }},
      {"sped up", [](FiniteActionPtr a) { return Speed::Create(a, 2); }},
  };
  for (Does does : {Does::StopAll, Does::RemoveWithCleanup, Does::StopAllAndRunNew}) {
    for (const auto& [name, wrap] : wrappers) {
      SCOPED_TRACE(testing::Message() << name << " case " << static_cast<int>(does));
      auto n = AddNode();
      WeakNodePtr weak = n;
      int after = 0, other = 0;
      // The callback is owned by an action that its node owns. With an owning pointer here the
      // node would hold itself alive, and the removal case could not see it freed.
      auto cb = CallFunc::Create([weak, does] {
        // The lock also keeps the node alive through the calls below, one of which takes it out of
        // its parent.
        NodePtr node = weak.lock();
        if (!node) return;
        if (does == Does::RemoveWithCleanup) {
          node->RemoveFromParent();
          return;
        }
        node->StopAllActions();
        // The new move has to start after the stop, or it would be stopped with the rest.
        if (does == Does::StopAllAndRunNew) node->RunAction(MoveBy::Create(0.5f, {0, 30}));
      });
      n->RunAction(
          wrap(Sequence::Create(DelayTime::Create(0.1f), cb, CallFunc::Create([&] { ++after; }),
                                MoveBy::Create(1, {5, 0}))));
      // An independent action due later than the callback, to show that the stop reaches beyond
      // the sequence the callback came from.
      n->RunAction(Sequence::Create(DelayTime::Create(0.5f), CallFunc::Create([&] { ++other; })));
      // From here the scene alone owns the node, so removing it can free it.
      n.reset();
      app.StepFrames(60);
      EXPECT_EQ(after, 0) << "nothing after the callback ran";
      EXPECT_EQ(other, 0) << "the node's other actions were stopped";
      NodePtr alive = weak.lock();
      if (does == Does::RemoveWithCleanup) {
        EXPECT_FALSE(alive) << "freed once the frame ended";
      } else {
        ASSERT_TRUE(alive);
        // The interrupted sequence would have moved x by 5, so x = 0 shows that its last part did
        // not run; y = 30 comes from the callback's own move, which has time to finish within the
        // 60 frames.
        Vec2 want = does == Does::StopAllAndRunNew ? Vec2(0, 30) : Vec2(0, 0);
        EXPECT_EQ(alive->GetPosition(), want) << "only an action started by the callback ran on";
        alive->RemoveFromParent();
      }
    }
  }
}

// The removal is due on the 6th frame, so the node is alive after 5 steps and gone after one more.
// With cleanup its actions stop at once and the call that follows is dropped. Without cleanup that
// call still runs in the same frame, and the node must still exist while it does.
TEST_F(ActionsTest, RemoveSelfInsideASequence) {
  for (bool cleanup : {true, false}) {
    SCOPED_TRACE(cleanup ? "with cleanup" : "without cleanup");
    auto n = AddNode();
    WeakNodePtr weak = n;
    int after = 0;
    bool aliveInCallback = false;
    n->RunAction(Sequence::Create(DelayTime::Create(0.1f), RemoveSelf::Create(cleanup),
                                  CallFunc::Create([&] {
                                    ++after;
                                    aliveInCallback = !weak.expired();
                                  }),
                                  MoveBy::Create(1, {10, 0})));
    n.reset();
    app.StepFrames(5);
    EXPECT_FALSE(weak.expired());
    app.StepFrames(1);
    EXPECT_TRUE(weak.expired()) << "kept until the end of the frame, then freed";
    EXPECT_EQ(scene_->GetChildrenCount(), 0u);
    // Without cleanup the rest of that frame's parts still run on the detached node.
    EXPECT_EQ(after, cleanup ? 0 : 1);
    // With cleanup the callback did not run, so the flag keeps its initial false.
    EXPECT_EQ(aliveInCallback, !cleanup);
    // More frames pass while the counters captured by reference are still in scope, with the last
    // move of the sequence left unfinished.
    app.StepFrames(10);
  }
}

TEST_F(ActionsTest, RemovedNodesNeverCallBackAndPauseHoldsActions) {
  auto n = AddNode();
  int removedCalls = 0;
  n->RunAction(
      Sequence::Create(DelayTime::Create(0.5f), CallFunc::Create([&] { ++removedCalls; })));
  // Its first call is due on frame 6, one after the 5 steps below, so 0 calls is the right count
  // before the removal as well.
  n->RunAction(RepeatForever::Create(
      Sequence::Create(DelayTime::Create(0.1f), CallFunc::Create([&] { ++removedCalls; }))));
  app.StepFrames(5);
  n->RemoveFromParent();
  scene_->AddChild(n);
  app.StepFrames(60);
  EXPECT_EQ(removedCalls, 0);

  auto p = AddNode();
  uint64_t calledAt = 0;
  p->RunAction(
      Sequence::Create(DelayTime::Create(0.5f), CallFunc::Create([&] { calledAt = Frame(); })));
  app.StepFrames(10);
  p->Pause();
  app.StepFrames(60);
  EXPECT_EQ(calledAt, 0u);
  // The frame counter goes on while the node is paused, so the call is expected relative to this
  // point: 10 of its 30 frames were spent before the pause and 20 remain.
  uint64_t resumedAt = Frame();
  p->Resume();
  Director::GetInstance().GetScheduler().SetBattlePause(true);
  app.StepFrames(20);
  EXPECT_EQ(calledAt, resumedAt + 20)
      << "paused frames do not count; held battle timers do not hold actions";
}

// ---- clone, reverse, bad input ----

TEST_F(ActionsTest, CloneAndReverse) {
  auto a = AddNode(), b = AddNode();
  auto move = MoveBy::Create(0.5f, {40, -20});
  a->RunAction(move);
  b->SetPosition(100, 100);
  // The copy is made while the original is already running and takes its start from the node it
  // runs on: (100, 100) + (40, -20) = (140, 80).
  b->RunAction(move->Clone());
  app.StepFrames(30);
  EXPECT_EQ(a->GetPosition(), Vec2(40, -20));
  EXPECT_EQ(b->GetPosition(), Vec2(140, 80)) << "a clone is relative to its own node";
  a->RunAction(move->Reverse());
  b->SetScale(2, 3);
  auto scale = ScaleBy::Create(0.5f, 4, 0.5f);
  // x goes from 2 to 8 and back, y from 3 to 1.5 and back. The reverse has to divide by the
  // factor, as a scale is multiplied and not added.
  b->RunAction(Sequence::Create(scale, scale->Reverse()));
  app.StepFrames(15);
  EXPECT_FLOAT_EQ(b->GetScaleX(), 5);  // half-way up from 2 to 8
  app.StepFrames(45);
  EXPECT_EQ(a->GetPosition(), Vec2(0, 0));
  EXPECT_FLOAT_EQ(b->GetScaleX(), 2);
  EXPECT_FLOAT_EQ(b->GetScaleY(), 3);

  // A sequence reversed runs its parts' reverses in reverse order; its clone is independent.
  std::vector<std::string> seen;
  // The two instants take no time, so the sequence lasts 0.25 + 0.25 = 0.5 s, or 30 frames.
  auto seq = Sequence::Create(MoveBy::Create(0.25f, {10, 0}),
                              CallFunc::Create([&] { seen.push_back("call"); }),
                              ScaleBy::Create(0.25f, 2), Hide::Create());
  auto c = AddNode(), d = AddNode();
  c->RunAction(seq);
  d->RunAction(seq->Clone());
  app.StepFrames(30);
  EXPECT_EQ(c->GetPosition(), Vec2(10, 0));
  EXPECT_EQ(d->GetPosition(), Vec2(10, 0));
  EXPECT_FALSE(c->IsVisible());
  // Played back, the parts are Show, a scale by 1/2, the call, and a move by (-10, 0).
  auto back = seq->Reverse();
  ASSERT_TRUE(back);
  EXPECT_FLOAT_EQ(back->GetDuration(), 0.5f);
  c->RunAction(back);
  app.StepFrames(1);
  EXPECT_TRUE(c->IsVisible()) << "the Hide at the end comes back first, as a Show";
  app.StepFrames(29);
  EXPECT_EQ(c->GetPosition(), Vec2(0, 0));
  EXPECT_FLOAT_EQ(c->GetScale(), 1);
  // One call each from the original, its clone and the reversed run.
  EXPECT_EQ(seen.size(), 3u);

  // Reverse where there is none.
  EXPECT_FALSE(ScaleBy::Create(1, 0)->Reverse());
  // A MoveTo does not know where it will start, so it has no reverse, and one such part leaves the
  // whole sequence without one. The part number in the log counts from 0.
  EXPECT_FALSE(Sequence::Create(MoveBy::Create(1, {1, 1}), MoveTo::Create(1, {0, 0}))->Reverse());
  EXPECT_TRUE(app.LogContains("Sequence::Reverse: part 1 has no reverse"));
}

TEST_F(ActionsTest, BadInputIsLoggedAndSafe) {
  auto n = AddNode();
  int calls = 0;
  // A typed null pointer, as a failed creation would pass it; the bare nullptr further on covers
  // the other way of handing over nothing.
  std::shared_ptr<MoveBy> none;
  auto seq = Sequence::Create(none, CallFunc::Create([&] { ++calls; }), nullptr);
  EXPECT_EQ(seq->GetPartCount(), 1u) << "a sequence of one is fine";
  EXPECT_TRUE(app.LogContains("Sequence: part 0 is empty; skipped"));
  EXPECT_TRUE(app.LogContains("Sequence: part 2 is empty; skipped"));
  n->RunAction(seq);
  // Groups without any part are accepted and must finish by themselves, as the last check expects
  // no running action on the node.
  n->RunAction(Sequence::Create());
  n->RunAction(Spawn::Create(nullptr));
  // Wrappers around a single action have nothing to fall back on when it is null, so they return
  // null, unlike the groups, which skip empty parts.
  EXPECT_FALSE(Repeat::Create(nullptr, 2));
  EXPECT_FALSE(RepeatForever::Create(nullptr));
  EXPECT_FALSE(EaseIn::Create(nullptr, 2));
  EXPECT_TRUE(app.LogContains("EaseIn::Create: no action to ease"));
  auto neg = MoveBy::Create(-1, {10, 0});
  EXPECT_EQ(neg->GetDuration(), 0);
  EXPECT_TRUE(app.LogContains("MoveBy: duration -1 is not valid; using 0"));
  n->RunAction(neg);
  app.StepFrames(1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(n->GetPosition(), Vec2(10, 0)) << "no duration: done on its first frame";
  EXPECT_EQ(n->GetNumberOfRunningActions(), 0u);
}

// ---- easing ----

TEST_F(ActionsTest, EaseCurvesAreExactAtTheEndsWithOneMidValueEach) {
  // The sample point is 0.5 except for the two in-and-out curves: these are symmetric and pass
  // through 0.5 there whatever their shape, so they are read at 0.25.
  struct Curve {
    const char* name;
    std::function<float(float)> f;
    float at, want;
  };
  const Curve curves[] = {
      {"In", [](float t) { return ease::In(t, 2); }, 0.5f, 0.25f},
      {"Out", [](float t) { return ease::Out(t, 2); }, 0.5f, 0.75f},
      {"InOut", [](float t) { return ease::InOut(t, 2); }, 0.25f, 0.125f},
      {"SineIn", ease::SineIn, 0.5f, 1 - std::sqrt(0.5f)},
      {"SineOut", ease::SineOut, 0.5f, std::sqrt(0.5f)},
      {"SineInOut", ease::SineInOut, 0.25f, 0.5f * (1 - std::sqrt(0.5f))},
      {"BackIn", ease::BackIn, 0.5f, -0.0876975f},
      {"BackOut", ease::BackOut, 0.5f, 1.0876975f},
      {"ElasticOut", [](float t) { return ease::ElasticOut(t); }, 0.5f, 1.015625f},
      {"BounceOut", ease::BounceOut, 0.5f, 0.765625f},
  };
  for (const Curve& c : curves) {
    SCOPED_TRACE(c.name);
    // Exact comparison on purpose: an eased action can only end exactly on its target if its curve
    // gives exactly 1 at 1. BackIn, BackOut and ElasticOut do leave the range 0 to 1 in between,
    // so progress must not be clamped.
    EXPECT_EQ(c.f(0), 0.0f);
    EXPECT_EQ(c.f(1), 1.0f);
    EXPECT_NEAR(c.f(c.at), c.want, 1e-5);
  }

  // A wrapper bends its action's progress; its reverse mirrors the curve.
  auto n = AddNode();
  // With a rate of 2 the progress at half time is 0.5 * 0.5 = 0.25, hence x = 25.
  auto eased = EaseIn::Create(MoveBy::Create(1, {100, 0}), 2);
  n->RunAction(eased);
  app.StepFrames(30);
  EXPECT_NEAR(n->GetPositionX(), 25, 1e-3);
  app.StepFrames(30);
  EXPECT_EQ(n->GetPositionX(), 100);
  // Reverse hands back a general action; the cast gives access to the curve itself.
  auto back = std::dynamic_pointer_cast<ActionEase>(eased->Reverse());
  ASSERT_TRUE(back);
  // The mirrored curve is 1 - (1 - t)^2, so 0.75 of the way back from 100 is done at half time and
  // x is 25 again, the same place as on the way out.
  EXPECT_NEAR(back->Ease(0.5f), 0.75f, 1e-6);
  n->RunAction(back);
  app.StepFrames(30);
  EXPECT_NEAR(n->GetPositionX(), 25, 1e-3) << "played backwards: the same path in reverse";
  app.StepFrames(30);
  EXPECT_EQ(n->GetPositionX(), 0);
  // Every wrapper ends its action exactly.
  const FiniteActionPtr wrapped[] = {
      EaseOut::Create(MoveBy::Create(0.5f, {10, 0}), 3),
      EaseInOut::Create(MoveBy::Create(0.5f, {10, 0}), 3),
      EaseSineIn::Create(MoveBy::Create(0.5f, {10, 0})),
      EaseSineOut::Create(MoveBy::Create(0.5f, {10, 0})),
      EaseBackIn::Create(MoveBy::Create(0.5f, {10, 0})),
      EaseBackOut::Create(MoveBy::Create(0.5f, {10, 0})),
      EaseElasticOut::Create(MoveBy::Create(0.5f, {10, 0})),
      EaseBounceOut::Create(MoveBy::Create(0.5f, {10, 0})),
  };
  for (const auto& w : wrapped) {
    auto m = AddNode();
    // Running a copy means that cloning a wrapper has to preserve its inner move and duration too.
    m->RunAction(w->Clone());
    app.StepFrames(30);
    EXPECT_EQ(m->GetPosition(), Vec2(10, 0));
  }
}
