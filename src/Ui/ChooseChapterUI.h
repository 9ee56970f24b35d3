// The chapter carousel: the chapters side by side in a horizontal strip three cells wide on
// screen, the middle one larger. Tapping the middle chapter opens the level choice, tapping a
// side chapter brings it to the middle, Home goes back to the title. No screen opens it yet.
#pragma once

#include <optional>

#include "ChapterConfig.h"
#include "engine/Node.h"
#include "ui/Widget.h"

inline constexpr const char* kChooseChapterLayout = "ui/ChooseChapter.json";
inline constexpr float kCarouselFocusScale = 0.6f;
inline constexpr float kCarouselSideScale = 0.4f;

// What a chapter button carries.
struct ChapterCellProp {
  const ChapterRow* data = nullptr;
  bool enabled = false;  // the focused chapter
};

namespace ChooseChapterUI {
// The screen's root (the layout inside a container node), to be shown with
// GsMgr_CreateFullscreenUI; an empty node (logged) when the layout cannot be read.
engine::NodePtr Create();
}  // namespace ChooseChapterUI

// This screen's open test: no NeedStarsToOpen, g_OpenAllLevels, or the stars of all chapters
// reach NeedStarsToOpen.
bool ChooseChapterUI_IsOpen(const ChapterRow& row);
// The cell at the strip's left edge for strip position x and cell width w: the whole cells in -x,
// one more when the rest passes half a cell; 0 for x >= 0, and kept within 0 .. chapters - 1.
int ChooseChapterUI_FocusCell(float x, float w, int chapters);
// The scale of a button whose cell centre stands at p in the view: 0.4 at p <= w / 2 or
// p >= 5w / 2, else 0.4 + 0.2 (w - |p - 3w / 2|) / w when that exceeds 0.45; nothing otherwise
// (the button keeps its scale).
std::optional<float> ChooseChapterUI_ScaleAt(float p, float w);
