// Text in a bitmap font (a text .fnt file and its page images). The font file is read through
// the search paths once and kept: labels of one font share its parsed data. The label is as large
// as its text measured in the font (BmFontData::Measure) and anchored at its centre.
#pragma once

#include <memory>
#include <string>

#include "engine/BmFontData.h"
#include "engine/Canvas.h"
#include "engine/Node.h"

namespace engine {

class LabelBMFont;
using LabelBMFontPtr = std::shared_ptr<LabelBMFont>;
using BmFontPtr = std::shared_ptr<const BmFontData>;

class LabelBMFont : public Node {
 public:
  LabelBMFont();
  const char* TypeName() const override { return "LabelBMFont"; }

  // nullptr and a log line when the font file is missing or broken.
  static LabelBMFontPtr Create(const std::string& text, const std::string& fntPath);

  void SetString(const std::string& text);
  const std::string& GetString() const { return text_; }
  // The font file as asked for, its full path, and its parsed data.
  const std::string& GetFntFile() const { return fntFile_; }
  const std::string& GetFntFullPath() const { return fntFull_; }
  const BmFontPtr& GetFont() const { return font_; }

  void Draw(Canvas& canvas, const Transform& world, uint8_t opacity, Color3B color) const override;

  // The parsed font for `fntPath`, read and cached on first use; nullptr (logged) on failure.
  static BmFontPtr LoadFont(const std::string& fntPath, std::string* fullPath = nullptr);
  static size_t CachedFontCount();
  // Forgets every parsed font; labels keep the fonts they hold.
  static void PurgeFontCache();

 private:
  std::string text_;
  std::string fntFile_, fntFull_;
  BmFontPtr font_;
};

}  // namespace engine
