/*
 * Runs engine input through a booted headless app and checks which listeners or text clients hear
 * it, and in what order. Most cases hang listeners on nodes of a small tree, send input and
 * compare a shared log with the exact sequence expected, so the order across listeners counts as
 * much as the calls themselves. Input arrives through the app helpers, through the Director's
 * queue, which needs a StepFrames to be delivered, or straight through the dispatcher.
 */
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "support/HeadlessApp.h"

using namespace engine;

class EventDispatcherTest : public pwtest::EngineTest {
 protected:
  EventDispatcher& disp() { return Director::GetInstance().GetEventDispatcher(); }
  // A listener that records its name for every phase and claims when `claim` is set.
  std::shared_ptr<TouchListener> Recorder(const std::string& name, bool claim, bool swallow) {
    auto l = std::make_shared<TouchListener>();
    l->swallow = swallow;
    // The name and claim flag are copied because the listener outlives this call, while the log is
    // reached through the fixture pointer. The returned flag is the claim: without it the listener
    // logs nothing after ".began" for that touch.
    l->onBegan = [this, name, claim](const Touch&) {
      log.push_back(name + ".began");
      return claim;
    };
    l->onMoved = [this, name](const Touch&) { log.push_back(name + ".moved"); };
    l->onEnded = [this, name](const Touch&) { log.push_back(name + ".ended"); };
    l->onCancelled = [this, name](const Touch&) { log.push_back(name + ".cancelled"); };
    return l;
  }
  std::vector<std::string> log;
};

// Drawing runs map, then hud's subtree as under (-1), hud, button (0), then popup, and the
// expected log is that list backwards. Nobody claims or swallows, so the touch passes all five.
TEST_F(EventDispatcherTest, TopMostFirstByDrawOrderThenDepth) {
  auto scene = app.Boot();
  auto map = Node::Create(), hud = Node::Create(), button = Node::Create(), popup = Node::Create(),
       under = Node::Create();
  scene->AddChild(map, 0);
  scene->AddChild(popup, 8);
  scene->AddChild(hud, 3);
  hud->AddChild(button, 0);
  hud->AddChild(under, -1);  // drawn below its parent
  disp().AddTouchListener(Recorder("map", false, false), map);
  disp().AddTouchListener(Recorder("hud", false, false), hud);
  disp().AddTouchListener(Recorder("button", false, false), button);
  disp().AddTouchListener(Recorder("under", false, false), under);
  disp().AddTouchListener(Recorder("popup", false, false), popup);
  app.TouchDown({5, 5});
  EXPECT_EQ(log, (std::vector<std::string>{"popup.began", "button.began", "hud.began",
                                           "under.began", "map.began"}));
}

// Claiming and swallowing are separate: top claims without swallowing, so mid is still asked; mid
// swallows, so low hears nothing although it would claim too. Moves and the end then go to the two
// claimers in the order they were asked.
TEST_F(EventDispatcherTest, ClaimingAndSwallowing) {
  auto scene = app.Boot();
  auto low = Node::Create(), mid = Node::Create(), top = Node::Create();
  scene->AddChild(low, 1);
  scene->AddChild(mid, 2);
  scene->AddChild(top, 3);
  disp().AddTouchListener(Recorder("low", true, false), low);
  disp().AddTouchListener(Recorder("mid", true, true), mid);
  disp().AddTouchListener(Recorder("top", true, false), top);
  app.TouchDown({1, 1});
  app.TouchMove({2, 2});
  app.TouchUp({2, 2});
  EXPECT_EQ(log, (std::vector<std::string>{"top.began", "mid.began", "top.moved", "mid.moved",
                                           "top.ended", "mid.ended"}));
  log.clear();
  // Both phases wait in the queue and are delivered by one frame. Top claims this touch as well
  // and is cancelled first, which leaves mid's entry last.
  Director::GetInstance().QueueTouch(Director::TouchPhase::Began, {1, 1});
  Director::GetInstance().QueueTouch(Director::TouchPhase::Cancelled, {1, 1});
  app.StepFrames(1);
  EXPECT_EQ(log.back(), "mid.cancelled");
}

TEST_F(EventDispatcherTest, HiddenOrDetachedNodesGetNoTouches) {
  auto scene = app.Boot();
  auto shown = Node::Create(), hiddenParent = Node::Create(), hiddenChild = Node::Create();
  auto detached = Node::Create();
  scene->AddChild(shown);
  scene->AddChild(hiddenParent);
  hiddenParent->AddChild(hiddenChild);
  // Only the parent is hidden; the child's own flag is untouched, so the case covers visibility
  // taken from an ancestor.
  hiddenParent->SetVisible(false);
  disp().AddTouchListener(Recorder("shown", false, false), shown);
  disp().AddTouchListener(Recorder("hidden", true, true), hiddenChild);
  disp().AddTouchListener(Recorder("detached", true, true), detached);
  app.Tap({1, 1});
  EXPECT_EQ(log, (std::vector<std::string>{"shown.began"}));
}

TEST_F(EventDispatcherTest, AListenerMayRemoveItselfAndItsNodeMidTouch) {
  auto scene = app.Boot();
  auto overlay = Node::Create(), below = Node::Create();
  scene->AddChild(below, 1);
  scene->AddChild(overlay, 10);
  disp().AddTouchListener(Recorder("below", true, false), below);
  auto l = std::make_shared<TouchListener>();
  l->swallow = true;
  l->onBegan = [](const Touch&) { return true; };
  // A strong pointer in the callback would keep the node alive through the listener, which the
  // test holds until its end, and the expired() check would fail.
  std::weak_ptr<Node> weakOverlay = overlay;
  l->onEnded = [&, weakOverlay](const Touch&) {
    log.push_back("overlay.ended");
    if (auto o = weakOverlay.lock()) o->RemoveFromParent();  // takes its listener with it
  };
  disp().AddTouchListener(l, overlay);
  // Drops the test's own reference, so removal from the scene during onEnded really destroys the
  // node while the touch is still being delivered.
  overlay.reset();
  app.Tap({1, 1});
  EXPECT_EQ(log, (std::vector<std::string>{"overlay.ended"}));
  EXPECT_TRUE(weakOverlay.expired());
  log.clear();
  // With the overlay gone nothing swallows the touch any more, so the same tap now reaches the
  // node below.
  app.Tap({1, 1});
  EXPECT_EQ(log, (std::vector<std::string>{"below.began", "below.ended"}));
}

TEST_F(EventDispatcherTest, OneTouchAtATime) {
  auto scene = app.Boot();
  disp().AddTouchListener(Recorder("a", true, true), scene);
  // The second argument tells touches apart. Touch 1 begins and ends while touch 0 is still held,
  // and the log must show one began and ended pair, not two.
  disp().TouchBegan({1, 1}, 0);
  disp().TouchBegan({2, 2}, 1);
  disp().TouchEnded({2, 2}, 1);
  disp().TouchEnded({1, 1}, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"a.began", "a.ended"}));
}

TEST_F(EventDispatcherTest, KeysReachRunningNodesTopMostFirst) {
  auto scene = app.Boot();
  auto a = Node::Create(), b = Node::Create(), gone = Node::Create();
  scene->AddChild(a, 1);
  scene->AddChild(b, 2);
  auto mk = [&](const std::string& name) {
    auto l = std::make_shared<KeyListener>();
    // The name is copied since the string behind the reference is a temporary that dies once the
    // listener has been added.
    l->onKeyReleased = [&, name](KeyCode k) { log.push_back(name + ":" + KeyCodeName(k)); };
    return l;
  };
  disp().AddKeyListener(mk("a"), a);
  disp().AddKeyListener(mk("b"), b);
  disp().AddKeyListener(mk("gone"), gone);
  // A key is not used up by the topmost listener: b and a both hear it. The node that never joined
  // the scene stays silent, as b does after its removal.
  app.PressKey(KeyCode::Escape);
  EXPECT_EQ(log, (std::vector<std::string>{"b:Escape", "a:Escape"}));
  log.clear();
  b->RemoveFromParent();
  app.PressKey(KeyCode::F1);
  EXPECT_EQ(log, (std::vector<std::string>{"a:F1"}));
}

TEST_F(EventDispatcherTest, TextGoesToTheAttachedClient) {
  struct Field : TextInputClient {
    std::string text;
    std::vector<std::string> events;
    void OnTextAttach() override { events.push_back("attach"); }
    void OnTextDetach() override { events.push_back("detach"); }
    void OnTextInsert(const std::string& s) override { text += s; }
    void OnTextDeleteBackward() override {
      // Calling pop_back on an empty string is undefined, so a delete with nothing left is
      // ignored.
      if (!text.empty()) text.pop_back();
    }
  };
  auto f1 = std::make_shared<Field>(), f2 = std::make_shared<Field>();
  disp().AttachTextClient(f1);
  // Queued text keeps its order: "ab" goes in, the delete takes the "b", and f1 holds "a" after
  // one frame.
  Director::GetInstance().QueueTextInsert("ab");
  Director::GetInstance().QueueTextDeleteBackward();
  app.StepFrames(1);
  // Attaching a second client detaches the first, so f1 logs "detach" and the "z" reaches f2
  // alone.
  disp().AttachTextClient(f2);
  disp().InsertText("z");
  EXPECT_EQ(f1->text, "a");
  EXPECT_EQ(f1->events, (std::vector<std::string>{"attach", "detach"}));
  EXPECT_EQ(f2->text, "z");
}

// Over a deeper tree, with children below their parents at several levels, ties, z orders
// changed after adding and two listeners on one node, touches go in the reverse of the order
// the tree is drawn in (the later added of two listeners on one node first, the scene's last).
TEST_F(EventDispatcherTest, TouchOrderIsTheReverseOfTheDrawOrderOverADeepTree) {
  auto scene = app.Boot();
  // A node's index here is its listener's name, so the order of the add calls fixes the names: a
  // is "0", b "1", c "2", up to c21 as "11".
  std::vector<NodePtr> nodes;
  const auto add = [&](const NodePtr& parent, int z) {
    auto n = Node::Create();
    parent->AddChild(n, z);
    nodes.push_back(n);
    return n;
  };
  auto a = add(scene, 0), b = add(scene, -2), c = add(scene, 0);
  auto a1 = add(a, -1), a2 = add(a, 1), a3 = add(a, -1);
  auto a11 = add(a1, 0), a12 = add(a1, -3), b1 = add(b, 2), c1 = add(c, 0), c2 = add(c, 0);
  auto c21 = add(c2, -1);
  // Takes a3 out of its tie with a1 and puts it first among a's children.
  a3->SetLocalZOrder(-5);
  c1->SetLocalZOrder(0);  // now after its tie c2
  a->SetLocalZOrder(0);   // now after c
  // Added last, so that the scene's listener gets the highest index, 12.
  nodes.push_back(scene);
  for (size_t i = 0; i < nodes.size(); ++i)
    disp().AddTouchListener(Recorder(std::to_string(i), false, false), nodes[i]);
  disp().AddTouchListener(Recorder("c21 again", false, false), c21);

  std::vector<std::string> expected;
  VisitInDrawOrder(
      scene.get(),
      [&](Node* n) {
        for (size_t i = 0; i < nodes.size(); ++i)
          if (nodes[i].get() == n && n != scene.get()) {
            // Inserting at the front turns the draw order round. Drawing goes 1, 8, 2, 11, 10, 9,
            // 5, 7, 3, 6, 0, 4, so the touches start with 4, 0, 6. For c21 the second listener is
            // inserted after the first and so lands ahead of it.
            expected.insert(expected.begin(), std::to_string(i) + ".began");
            if (n == c21.get()) expected.insert(expected.begin(), "c21 again.began");
          }
      },
      false);
  // The visitor skips the scene because its place is not the reverse of drawing: b, at -2, is
  // below it, yet the scene's listener still comes last.
  expected.push_back(std::to_string(nodes.size() - 1) + ".began");  // the scene's own
  app.TouchDown({5, 5});
  EXPECT_EQ(log, expected);
}
