/*
 * Renders small node trees into a recording canvas and checks how a clipping node wraps its
 * children's draw calls and which world rectangle it clips to. The clip area comes from a stencil
 * node or from an explicit rectangle, and it follows the transforms of the clipping node and its
 * parents. The last test covers the stencil's lifecycle, since it is held beside the children and
 * must still start and stop with its owner.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/ClippingNode.h"
#include "engine/FileUtils.h"
#include "engine/RecordingCanvas.h"
#include "engine/RenderTree.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "support/HeadlessApp.h"

using namespace engine;
using Kind = RecordedCall::Kind;

class ClippingNodeTest : public pwtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    FileUtils::GetInstance().Reset();
    FileUtils::GetInstance().SetResourceRoot(PW_TEST_DATA "/drawables");
  }
  void TearDown() override {
    TextureCache::GetInstance().RemoveAllTextures();
    FileUtils::GetInstance().Reset();
    EngineTest::TearDown();
  }
  // Reduces the recording to its call kinds, so one comparison covers both the number and the
  // order of calls.
  static std::vector<Kind> KindsOf(const RecordingCanvas& c) {
    std::vector<Kind> out;
    for (const auto& call : c.Calls()) out.push_back(call.kind);
    return out;
  }
};

TEST_F(ClippingNodeTest, ChildrenDrawBetweenPushAndPopOfTheStencilBounds) {
  auto root = Node::Create();
  root->SetPosition(50, 0);
  auto stencil = Sprite::Create("ui/panel.png");  // 30 x 20, anchored at its centre
  auto clip = ClippingNode::Create(stencil);
  clip->SetAlphaThreshold(0.5f);
  clip->SetPosition(100, 100);
  auto inside = Sprite::Create("ui/icon.png");
  auto below = Sprite::Create("ui/icon.png");
  auto after = Sprite::Create("ui/icon.png");
  ASSERT_TRUE(stencil && inside && below && after);
  clip->AddChild(inside);
  // The negative order puts this sprite before the one added earlier, so it is expected as the
  // first image inside the clip.
  clip->AddChild(below, -1);
  root->AddChild(clip);
  root->AddChild(after, 1);

  RecordingCanvas canvas;
  RenderTree(root.get(), canvas);
  // Three images for four sprites: the stencil shapes the clip but is not drawn itself.
  std::vector<Kind> expected = {Kind::PushClip, Kind::Image, Kind::Image, Kind::PopClip,
                                Kind::Image};
  EXPECT_EQ(KindsOf(canvas), expected) << canvas.Dump();
  const RecordedCall& push = canvas.Calls()[0];
  // The stencil's centre lands at (50 + 100, 0 + 100) = (150, 100). Half its size, 15 by 10, is
  // taken off to get the corner (135, 90).
  EXPECT_EQ(push.clipRect, Rect(135, 90, 30, 20)) << "the stencil in world space";
  EXPECT_FALSE(push.inverted);
  EXPECT_EQ(canvas.Calls()[1].nodeId, below->GetId());
  EXPECT_EQ(canvas.Calls()[2].nodeId, inside->GetId());
  EXPECT_EQ(canvas.Calls()[4].nodeId, after->GetId()) << "siblings are not clipped";
  EXPECT_EQ(canvas.ClipDepth(), 0);
  std::string dump = canvas.Dump();
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 5) << "one line per call";
  EXPECT_NE(dump.find(" 135,90,30,20\n"), std::string::npos) << dump;
  EXPECT_EQ(clip->GetAlphaThreshold(), 0.5f);

  // The stencil moves with the clipping node; inverted clipping is passed on.
  clip->SetInverted(true);
  clip->SetScale(2);
  // Without this the first recorded call would still be the push from the earlier render.
  canvas.Clear();
  RenderTree(root.get(), canvas);
  ASSERT_EQ(canvas.Calls()[0].kind, Kind::PushClip);
  // Scale 2 makes the stencil 60 x 40 around the same centre, (150, 100), so the corner moves to
  // (120, 80).
  EXPECT_EQ(canvas.Calls()[0].clipRect, Rect(120, 80, 60, 40));
  EXPECT_TRUE(canvas.Calls()[0].inverted);
}

TEST_F(ClippingNodeTest, RectangleModeAndStencilsMadeOfSeveralNodes) {
  auto clip = ClippingNode::Create();
  clip->AddChild(Node::Create());
  RecordingCanvas canvas;
  RenderTree(clip.get(), canvas);
  EXPECT_EQ(canvas.Count(Kind::PushClip), 0u) << "nothing to clip to";

  clip->SetPosition(10, 20);
  clip->SetScale(2);
  clip->SetClipRect(Rect(0, 0, 50, 40));
  Rect world;
  // Starts as true so that the check for false proves GetChildClip wrote the flag.
  bool inverted = true;
  ASSERT_TRUE(clip->GetChildClip(world, inverted));
  // The corner is the node's position, and the 50 x 40 rectangle doubles with the scale.
  EXPECT_EQ(world, Rect(10, 20, 100, 80));
  EXPECT_FALSE(inverted);

  // A container stencil clips to the union of its parts; the rectangle wins while set.
  auto stencil = Node::Create();
  auto a = Sprite::Create("ui/icon.png"), b = Sprite::Create("ui/icon.png");
  ASSERT_TRUE(a && b);
  a->SetPosition(4, 4);   // covers 0..8
  b->SetPosition(24, 4);  // covers 20..28
  stencil->AddChild(a);
  stencil->AddChild(b);
  clip->SetStencil(stencil);
  ASSERT_TRUE(clip->GetChildClip(world, inverted));
  EXPECT_EQ(world, Rect(10, 20, 100, 80));
  clip->ClearClipRect();
  ASSERT_TRUE(clip->GetChildClip(world, inverted));
  // The parts span 0..28 by 0..8, including the gap between them. Scale 2 turns 28 x 8 into 56 x
  // 16, placed at the node's position.
  EXPECT_EQ(world, Rect(10, 20, 56, 16));

  // An out-of-range threshold is clamped to the nearest limit and logged, not refused.
  clip->SetAlphaThreshold(3);
  EXPECT_EQ(clip->GetAlphaThreshold(), 1);
  EXPECT_TRUE(LogContains("outside [0, 1]"));
}

TEST_F(ClippingNodeTest, StencilEntersAndExitsWithTheClippingNode) {
  auto scene = app.Boot();
  auto stencil = Sprite::Create("ui/panel.png");
  ASSERT_TRUE(stencil);
  auto clip = ClippingNode::Create(stencil);
  scene->AddChild(clip);
  // The stencil was never added as a child; it runs because the clipping node entered a running
  // scene.
  EXPECT_TRUE(stencil->IsRunning());
  auto next = Node::Create();
  // Swapping on a running node must do both halves at once: stop the old stencil and start the new
  // one.
  clip->SetStencil(next);
  EXPECT_FALSE(stencil->IsRunning()) << "a replaced stencil leaves";
  EXPECT_TRUE(next->IsRunning());
  clip->RemoveFromParent();
  EXPECT_FALSE(next->IsRunning());
}
