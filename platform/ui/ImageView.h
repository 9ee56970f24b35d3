// An image. Without nine-slice it takes the size of its image when one loads; with nine-slice on
// it keeps its content size and stretches the image by its cap insets. Without an image (none
// given, or the file is missing) it draws nothing and keeps its size.
#pragma once

#include <string>

#include "ui/Widget.h"

namespace ui {

class ImageView : public Widget {
 public:
  static std::shared_ptr<ImageView> Create() { return engine::Make<ImageView>(); }
  static std::shared_ptr<ImageView> Create(const std::string& path);
  const char* TypeName() const override { return "ImageView"; }
  WidgetKind GetWidgetKind() const override { return WidgetKind::ImageView; }

  // "" clears the image. A missing file is logged and the view stays empty.
  void LoadTexture(const std::string& path);
  const ImageSlot& GetImage() const { return image_; }
  const std::string& GetTexturePath() const { return image_.GetPath(); }

  void SetScale9Enabled(bool on);
  bool IsScale9Enabled() const { return scale9_; }
  void SetCapInsets(Insets caps) { caps_ = caps; }
  Insets GetCapInsets() const { return caps_; }
  void SetFlippedX(bool on) { flipX_ = on; }
  bool IsFlippedX() const { return flipX_; }

  void Draw(engine::Canvas& canvas, const engine::Transform& world, uint8_t opacity,
            Color3B color) const override;

 private:
  ImageSlot image_;
  bool scale9_ = false;
  Insets caps_;
  bool flipX_ = false;
};

}  // namespace ui
