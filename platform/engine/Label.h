// Text in a system font. The label's size comes from the engine's own text metrics
// (engine/TextMetrics.h), never from the fonts of the machine, so layout is the same headless and
// in a window:
// - without dimensions the label is as large as its text block (outline included);
// - with a dimensions width above 0 the text wraps at that width and the label is that wide;
// - with a dimensions height above 0 the label is that tall, else as tall as the (wrapped) text.
// The text is placed inside the label's box by its horizontal and vertical alignment. The label
// is anchored at its centre.
//
// The text colour (with its alpha) multiplies with the node's colour and opacity, so SetColor
// tints a label as it tints any node.
#pragma once

#include <memory>
#include <string>

#include "engine/Canvas.h"
#include "engine/Node.h"
#include "engine/TextMetrics.h"

namespace engine {

enum class TextHAlignment { Left = 0, Center = 1, Right = 2 };
enum class TextVAlignment { Top = 0, Center = 1, Bottom = 2 };

class Label;
using LabelPtr = std::shared_ptr<Label>;

class Label : public Node {
 public:
  Label();
  const char* TypeName() const override { return "Label"; }

  static LabelPtr Create(const std::string& text, const std::string& fontName, float fontSize,
                         Size dimensions = {}, TextHAlignment hAlign = TextHAlignment::Left,
                         TextVAlignment vAlign = TextVAlignment::Top);

  void SetString(const std::string& text);
  const std::string& GetString() const { return text_; }
  void SetFontName(const std::string& name);
  const std::string& GetFontName() const { return fontName_; }
  // A negative or non-finite size is logged and read as 0.
  void SetFontSize(float size);
  float GetFontSize() const { return fontSize_; }
  // {0, 0}: no box, the label fits its text.
  void SetDimensions(Size dimensions);
  Size GetDimensions() const { return dimensions_; }
  void SetAlignment(TextHAlignment h);
  void SetAlignment(TextHAlignment h, TextVAlignment v);
  TextHAlignment GetHorizontalAlignment() const { return hAlign_; }
  TextVAlignment GetVerticalAlignment() const { return vAlign_; }

  void SetTextColor(Color4B color) { textColor_ = color; }
  Color4B GetTextColor() const { return textColor_; }

  // An outline of `size` points around every glyph.
  void EnableOutline(Color3B color, float size);
  void DisableOutline();
  bool HasOutline() const { return outlineSize_ > 0; }
  float GetOutlineSize() const { return outlineSize_; }
  Color3B GetOutlineColor() const { return outlineColor_; }

  // The wrapped lines and the text block as measured.
  const TextLayout& GetLayout() const { return layout_; }

  void Draw(Canvas& canvas, const Transform& world, uint8_t opacity, Color3B color) const override;

 private:
  void Relayout();

  std::string text_;
  std::string fontName_;
  float fontSize_ = 0;
  Size dimensions_;
  TextHAlignment hAlign_ = TextHAlignment::Left;
  TextVAlignment vAlign_ = TextVAlignment::Top;
  Color4B textColor_{255, 255, 255, 255};
  float outlineSize_ = 0;
  Color3B outlineColor_ = Color3B::Black();
  TextLayout layout_;
};

}  // namespace engine
