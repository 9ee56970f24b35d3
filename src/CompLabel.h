// Rich-text labels. A rich-text table is a list of segments (text runs with their own font
// values, images, line breaks) with defaults for the whole table, a wrap width and an optional
// typewriter step. CompLabel::CreateWithTable lays a table out into one node whose position is
// the centre of the laid-out block; CreateStrokeFont makes one plain or outlined label and
// CreateStrokeFontByTable one label from the first text segment of a table.
//
// Layout, in the node's space (x to the right from 0, lines downwards from y = 0):
// - text is cut into UTF-8 characters (a lead byte 0x00..0x7F, or 0xC2..0xF4 with its
//   continuation bytes; every other byte, and a lead without all its continuation bytes, is
//   skipped); each character is one label anchored at its top-left corner. A line feed is a
//   character like any other and breaks no line;
// - an image at scale s is a box of w*s*s by h*s*s (origin at its bottom-left corner) holding the
//   sprite at scale s, centred across the box with its top edge OffY above the box's origin;
// - a piece is placed at the pen; when Wrap > 0 and the pen has reached Wrap, the line ends after
//   that piece; a line break ends the line. A Latin word or number (ASCII letters and digits,
//   with the marks . , : ' - between two of them, and the closing marks right after it, such as
//   "200，" or "1.5%") is kept whole: when the line would end inside it and it does not start
//   the line, the line ends before it. A word wider than a whole line is cut like other text. A
//   line without pieces has height 0, so breaks in a row add no empty line. When a line ends every
//   label's bottom is put on the line's bottom and every box's origin at (line bottom + box
//   height);
// - pieces take the tag line * 1024 + their index in the line (both from 0);
// - with ShowOneByOne d (ms) piece k (in layout order, images included) starts transparent and
//   fades in over 0.1 s after k * d ms.
// Afterwards the node's content size is the block's size and its anchor (0.5, -0.5), so its
// position is the block's centre.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Label.h"
#include "engine/Node.h"

// Default text colour of rich text and of CreateStrokeFont.
inline constexpr engine::Color3B kRichTextColour{90, 56, 7};
// Default outline colour.
inline constexpr engine::Color3B kStrokeColour{91, 56, 7};
// Font size of a table without one (or with 0).
inline constexpr float kRichTextFontSize = 22;

// One segment of a rich-text table. A segment may be text, an image and a line break at once;
// they are taken in that order. Absent values take the table's.
struct RichSegment {
  std::optional<std::string> Txt{};  // "" or absent: no text
  std::optional<float> fontSize{};   // used as given, 0 included
  std::optional<engine::Color3B> fontColor{};
  std::optional<bool> strokeEnabled{};
  std::optional<std::string> FontType{};         // a bitmap font file
  std::optional<float> Scale{};                  // images and bitmap-font text
  std::optional<float> strokeSize{};             // segment only; default 1
  std::optional<engine::Color3B> strokeColor{};  // segment only; default (91, 56, 7)
  std::optional<std::string> Spr{};              // "" or absent: no image
  std::optional<float> OffY{};                   // default 0
  int Cl = 0;                                    // 1: a line break
};

// A rich-text table.
struct RichText {
  std::optional<std::vector<RichSegment>> Context;  // absent: an empty node
  std::optional<float> Wrap;                        // > 0 wraps; absent, 0 or less never
  std::optional<float> fontSize;                    // absent or 0: 22
  std::optional<engine::Color3B> fontColor;         // default (90, 56, 7)
  std::optional<bool> strokeEnabled;                // default off
  std::optional<float> Scale;                       // default 1
  std::optional<std::string> FontType;              // default the system font
  std::optional<float> ShowOneByOne;                // ms; absent or 0: all at once
  // Read by message boxes only: closing the box does not resume the battle.
  std::optional<bool> NoResverPause;
};

// A text segment of its own size and colour.
RichSegment RichTextSegment(const std::string& text, float size, engine::Color3B colour);

// `segment` drawn with a 2 px outline of `outline`.
RichSegment RichTextOutlined(RichSegment segment, engine::Color3B outline);
// A segment that only breaks the line.
RichSegment RichTextLineBreak();
// A table of the one segment.
RichText RichTextOfSegment(RichSegment segment, std::optional<float> wrap = std::nullopt);

// A table of one text segment (the common case).
RichText RichTextOf(const std::string& text, std::optional<float> fontSize = std::nullopt,
                    std::optional<float> wrap = std::nullopt);

class CompLabel;
using CompLabelPtr = std::shared_ptr<CompLabel>;

class CompLabel : public engine::Node {
 public:
  const char* TypeName() const override { return "CompLabel"; }

  // A node laid out from `table` at once (never null).
  static CompLabelPtr CreateWithTable(const RichText& table);
  // One label. With `stroke` an outlined label from Util::createWithFontDefinition; otherwise a
  // system-font label of `size` tinted with `colour`.
  static engine::LabelPtr CreateStrokeFont(const std::string& text, float size,
                                           engine::Color3B colour = kRichTextColour,
                                           bool stroke = false, float strokeSize = 1,
                                           engine::Color3B strokeColour = kStrokeColour);
  // CreateStrokeFont of the first segment that has a Txt ("" counts), with that segment's own
  // fontSize, fontColor, strokeEnabled, strokeSize and strokeColor (the table's defaults and
  // Wrap are not used); nothing when no segment has Txt.
  static engine::LabelPtr CreateStrokeFontByTable(const RichText& table);

  // The table the node was made from.
  RichText m_Data;

 private:
  void Layout();
};

// The UTF-8 characters of `text` as the layout cuts them.
std::vector<std::string> CompLabel_SplitUtf8(const std::string& text);
