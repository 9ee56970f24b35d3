/*
 * Checks how labels measure, lay out and draw their text, without a real screen. The expected
 * sizes are worked out by hand from fixed glyph metrics, so a change of text, font size, box or
 * outline has to show in the very next GetContentSize. Drawing is tested by rendering a label into
 * a RecordingCanvas and reading back the one text call it makes. The file root and the bitmap font
 * cache are shared by the whole process, so the fixture sets them up before a test and clears them
 * after it.
 */
#include <gtest/gtest.h>

#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/LabelBMFont.h"
#include "engine/RecordingCanvas.h"
#include "engine/RenderTree.h"
#include "support/HeadlessApp.h"

using namespace engine;

class LabelTest : public pwtest::EngineTest {
 protected:
  // The font cache has to start empty, because the bitmap font tests count its entries.
  void SetUp() override {
    EngineTest::SetUp();
    FileUtils::GetInstance().Reset();
    FileUtils::GetInstance().SetResourceRoot(PW_TEST_DATA "/drawables");
    LabelBMFont::PurgeFontCache();
  }
  void TearDown() override {
    LabelBMFont::PurgeFontCache();
    FileUtils::GetInstance().Reset();
    EngineTest::TearDown();
  }
};

TEST_F(LabelTest, ContentSizeFromTheTextMetrics) {
  // Narrow glyphs are size / 2 wide, wide (CJK) glyphs size, lines size tall.
  struct Case {
    const char* text;
    Size dimensions;
    float outline;
    Size expected;
  } cases[] = {
      {"Hello", {}, 0, {50, 20}},
      {"中文", {}, 0, {40, 20}},
      {"ab中", {}, 0, {40, 20}},
      {"ab\ncdef", {}, 0, {40, 40}},
      {"", {}, 0, {0, 0}},
      {"aaaa bbbb", {60, 0}, 0, {60, 40}},   // wraps at the space; box as wide as asked
      {"中文中文中", {50, 0}, 0, {50, 60}},  // wide glyphs break anywhere
      {"Hi", {}, 2, {24, 24}},               // outline on each side
      {"Hi", {172, 70}, 0, {172, 70}},       // the box, whatever the text
      {"Hi", {0, 70}, 0, {20, 70}},          // a height alone keeps the text's width
  };
  for (const Case& c : cases) {
    // At size 20 a narrow glyph is 10 wide. "aaaa bbbb" would need 90, more than 60, so it becomes
    // two lines and is 40 tall. Of five wide glyphs of 20, two fit into 50, which gives three
    // lines and a height of 60. With an outline of 2, "Hi" grows from 20x20 to 24x24.
    auto label = Label::Create(c.text, "Arial", 20, c.dimensions);
    if (c.outline > 0) label->EnableOutline(Color3B::Black(), c.outline);
    EXPECT_EQ(label->GetContentSize(), c.expected) << '"' << c.text << '"';
  }
}

TEST_F(LabelTest, SettersLayOutAgain) {
  auto label = Label::Create("ab", "Arial", 20);
  EXPECT_EQ(label->GetAnchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_EQ(label->GetContentSize(), Size(20, 20));
  label->SetString("abcd");
  EXPECT_EQ(label->GetString(), "abcd");
  EXPECT_EQ(label->GetContentSize(), Size(40, 20));
  label->SetFontSize(10);
  EXPECT_EQ(label->GetContentSize(), Size(20, 10));
  // Four glyphs of 5 need 20, so a width of 15 breaks the word even though it has no space.
  label->SetDimensions(Size(15, 0));
  EXPECT_EQ(label->GetContentSize(), Size(15, 20)) << "wrapped to two lines";
  EXPECT_EQ(label->GetLayout().lines.size(), 2u);
  // An empty size lifts the wrapping, so the outline of 1 is added to the one-line size: 20 + 2 by
  // 10 + 2.
  label->SetDimensions(Size());
  label->EnableOutline(Color3B(1, 2, 3), 1);
  EXPECT_EQ(label->GetContentSize(), Size(22, 12));
  label->DisableOutline();
  EXPECT_EQ(label->GetContentSize(), Size(20, 10));

  // A negative size is logged and kept as 0, which leaves the label with no extent.
  label->SetFontSize(-4);
  EXPECT_TRUE(LogContains("font size"));
  EXPECT_EQ(label->GetFontSize(), 0);
  EXPECT_EQ(label->GetContentSize(), Size(0, 0));
}

TEST_F(LabelTest, DrawsOneTextWithItsBoxAlignmentAndColours) {
  auto label = Label::Create("Go\nnow", "Arial", 20, Size(172, 70), TextHAlignment::Center,
                             TextVAlignment::Bottom);
  label->SetPosition(200, 100);
  label->SetTextColor(Color4B(200, 100, 50, 128));
  label->SetColor(Color3B(128, 255, 255));
  label->EnableOutline(Color3B(9, 8, 7), 2);

  RecordingCanvas canvas;
  RenderTree(label.get(), canvas);
  auto texts = canvas.Texts();
  ASSERT_EQ(texts.size(), 1u);
  const TextDraw& d = texts[0];
  EXPECT_EQ(d.text, "Go\nnow");
  EXPECT_EQ(d.font, "Arial");
  EXPECT_EQ(d.fontSize, 20);
  EXPECT_FALSE(d.bitmapFont);
  EXPECT_EQ(d.box, Size(172, 70));
  // The centred anchor takes half of the 172x70 box, (86, 35), off the position, so the box starts
  // at (114, 65).
  EXPECT_EQ(d.world.Apply({0, 0}), Vec2(200 - 86, 100 - 35));
  EXPECT_EQ(d.hAlign, 1);
  EXPECT_EQ(d.vAlign, 2);
  EXPECT_EQ(d.wrapWidth, 172);
  EXPECT_EQ(d.outlineSize, 2);
  EXPECT_EQ(d.outlineColor, Color3B(9, 8, 7));
  // Each channel is multiplied by the tint over 255: 200 * 128 / 255 is 100, while the tint of 255
  // leaves 100 and 50 as they are.
  EXPECT_EQ(d.color, Color3B(100, 100, 50)) << "text colour times node tint";
  EXPECT_EQ(d.opacity, 128);
  std::string dump = canvas.Dump();
  // The line break is written out as an escape, so the only real newline in the dump is the one
  // that ends it.
  EXPECT_NE(dump.find("\"Go\\nnow\""), std::string::npos) << dump;
  EXPECT_EQ(dump.find('\n'), dump.size() - 1) << "a snapshot keeps one line per call";
}

TEST_F(LabelTest, BitmapFontLabelMeasuresInItsFont) {
  auto label = LabelBMFont::Create("120", "fonts/digits.fnt");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->GetAnchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_EQ(label->GetContentSize(), Size(8 + 11 + 11, 24));
  label->SetString("11");  // kerning pulls the pair together
  // Two glyphs of 8 would be 16 wide; the kerning takes 2 off.
  EXPECT_EQ(label->GetContentSize(), Size(14, 24));
  label->SetString("1\n22x");
  // The wider second line sets the width, and two lines of 24 give the height.
  EXPECT_EQ(label->GetContentSize(), Size(31, 48));

  auto other = LabelBMFont::Create("0", "fonts/digits.fnt");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->GetFont(), label->GetFont()) << "the parsed font is shared";
  EXPECT_EQ(LabelBMFont::CachedFontCount(), 1u);

  RecordingCanvas canvas;
  RenderTree(label.get(), canvas);
  auto texts = canvas.Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_TRUE(texts[0].bitmapFont);
  EXPECT_EQ(texts[0].font, label->GetFntFullPath());
  EXPECT_EQ(texts[0].box, Size(31, 48));
}

TEST_F(LabelTest, BitmapFontThatDoesNotLoadGivesNoLabel) {
  EXPECT_EQ(LabelBMFont::Create("1", "fonts/broken.fnt"), nullptr);
  EXPECT_TRUE(LogContains("fonts/broken.fnt"));
  ClearCapturedLog();
  EXPECT_EQ(LabelBMFont::Create("1", "fonts/none.fnt"), nullptr);
  EXPECT_TRUE(LogContains("fonts/none.fnt"));
  // A failed load must leave no entry behind in the cache.
  EXPECT_EQ(LabelBMFont::CachedFontCount(), 0u);
}
