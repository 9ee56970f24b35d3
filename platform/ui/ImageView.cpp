/*
 * Loads one image, adopts its size while nine-slice is off, and draws it with the current stretch,
 * flip and grey settings.
 */
#include "ui/ImageView.h"

namespace ui {

std::shared_ptr<ImageView> ImageView::Create(const std::string& path) {
  auto v = Create();
  v->LoadTexture(path);
  return v;
}

void ImageView::LoadTexture(const std::string& path) {
  image_.Load(path);
  if (!scale9_ && image_.HasTexture()) SetContentSize(image_.GetTextureSize());
}

void ImageView::SetScale9Enabled(bool on) {
  scale9_ = on;
  // Turning nine-slice off takes the image's size again, discarding a size set meanwhile; turning
  // it on leaves the size alone.
  if (!scale9_ && image_.HasTexture()) SetContentSize(image_.GetTextureSize());
}

void ImageView::Draw(engine::Canvas& canvas, const engine::Transform& world, uint8_t opacity,
                     Color3B color) const {
  ImageDrawParams p;
  p.size = GetContentSize();
  p.scale9 = scale9_;
  p.caps = caps_;
  p.gray = !IsBright();
  p.flipX = flipX_;
  DrawImageSlot(canvas, image_, world, opacity, color, p);
}

}  // namespace ui
