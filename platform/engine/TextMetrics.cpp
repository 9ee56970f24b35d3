/*
 * Splits UTF-8 text into lines and measures them with a fixed width per code point. MeasureText
 * collects code points in a pending line with a running width, and flushes it at a newline or when
 * the next glyph would not fit. Line and width must change together, or later breaks land wrongly.
 */
#include "engine/TextMetrics.h"

#include <algorithm>

#include "engine/Utf8.h"

namespace engine {

float GlyphAdvance(char32_t cp, float fontSize) { return IsWideChar(cp) ? fontSize : fontSize / 2; }

TextLayout MeasureText(std::string_view utf8, float fontSize, float wrapWidth, float outline) {
  TextLayout out;
  std::vector<char32_t> cps = DecodeUtf8(utf8);
  std::u32string line;
  float width = 0;
  // Empties the line but not the running width, which the caller must reset.
  auto flush = [&](std::u32string& l, float w) {
    std::string s;
    for (char32_t c : l) s += EncodeUtf8(c);
    out.lines.push_back(std::move(s));
    out.lineWidths.push_back(w);
    l.clear();
  };
  auto widthOf = [&](const std::u32string& l) {
    float w = 0;
    for (char32_t c : l) w += GlyphAdvance(c, fontSize);
    return w;
  };
  for (char32_t cp : cps) {
    if (cp == U'\r') continue;
    if (cp == U'\n') {
      flush(line, width);
      width = 0;
      continue;
    }
    float adv = GlyphAdvance(cp, fontSize);
    if (wrapWidth > 0 && !line.empty() && width + adv > wrapWidth + 1e-4f) {
      if (cp == U' ') {  // a space at the break is dropped
        flush(line, width);
        width = 0;
        continue;
      }
      size_t space = line.find_last_of(U' ');
      // At size 10 and wrap width 25, "ab cde" overflows at "e": "ab" is flushed and "cd" moves
      // down before "e" joins it. A space at index 0 does not count, as it would leave an empty
      // line.
      bool wordBreak = !IsWideChar(cp) && space != std::u32string::npos && space > 0;
      if (wordBreak) {
        // Keep the word together: it moves to the next line, the space goes.
        std::u32string rest = line.substr(space + 1);
        line.resize(space);
        flush(line, widthOf(line));
        line = rest;
        width = widthOf(line);
      } else {
        flush(line, width);
        width = 0;
      }
    }
    line.push_back(cp);
    width += adv;
  }
  // "a\n" therefore gives two lines, the second empty.
  if (!line.empty() || out.lines.empty() || !cps.empty()) flush(line, width);
  if (cps.empty()) {
    out.lines.clear();
    out.lineWidths.clear();
  }
  float widest = 0;
  for (float w : out.lineWidths) widest = std::max(widest, w);
  float height = static_cast<float>(out.lines.size()) * fontSize;
  out.size = Size(widest + 2 * outline, height + (out.lines.empty() ? 0 : 2 * outline));
  return out;
}

}  // namespace engine
