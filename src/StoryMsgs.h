// The story dialogue texts: one table of rich-text lines, keyed "Lv" + story number + speaker
// mark + line number ("Lv1Gm1", "Lv14X3"). Stories 1 and 2 mark the elder bear "Gm" and the
// younger bear "Tb"; from story 3 on every line is marked "X" and the portrait that the level data
// gives tells who speaks. The level data's "Story" rows name the keys ("Msg"); the battle intro
// reads them by key and hands the segments to the rich-text builder.
//
// Every text segment is size 28 without outline, brown (91, 56, 7) for plain words and magenta
// (255, 0, 210) for the words that stand out (the antagonist, the level's new tower or obstacle,
// a few stressed phrases); a line break is a segment with Cl = 1.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "CompLabel.h"

// Plain and emphasised story words.
inline constexpr engine::Color3B kStoryTextColour{91, 56, 7};
inline constexpr engine::Color3B kStoryEmphasisColour{255, 0, 210};
inline constexpr float kStoryFontSize = 28;

// The whole table, built once and never changed.
const std::map<std::string, std::vector<RichSegment>>& StoryMsgs();
// The segments of `key`; an empty list for a key the table lacks.
const std::vector<RichSegment>& StoryMsgs_Get(const std::string& key);

// The module's top level: builds the table.
void StoryMsgs_OnLoad();
