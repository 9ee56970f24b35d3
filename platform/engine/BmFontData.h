// Bitmap fonts in the text form of the AngelCode BMFont ".fnt" format: one record per line, a
// tag followed by key=value pairs ("info", "common", "page", "chars", "char", "kerning").
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/Geometry.h"

namespace engine {

// One glyph: its rectangle on page `page` (pixels, y down from the page's top-left corner), the
// offset of that rectangle from the pen position, and how far the pen moves after it.
struct BmChar {
  int x = 0, y = 0, w = 0, h = 0;
  int xoffset = 0, yoffset = 0, xadvance = 0;
  int page = 0;
};

struct BmFontData {
  std::string name;  // the name given to ParseBmFont, used in log lines
  int size = 0;      // nominal size from the "info" line (always >= 0)
  int lineHeight = 0;
  int base = 0;
  int scaleW = 0, scaleH = 0;      // size of a page in pixels, 0 when the file does not say
  std::vector<std::string> pages;  // page files by page id
  std::unordered_map<char32_t, BmChar> chars;
  std::map<std::pair<char32_t, char32_t>, int> kerning;

  const BmChar* Find(char32_t cp) const;
  // Extra advance between `first` and a following `second` (0 when the pair has none).
  int Kerning(char32_t first, char32_t second) const;

  // Size of `utf8` set in this font: each line is the sum of its glyphs' xadvance plus the
  // kerning between neighbours; lines split on '\n' ('\r' is ignored). The width is the widest
  // line, the height lineHeight times the number of lines; the empty text measures 0 x 0.
  // A character the font lacks counts as zero width and is logged the first time it is met.
  Size Measure(std::string_view utf8) const;

  // Characters already reported missing by Measure.
  mutable std::unordered_set<char32_t> reportedMissing;
};

// Parses the text of a .fnt file. Unknown tags and keys are ignored, values may be quoted, lines
// may end in CRLF. A file without a "common" line (with lineHeight > 0) or without any usable
// char is logged with `name` and gives nothing. Char lines with bad values (negative size, id
// outside Unicode, page not declared by a "page" line) are skipped and reported in one log line.
std::optional<BmFontData> ParseBmFont(std::string_view text, const std::string& name);

}  // namespace engine
