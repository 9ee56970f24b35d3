/*
 * Edits a string on behalf of the keyboard and reports each step to one listener. AttachWithIME
 * and DetachWithIME only ask the dispatcher; the attached state changes in OnTextAttach and
 * OnTextDetach. Typed text and backspace change the string first, then the size, then notify, so a
 * listener sees the finished state.
 */
#include "ui/TextField.h"

#include "engine/Director.h"
#include "engine/Utf8.h"

namespace ui {

const char* TextFieldEventName(TextFieldEvent e) {
  switch (e) {
    case TextFieldEvent::AttachWithIME:
      return "AttachWithIME";
    case TextFieldEvent::DetachWithIME:
      return "DetachWithIME";
    case TextFieldEvent::InsertText:
      return "InsertText";
    case TextFieldEvent::DeleteBackward:
      return "DeleteBackward";
  }
  return "?";
}

TextField::TextField() {
  SetTouchEnabled(true);
  Relayout();
}

TextField::~TextField() = default;

std::shared_ptr<TextField> TextField::Create(const std::string& placeholder,
                                             const std::string& font, float fontSize) {
  auto f = Create();
  f->style_.font = font;
  f->style_.fontSize = fontSize;
  f->SetPlaceHolder(placeholder);
  return f;
}

std::string TextField::Clip(const std::string& text) const {
  if (!maxLengthEnabled_) return text;
  // Cuts by code points, not bytes, so a multi-byte character is not split.
  return engine::Utf8Substr(text, 0, static_cast<size_t>(maxLength_));
}

void TextField::SetString(const std::string& text) {
  text_ = Clip(text);
  Relayout();
}

size_t TextField::GetStringLength() const { return engine::Utf8Length(text_); }

void TextField::SetPlaceHolder(const std::string& text) {
  placeholder_ = text;
  Relayout();
}

void TextField::SetMaxLengthEnabled(bool on) {
  maxLengthEnabled_ = on;
  // Setting the current string again cuts it at once if it is over the limit.
  SetString(text_);
}

void TextField::SetMaxLength(int codePoints) {
  maxLength_ = codePoints < 0 ? 0 : codePoints;
  SetString(text_);
}

void TextField::SetFontName(const std::string& font) {
  style_.font = font;
  Relayout();
}

void TextField::SetFontSize(float size) {
  style_.fontSize = size > 0 ? size : 0;
  Relayout();
}

void TextField::SetTextAreaSize(Size area) {
  area_ = Size(std::max(0.0f, area.width), std::max(0.0f, area.height));
  Relayout();
}

void TextField::Relayout() {
  // An empty field takes the size of its placeholder, so it keeps an area that can be tapped.
  SetContentSize(HasArea() ? area_ : style_.Measure(text_.empty() ? placeholder_ : text_));
}

void TextField::Notify(TextFieldEvent e) {
  // Holds the field and a copy of the callback, since the listener may release the field or set
  // another listener.
  engine::NodePtr keep = shared_from_this();
  EventCallback cb = eventCallback_;
  if (cb) cb(this, e);
}

void TextField::AttachWithIME() {
  auto self = std::dynamic_pointer_cast<TextField>(shared_from_this());
  engine::Director::GetInstance().GetEventDispatcher().AttachTextClient(self);
}

void TextField::DetachWithIME() {
  engine::Director::GetInstance().GetEventDispatcher().DetachTextClient(this);
}

void TextField::OnTextAttach() {
  // Set before notifying, so IsAttachedWithIME is already true inside the listener.
  attached_ = true;
  Notify(TextFieldEvent::AttachWithIME);
}

void TextField::OnTextDetach() {
  attached_ = false;
  Notify(TextFieldEvent::DetachWithIME);
}

void TextField::OnTextInsert(const std::string& utf8) {
  // Notify may run a listener that releases the field, yet DetachWithIME is still called on it
  // below.
  engine::NodePtr keep = shared_from_this();
  size_t newline = utf8.find('\n');
  // Only the part before the first newline is kept: "ab\ncd" adds "ab" and then detaches. Without
  // a newline, npos makes substr take the whole input.
  std::string typed = utf8.substr(0, newline);
  if (maxLengthEnabled_) {
    size_t have = GetStringLength(), max = static_cast<size_t>(maxLength_);
    // With a maximum of 5 and 3 code points present, "xyz" is cut to "xy". The comparison comes
    // first because max - have is unsigned and would wrap to a huge number if have were larger.
    typed = have >= max ? std::string() : engine::Utf8Substr(typed, 0, max - have);
  }
  if (!typed.empty()) {
    text_ += typed;
    Relayout();
    Notify(TextFieldEvent::InsertText);
  }
  if (newline != std::string::npos) DetachWithIME();
}

void TextField::OnTextDeleteBackward() {
  if (text_.empty()) return;
  size_t n = GetStringLength();
  text_ = engine::Utf8Substr(text_, 0, n - 1);
  Relayout();
  Notify(TextFieldEvent::DeleteBackward);
}

void TextField::OnReleasedInside(const engine::Touch& touch) {
  Widget::OnReleasedInside(touch);
  AttachWithIME();
}

void TextField::OnExit() {
  // Detaching comes before the base exit, so the dispatcher stops sending text to a field that is
  // leaving the scene.
  if (attached_) DetachWithIME();
  Widget::OnExit();
}

void TextField::Draw(engine::Canvas& canvas, const engine::Transform& world, uint8_t opacity,
                     Color3B color) const {
  float wrap = HasArea() ? area_.width : 0;
  if (!text_.empty()) {
    style_.Draw(canvas, text_, GetContentSize(), world, opacity, color, wrap);
  } else {
    // Draw is const and the style belongs to the typed text, so the placeholder colour goes into a
    // copy.
    TextStyle ph = style_;
    ph.color = placeholderColor_;
    ph.Draw(canvas, placeholder_, GetContentSize(), world, opacity, color, wrap);
  }
}

}  // namespace ui
