/*
 * Keeps the size of a text widget in step with what it shows. Setters that can change the measured
 * block end in Relayout, which sets the content size; Draw then uses that size as the box to align
 * in. Colour and alignment only matter to Draw, so their setters skip Relayout.
 */
#include "ui/Text.h"

#include "engine/Utf8.h"

namespace ui {

Text::Text() { Relayout(); }

std::shared_ptr<Text> Text::Create(const std::string& text, const std::string& font,
                                   float fontSize) {
  auto t = Create();
  // Font and size go straight into the style, so the text is measured once, by SetString.
  t->style_.font = font;
  t->style_.fontSize = fontSize;
  t->SetString(text);
  return t;
}

void Text::SetString(const std::string& text) {
  text_ = text;
  Relayout();
}

size_t Text::GetStringLength() const { return engine::Utf8Length(text_); }

void Text::SetFontName(const std::string& font) {
  style_.font = font;
  Relayout();
}

void Text::SetFontSize(float size) {
  style_.fontSize = size > 0 ? size : 0;
  Relayout();
}

void Text::SetTextAreaSize(Size area) {
  area_ = Size(std::max(0.0f, area.width), std::max(0.0f, area.height));
  Relayout();
}

// Both sides of the area must be above 0: an area of 300 x 0 still sizes by the string.
void Text::Relayout() { SetContentSize(HasArea() ? area_ : style_.Measure(text_)); }

void Text::Draw(engine::Canvas& canvas, const engine::Transform& world, uint8_t opacity,
                Color3B color) const {
  style_.Draw(canvas, text_, GetContentSize(), world, opacity, color, HasArea() ? area_.width : 0);
}

std::shared_ptr<TextBMFont> TextBMFont::Create(const std::string& text,
                                               const std::string& fntFile) {
  auto t = Create();
  t->SetFntFile(fntFile);
  t->SetString(text);
  return t;
}

void TextBMFont::SetFntFile(const std::string& path) {
  style_.font = path;
  // A failed load leaves font_ null while the path stays stored; Relayout then shrinks the widget
  // to 0 x 0.
  font_ = GetBitmapFont(path);
  Relayout();
}

void TextBMFont::SetString(const std::string& text) {
  text_ = text;
  Relayout();
}

void TextBMFont::Relayout() { SetContentSize(font_ ? font_->Measure(text_) : Size()); }

void TextBMFont::Draw(engine::Canvas& canvas, const engine::Transform& world, uint8_t opacity,
                      Color3B color) const {
  if (!font_) return;
  style_.Draw(canvas, text_, GetContentSize(), world, opacity, color);
}

}  // namespace ui
