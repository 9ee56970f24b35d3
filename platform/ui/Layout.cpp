/*
 * Draws a panel's background, colour first and image over it, and gives the rectangle that its
 * children are clipped to. That rectangle comes from WorldBounds, which works for any node.
 */
#include "ui/Layout.h"

#include <algorithm>

#include "ui/TextStyle.h"

namespace ui {

Rect WorldBounds(const engine::Node& node) {
  engine::Transform t = node.NodeToWorldTransform();
  Size s = node.GetContentSize();
  // All four corners are needed because rotation can make any of them the outermost. A 100 by 50
  // node turned by 90 degrees covers 50 by 100 in the world.
  Vec2 pts[4] = {t.Apply({0, 0}), t.Apply({s.width, 0}), t.Apply({0, s.height}),
                 t.Apply({s.width, s.height})};
  float minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
  for (const Vec2& p : pts) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

Layout::Layout() { SetAnchorPoint({0, 0}); }

void Layout::SetBackGroundImage(const std::string& path) { bgImage_.Load(path); }

// When clipping is off the outputs are left untouched, so they mean something only after a true
// result. A rotated layout clips to its upright bounding box.
bool Layout::GetChildClip(Rect& worldRect, bool& inverted) const {
  if (!clipping_) return false;
  worldRect = WorldBounds(*this);
  inverted = false;
  return true;
}

void Layout::Draw(engine::Canvas& canvas, const engine::Transform& world, uint8_t opacity,
                  Color3B color) const {
  Size size = GetContentSize();
  if (colorType_ == BackGroundColorType::Solid) {
    Color3B c = Modulate(bgColor_, color);
    // The product is computed as int before the division, so it cannot overflow a byte: 128 * 128
    // / 255 gives 64.
    canvas.DrawRect(world, {}, size,
                    Color4B(c.r, c.g, c.b, static_cast<uint8_t>(bgOpacity_ * opacity / 255)));
  }
  ImageDrawParams p;
  p.size = size;
  p.scale9 = bgScale9_;
  p.caps = bgCaps_;
  DrawImageSlot(canvas, bgImage_, world, opacity, color, p);
}

}  // namespace ui
