#include <gtest/gtest.h>

#include <string_view>

#include "engine/Strings.h"

namespace {

// One idea of white space for every reader: the six ASCII characters, nothing beyond ASCII (a
// full-width space or a no-break space is text).
TEST(Strings, TrimTakesAsciiWhiteSpaceOffBothEndsOnly) {
  struct Case {
    std::string_view in, out;
  };
  for (const Case& c :
       {Case{"", ""}, Case{" \t\n\v\f\r", ""}, Case{"\r\n 12 \t", "12"}, Case{"a b", "a b"},
        Case{"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"}, Case{"\xE3\x80\x80x", "\xE3\x80\x80x"}}) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(engine::Trim(c.in), c.out);
  }
  static_assert(engine::IsSpace('\v') && !engine::IsSpace('\0') && !engine::IsSpace('x'));
}

}  // namespace
