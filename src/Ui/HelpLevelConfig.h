// Loss tips: per chapter and level, a rich-text table of two numbered hints that the result
// screen shows after a loss at goal 1 when the level lists no goal rows.
//
// A table has the rich-text form: {"Wrap": width, "strokeEnabled": true, "Context": [segment,
// {"Cl": 1}, segment]}, each text segment {"Txt", "fontSize", "strokeSize", "fontColor",
// "strokeColor"} with colours as [red, green, blue] arrays. Chapter 1 has tips for its seven
// levels, chapter 2 an empty entry, chapters 3 to 8 none.
#pragma once

#include <nlohmann/json.hpp>

#include "CompLabel.h"
#include "Hud.h"

// The whole table: an object keyed by chapter id text, each an object keyed by level id text.
const nlohmann::ordered_json& HelpLevelConfig();
// The tips of a level, or nothing when its chapter or the level has none.
const nlohmann::ordered_json* HelpLevelConfig_Find(int chapterId, int levelId);

// A tip table as a rich-text table. Keys of the wrong type are left out (with a log line per
// table), so a broken entry still gives a table.
RichText HelpLevelConfig_ToRichText(const nlohmann::ordered_json& tips);
