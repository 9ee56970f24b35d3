/*
 * Runs MeasureText over a table of texts and compares the size and the split into lines. The
 * expected widths come from a fixed rule that needs no font: a CJK character is as wide as the
 * font size and an ASCII one half of it.
 */
#include <gtest/gtest.h>

#include "engine/TextMetrics.h"

using namespace engine;

TEST(TextMetrics, TableOfLayouts) {
  // A wrap of 0 means no limit. Each line adds the font size to the height, so "ab\n" at size 10
  // is 20 high with its empty second line. An outline of 2 adds 4 to each dimension, which turns
  // 10 x 10 into 14 x 14.
  struct Case {
    const char* what;
    const char* text;
    float size, wrap, outline;
    Size expect;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"empty", "", 20, 0, 0, {0, 0}, {}},
      {"ascii", "abcd", 20, 0, 0, {40, 20}, {"abcd"}},
      {"cjk", "小熊饼干", 20, 0, 0, {80, 20}, {"小熊饼干"}},
      {"mixed", "×3饼", 20, 0, 0, {40, 20}, {"×3饼"}},
      {"newline", "ab\ncdef", 10, 0, 0, {20, 20}, {"ab", "cdef"}},
      {"trailing newline", "ab\n", 10, 0, 0, {10, 20}, {"ab", ""}},
      {"wrap cjk anywhere", "一二三四五", 20, 60, 0, {60, 40}, {"一二三", "四五"}},
      {"wrap at the space", "aa bbb", 10, 20, 0, {15, 20}, {"aa", "bbb"}},
      {"word longer than the line", "abcdefgh", 10, 20, 0, {20, 20}, {"abcd", "efgh"}},
      {"outline", "ab", 10, 0, 2, {14, 14}, {"ab"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextLayout l = MeasureText(c.text, c.size, c.wrap, c.outline);
    EXPECT_FLOAT_EQ(l.size.width, c.expect.width);
    EXPECT_FLOAT_EQ(l.size.height, c.expect.height);
    EXPECT_EQ(l.lines, c.lines);
  }
}
