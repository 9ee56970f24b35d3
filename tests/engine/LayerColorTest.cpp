/*
 * Checks that a colour layer draws a single rectangle from its corner, with its current opacity as
 * the alpha, and that it covers the visible area when it gets no usable size.
 */
#include <gtest/gtest.h>

#include "engine/LayerColor.h"
#include "engine/RecordingCanvas.h"
#include "engine/RenderTree.h"
#include "support/HeadlessApp.h"

using namespace engine;

class LayerColorTest : public pwtest::EngineTest {};

TEST_F(LayerColorTest, ScreenSizedMaskWhoseAlphaIsItsOpacity) {
  auto mask = LayerColor::Create(Color4B(0, 0, 0, 150));
  EXPECT_EQ(mask->GetContentSize(), Director::GetInstance().GetVisibleSize());
  EXPECT_EQ(mask->GetOpacity(), 150);
  // The later opacity replaces the alpha given at creation, so the rectangle is drawn with 100 and
  // not 150.
  mask->SetOpacity(100);
  mask->SetPosition(10, 20);  // a layer's corner sits at its position

  RecordingCanvas canvas;
  RenderTree(mask.get(), canvas);
  ASSERT_EQ(canvas.Calls().size(), 1u);
  const RecordedCall& c = canvas.Calls()[0];
  EXPECT_EQ(c.kind, RecordedCall::Kind::Rect);
  EXPECT_EQ(c.world.Apply(c.offset), Vec2(10, 20));
  EXPECT_EQ(c.size, Size(960, 640));
  EXPECT_EQ(c.color, Color4B(0, 0, 0, 100));
}

TEST_F(LayerColorTest, SizedLayerAndColour) {
  auto panel = LayerColor::Create(Color4B(60, 160, 200, 50), 200, 100);
  EXPECT_EQ(panel->GetContentSize(), Size(200, 100));
  EXPECT_EQ(panel->GetColor4B(), Color4B(60, 160, 200, 50));
  panel->SetColor4B(Color4B(1, 2, 3, 4));
  EXPECT_EQ(panel->GetColor(), Color3B(1, 2, 3));
  EXPECT_EQ(panel->GetOpacity(), 4);

  // One negative side discards the whole size: the valid height of 10 is dropped too, and the
  // layer takes the screen's 960x640.
  auto bad = LayerColor::Create(Color4B(), -5, 10);
  EXPECT_TRUE(LogContains("bad size"));
  EXPECT_EQ(bad->GetContentSize(), Size(960, 640));
}
