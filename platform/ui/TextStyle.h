// Text set in a widget: measuring and drawing with a system font or a bitmap font (.fnt).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/BmFontData.h"
#include "engine/Canvas.h"
#include "engine/Geometry.h"

namespace ui {

enum class TextHAlignment { Left = 0, Center = 1, Right = 2 };
enum class TextVAlignment { Top = 0, Center = 1, Bottom = 2 };

// A bitmap font read through the search paths and kept for the rest of the run. A missing or
// broken file gives nullptr and a log line (each time it is asked for).
std::shared_ptr<const engine::BmFontData> GetBitmapFont(const std::string& path);
void ClearBitmapFontCache();
// Fonts named "*.fnt" are bitmap fonts; any other name is a system font.
bool IsBitmapFontName(std::string_view font);

struct TextStyle {
  std::string font;
  float fontSize = 20;
  engine::Color3B color = engine::Color3B::White();
  TextHAlignment hAlign = TextHAlignment::Left;
  TextVAlignment vAlign = TextVAlignment::Top;

  // The block `text` takes, wrapped at `wrapWidth` when above 0 (system fonts only).
  engine::Size Measure(std::string_view text, float wrapWidth = 0) const;
  // Draws `text` into `box` (node space, from the origin) with this style's alignment.
  void Draw(engine::Canvas& canvas, std::string_view text, engine::Size box,
            const engine::Transform& world, uint8_t opacity, engine::Color3B tint,
            float wrapWidth = 0) const;
};

// Component-wise product of two colours (white leaves the other unchanged).
engine::Color3B Modulate(engine::Color3B a, engine::Color3B b);

}  // namespace ui
