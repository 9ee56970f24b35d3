// Text widgets. A Text sets its string in a system font (or a bitmap font when the font name ends
// in ".fnt"); a TextBMFont always uses the bitmap font file it is given.
//
// Size: without a text area a text is exactly as large as its string measures; with a text area
// (width and height above 0) it is that large, wraps at its width and aligns its lines inside.
#pragma once

#include <string>

#include "ui/TextStyle.h"
#include "ui/Widget.h"

namespace ui {

class Text : public Widget {
 public:
  Text();
  static std::shared_ptr<Text> Create() { return engine::Make<Text>(); }
  static std::shared_ptr<Text> Create(const std::string& text, const std::string& font,
                                      float fontSize);
  const char* TypeName() const override { return "Text"; }
  WidgetKind GetWidgetKind() const override { return WidgetKind::Text; }

  void SetString(const std::string& text);
  const std::string& GetString() const { return text_; }
  // Code points in the string.
  size_t GetStringLength() const;

  void SetFontName(const std::string& font);
  const std::string& GetFontName() const { return style_.font; }
  void SetFontSize(float size);
  float GetFontSize() const { return style_.fontSize; }
  void SetTextColor(Color3B c) { style_.color = c; }
  Color3B GetTextColor() const { return style_.color; }
  // {0, 0} goes back to sizing by the string.
  void SetTextAreaSize(Size area);
  Size GetTextAreaSize() const { return area_; }
  void SetTextHorizontalAlignment(TextHAlignment a) { style_.hAlign = a; }
  TextHAlignment GetTextHorizontalAlignment() const { return style_.hAlign; }
  void SetTextVerticalAlignment(TextVAlignment a) { style_.vAlign = a; }
  TextVAlignment GetTextVerticalAlignment() const { return style_.vAlign; }

  void Draw(engine::Canvas& canvas, const engine::Transform& world, uint8_t opacity,
            Color3B color) const override;

 private:
  void Relayout();
  bool HasArea() const { return area_.width > 0 && area_.height > 0; }

  std::string text_;
  TextStyle style_;
  Size area_;
};

class TextBMFont : public Widget {
 public:
  static std::shared_ptr<TextBMFont> Create() { return engine::Make<TextBMFont>(); }
  static std::shared_ptr<TextBMFont> Create(const std::string& text, const std::string& fntFile);
  const char* TypeName() const override { return "TextBMFont"; }
  WidgetKind GetWidgetKind() const override { return WidgetKind::TextBMFont; }

  // A missing or broken font file is logged; the text then measures 0 x 0 and draws nothing.
  void SetFntFile(const std::string& path);
  const std::string& GetFntFile() const { return style_.font; }
  bool HasFont() const { return font_ != nullptr; }
  void SetString(const std::string& text);
  const std::string& GetString() const { return text_; }

  void Draw(engine::Canvas& canvas, const engine::Transform& world, uint8_t opacity,
            Color3B color) const override;

 private:
  void Relayout();

  std::string text_;
  TextStyle style_;
  std::shared_ptr<const engine::BmFontData> font_;
};

}  // namespace ui
