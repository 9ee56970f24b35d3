/*
 * Checks how sprites take their size, region and texture from image files, and what they put on a
 * RecordingCanvas when rendered. The fixture points FileUtils at the drawables test data and
 * empties the shared TextureCache around each test, since both are singletons that would carry
 * state from one test to the next. Most expected values derive from one image of 30 x 20 pixels.
 * Failed loads are checked through the null result and the captured log.
 */
#include <gtest/gtest.h>

#include "engine/FileUtils.h"
#include "engine/RecordingCanvas.h"
#include "engine/RenderTree.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "support/HeadlessApp.h"

using namespace engine;

class SpriteTest : public pwtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    FileUtils::GetInstance().Reset();
    FileUtils::GetInstance().SetResourceRoot(PW_TEST_DATA "/drawables");
    // The cache counts below are absolute, so entries left by an earlier test would spoil them.
    TextureCache::GetInstance().RemoveAllTextures();
  }
  // Undoes the set-up in reverse order, with the base fixture last.
  void TearDown() override {
    TextureCache::GetInstance().RemoveAllTextures();
    FileUtils::GetInstance().Reset();
    EngineTest::TearDown();
  }
  // Renders the node and returns its single image draw. It uses EXPECT because ASSERT needs a void
  // function, and returns an empty ImageDraw when nothing was drawn, so the caller's checks fail
  // instead of indexing an empty list.
  static ImageDraw OnlyImage(Node& root) {
    RecordingCanvas canvas;
    RenderTree(&root, canvas);
    auto images = canvas.Images();
    EXPECT_EQ(images.size(), 1u);
    return images.empty() ? ImageDraw{} : images[0];
  }
};

TEST_F(SpriteTest, MissingImageGivesNoSpriteAndALogLine) {
  EXPECT_EQ(Sprite::Create("ui/none.png"), nullptr);
  EXPECT_TRUE(LogContains("ui/none.png"));
  EXPECT_EQ(Sprite::CreateWithRect("ui/none.png", Rect(0, 0, 2, 2)), nullptr);
  EXPECT_EQ(Sprite::CreateNineSlice("ui/none.png", Rect()), nullptr);
  // An empty path counts as a missing image, unlike Create() with no argument, which gives a
  // sprite without an image.
  EXPECT_EQ(Sprite::Create(""), nullptr);
}

TEST_F(SpriteTest, SizeFromTheImageHeaderAnchoredAtTheCentre) {
  auto s = Sprite::Create("ui/panel.png");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->GetContentSize(), Size(30, 20));
  EXPECT_EQ(s->GetAnchorPoint(), Vec2(0.5f, 0.5f));
  s->SetPosition(100, 50);
  ImageDraw d = OnlyImage(*s);
  EXPECT_EQ(d.path, s->GetTexturePath());
  EXPECT_NE(d.path.find("ui/panel.png"), std::string::npos);
  EXPECT_EQ(d.source, Rect(0, 0, 30, 20));
  EXPECT_EQ(d.size, Size(30, 20));
  // The anchor sits in the middle of 30 x 20, so the image's corner is at 100 - 15 = 85 and 50 -
  // 10 = 40.
  EXPECT_EQ(d.world.Apply(d.offset), Vec2(85, 40));
}

TEST_F(SpriteTest, RegionsAreClampedToTheImage) {
  // Each row holds the region asked for, the region the sprite ends up with, and whether the
  // clamping must be logged. For example x 20 with width 20 ends at 40, is cut at the image's 30
  // and leaves width 10, while x -5 with width 10 keeps the part from 0 to 5.
  struct Case {
    Rect asked, expected;
    bool logged;
  } cases[] = {
      {Rect(2, 3, 10, 5), Rect(2, 3, 10, 5), false},
      {Rect(20, 10, 20, 20), Rect(20, 10, 10, 10), true},  // runs over the right and bottom
      {Rect(-5, -5, 10, 10), Rect(0, 0, 5, 5), true},      // starts above and left
      {Rect(40, 0, 5, 5), Rect(30, 0, 0, 5), true},        // wholly outside: empty
      {Rect(0, 0, -3, 4), Rect(0, 0, 0, 4), true},         // negative size
  };
  for (const Case& c : cases) {
    // Without this a "clamped" line from one row would satisfy or break the check of the next.
    ClearCapturedLog();
    auto s = Sprite::CreateWithRect("ui/panel.png", c.asked);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetTextureRect(), c.expected) << c.asked.origin.x << "," << c.asked.origin.y;
    EXPECT_EQ(s->GetContentSize(), c.expected.size);
    EXPECT_EQ(LogContains("clamped"), c.logged);
  }
}

TEST_F(SpriteTest, FlipAndGreyAreImageFlagsThatLeaveChildrenAlone) {
  auto s = Sprite::Create("ui/panel.png");
  auto child = Sprite::Create("ui/icon.png");
  ASSERT_TRUE(s && child);
  s->SetPosition(100, 100);
  child->SetPosition(5, 5);
  s->AddChild(child);
  // Taken before the flips, as the reference for where the child must still be afterwards.
  Vec2 before = child->ConvertToWorldSpace({0, 0});
  s->SetFlippedX(true);
  s->SetFlippedY(true);
  s->SetGray(true);

  RecordingCanvas canvas;
  RenderTree(s.get(), canvas);
  auto images = canvas.Images();
  ASSERT_EQ(images.size(), 2u);
  // The parent draws before its child, so index 0 is the panel and index 1 the icon.
  EXPECT_TRUE(images[0].flipX && images[0].flipY && images[0].gray);
  EXPECT_FALSE(images[1].flipX || images[1].flipY || images[1].gray);
  EXPECT_EQ(images[1].world.Apply({0, 0}), before) << "the child is not mirrored";
  EXPECT_GT(images[1].world.a, 0);
}

TEST_F(SpriteTest, NineSliceStretchesTheMiddle) {
  auto s = Sprite::CreateNineSlice("ui/panel.png", Rect(10, 5, 10, 10));
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->IsNineSlice());
  s->SetContentSize(Size(100, 40));
  ImageDraw d = OnlyImage(*s);
  EXPECT_EQ(d.size, Size(100, 40));
  EXPECT_EQ(d.source, Rect(0, 0, 30, 20));
  // The caps are what the middle rectangle leaves of the image: left 10, top 5, right 30 - 10 - 10
  // = 10, bottom 20 - 5 - 10 = 5. They stay in image pixels while the drawn size grows to 100 x
  // 40.
  EXPECT_EQ(d.capLeft, 10);
  EXPECT_EQ(d.capTop, 5);
  EXPECT_EQ(d.capRight, 10);
  EXPECT_EQ(d.capBottom, 5);

  // No insets given: the middle third; insets past the image are clamped.
  auto thirds = Sprite::CreateNineSlice("ui/panel.png", Rect());
  ASSERT_TRUE(thirds);
  EXPECT_EQ(thirds->GetCapInsets(), Rect(10, 20.0f / 3, 10, 20.0f / 3));
  // The rectangle starts at x 25, so 5 of the 30 pixels are left for its width; its height is cut
  // from 50 to the image's 20.
  thirds->SetCapInsets(Rect(25, 0, 50, 50));
  EXPECT_EQ(thirds->GetCapInsets(), Rect(25, 0, 5, 20));

  // A plain sprite has no caps.
  auto plain = Sprite::Create("ui/panel.png");
  ImageDraw p = OnlyImage(*plain);
  EXPECT_EQ(p.capLeft + p.capTop + p.capRight + p.capBottom, 0);
}

TEST_F(SpriteTest, SetTextureSwapsTheImageOrKeepsTheOldOne) {
  auto s = Sprite::Create("ui/panel.png");
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->SetTexture("ui/icon.png"));
  EXPECT_EQ(s->GetContentSize(), Size(8, 8));
  EXPECT_EQ(s->GetTextureRect(), Rect(0, 0, 8, 8));
  EXPECT_FALSE(s->SetTexture("ui/none.png"));
  EXPECT_TRUE(LogContains("ui/none.png"));
  // The failed call leaves the icon in place, not the panel from before it.
  EXPECT_NE(s->GetTexturePath().find("icon.png"), std::string::npos);

  auto empty = Sprite::Create();
  RecordingCanvas canvas;
  RenderTree(empty.get(), canvas);
  EXPECT_EQ(canvas.Count(RecordedCall::Kind::Image), 0u) << "no image, nothing drawn";
}

TEST_F(SpriteTest, TextureCacheSharesEntriesAndDropsTheUnused) {
  auto& cache = TextureCache::GetInstance();
  auto a = Sprite::Create("ui/panel.png");
  auto b = Sprite::Create("ui/panel.png");
  auto c = Sprite::Create("ui/icon.png");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->GetTexture(), b->GetTexture()) << "one entry per image";
  EXPECT_EQ(cache.Count(), 2u);

  // The sprites' own references keep both entries in use; after c is released below, the icon has
  // no holder left and goes.
  cache.RemoveUnusedTextures();
  EXPECT_EQ(cache.Count(), 2u) << "both images are held by sprites";
  c.reset();
  cache.RemoveUnusedTextures();
  EXPECT_EQ(cache.Count(), 1u);
  EXPECT_TRUE(cache.Find("ui/panel.png"));
  EXPECT_FALSE(cache.Find("ui/icon.png"));

  // Empties the cache even though a and b still hold the panel's entry.
  cache.RemoveAllTextures();
  EXPECT_EQ(cache.Count(), 0u);
  ImageDraw d = OnlyImage(*a);
  EXPECT_EQ(d.size, Size(30, 20)) << "a sprite keeps the entry it holds";
}
