// The per-chapter table: cookie rewards of the result screen, the battle background, the goal-1
// intro texts by level type, the hero aura's tile effect and the floating tips' colours. Rows
// are indexed by chapter id (ChapterInfoConfig.Get(id)); fixed data, built with the program.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "ChapterConfig.h"
#include "engine/Geometry.h"

struct WordColorPair {
  engine::Color3B text;
  engine::Color3B stroke;
  bool operator==(const WordColorPair&) const = default;
};

struct ChapterInfoRow {
  int Id = 0;
  std::array<int, 3> Star{};  // cookies for winning goal g above the best so far (by goal 1..3)
  int RepeatStar = 0;         // cookies for a win that raises no star
  int FullLife = 0;           // cookies for the first full-life win
  int ClearBuild = 0;         // cookies for the first win with every obstacle destroyed
  std::string Bg;             // battle and preview background; "" lets each reader choose
  std::array<std::string, 3> QuestIntro;   // goal-1 intro by level type (Normal, Boss, Fort)
  std::optional<std::string> StrengEft;    // tile effect of the hero's range; see GetStrengEft
  std::optional<WordColorPair> WordColor;  // floating tip colours; see GetWordColor

  // Cookies for goal 1..3; 0 for any other goal.
  int GetStarReward(int goal) const;
  // The intro of a level type (ELevelType 1..3); "" for any other type.
  const std::string& GetQuestIntro(int levelType) const;
  // StrengEft, "Ptgj" when absent.
  std::string GetStrengEft() const;
  // WordColor, white text with a brown outline when absent.
  WordColorPair GetWordColor() const;
};

// The default effect and tip colours of chapters that name none.
inline constexpr const char* kDefaultStrengEft = "Ptgj";
inline constexpr WordColorPair kDefaultWordColor{{255, 255, 255}, {91, 56, 7}};

extern const IdTable<ChapterInfoRow> ChapterInfoConfig;

void ChapterInfoConfig_OnLoad();
