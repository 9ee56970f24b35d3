// The campaign's shared state: the level being chosen or played, how it was entered, and the
// switches of the progress rules. The level-choice screens write it, the battle reads it.
#pragma once

#include <optional>

#include "ChapterConfig.h"

// The level being chosen or played. Chapter and Level point at rows of g_Chapters (compared by
// identity); Star is the chosen goal 1..3. Empty at start-up and after the save record's
// ResetChapters.
struct Progress {
  const ChapterRow* Chapter = nullptr;
  const LevelRow* Level = nullptr;
  std::optional<int> Star;
};
extern Progress& g_Progress;
// Debug switch: every chapter open, every level offered, the star gate lifted.
extern bool& g_OpenAllLevels;
// Upgrade tips show only in levels whose id is greater than this.
extern int& g_ShowLvUpTipLevel;
// True while the hero or equipment screen was opened from the level preview (their close opens
// the preview again); the battle set-up and every other opener of those screens clear it.
extern bool& g_isLevelPreView;
void ClearLevelPreView();

// Back to the first state (the game's one reset calls it).
void Progress_Reset();
