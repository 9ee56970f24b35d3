// A progress bar that shows a part of its image: percent 0 shows nothing, 100 the whole image.
// The bar fills from the left edge (Direction::Left) or from the right edge. Without nine-slice
// the visible part is cut from the image; with nine-slice the whole image is stretched over the
// visible part by its cap insets.
#pragma once

#include <string>

#include "ui/Widget.h"

namespace ui {

class LoadingBar : public Widget {
 public:
  enum class Direction { Left, Right };

  static std::shared_ptr<LoadingBar> Create() { return engine::Make<LoadingBar>(); }
  static std::shared_ptr<LoadingBar> Create(const std::string& path, float percent = 0);
  const char* TypeName() const override { return "LoadingBar"; }
  WidgetKind GetWidgetKind() const override { return WidgetKind::LoadingBar; }

  void LoadTexture(const std::string& path);
  const ImageSlot& GetImage() const { return image_; }
  void SetScale9Enabled(bool on);
  bool IsScale9Enabled() const { return scale9_; }
  void SetCapInsets(Insets caps) { caps_ = caps; }
  Insets GetCapInsets() const { return caps_; }

  // Clamped to 0..100 (a value that is not a number reads as 0).
  void SetPercent(float percent);
  float GetPercent() const { return percent_; }
  void SetDirection(Direction d) { direction_ = d; }
  Direction GetDirection() const { return direction_; }

  void Draw(engine::Canvas& canvas, const engine::Transform& world, uint8_t opacity,
            Color3B color) const override;

 private:
  ImageSlot image_;
  bool scale9_ = false;
  Insets caps_;
  float percent_ = 0;
  Direction direction_ = Direction::Left;
};

// Clamps a percentage to 0..100; not-a-number reads as 0.
float ClampPercent(float percent);

// Draws `slot` over the first (Left) or last (Right) `percent` of a box of `size`.
void DrawBarPart(engine::Canvas& canvas, const ImageSlot& slot, const engine::Transform& world,
                 uint8_t opacity, Color3B color, Size size, float percent, bool fromRight,
                 bool scale9, Insets caps, bool gray);

}  // namespace ui
