// A button: normal, pressed and disabled images, a title, and press feedback.
//
// Looks: a button that is not bright shows its disabled image (or its normal image greyed when it
// has none); a highlighted button shows its pressed image (or its normal one). While a finger
// holds it, a button with the pressed action on draws itself slightly smaller; the feedback is
// drawn only and never changes the node's scale or hit area.
//
// Size: without nine-slice the button takes the size of its normal image when one loads; with
// nine-slice on it keeps its content size and stretches its images by their cap insets.
#pragma once

#include <string>

#include "ui/TextStyle.h"
#include "ui/Widget.h"

namespace ui {

class Button : public Widget {
 public:
  Button();
  static std::shared_ptr<Button> Create() { return engine::Make<Button>(); }
  static std::shared_ptr<Button> Create(const std::string& normal, const std::string& pressed = "",
                                        const std::string& disabled = "");
  const char* TypeName() const override { return "Button"; }
  WidgetKind GetWidgetKind() const override { return WidgetKind::Button; }

  // "" leaves an image empty. Missing files are logged and drawn as nothing.
  void LoadTextures(const std::string& normal, const std::string& pressed = "",
                    const std::string& disabled = "");
  void LoadTextureNormal(const std::string& path);
  void LoadTexturePressed(const std::string& path);
  void LoadTextureDisabled(const std::string& path);
  const ImageSlot& GetNormalImage() const { return normal_; }
  const ImageSlot& GetPressedImage() const { return pressed_; }
  const ImageSlot& GetDisabledImage() const { return disabled_; }

  void SetScale9Enabled(bool on);
  bool IsScale9Enabled() const { return scale9_; }
  void SetCapInsets(Insets caps) { caps_ = caps; }
  Insets GetCapInsets() const { return caps_; }

  void SetTitleText(const std::string& text) { title_ = text; }
  const std::string& GetTitleText() const { return title_; }
  void SetTitleFontName(const std::string& font) { titleStyle_.font = font; }
  const std::string& GetTitleFontName() const { return titleStyle_.font; }
  void SetTitleFontSize(float size) { titleStyle_.fontSize = size; }
  float GetTitleFontSize() const { return titleStyle_.fontSize; }
  void SetTitleColor(Color3B c) { titleStyle_.color = c; }
  Color3B GetTitleColor() const { return titleStyle_.color; }

  void SetPressedActionEnabled(bool on) { pressedAction_ = on; }
  bool IsPressedActionEnabled() const { return pressedAction_; }
  // How much smaller the button draws while pressed (the default 0.9 is 90 %).
  void SetPressedScale(float s) { pressedScale_ = s; }
  float GetPressedScale() const { return pressedScale_; }

  enum class Look { Normal, Pressed, Disabled };
  Look GetLook() const;

  void Draw(engine::Canvas& canvas, const engine::Transform& world, uint8_t opacity,
            Color3B color) const override;

 private:
  void AdaptToNormal();

  ImageSlot normal_, pressed_, disabled_;
  bool scale9_ = false;
  Insets caps_;
  std::string title_;
  TextStyle titleStyle_;
  bool pressedAction_ = true;
  float pressedScale_ = 0.9f;
};

}  // namespace ui
