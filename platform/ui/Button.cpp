/*
 * Draws a button as one image, chosen from three slots by its bright and highlighted state, with
 * the title on top. Loading the normal image also sets the content size unless nine-slice is on,
 * and Draw fits the image and title to that size.
 */
#include "ui/Button.h"

namespace ui {

Button::Button() {
  SetTouchEnabled(true);
  titleStyle_.hAlign = TextHAlignment::Center;
  titleStyle_.vAlign = TextVAlignment::Center;
}

std::shared_ptr<Button> Button::Create(const std::string& normal, const std::string& pressed,
                                       const std::string& disabled) {
  auto b = Create();
  b->LoadTextures(normal, pressed, disabled);
  return b;
}

void Button::LoadTextures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled) {
  LoadTextureNormal(normal);
  LoadTexturePressed(pressed);
  LoadTextureDisabled(disabled);
}

void Button::LoadTextureNormal(const std::string& path) {
  normal_.Load(path);
  AdaptToNormal();
}
void Button::LoadTexturePressed(const std::string& path) { pressed_.Load(path); }
void Button::LoadTextureDisabled(const std::string& path) { disabled_.Load(path); }

// Turning nine-slice on keeps the current size; turning it off snaps back to the normal image's
// size if one is loaded.
void Button::SetScale9Enabled(bool on) {
  scale9_ = on;
  AdaptToNormal();
}

void Button::AdaptToNormal() {
  if (!scale9_ && normal_.HasTexture()) SetContentSize(normal_.GetTextureSize());
}

// Disabled wins over pressed when both hold.
Button::Look Button::GetLook() const {
  if (!IsBright()) return Look::Disabled;
  if (IsHighlighted()) return Look::Pressed;
  return Look::Normal;
}

void Button::Draw(engine::Canvas& canvas, const engine::Transform& world, uint8_t opacity,
                  Color3B color) const {
  Size size = GetContentSize();
  engine::Transform t = world;
  if (pressedAction_ && IsTouching() && IsHighlighted()) {
    // Scale about the centre of the content rectangle.
    float s = pressedScale_;
    // The offset keeps the centre still: at width 100 and s = 1.1 it is 50 * -0.1 = -5, and the
    // centre goes to 50 * 1.1 - 5 = 50.
    engine::Transform about{s, 0, 0, s, size.width / 2 * (1 - s), size.height / 2 * (1 - s)};
    t = world * about;
  }
  const ImageSlot* slot = &normal_;
  bool gray = false;
  // A missing pressed image falls back to the normal one, a missing disabled image to the normal
  // one in grey.
  switch (GetLook()) {
    case Look::Pressed:
      if (pressed_.HasTexture()) slot = &pressed_;
      break;
    case Look::Disabled:
      if (disabled_.HasTexture())
        slot = &disabled_;
      else
        gray = true;
      break;
    case Look::Normal:
      break;
  }
  ImageDrawParams p;
  p.size = size;
  p.scale9 = scale9_;
  p.caps = caps_;
  p.gray = gray;
  DrawImageSlot(canvas, *slot, t, opacity, color, p);
  // Uses the same `t` as the image, so the title scales with the press.
  titleStyle_.Draw(canvas, title_, size, t, opacity, color);
}

}  // namespace ui
