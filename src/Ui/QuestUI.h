// The quest panel: a popup from "ui/Task.json" that pauses the battle and lists the goal's stars
// and, for each of the first three quests, its state, icon, description, time limit and
// progress. Its close button closes the popup and puts the battle's pause back as it was when the
// panel opened. The HUD's quest strip opens it when its bar is tapped.
//
// Widgets used, all under "Center" (a missing one is skipped): "Image_Note" (swings),
// "Button_close", "Panel_Star1".."Panel_Star3" (a star at the centre of each one up to the goal),
// and per slot i in 1..3 "Panel_<i>" (the quest's icon, texts and progress), "Image_ful<i>"
// (shown when achieved), "Image_un<i>" (running) and "Image_unful<i>" (failed or broken).
#pragma once

#include "Hud.h"
#include "engine/Node.h"

namespace QuestUI {

// The layout file of the panel.
inline constexpr const char* kLayoutFile = "ui/Task.json";

// Children of a slot panel "Panel_<i>".
inline constexpr int kIconTag = 10;
inline constexpr int kDescTag = 1;
inline constexpr int kClockTag = 2;
inline constexpr int kTimeTag = 3;
inline constexpr int kSmallIconTag = 4;
inline constexpr int kProgressTag = 5;
// Draw order of the stars in "Panel_Star<i>".
inline constexpr int kStarZ = 1001;

// Loads and fills the panel and pauses the battle (noting whether it was paused before); the
// layout's root, or nothing (logged, the battle untouched) when the layout or its "Center"
// cannot be read.
engine::NodePtr Create();

}  // namespace QuestUI
