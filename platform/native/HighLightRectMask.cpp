/*
 * Turns a window given in screen coordinates into up to four rectangles that together cover the
 * rest of the node. SetHole stores the window, and Draw works the rectangles out again from it on
 * each call, so a moved window shows at the next draw.
 */
#include "native/HighLightRectMask.h"

#include <algorithm>

#include "engine/Canvas.h"
#include "engine/Director.h"

namespace native {

HighLightRectMask::HighLightRectMask(float width, float height, engine::Vec2 centre,
                                     engine::Color4B color)
    : color_(color) {
  engine::Director& d = engine::Director::GetInstance();
  SetContentSize(d.GetVisibleSize());
  SetPosition(d.GetVisibleOrigin());
  SetHole(width, height, centre);
}

HighLightRectMaskPtr HighLightRectMask::Create(float width, float height, engine::Vec2 centre,
                                               engine::Color4B color) {
  return engine::Make<HighLightRectMask>(width, height, centre, color);
}

void HighLightRectMask::SetHole(float width, float height, engine::Vec2 centre) {
  width = std::max(0.0f, width);
  height = std::max(0.0f, height);
  const engine::Vec2 local = centre - GetPosition();
  hole_ = engine::Rect(local.x - width / 2, local.y - height / 2, width, height);
}

// Clamping the edges first lets a window partly or wholly off the node work without special cases.
// For a 100x50 node and a window from (40,20) to (60,30), the strips are 100x20 below, 100x20
// above, 40x10 left and 40x10 right. They don't overlap, so no spot is dimmed twice.
std::vector<engine::Rect> HighLightRectMask::GetMaskRects() const {
  const engine::Size s = GetContentSize();
  const float x0 = std::clamp(hole_.MinX(), 0.0f, s.width);
  const float x1 = std::clamp(hole_.MaxX(), 0.0f, s.width);
  const float y0 = std::clamp(hole_.MinY(), 0.0f, s.height);
  const float y1 = std::clamp(hole_.MaxY(), 0.0f, s.height);
  std::vector<engine::Rect> out;
  auto add = [&](float x, float y, float w, float h) {
    if (w > 0 && h > 0) out.emplace_back(x, y, w, h);
  };
  add(0, 0, s.width, y0);              // below the window
  add(0, y1, s.width, s.height - y1);  // above
  add(0, y0, x0, y1 - y0);             // left
  add(x1, y0, s.width - x1, y1 - y0);  // right
  return out;
}

void HighLightRectMask::Draw(engine::Canvas& canvas, const engine::Transform& world,
                             uint8_t opacity, engine::Color3B) const {
  engine::Color4B c = color_;
  // Multiplied as int before the division: 150 at opacity 128 gives 19200 / 255 = 75.
  c.a = static_cast<uint8_t>(static_cast<int>(c.a) * opacity / 255);
  for (const engine::Rect& r : GetMaskRects()) canvas.DrawRect(world, r.origin, r.size, c);
}

}  // namespace native
