/*
 * Keeps no colour of its own: a four-channel colour is split into the node's colour and opacity
 * and joined again on reading. Draw fills the content rectangle with the colour and opacity it is
 * handed, not with the node's own values.
 */
#include "engine/LayerColor.h"

#include <cmath>

#include "engine/Log.h"

namespace engine {

LayerColorPtr LayerColor::Create(Color4B color) {
  auto layer = Make<LayerColor>();
  layer->SetColor4B(color);
  return layer;
}

LayerColorPtr LayerColor::Create(Color4B color, float width, float height) {
  auto layer = Create(color);
  // Catches NaN and infinities as well as negatives; zero passes.
  if (!std::isfinite(width) || !std::isfinite(height) || width < 0 || height < 0) {
    Log("LayerColor::Create: bad size %g x %g, using the screen size", width, height);
    return layer;
  }
  layer->SetContentSize(Size(width, height));
  return layer;
}

void LayerColor::SetColor4B(Color4B c) {
  SetColor(Color3B(c.r, c.g, c.b));
  SetOpacity(c.a);
}

Color4B LayerColor::GetColor4B() const {
  Color3B c = GetColor();
  return Color4B(c.r, c.g, c.b, GetOpacity());
}

void LayerColor::Draw(Canvas& canvas, const Transform& world, uint8_t opacity,
                      Color3B color) const {
  canvas.DrawRect(world, Vec2(), GetContentSize(), Color4B(color.r, color.g, color.b, opacity));
}

}  // namespace engine
