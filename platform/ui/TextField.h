// A one-field text input. A tap that ends inside the field attaches it to the keyboard (the
// dispatcher's text-input client); typed text and backspace then edit it. It detaches when
// DetachWithIME is called, when another field attaches, when Enter ("\n") is typed, or when it
// leaves the running scene. Each change is reported to the event listener:
//   AttachWithIME / DetachWithIME  when the keyboard goes up or down for this field,
//   InsertText                     after typed text was added (nothing is reported when the
//                                  field is full and nothing could be added),
//   DeleteBackward                 after the last character was removed (not when empty).
// With the maximum length on, the string never holds more than that many code points: typed text
// is cut to what fits, and SetString cuts too.
//
// Size: as a Text: the text area when one is set, else the measured string (or placeholder).
#pragma once

#include <functional>
#include <string>

#include "engine/EventDispatcher.h"
#include "ui/TextStyle.h"
#include "ui/Widget.h"

namespace ui {

enum class TextFieldEvent { AttachWithIME, DetachWithIME, InsertText, DeleteBackward };
const char* TextFieldEventName(TextFieldEvent e);

class TextField : public Widget, public engine::TextInputClient {
 public:
  using EventCallback = std::function<void(TextField* sender, TextFieldEvent event)>;

  TextField();
  ~TextField() override;
  static std::shared_ptr<TextField> Create() { return engine::Make<TextField>(); }
  static std::shared_ptr<TextField> Create(const std::string& placeholder, const std::string& font,
                                           float fontSize);
  const char* TypeName() const override { return "TextField"; }
  WidgetKind GetWidgetKind() const override { return WidgetKind::TextField; }

  void SetString(const std::string& text);
  const std::string& GetString() const { return text_; }
  size_t GetStringLength() const;  // code points
  size_t GetByteLength() const { return text_.size(); }

  void SetPlaceHolder(const std::string& text);
  const std::string& GetPlaceHolder() const { return placeholder_; }
  void SetPlaceHolderColor(Color3B c) { placeholderColor_ = c; }
  Color3B GetPlaceHolderColor() const { return placeholderColor_; }

  void SetMaxLengthEnabled(bool on);
  bool IsMaxLengthEnabled() const { return maxLengthEnabled_; }
  // In code points; negative counts as 0.
  void SetMaxLength(int codePoints);
  int GetMaxLength() const { return maxLength_; }

  void SetFontName(const std::string& font);
  const std::string& GetFontName() const { return style_.font; }
  void SetFontSize(float size);
  float GetFontSize() const { return style_.fontSize; }
  void SetTextColor(Color3B c) { style_.color = c; }
  Color3B GetTextColor() const { return style_.color; }
  void SetTextAreaSize(Size area);
  Size GetTextAreaSize() const { return area_; }
  void SetTextHorizontalAlignment(TextHAlignment a) { style_.hAlign = a; }
  TextHAlignment GetTextHorizontalAlignment() const { return style_.hAlign; }
  void SetTextVerticalAlignment(TextVAlignment a) { style_.vAlign = a; }
  TextVAlignment GetTextVerticalAlignment() const { return style_.vAlign; }

  // The one event listener; setting replaces the old one.
  void AddEventListener(EventCallback callback) { eventCallback_ = std::move(callback); }

  // Keyboard up (this field becomes the text-input client) or down.
  void AttachWithIME();
  void DetachWithIME();
  bool IsAttachedWithIME() const { return attached_; }

  // engine::TextInputClient
  void OnTextAttach() override;
  void OnTextDetach() override;
  void OnTextInsert(const std::string& utf8) override;
  void OnTextDeleteBackward() override;

  void OnExit() override;
  void Draw(engine::Canvas& canvas, const engine::Transform& world, uint8_t opacity,
            Color3B color) const override;

 protected:
  void OnReleasedInside(const engine::Touch& touch) override;

 private:
  void Notify(TextFieldEvent e);
  void Relayout();
  std::string Clip(const std::string& text) const;
  bool HasArea() const { return area_.width > 0 && area_.height > 0; }

  std::string text_;
  std::string placeholder_;
  Color3B placeholderColor_{128, 128, 128};
  TextStyle style_;
  Size area_;
  bool maxLengthEnabled_ = false;
  int maxLength_ = 0;
  bool attached_ = false;
  EventCallback eventCallback_;
};

}  // namespace ui
