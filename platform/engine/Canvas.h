// What the node tree draws onto. The engine is headless: a renderer (platform/render) implements
// Canvas to put pixels on a window, and tests may implement it to record what would be drawn.
// Coordinates are world (screen) points, y-up, origin bottom-left.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Geometry.h"

namespace engine {

// How a drawn image is blended with what lies under it: result = src * source + dst * destination.
enum class BlendFactor {
  Zero,
  One,
  SrcColor,
  OneMinusSrcColor,
  SrcAlpha,
  OneMinusSrcAlpha,
  DstAlpha,
  OneMinusDstAlpha,
  DstColor,
  OneMinusDstColor,
};

struct BlendFunc {
  BlendFactor src = BlendFactor::SrcAlpha;
  BlendFactor dst = BlendFactor::OneMinusSrcAlpha;
  constexpr bool operator==(const BlendFunc&) const = default;
  // Plain alpha blending (the default).
  static constexpr BlendFunc Normal() { return {}; }
  // Adds the image's light to what is below.
  static constexpr BlendFunc Additive() { return {BlendFactor::SrcAlpha, BlendFactor::One}; }
  // For images whose colours are already multiplied by their alpha.
  static constexpr BlendFunc Premultiplied() {
    return {BlendFactor::One, BlendFactor::OneMinusSrcAlpha};
  }
};

struct ImageDraw {
  std::string path;  // full path of the image file
  Rect source;       // region of the image in image pixels (origin top-left, as stored)
  Size size;         // size of the quad in the node's space
  Vec2 offset;       // bottom-left of the quad in the node's space
  Transform world;   // node space to world
  Color3B color;     // tint (white: none)
  uint8_t opacity = 255;
  bool flipX = false, flipY = false;
  bool gray = false;
  // Nine-slice: insets in image pixels (all zero: plain stretch).
  float capLeft = 0, capTop = 0, capRight = 0, capBottom = 0;
  BlendFunc blend;
};

struct TextDraw {
  std::string text;  // UTF-8; '\n' breaks lines
  std::string font;  // system font name or a .fnt path
  float fontSize = 0;
  bool bitmapFont = false;
  Size box;  // the laid-out text block in the node's space
  Transform world;
  Color3B color;
  uint8_t opacity = 255;
  int hAlign = 0;       // 0 left, 1 centre, 2 right
  int vAlign = 0;       // 0 top, 1 centre, 2 bottom
  float wrapWidth = 0;  // 0: no wrap
  float outlineSize = 0;
  Color3B outlineColor;
};

class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual void DrawImage(const ImageDraw& d) = 0;
  // A filled rectangle of `size` at `offset` in node space.
  virtual void DrawRect(const Transform& world, Vec2 offset, Size size, Color4B color) = 0;
  virtual void DrawText(const TextDraw& d) = 0;
  // Clipping: everything drawn between Push and Pop shows only inside (or, inverted, outside)
  // the given rectangle in world space. Stencil images clip by their bounds at this level.
  virtual void PushClipRect(const Rect& worldRect, bool inverted) = 0;
  virtual void PopClip() = 0;
  // Told before each visited node draws (RenderTree calls it for every visible node, whether it
  // draws anything or not), so a canvas can tie what follows to that node.
  virtual void BeginNode(uint64_t nodeId, const char* typeName) {
    (void)nodeId;
    (void)typeName;
  }
};

}  // namespace engine
