// The chapter table: the campaign's 8 chapters of 7 levels, in play order. Rows are fixed data
// built once; the two runtime fields (a chapter's last computed open state, a level's position on
// its chapter map) are the only parts that change, so screens may hold pointers to rows and
// compare them by identity (rows live for the whole run and are never copied into g_Progress).
//
// Chapters are looked up by id (g_Chapters.Get(id)); levels are found through their rows, never
// by arithmetic on level ids, which are global and not consecutive (1..6, 107, 7..12, 207,
// 301..307, ..., 801..807).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/Geometry.h"

struct LevelRow {
  int Id = 0;        // global level id (save record, level files, battle layer)
  std::string Name;  // map button label: two spaces, then chapter and position ("  1-1")
  int Star = 3;      // goals the level offers
  // Runtime: the 1-based position in the chapter's Levels, set when the chapter map places the
  // level's button (0 until then).
  mutable int Index = 0;
};

struct ChapterRow {
  int Id = 0;
  std::string BtnName;                 // caption of the chapter button
  std::string Name;                    // chapter name
  std::string NameIcon;                // title art, a file under g_UiKitPath
  int OpenStarsAtLv = 0;               // level id of the star-opening level: until won, goal 1 only
  std::optional<int> NeedStarsToOpen;  // stars needed in the previous chapter; none in chapter 1
  std::string PlayDescp;               // preview teaser ("" in chapter 1)
  std::string StoryDescp;              // "【speaker】：line" ("" in chapter 1)
  std::string SuggestDescp;            // level advice the preview may append
  std::vector<std::string> IntroTowers;    // tower types the preview presents
  std::vector<std::string> IntroMonsters;  // monster type the preview presents
  std::vector<LevelRow> Levels;            // 7 rows in play order
  // Optional fields no row sets: weather on the chapter map (0 none), preview layout values.
  int ParticlesType = 0;
  std::optional<engine::Rect> Rect;
  std::optional<engine::Color3B> VS_color;
  // Runtime: the open state last computed for this chapter (ChooseLevelUI_GetChapterOpenState);
  // nothing before the first computation.
  mutable std::optional<int> OpenState;
  // The carousel's picture under g_UiKitPath; no row sets it, and NameIcon stands in.
  std::optional<std::string> Pic;

  // The level row of `levelId`, or nothing when the chapter has no such level.
  const LevelRow* FindLevel(int levelId) const;
  // The 1-based position of `levelId` in Levels, 0 when it is not there.
  int PositionOf(int levelId) const;
  // The level row at 1-based `position`, or nothing.
  const LevelRow* LevelAt(int position) const;
};

// Rows indexed by id 1..N. Get answers nothing for ids outside the table.
template <class Row>
class IdTable {
 public:
  explicit IdTable(std::vector<Row> rows) : rows_(std::move(rows)) {}
  const Row* Get(int id) const {
    if (id < 1 || static_cast<size_t>(id) > rows_.size()) return nullptr;
    return &rows_[static_cast<size_t>(id) - 1];
  }
  size_t size() const { return rows_.size(); }
  typename std::vector<Row>::const_iterator begin() const { return rows_.begin(); }
  typename std::vector<Row>::const_iterator end() const { return rows_.end(); }

 private:
  std::vector<Row> rows_;
};

using ChapterTable = IdTable<ChapterRow>;

// The chapter table; row i (from 1) has Id i.
extern const ChapterTable g_Chapters;

// The chapter row that holds `levelId`, or nothing.
const ChapterRow* ChapterConfig_FindChapterOfLevel(int levelId);

// The module's top level: the table is built with the program, so loading it does nothing.
void ChapterConfig_OnLoad();
