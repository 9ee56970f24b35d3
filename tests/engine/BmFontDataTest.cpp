/*
 * Feeds text bitmap-font descriptions to the parser and checks the resulting font data, text
 * measurement and log output. The first three tests share one fixture file, loaded as a string and
 * parsed again for each test, while the last two build their input inline so that broken records
 * can be placed exactly. Log checks depend on a fixed order: capture is switched on, old messages
 * are cleared, the code under test runs, and then the captured text is searched.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/BmFontData.h"
#include "engine/Log.h"

namespace {

// Binary mode keeps the CR of each CRLF on platforms that translate line ends, so the parser sees
// it. A file that cannot be opened gives an empty string, which the parser rejects.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The font name comes from the second argument, not from the path. The check is EXPECT because
// gtest's ASSERT macros cannot be used in a function that returns a value; on failure an empty
// font is returned, so nothing dereferences an empty result.
engine::BmFontData LoadFixture() {
  auto font = engine::ParseBmFont(ReadText(PW_TEST_DATA "/readers/font.fnt"), "pine.fnt");
  EXPECT_TRUE(font);
  return font ? *font : engine::BmFontData{};
}

}  // namespace

TEST(BmFontData, ReadsHeaderPagesCharsAndKerningFromACrlfFile) {
  const engine::BmFontData font = LoadFixture();
  EXPECT_EQ(font.name, "pine.fnt");
  EXPECT_EQ(font.size, 24);  // written as -24
  EXPECT_EQ(font.lineHeight, 28);
  EXPECT_EQ(font.base, 22);
  EXPECT_EQ(font.scaleW, 256);
  EXPECT_EQ(font.scaleH, 128);
  ASSERT_EQ(font.pages.size(), 1u);
  EXPECT_EQ(font.pages[0], "pine sans_0.png");  // quoted value with a space
  EXPECT_EQ(font.chars.size(), 5u);
  const engine::BmChar* v = font.Find('V');
  // Find returns null for an absent character, so this must stop the test before the fields are
  // read.
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->x, 30);
  EXPECT_EQ(v->y, 0);
  EXPECT_EQ(v->w, 16);
  EXPECT_EQ(v->h, 18);
  EXPECT_EQ(v->xoffset, -1);
  EXPECT_EQ(v->yoffset, 4);
  EXPECT_EQ(v->xadvance, 14);
  EXPECT_EQ(v->page, 0);
  ASSERT_NE(font.Find(0x4E2D), nullptr);
  EXPECT_EQ(font.Find(0x4E2D)->xadvance, 24);
  // Kerning depends on the order of the pair, and a pair without a record gives 0.
  EXPECT_EQ(font.Kerning('A', 'V'), -2);
  EXPECT_EQ(font.Kerning('V', 'A'), -3);
  EXPECT_EQ(font.Kerning('A', 'A'), 0);
}

TEST(BmFontData, MeasureSumsAdvancesWithKerningPerLine) {
  const engine::BmFontData font = LoadFixture();
  struct Case {
    const char* text;
    float w, h;
  };
  // Width is that of the widest line and height is 28 per line, so even an empty string is one
  // line high. The three-byte sequence is U+4E2D, giving 24 + 15 = 39. Its literal is split before
  // the A because A is a hex digit and would otherwise be read as part of the last escape.
  const Case cases[] = {
      {"", 0, 0},
      {"A", 15, 28},
      {"AV", 15 + 14 - 2, 28},
      {"AVA", 15 + 14 + 15 - 2 - 3, 28},
      {"A V", 15 + 7 + 14, 28},  // no kerning across the space
      {"i\nAVA\ni", 39, 84},     // widest line
      {"AV\n", 27, 56},          // a trailing newline opens an empty line
      {"A\r\nV", 15, 56},        // '\r' is ignored
      {"\xE4\xB8\xAD"
       "A",
       39, 28},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(font.Measure(c.text), engine::Size(c.w, c.h)) << c.text;
  }
}

TEST(BmFontData, MissingCharsMeasureZeroAndAreLoggedOncePerFont) {
  engine::SetLogCapture(true);
  engine::ClearCapturedLog();
  const engine::BmFontData font = LoadFixture();
  // Drops whatever loading logged, so that the count below covers measuring alone.
  engine::ClearCapturedLog();
  // 'Z' and U+00E9 are not in the font; kerning does not bridge a missing char.
  EXPECT_EQ(font.Measure("AZV"), engine::Size(29, 28));
  // Four missing characters, but only two distinct ones. Z was already reported by the previous
  // call, so this adds just the entry for U+00E9, making two in total.
  EXPECT_EQ(font.Measure("ZZ\xC3\xA9Z"), engine::Size(0, 28));
  EXPECT_EQ(font.Measure("Z"), engine::Size(0, 28));
  ASSERT_EQ(engine::CapturedLog().size(), 2u);
  EXPECT_TRUE(engine::LogContains("pine.fnt"));
  EXPECT_TRUE(engine::LogContains("U+005A"));
  EXPECT_TRUE(engine::LogContains("U+00E9"));
  // Another font reports again.
  const engine::BmFontData other = LoadFixture();
  engine::ClearCapturedLog();
  other.Measure("Z");
  EXPECT_EQ(engine::CapturedLog().size(), 1u);
  engine::SetLogCapture(false);
}

TEST(BmFontData, ToleratesUnknownKeysAndSkipsBadCharLines) {
  const std::string text =
      "info face=x size=10 foo=\"a b\" bar\n"
      "common lineHeight=12 base=10 pages=2 extra=1\n"
      "page id=0 file=\"a.png\"\n"
      "page id=1 file=b.png\n"
      "mystery tag=1\n"
      "char id=65 x=1 y=2 width=3 height=4 xoffset=0 yoffset=0 xadvance=5 page=1 chnl=15 new=9\n"
      "char id=66 x=1 y=2 width=-3 height=4 xadvance=5 page=0\n"
      "char id=67 x=one xadvance=5\n"
      "char id=1114112 xadvance=5\n"
      "char id=68 xadvance=6 page=7\n"
      "char x=0 xadvance=6\n"
      "kerning first=65 second=65 amount=x\n";
  engine::SetLogCapture(true);
  engine::ClearCapturedLog();
  auto font = engine::ParseBmFont(text, "mixed.fnt");
  ASSERT_TRUE(font);
  EXPECT_EQ(font->chars.size(), 1u);
  ASSERT_NE(font->Find('A'), nullptr);
  EXPECT_EQ(font->Find('A')->page, 1);
  EXPECT_EQ(font->pages, (std::vector<std::string>{"a.png", "b.png"}));
  EXPECT_TRUE(font->kerning.empty());
  EXPECT_TRUE(engine::LogContains("skipped 4 bad char record(s), the first at line 7"));
  EXPECT_TRUE(engine::LogContains("skipped 1 char record(s) on pages"));
  engine::SetLogCapture(false);
}

TEST(BmFontData, RejectsFilesWithoutCommonOrCharsWithALogLine) {
  struct Case {
    const char* what;
    std::string text;
    const char* log;
  };
  const std::string page = "page id=0 file=a.png\n";
  const std::string ch = "char id=65 width=1 height=1 xadvance=4 page=0\n";
  // The binary case passes its length explicitly; without it the string would end at the first
  // zero byte, after five characters. The "no page" case fails because its char refers to page 0,
  // which does not exist, leaving nothing usable.
  const std::vector<Case> cases = {
      {"empty", "", "no 'common' line"},
      {"binary", std::string("BMF\3\1\0\0\0", 8), "no 'common' line"},
      {"no common", page + ch, "no 'common' line"},
      {"zero line height", "common lineHeight=0\n" + page + ch, "lineHeight 0"},
      {"bad line height", "common lineHeight=abc\n" + page + ch, "bad value for 'lineHeight'"},
      {"no chars", "common lineHeight=10\n" + page, "no usable char"},
      {"only bad chars", "common lineHeight=10\n" + page + "char id=-1 xadvance=3\n",
       "no usable char"},
      {"no page", "common lineHeight=10\n" + ch, "no usable char"},
      {"bad page id", "common lineHeight=10\npage id=99999 file=a.png\n" + ch, "bad page id"},
  };
  engine::SetLogCapture(true);
  for (const Case& c : cases) {
    // Clearing per case keeps a message from an earlier case from satisfying the checks of a later
    // one.
    engine::ClearCapturedLog();
    EXPECT_FALSE(engine::ParseBmFont(c.text, "bad.fnt")) << c.what;
    EXPECT_TRUE(engine::LogContains("bad.fnt")) << c.what;
    EXPECT_TRUE(engine::LogContains(c.log)) << c.what;
  }
  engine::SetLogCapture(false);
}
