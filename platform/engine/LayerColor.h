// A filled rectangle layer: a mask that dims the screen, a tinted panel. Like every layer it
// places its bottom-left corner at its position and is as large as the visible screen unless
// given a size. Its colour is the node colour and its alpha the node opacity, so fades and tints
// work on it as on any node.
#pragma once

#include <memory>

#include "engine/Canvas.h"
#include "engine/Scene.h"

namespace engine {

class LayerColor;
using LayerColorPtr = std::shared_ptr<LayerColor>;

class LayerColor : public Layer {
 public:
  LayerColor() = default;
  const char* TypeName() const override { return "LayerColor"; }

  // Screen-sized.
  static LayerColorPtr Create(Color4B color);
  static LayerColorPtr Create(Color4B color, float width, float height);

  // Colour and opacity together.
  void SetColor4B(Color4B color);
  Color4B GetColor4B() const;

  void Draw(Canvas& canvas, const Transform& world, uint8_t opacity, Color3B color) const override;
};

}  // namespace engine
