// The menu captions: rich-text captions keyed by the title texts that layout files give to
// buttons (Util_FixButtonFont swaps a button's title for its caption). Every caption wraps at 680
// and is one text segment in font size 31 (JiXu 30) in the rich-text default colour.
//
// The table is built once, when the utilities load at start-up, before the edition's buy wording
// is applied, so the captions that carry the buy word (GouMai, LiJiLingQu, LingQuJiangLi, LingQu)
// always read the default "购买" wording. The module is loaded with the plain loader and never
// reloaded.
#pragma once

#include <map>
#include <string>

#include "CompLabel.h"

extern std::map<std::string, RichText>& g_MenuStrings;

// The caption of `key`, or nothing.
const RichText* MenuStrings_Find(const std::string& key);
// The text of a caption's one segment ("" for a key the table lacks).
std::string MenuStrings_Text(const std::string& key);

// Builds g_MenuStrings from the buy words in effect.
void MenuStrings_OnLoad();
// Back to the module's first state (the game's one reset calls it).
void MenuStrings_Reset();
