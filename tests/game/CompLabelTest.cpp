// Rich-text labels: layout of segments into lines, pieces and tags, the typewriter, and the
// single-label builders.
#include "CompLabel.h"
#include "FrameTest.h"
#include "engine/Label.h"

namespace {

using pwtest::FrameTest;

RichSegment Text(const std::string& t, std::optional<float> size = std::nullopt) {
  RichSegment s;
  s.Txt = t;
  s.fontSize = size;
  return s;
}
RichSegment Break() {
  RichSegment s;
  s.Cl = 1;
  return s;
}
RichText Table(std::vector<RichSegment> segs, std::optional<float> wrap = 0,
               std::optional<float> size = 30) {
  RichText t;
  t.Context = std::move(segs);
  t.Wrap = wrap;
  t.fontSize = size;
  return t;
}
std::vector<int> Tags(const engine::Node& n) {
  std::vector<int> tags;
  for (const auto& c : n.GetChildren()) tags.push_back(c->GetTag());
  return tags;
}

class CompLabelTest : public FrameTest {};

// Lines, wrap widths and breaks: the piece tags say which line each piece is on.
TEST_F(CompLabelTest, LayoutTable) {
  const std::string seven = "一二三四五六七";  // wide characters: 30 px each at size 30
  struct Case {
    const char* what;
    RichText table;
    std::vector<int> tags;
    engine::Size size;
  } cases[] = {
      {"wrap 100: four per line",
       Table({Text(seven)}, 100),
       {0, 1, 2, 3, 1024, 1025, 1026},
       {120, 60}},
      {"wrap 0: one line", Table({Text(seven)}, 0), {0, 1, 2, 3, 4, 5, 6}, {210, 30}},
      {"no wrap given: one line",
       Table({Text(seven)}, std::nullopt),
       {0, 1, 2, 3, 4, 5, 6},
       {210, 30}},
      {"double break: two lines",
       Table({Text("中"), Break(), Break(), Text("文")}),
       {0, 1024},
       {30, 60}},
      {"break after a wrap adds no line",
       Table({Text("一二三四"), Break(), Text("五")}, 100),
       {0, 1, 2, 3, 1024},
       {120, 60}},
      {"Latin and Chinese: two pieces", Table({Text("a中")}), {0, 1}, {45, 30}},
      {"invalid bytes are skipped", Table({Text("a\xff\x80中\xe4\xb8")}), {0, 1}, {45, 30}},
      {"no Context: empty", RichText{}, {}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto node = CompLabel::CreateWithTable(c.table);
    EXPECT_EQ(Tags(*node), c.tags);
    EXPECT_EQ(node->GetContentSize(), c.size);
    EXPECT_EQ(node->GetAnchorPoint(), engine::Vec2(0.5f, -0.5f));
  }
  // A line feed is a piece of its own and starts no line.
  auto lf = CompLabel::CreateWithTable(Table({Text("a\nb")}));
  EXPECT_EQ(Tags(*lf), (std::vector<int>{0, 1, 2}));
}

// A Latin word or number is kept on one line with its closing marks; Chinese text is cut at any
// character. Wide characters are 30 px, Latin ones 15 px; the lines list each line's text.
TEST_F(CompLabelTest, WordsAndNumbersStayWhole) {
  struct Case {
    const char* what;
    std::vector<RichSegment> segments;
    float wrap;
    std::vector<std::string> lines;
  } cases[] = {
      {"a number the line would cut starts the next line",
       {Text("消耗三200饼干")},
       100,
       {"消耗三", "200饼干"}},
      {"a number that fits stays", {Text("耗200饼干")}, 100, {"耗200饼", "干"}},
      {"its closing mark goes with it", {Text("一二三20，四")}, 100, {"一二三", "20，四"}},
      {"a mark between digits joins them", {Text("一二1.5%三")}, 100, {"一二", "1.5%三"}},
      {"a word across segments", {Text("一二ab"), Text("cd三")}, 100, {"一二", "abcd三"}},
      {"a word wider than the line is cut", {Text("一abcdefghij")}, 100, {"一", "abcdefg", "hij"}},
      {"a word at the line's start is cut only where it must",
       {Text("abcdefgh")},
       100,
       {"abcdefg", "h"}},
      {"a line break ends a word", {Text("一二ab"), Break(), Text("cd")}, 100, {"一二ab", "cd"}},
      {"Chinese text is cut anywhere", {Text("一二三四五")}, 100, {"一二三四", "五"}},
      {"no wrap: one line", {Text("一二三200四五")}, 0, {"一二三200四五"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto node = CompLabel::CreateWithTable(Table(c.segments, c.wrap));
    std::vector<std::string> lines;
    for (const auto& child : node->GetChildren()) {
      const auto line = static_cast<size_t>(child->GetTag() / 1024);
      if (lines.size() <= line) lines.resize(line + 1);
      lines[line] += std::dynamic_pointer_cast<engine::Label>(child)->GetString();
    }
    EXPECT_EQ(lines, c.lines);
  }
}

TEST_F(CompLabelTest, FontSizesColoursAndBottoms) {
  RichText t = Table({Text("A", 20), Text("B", 40), Text("C", 0), Text("D")}, 0, 0);
  RichSegment stroked = Text("E");
  stroked.strokeEnabled = true;
  t.Context->push_back(stroked);
  auto node = CompLabel::CreateWithTable(t);
  auto label = [&](int tag) {
    return std::dynamic_pointer_cast<engine::Label>(node->GetChildByTag(tag));
  };
  ASSERT_EQ(node->GetChildrenCount(), 5u);
  EXPECT_EQ(label(0)->GetFontSize(), 20);
  EXPECT_EQ(label(2)->GetFontSize(), 0);   // a segment's 0 is used as given
  EXPECT_EQ(label(3)->GetFontSize(), 22);  // the table's 0 stands for 22
  EXPECT_EQ(label(0)->GetColor(), kRichTextColour);
  EXPECT_FALSE(label(0)->HasOutline());
  EXPECT_TRUE(label(4)->HasOutline());
  EXPECT_EQ(label(4)->GetOutlineColor(), kStrokeColour);
  // Every label's bottom lies on the line's bottom (-40, the tallest piece).
  EXPECT_FLOAT_EQ(label(0)->GetPositionY(), -40 + 20);
  EXPECT_FLOAT_EQ(label(1)->GetPositionY(), 0);
  EXPECT_FLOAT_EQ(label(1)->GetPositionX(), 10);  // "A" at 20 is 10 wide
}

TEST_F(CompLabelTest, ImagesAdvanceByTheirSizeTimesScaleSquared) {
  RichSegment img;
  img.Spr = "ui/UiKit/placeholder_icon.png";  // 64 x 64
  img.Scale = 0.5f;
  img.OffY = 4;
  auto node = CompLabel::CreateWithTable(Table({img, Text("中")}));
  ASSERT_EQ(node->GetChildrenCount(), 2u);
  auto box = node->GetChildByTag(0);
  EXPECT_EQ(box->GetContentSize(), engine::Size(16, 16));
  EXPECT_FLOAT_EQ(node->GetChildByTag(1)->GetPositionX(), 16);
  // Line height 30 (the character): the box's origin at bottom + box height.
  EXPECT_FLOAT_EQ(box->GetPositionY(), -30 + 16);
  auto sprite = box->GetChildren().at(0);
  EXPECT_FLOAT_EQ(sprite->GetScale(), 0.5f);
  EXPECT_EQ(sprite->GetPosition(), engine::Vec2(8, 4 - 16));
  // A missing image is left out.
  RichSegment missing;
  missing.Spr = "ui/UiKit/nope.png";
  EXPECT_EQ(CompLabel::CreateWithTable(Table({missing}))->GetChildrenCount(), 0u);
}

TEST_F(CompLabelTest, CentredOnItsPositionAndTypewriter) {
  RichText t = Table({Text("一二三四五"), Break(), Text("六七八九十")});
  t.ShowOneByOne = 50;
  auto node = CompLabel::CreateWithTable(t);
  node->SetPosition(300, 200);
  app.Boot()->AddChild(node);
  // The block spans (0, 0) to (W, -H) in the node's space; its centre is on the position.
  const engine::Size size = node->GetContentSize();
  EXPECT_EQ(size, engine::Size(150, 60));
  EXPECT_EQ(node->ConvertToWorldSpace({size.width / 2, -size.height / 2}), engine::Vec2(300, 200));

  auto last = node->GetChildByTag(1024 + 4);  // the tenth piece
  ASSERT_TRUE(last);
  app.Advance(0.44f);
  EXPECT_EQ(last->GetOpacity(), 0);  // starts at 450 ms
  EXPECT_EQ(node->GetChildByTag(0)->GetOpacity(), 255);
  app.Advance(0.06f);
  EXPECT_GT(last->GetOpacity(), 0);
  EXPECT_LT(last->GetOpacity(), 255);
  app.Advance(0.06f);
  EXPECT_EQ(last->GetOpacity(), 255);  // fully visible at 550 ms
}

TEST_F(CompLabelTest, StrokeFontByTableTakesTheFirstTextSegment) {
  RichSegment img;
  img.Spr = "ui/UiKit/placeholder_icon.png";
  RichSegment txt = Text("提示", 26);
  txt.strokeEnabled = true;
  txt.strokeSize = 2;
  txt.fontColor = engine::Color3B(255, 0, 0);
  RichText t = Table({img, txt, Text("later")}, 0, 40);
  auto label = CompLabel::CreateStrokeFontByTable(t);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->GetString(), "提示");
  EXPECT_EQ(label->GetFontSize(), 26);
  EXPECT_EQ(label->GetOutlineSize(), 2);
  EXPECT_EQ(label->GetTextColor(), engine::Color4B(255, 0, 0, 255));
  EXPECT_FALSE(CompLabel::CreateStrokeFontByTable(Table({img})));
  EXPECT_FALSE(CompLabel::CreateStrokeFontByTable(RichText{}));
}

}  // namespace
