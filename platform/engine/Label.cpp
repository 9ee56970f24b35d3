/*
 * Keeps a text label's box in step with its text and turns the label into one canvas call. Changes
 * that affect measurement end in Relayout, which measures the text again and sets the node's
 * content size. Font name and alignment are only stored, since the measurement does not take them.
 * Draw then copies the stored state and the current box into a TextDraw.
 */
#include "engine/Label.h"

#include <cmath>

#include "engine/Log.h"

namespace engine {
namespace {
// Sizes must be finite and not negative; anything else reads as 0 with a log line.
float CheckedLength(float v, const char* what) {
  if (std::isfinite(v) && v >= 0) return v;
  Log("Label: bad %s %g, using 0", what, v);
  return 0;
}
}  // namespace

Label::Label() { SetAnchorPoint({0.5f, 0.5f}); }

LabelPtr Label::Create(const std::string& text, const std::string& fontName, float fontSize,
                       Size dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
  auto label = Make<Label>();
  label->text_ = text;
  label->fontName_ = fontName;
  label->fontSize_ = CheckedLength(fontSize, "font size");
  label->dimensions_ =
      Size(CheckedLength(dimensions.width, "width"), CheckedLength(dimensions.height, "height"));
  label->hAlign_ = hAlign;
  label->vAlign_ = vAlign;
  // The fields are set directly, not through the setters, so the text is measured once, after they
  // are all in place.
  label->Relayout();
  return label;
}

void Label::SetString(const std::string& text) {
  // Setting the same text again costs no new measurement.
  if (text == text_) return;
  text_ = text;
  Relayout();
}

void Label::SetFontName(const std::string& name) { fontName_ = name; }

void Label::SetFontSize(float size) {
  fontSize_ = CheckedLength(size, "font size");
  Relayout();
}

void Label::SetDimensions(Size d) {
  dimensions_ = Size(CheckedLength(d.width, "width"), CheckedLength(d.height, "height"));
  Relayout();
}

void Label::SetAlignment(TextHAlignment h) { hAlign_ = h; }

void Label::SetAlignment(TextHAlignment h, TextVAlignment v) {
  hAlign_ = h;
  vAlign_ = v;
}

void Label::EnableOutline(Color3B color, float size) {
  outlineColor_ = color;
  outlineSize_ = CheckedLength(size, "outline size");
  Relayout();
}

void Label::DisableOutline() {
  outlineSize_ = 0;
  Relayout();
}

void Label::Relayout() {
  // The wrap width is the requested width, with 0 meaning no box. layout_ keeps the measured block
  // even where the box below differs.
  layout_ = MeasureText(text_, fontSize_, dimensions_.width, outlineSize_);
  Size s = layout_.size;
  // Each side is overridden on its own: dimensions {100, 0} give a box 100 wide and as tall as the
  // wrapped text.
  if (dimensions_.width > 0) s.width = dimensions_.width;
  if (dimensions_.height > 0) s.height = dimensions_.height;
  SetContentSize(s);
}

void Label::Draw(Canvas& canvas, const Transform& world, uint8_t opacity, Color3B color) const {
  if (text_.empty()) return;
  TextDraw d;
  d.text = text_;
  d.font = fontName_;
  d.fontSize = fontSize_;
  d.bitmapFont = false;
  d.box = GetContentSize();
  d.world = world;
  // The product is computed as int, so it can't wrap before the division, which rounds down: 128 *
  // 128 / 255 gives 64, and 255 keeps the other factor unchanged.
  d.color = Color3B(static_cast<uint8_t>(textColor_.r * color.r / 255),
                    static_cast<uint8_t>(textColor_.g * color.g / 255),
                    static_cast<uint8_t>(textColor_.b * color.b / 255));
  d.opacity = static_cast<uint8_t>(textColor_.a * opacity / 255);
  d.hAlign = static_cast<int>(hAlign_);
  d.vAlign = static_cast<int>(vAlign_);
  d.wrapWidth = dimensions_.width;
  d.outlineSize = outlineSize_;
  d.outlineColor = outlineColor_;
  canvas.DrawText(d);
}

}  // namespace engine
