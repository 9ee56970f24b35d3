/*
 * Labels drawn with a bitmap font whose parsed data is shared. LoadFont resolves the name, then
 * answers from a cache or reads and parses the file. Create builds a label only once the font is
 * loaded, and SetString and Draw rely on that font_.
 */
#include "engine/LabelBMFont.h"

#include <unordered_map>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {
namespace {
// Parsed fonts by full path.
std::unordered_map<std::string, BmFontPtr>& FontCache() {
  // Allocated once and not freed, so the cache stays usable while other static objects are
  // destroyed at exit.
  static auto* cache = new std::unordered_map<std::string, BmFontPtr>();
  return *cache;
}
}  // namespace

BmFontPtr LabelBMFont::LoadFont(const std::string& fntPath, std::string* fullPath) {
  FileUtils& files = FileUtils::GetInstance();
  std::string full = files.FullPathForFilename(fntPath);
  if (full.empty()) {
    Log("LabelBMFont: font file '%s' not found", fntPath.c_str());
    return nullptr;
  }
  // Set before the file is read, so it is filled even when parsing then fails.
  if (fullPath) *fullPath = full;
  auto& cache = FontCache();
  // The key is the resolved path, so different names for one file share a font.
  if (auto it = cache.find(full); it != cache.end()) return it->second;
  auto text = files.ReadText(full);
  if (!text) return nullptr;
  auto data = ParseBmFont(*text, fntPath);
  // Failures are not cached; a later call reads the file again.
  if (!data) {
    Log("LabelBMFont: font file '%s' could not be read", fntPath.c_str());
    return nullptr;
  }
  auto font = std::make_shared<const BmFontData>(std::move(*data));
  cache.emplace(full, font);
  return font;
}

size_t LabelBMFont::CachedFontCount() { return FontCache().size(); }

// Labels hold their own pointer to the font, so existing ones keep working; the next LoadFont
// parses afresh.
void LabelBMFont::PurgeFontCache() { FontCache().clear(); }

LabelBMFont::LabelBMFont() { SetAnchorPoint({0.5f, 0.5f}); }

LabelBMFontPtr LabelBMFont::Create(const std::string& text, const std::string& fntPath) {
  std::string full;
  BmFontPtr font = LoadFont(fntPath, &full);
  if (!font) return nullptr;
  auto label = Make<LabelBMFont>();
  label->fntFile_ = fntPath;
  label->fntFull_ = std::move(full);
  label->font_ = std::move(font);
  label->text_ = text;
  label->SetContentSize(label->font_->Measure(text));
  return label;
}

void LabelBMFont::SetString(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  SetContentSize(font_->Measure(text_));
}

void LabelBMFont::Draw(Canvas& canvas, const Transform& world, uint8_t opacity,
                       Color3B color) const {
  if (text_.empty()) return;
  TextDraw d;
  d.text = text_;
  // The canvas gets the resolved path, not the name passed to Create, and the size comes from the
  // font itself.
  d.font = fntFull_;
  d.fontSize = static_cast<float>(font_->size);
  d.bitmapFont = true;
  d.box = GetContentSize();
  d.world = world;
  d.color = color;
  d.opacity = opacity;
  canvas.DrawText(d);
}

}  // namespace engine
