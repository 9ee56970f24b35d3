// Deterministic text metrics for system-font text, the same headless and in a window (the renderer
// scales glyphs to fit these boxes), so layout never depends on which fonts a machine has:
// - a wide glyph (CJK ideographs and punctuation, full-width forms, kana, hangul) is `fontSize`
//   wide, every other code point `fontSize / 2`;
// - a line is `fontSize` tall; '\n' starts a new line ('\r' is ignored);
// - with a wrap width above 0, a line breaks before the glyph that would make it wider than the
//   wrap width: at the last space of the line when the glyph is part of a run of non-wide text
//   (the space is dropped), anywhere otherwise; a line always holds at least one glyph;
// - an outline adds its size on each side of the block.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Geometry.h"

namespace engine {

struct TextLayout {
  Size size;                       // the block: widest line x (lines x fontSize), plus outline
  std::vector<std::string> lines;  // UTF-8 text of each line after wrapping
  std::vector<float> lineWidths;
};

float GlyphAdvance(char32_t cp, float fontSize);
TextLayout MeasureText(std::string_view utf8, float fontSize, float wrapWidth = 0,
                       float outline = 0);

}  // namespace engine
