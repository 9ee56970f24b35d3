/*
 * Pins down UTF-8 handling from four sides: bytes to code points, code points to bytes, display
 * width, and slicing by code point. The tests share no state and run in any order. The round trip
 * feeds encoder output to the decoder, so a failure there may come from either one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Utf8.h"

using engine::DecodeUtf8;
using engine::EncodeUtf8;
using engine::Utf8Length;
using engine::Utf8Substr;

namespace {
constexpr char32_t R = engine::kReplacementChar;
}

// A cut-off but so far valid start counts once: E4 B8 gives one R. C0 can't start a sequence and
// E0 can't be followed by 80, so there each byte gives its own R.
TEST(Utf8, DecodesWellFormedAndReplacesEachBadRunOnce) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<char32_t> cps;
  };
  const std::vector<Case> cases = {
      {"ascii", "Ab1", {'A', 'b', '1'}},
      {"two bytes", "\xC3\xA9", {0xE9}},
      {"three bytes", "\xE4\xB8\xAD", {0x4E2D}},
      {"four bytes", "\xF0\x9F\x8C\xB2", {0x1F332}},
      {"highest", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
      {"stray continuation", "a\x80z", {'a', R, 'z'}},
      {"truncated at end", "a\xE4\xB8", {'a', R}},
      {"truncated before ascii", "\xE4\xB8z", {R, 'z'}},
      {"overlong two bytes", "\xC0\x80", {R, R}},
      {"overlong three bytes", "\xE0\x80\x80", {R, R, R}},
      {"surrogate", "\xED\xA0\x80", {R, R, R}},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
      {"invalid lead", "\xFF\xFEx", {R, R, 'x'}},
      {"good after bad", "\x80\xE4\xB8\xAD", {R, 0x4E2D}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeUtf8(c.bytes), c.cps) << c.what;
    // The length counts replacements too: the three bytes of "truncated at end" give 2.
    EXPECT_EQ(Utf8Length(c.bytes), c.cps.size()) << c.what;
  }
}

TEST(Utf8, EncodeRoundTripsAndReplacesInvalidValues) {
  // Both sides of each change in encoded length, such as 0x7FF (two bytes) and 0x800 (three).
  for (char32_t cp : {char32_t{0}, char32_t{'A'}, char32_t{0x7F}, char32_t{0x80}, char32_t{0x7FF},
                      char32_t{0x800}, char32_t{0xFFFF}, char32_t{0x10000}, char32_t{0x10FFFF}}) {
    const std::string bytes = EncodeUtf8(cp);
    EXPECT_EQ(DecodeUtf8(bytes), std::vector<char32_t>{cp})
        << std::hex << static_cast<uint32_t>(cp);
  }
  EXPECT_EQ(EncodeUtf8(0x4E2D), "\xE4\xB8\xAD");
  EXPECT_EQ(EncodeUtf8(0xD800), "\xEF\xBF\xBD");
  EXPECT_EQ(EncodeUtf8(0x110000), "\xEF\xBF\xBD");
}

TEST(Utf8, WideCharsAreTheFullEmOnes) {
  struct Case {
    char32_t cp;
    bool wide;
  };
  // Ranges are probed at their edges: 0xD7A3 is wide, 0xD7A4 is not.
  const Case cases[] = {
      {'A', false},     {0xE9, false},   {0x1100, true},  {0x1160, false}, {0x3000, true},
      {0x3001, true},   {0x3042, true},  {0x30AB, true},  {0x4E00, true},  {0x4E2D, true},
      {0x9FFF, true},   {0xAC00, true},  {0xD7A3, true},  {0xD7A4, false}, {0xFF01, true},
      {0xFF21, true},   {0xFF61, false}, {0xFF9F, false}, {0xFFE5, true},  {0x20000, true},
      {0x1F332, false}, {0x2E7F, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine::IsWideChar(c.cp), c.wide) << std::hex << static_cast<uint32_t>(c.cp);
}

TEST(Utf8, SubstrCountsCodePointsAndKeepsBytes) {
  // The literal is split because \x takes in every following hex digit, and "b" and "c" are such
  // digits.
  const std::string s =
      "a\xE4\xB8\xAD"
      "b\xF0\x9F\x8C\xB2"
      "c";  // a 中 b 🌲 c
  EXPECT_EQ(Utf8Substr(s, 0, 2), "a\xE4\xB8\xAD");
  EXPECT_EQ(Utf8Substr(s, 1, 1), "\xE4\xB8\xAD");
  EXPECT_EQ(Utf8Substr(s, 3),
            "\xF0\x9F\x8C\xB2"
            "c");
  EXPECT_EQ(Utf8Substr(s, 4, 100), "c");
  // Five code points, so index 5 is the end; starting there or beyond yields an empty string.
  EXPECT_EQ(Utf8Substr(s, 5, 1), "");
  EXPECT_EQ(Utf8Substr(s, 99, 1), "");
  EXPECT_EQ(Utf8Substr(s, 2, 0), "");
  // A bad byte is one code point, copied as it is.
  EXPECT_EQ(Utf8Substr("x\x80yz", 1, 2), "\x80y");
}
