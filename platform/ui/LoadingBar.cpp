/*
 * Draws a partly filled image and keeps its percentage within range. LoadingBar holds the state
 * and hands it to DrawBarPart, which turns the percentage into a box and, without nine-slice, a
 * matching range of the image.
 */
#include "ui/LoadingBar.h"

#include <cmath>

namespace ui {

float ClampPercent(float percent) {
  // std::clamp would let a NaN through, since its comparisons with NaN are false.
  if (std::isnan(percent)) return 0;
  return std::clamp(percent, 0.0f, 100.0f);
}

void DrawBarPart(engine::Canvas& canvas, const ImageSlot& slot, const engine::Transform& world,
                 uint8_t opacity, Color3B color, Size size, float percent, bool fromRight,
                 bool scale9, Insets caps, bool gray) {
  float f = ClampPercent(percent) / 100;
  if (f <= 0) return;
  ImageDrawParams p;
  // At 25 percent from the right, a box 200 wide gives a part 50 wide at offset 150, cut from U
  // 0.75 to 1.
  p.size = Size(size.width * f, size.height);
  p.offset = Vec2(fromRight ? size.width * (1 - f) : 0, 0);
  p.scale9 = scale9;
  p.caps = caps;
  p.gray = gray;
  if (!scale9) {
    p.fromU = fromRight ? 1 - f : 0;
    p.toU = fromRight ? 1 : f;
  }
  DrawImageSlot(canvas, slot, world, opacity, color, p);
}

std::shared_ptr<LoadingBar> LoadingBar::Create(const std::string& path, float percent) {
  auto b = Create();
  b->LoadTexture(path);
  b->SetPercent(percent);
  return b;
}

void LoadingBar::LoadTexture(const std::string& path) {
  image_.Load(path);
  // Without a texture the present size is kept.
  if (!scale9_ && image_.HasTexture()) SetContentSize(image_.GetTextureSize());
}

void LoadingBar::SetScale9Enabled(bool on) {
  scale9_ = on;
  if (!scale9_ && image_.HasTexture()) SetContentSize(image_.GetTextureSize());
}

void LoadingBar::SetPercent(float percent) { percent_ = ClampPercent(percent); }

void LoadingBar::Draw(engine::Canvas& canvas, const engine::Transform& world, uint8_t opacity,
                      Color3B color) const {
  DrawBarPart(canvas, image_, world, opacity, color, GetContentSize(), percent_,
              direction_ == Direction::Right, scale9_, caps_, !IsBright());
}

}  // namespace ui
