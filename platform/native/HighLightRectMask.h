// A full-screen dim with a clear rectangular window: four colour rectangles around the hole,
// covering the visible screen. It draws only; it installs no touch listener, so touches go to
// whatever lies below it (the tutorial decides what may be touched).
#pragma once

#include <memory>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Node.h"

namespace native {

class HighLightRectMask;
using HighLightRectMaskPtr = std::shared_ptr<HighLightRectMask>;

class HighLightRectMask : public engine::Node {
 public:
  static constexpr engine::Color4B kDefaultColor{0, 0, 0, 150};

  HighLightRectMask(float width, float height, engine::Vec2 centre, engine::Color4B color);
  const char* TypeName() const override { return "HighLightRectMask"; }

  // A mask over the visible screen whose window is width x height, centred on a screen point.
  // Negative sizes count as 0.
  static HighLightRectMaskPtr Create(float width, float height, engine::Vec2 centre,
                                     engine::Color4B color = kDefaultColor);

  // The window in the node's space (the node covers the visible screen from its origin).
  engine::Rect GetHoleRect() const { return hole_; }
  void SetHole(float width, float height, engine::Vec2 centre);
  engine::Color4B GetMaskColor() const { return color_; }
  void SetMaskColor(engine::Color4B c) { color_ = c; }

  // The four rectangles (below, above, left, right of the window), clipped to the node; empty
  // ones are left out.
  std::vector<engine::Rect> GetMaskRects() const;

  void Draw(engine::Canvas& canvas, const engine::Transform& world, uint8_t opacity,
            engine::Color3B color) const override;

 private:
  engine::Rect hole_;
  engine::Color4B color_;
};

}  // namespace native
