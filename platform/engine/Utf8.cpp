#include "engine/Utf8.h"

#include <cstdint>

namespace engine {
namespace {

// Decodes the code point at `pos`, stores it in `out` and returns the position after it.
// A bad sequence consumes its maximal well-formed prefix (at least one byte) and gives U+FFFD.
size_t DecodeOne(std::string_view s, size_t pos, char32_t& out) {
  const auto b0 = static_cast<uint8_t>(s[pos]);
  if (b0 < 0x80) {
    out = b0;
    return pos + 1;
  }
  int extra = 0;
  char32_t cp = 0;
  uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the first continuation byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    extra = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;  // overlong
    if (b0 == 0xED) hi = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    extra = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;  // overlong
    if (b0 == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    out = kReplacementChar;
    return pos + 1;
  }
  size_t p = pos + 1;
  for (int i = 0; i < extra; ++i, ++p) {
    if (p >= s.size()) {
      out = kReplacementChar;
      return p;
    }
    const auto b = static_cast<uint8_t>(s[p]);
    const uint8_t min = i == 0 ? lo : 0x80;
    const uint8_t max = i == 0 ? hi : 0xBF;
    if (b < min || b > max) {
      out = kReplacementChar;
      return p;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  out = cp;
  return p;
}

}  // namespace

std::vector<char32_t> DecodeUtf8(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    char32_t cp;
    pos = DecodeOne(text, pos, cp);
    out.push_back(cp);
  }
  return out;
}

std::string EncodeUtf8(char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementChar;
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

size_t Utf8Length(std::string_view text) {
  size_t n = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    char32_t cp;
    pos = DecodeOne(text, pos, cp);
    ++n;
  }
  return n;
}

bool IsWideChar(char32_t cp) {
  struct Range {
    char32_t first, last;
  };
  static constexpr Range kWide[] = {
      {0x1100, 0x115F},    // hangul jamo, leading consonants
      {0x2E80, 0x2FDF},    // CJK radicals, Kangxi radicals
      {0x2FF0, 0x2FFF},    // ideographic description characters
      {0x3000, 0x303F},    // CJK symbols and punctuation
      {0x3040, 0x309F},    // hiragana
      {0x30A0, 0x30FF},    // katakana
      {0x3100, 0x312F},    // bopomofo
      {0x3130, 0x318F},    // hangul compatibility jamo
      {0x3190, 0x31FF},    // kanbun, bopomofo extended, CJK strokes, katakana extensions
      {0x3200, 0x33FF},    // enclosed CJK letters, CJK compatibility
      {0x3400, 0x4DBF},    // CJK ideographs extension A
      {0x4E00, 0x9FFF},    // CJK unified ideographs
      {0xA960, 0xA97F},    // hangul jamo extended A
      {0xAC00, 0xD7A3},    // hangul syllables
      {0xF900, 0xFAFF},    // CJK compatibility ideographs
      {0xFE30, 0xFE4F},    // CJK compatibility forms
      {0xFF00, 0xFF60},    // full-width ASCII and punctuation
      {0xFFE0, 0xFFE6},    // full-width signs
      {0x20000, 0x2FFFD},  // CJK ideographs, supplementary plane
      {0x30000, 0x3FFFD},  // CJK ideographs, tertiary plane
  };
  for (const Range& r : kWide) {
    if (cp < r.first) return false;  // ranges are sorted
    if (cp <= r.last) return true;
  }
  return false;
}

std::string Utf8Substr(std::string_view text, size_t firstCodePoint, size_t count) {
  size_t pos = 0;
  char32_t cp;
  for (size_t i = 0; i < firstCodePoint && pos < text.size(); ++i) pos = DecodeOne(text, pos, cp);
  const size_t begin = pos;
  for (size_t i = 0; i < count && pos < text.size(); ++i) pos = DecodeOne(text, pos, cp);
  return std::string(text.substr(begin, pos - begin));
}

}  // namespace engine
