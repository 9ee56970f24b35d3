// A panel: a container widget with an optional background colour and background image, and
// optional clipping of its children to its rectangle. Its anchor is the bottom-left corner.
// A layout takes no touches unless touch is enabled on it (a full-screen mask that blocks what is
// under it is a touch-enabled layout).
#pragma once

#include <string>

#include "ui/Widget.h"

namespace ui {

enum class BackGroundColorType { None, Solid };

class Layout : public Widget {
 public:
  Layout();
  static std::shared_ptr<Layout> Create() { return engine::Make<Layout>(); }
  const char* TypeName() const override { return "Layout"; }
  WidgetKind GetWidgetKind() const override { return WidgetKind::Layout; }

  void SetBackGroundColorType(BackGroundColorType t) { colorType_ = t; }
  BackGroundColorType GetBackGroundColorType() const { return colorType_; }
  void SetBackGroundColor(Color3B c) { bgColor_ = c; }
  Color3B GetBackGroundColor() const { return bgColor_; }
  void SetBackGroundColorOpacity(uint8_t o) { bgOpacity_ = o; }
  uint8_t GetBackGroundColorOpacity() const { return bgOpacity_; }

  // The image is stretched over the whole layout (by its cap insets with nine-slice on).
  void SetBackGroundImage(const std::string& path);
  const ImageSlot& GetBackGroundImage() const { return bgImage_; }
  void SetBackGroundImageScale9Enabled(bool on) { bgScale9_ = on; }
  bool IsBackGroundImageScale9Enabled() const { return bgScale9_; }
  void SetBackGroundImageCapInsets(Insets caps) { bgCaps_ = caps; }
  Insets GetBackGroundImageCapInsets() const { return bgCaps_; }

  // Children show (and take touches) only inside the layout's world rectangle.
  void SetClippingEnabled(bool on) { clipping_ = on; }
  bool IsClippingEnabled() const { return clipping_; }
  bool GetChildClip(Rect& worldRect, bool& inverted) const override;

  void Draw(engine::Canvas& canvas, const engine::Transform& world, uint8_t opacity,
            Color3B color) const override;

 private:
  BackGroundColorType colorType_ = BackGroundColorType::None;
  Color3B bgColor_;
  uint8_t bgOpacity_ = 255;
  ImageSlot bgImage_;
  bool bgScale9_ = false;
  Insets bgCaps_;
  bool clipping_ = false;
};

// The axis-aligned world rectangle that a node's content rectangle covers.
Rect WorldBounds(const engine::Node& node);

}  // namespace ui
