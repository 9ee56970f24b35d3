/*
 * Checks the node tree: draw order, lookup, ownership, coordinate conversion, inherited colour,
 * and the hooks that fire as nodes enter and leave the running scene. Many tests build a small
 * detached tree and query it directly; those about hooks and freeing first boot a scene, because
 * nodes only enter under a running one. Parents hold their children by shared pointer, so several
 * tests drop their own pointers to see when a node really goes away.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Node.h"
#include "support/HeadlessApp.h"

using namespace engine;

namespace {
// Rotation goes through floating-point arithmetic, so the results are compared with a small
// tolerance rather than exactly.
void ExpectNear(Vec2 a, Vec2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-3) << "x";
  EXPECT_NEAR(a.y, b.y, 1e-3) << "y";
}
}  // namespace

class NodeTest : public pwtest::EngineTest {};

TEST_F(NodeTest, DrawOrderIsZThenInsertionAndSetLocalZOrderMovesAfterTies) {
  auto parent = Node::Create();
  auto a = Node::Create(), b = Node::Create(), c = Node::Create(), d = Node::Create();
  parent->AddChild(a, 1, 10);
  parent->AddChild(b, 0, 11);
  parent->AddChild(c, 1, 12);
  parent->AddChild(d, -1, 13);
  auto order = parent->GetChildrenInDrawOrder();
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order[0], d.get());
  EXPECT_EQ(order[1], b.get());
  EXPECT_EQ(order[2], a.get());
  EXPECT_EQ(order[3], c.get());
  // Setting the value it already has still counts as a new arrival, which moves a behind c.
  a->SetLocalZOrder(1);  // same z, but now the latest of its ties
  order = parent->GetChildrenInDrawOrder();
  EXPECT_EQ(order[3], a.get());
  // Insertion order of GetChildren is untouched.
  EXPECT_EQ(parent->GetChildren()[0], a);
}

// The kept draw order follows every addition, removal and z change: after a long run of them
// it is what sorting the children afresh gives.
TEST_F(NodeTest, TheKeptDrawOrderFollowsAdditionsRemovalsAndZChanges) {
  auto parent = Node::Create();
  std::vector<NodePtr> kids;
  // The fixed seed makes every run take the same steps, so a failing step number can be
  // reproduced.
  uint32_t seed = 11;
  auto next = [&seed](int n) {
    seed = seed * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so they are shifted away before
    // the remainder is taken.
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  };
  // The reference order, built from scratch: z first, then order of arrival among equal z.
  auto sorted = [&] {
    std::vector<Node*> order;
    for (const auto& c : parent->GetChildren()) order.push_back(c.get());
    std::stable_sort(order.begin(), order.end(), [](const Node* a, const Node* b) {
      if (a->GetLocalZOrder() != b->GetLocalZOrder())
        return a->GetLocalZOrder() < b->GetLocalZOrder();
      return a->GetOrderOfArrival() < b->GetOrderOfArrival();
    });
    return order;
  };
  for (int step = 0; step < 600; ++step) {
    const int what = next(10);
    // Of ten outcomes four add, two remove and four change z, so the list tends to grow. An empty
    // list forces an addition, since next(0) would divide by zero.
    if (what < 4 || kids.empty()) {
      kids.push_back(Node::Create());
      // Only five z values, -2 to 2, are used, so ties are frequent and the arrival order matters.
      parent->AddChild(kids.back(), next(5) - 2);
    } else if (what < 6) {
      const size_t i = static_cast<size_t>(next(static_cast<int>(kids.size())));
      parent->RemoveChild(kids[i]);
      kids.erase(kids.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      kids[static_cast<size_t>(next(static_cast<int>(kids.size())))]->SetLocalZOrder(next(5) - 2);
    }
    // Comparing only now and then lets many changes pile up between two reads of the kept order.
    if (step % 25 == 0) {
      ASSERT_EQ(parent->DrawOrder(), sorted()) << "step " << step;
    }
  }
  EXPECT_EQ(parent->DrawOrder(), sorted());
}

TEST_F(NodeTest, LookupByTagNameAndDeepAndRemoval) {
  auto root = Node::Create();
  auto panel = Node::Create();
  auto button = Node::Create();
  button->SetName("Button_Start");
  panel->SetName("Center");
  root->AddChild(panel, 0, -1);
  panel->AddChild(button, 0, 7);
  auto other = Node::Create();
  root->AddChild(other, 0, -1);  // tags may repeat and be negative

  EXPECT_EQ(root->GetChildByTag(-1), panel);
  EXPECT_EQ(root->GetChildByTag(kNoTag), nullptr);
  EXPECT_EQ(root->GetChildByName("Button_Start"), nullptr) << "direct children only";
  EXPECT_EQ(root->FindByName("Button_Start"), button);
  EXPECT_EQ(button->GetParent(), panel.get());

  // Two children carry the tag -1. Only the first one added is removed, so the same lookup then
  // finds the second.
  root->RemoveChildByTag(-1);
  EXPECT_EQ(root->GetChildByTag(-1), other);
  EXPECT_EQ(panel->GetParent(), nullptr);
  EXPECT_EQ(panel->GetChildByTag(7), button) << "a removed subtree keeps its own children";
  root->RemoveAllChildren();
  EXPECT_EQ(root->GetChildrenCount(), 0u);
}

TEST_F(NodeTest, CarriedNamesFollowNamingRenamingAndTheLastNodeGoing) {
  const std::string a = "NodeTest_NameA", b = "NodeTest_NameB";
  EXPECT_FALSE(Node::IsNameCarried(a));
  auto first = Node::Create();
  first->SetName(a);
  {
    auto root = Node::Create();
    // Only root holds this child, so it dies with root at the end of the block, leaving first as
    // the last carrier of the name.
    root->AddChild(Node::Create(), 0, a);  // the name given with the child
    EXPECT_TRUE(Node::IsNameCarried(a));
  }
  EXPECT_TRUE(Node::IsNameCarried(a)) << "one of the two nodes still carries it";
  // Renaming has to give up the old name as well as take the new one.
  first->SetName(b);
  EXPECT_FALSE(Node::IsNameCarried(a));
  EXPECT_TRUE(Node::IsNameCarried(b));
  first.reset();
  EXPECT_FALSE(Node::IsNameCarried(b));
  EXPECT_FALSE(Node::IsNameCarried(""));
}

TEST_F(NodeTest, AddingTwiceOrMakingACycleIsRefusedWithALogLine) {
  auto a = Node::Create(), b = Node::Create(), c = Node::Create();
  a->AddChild(b);
  // b already has a parent, so this call changes nothing and b stays under a.
  c->AddChild(b);
  EXPECT_EQ(b->GetParent(), a.get());
  b->AddChild(c);
  // The chain is now a, b, c; putting a under c would close it into a loop.
  c->AddChild(a);  // a is c's ancestor
  EXPECT_EQ(a->GetParent(), nullptr);
  EXPECT_TRUE(pwtest::HeadlessApp().LogContains("own ancestor"));
}

TEST_F(NodeTest, WorldAndNodeSpaceConversionsHonourTheWholeChain) {
  struct Case {
    const char* what;
    Vec2 pos, anchor;
    Size size;
    float sx, sy, rot;
    Vec2 local, world;
  };
  const Case cases[] = {
      {"plain offset", {100, 50}, {0, 0}, {10, 10}, 1, 1, 0, {0, 0}, {100, 50}},
      {"centre anchor", {100, 50}, {0.5f, 0.5f}, {20, 10}, 1, 1, 0, {0, 0}, {90, 45}},
      {"negative anchor", {100, 50}, {0.5f, -0.5f}, {20, 10}, 1, 1, 0, {0, 0}, {90, 55}},
      {"scaled x/y", {0, 0}, {0, 0}, {10, 10}, 2, 3, 0, {1, 1}, {2, 3}},
      {"rotated clockwise", {0, 0}, {0, 0}, {10, 10}, 1, 1, 90, {1, 0}, {0, -1}},
      {"scaled about the anchor", {50, 50}, {0.5f, 0.5f}, {10, 10}, 2, 2, 0, {5, 5}, {50, 50}},
  };
  // For the centre anchor, half of 20x10 is taken off (100, 50), giving (90, 45), and the parent's
  // offset makes it (130, 65). The y axis points up, so a clockwise quarter turn takes (1, 0) to
  // (0, -1). In the last case the local point (5, 5) is the anchor itself, so scaling leaves it in
  // place.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto parent = Node::Create();
    parent->SetPosition(40, 20);
    auto n = Node::Create();
    n->SetPosition(c.pos);
    n->SetAnchorPoint(c.anchor);
    n->SetContentSize(c.size);
    n->SetScale(c.sx, c.sy);
    n->SetRotation(c.rot);
    parent->AddChild(n);
    Vec2 expected = c.world + Vec2(40, 20);
    ExpectNear(n->ConvertToWorldSpace(c.local), expected);
    // Converting the world point back must undo the whole chain, parent included.
    ExpectNear(n->ConvertToNodeSpace(expected), c.local);
  }
}

TEST_F(NodeTest, ScenesAndLayersIgnoreTheAnchorForPosition) {
  auto layer = Layer::Create();
  layer->SetPosition(10, 10);
  // The local origin lands exactly on the position, with no anchor offset taken off.
  ExpectNear(layer->ConvertToWorldSpace({0, 0}), {10, 10});
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhenAsked) {
  auto parent = Node::Create(), child = Node::Create();
  parent->AddChild(child);
  parent->SetOpacity(128);
  parent->SetColor({255, 0, 0});
  child->SetOpacity(128);
  EXPECT_EQ(child->GetDisplayedOpacity(), 128);
  EXPECT_EQ(child->GetDisplayedColor(), Color3B(255, 255, 255));
  // Switching the cascade on applies the values the parent already had: 128 * 128 / 255 gives an
  // opacity of 64.
  parent->SetCascadeOpacityEnabled(true);
  parent->SetCascadeColorEnabled(true);
  EXPECT_EQ(child->GetDisplayedOpacity(), 64);
  EXPECT_EQ(child->GetDisplayedColor(), Color3B(255, 0, 0));
}

TEST_F(NodeTest, EnterAndExitHooksFollowTheRunningScene) {
  auto scene = app.Boot();
  std::vector<std::string> events;
  auto a = Node::Create(), b = Node::Create();
  a->SetOnEnterCallback([&] { events.push_back("a+"); });
  a->SetOnExitCallback([&] { events.push_back("a-"); });
  b->SetOnEnterCallback([&] { events.push_back("b+"); });
  b->SetOnExitCallback([&] { events.push_back("b-"); });
  a->AddChild(b);
  EXPECT_TRUE(events.empty()) << "nothing enters outside the running scene";
  scene->AddChild(a);
  EXPECT_TRUE(a->IsRunning());
  EXPECT_TRUE(b->IsRunning());
  a->RemoveFromParent();
  EXPECT_FALSE(b->IsRunning());
  // The parent's hook runs before its child's, on leaving as well as on entering.
  EXPECT_EQ(events, (std::vector<std::string>{"a+", "b+", "a-", "b-"}));
}

TEST_F(NodeTest, AnExitHookMayRemoveASibling) {
  auto scene = app.Boot();
  auto a = Node::Create(), b = Node::Create();
  scene->AddChild(a);
  scene->AddChild(b);
  // A weak pointer lets the hook reach b without keeping it alive, so after b.reset() the test no
  // longer owns it.
  std::weak_ptr<Node> wb = b;
  a->SetOnExitCallback([&] { scene->RemoveChild(wb.lock()); });
  b.reset();
  // The hook of a takes b out while the scene is still removing its children, so the removal must
  // cope with its list changing under it.
  scene->RemoveAllChildren();
  EXPECT_EQ(scene->GetChildrenCount(), 0u);
  app.StepFrames(1);
  EXPECT_TRUE(wb.expired()) << "removed nodes are freed at the end of the frame";
}
