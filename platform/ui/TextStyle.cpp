/*
 * Measures and draws text with one of two font kinds, chosen by the font name alone. Bitmap fonts
 * are parsed once and shared through a cache; system fonts go to the engine's text metrics. Draw
 * does no layout itself: it packs the string, box, alignment and wrap width into one request for
 * the canvas.
 */
#include "ui/TextStyle.h"

#include <unordered_map>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/TextMetrics.h"

namespace ui {
namespace {

std::unordered_map<std::string, std::shared_ptr<const engine::BmFontData>>& FontCache() {
  static std::unordered_map<std::string, std::shared_ptr<const engine::BmFontData>> cache;
  return cache;
}

}  // namespace

std::shared_ptr<const engine::BmFontData> GetBitmapFont(const std::string& path) {
  if (path.empty()) return nullptr;
  auto& cache = FontCache();
  // Only fonts that parsed are stored, so a failed path is read again on the next call.
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  auto text = engine::FileUtils::GetInstance().ReadText(path);
  if (!text) {
    engine::Log("Bitmap font '%s' could not be read", path.c_str());
    return nullptr;
  }
  auto font = engine::ParseBmFont(*text, path);
  if (!font) return nullptr;
  auto shared = std::make_shared<const engine::BmFontData>(std::move(*font));
  cache[path] = shared;
  return shared;
}

// Drops only the cache's references; a widget that holds a font keeps using it.
void ClearBitmapFontCache() { FontCache().clear(); }

bool IsBitmapFontName(std::string_view font) {
  // The name must be longer than the ending, so ".fnt" alone is a system font. Case counts:
  // "a.FNT" is one too.
  return font.size() > 4 && font.substr(font.size() - 4) == ".fnt";
}

engine::Color3B Modulate(engine::Color3B a, engine::Color3B b) {
  // The product is computed as int, so it does not overflow a byte: 200 * 128 / 255 gives 100,
  // rounded down.
  return engine::Color3B(static_cast<uint8_t>(a.r * b.r / 255),
                         static_cast<uint8_t>(a.g * b.g / 255),
                         static_cast<uint8_t>(a.b * b.b / 255));
}

engine::Size TextStyle::Measure(std::string_view text, float wrapWidth) const {
  if (IsBitmapFontName(font)) {
    auto bm = GetBitmapFont(font);
    return bm ? bm->Measure(text) : engine::Size();
  }
  return engine::MeasureText(text, fontSize, wrapWidth).size;
}

void TextStyle::Draw(engine::Canvas& canvas, std::string_view text, engine::Size box,
                     const engine::Transform& world, uint8_t opacity, engine::Color3B tint,
                     float wrapWidth) const {
  if (text.empty()) return;
  engine::TextDraw d;
  d.text = std::string(text);
  d.bitmapFont = IsBitmapFontName(font);
  if (d.bitmapFont) {
    std::string full = engine::FileUtils::GetInstance().FullPathForFilename(font);
    // If the search paths do not find the file, the name is passed on as given.
    d.font = full.empty() ? font : full;
  } else {
    d.font = font;
  }
  d.fontSize = fontSize;
  d.box = box;
  d.world = world;
  d.color = Modulate(color, tint);
  d.opacity = opacity;
  // The enum's numbers reach the canvas as plain ints, so renumbering the enum would change what
  // it receives.
  d.hAlign = static_cast<int>(hAlign);
  d.vAlign = static_cast<int>(vAlign);
  d.wrapWidth = wrapWidth;
  canvas.DrawText(d);
}

}  // namespace ui
