// The level-choice screen: its scene and the refresh hooks other modules call after changes. The
// hooks do nothing while the screen is not built.
#pragma once

#include "engine/Node.h"
#include "engine/Scene.h"

namespace ChooseLevelUI {
// A new scene that builds the level-choice screen when it is entered.
engine::ScenePtr Create();
}  // namespace ChooseLevelUI

// Redraws the cookie balance (on `widget`, or the screen's own when nothing is given).
void ChooseLevelUI_UpdateTreasure(engine::Node* widget = nullptr);
// Redraws the upgrade badges of the hero, equipment and life-tree buttons.
void ChooseLevelUI_UpdateUpInfo();
// Replaces the hero model on the chapter map by the hero and equipment in use.
void ChooseLevelUI_UpdateHeroModel();

void ChooseLevelUI_OnLoad();
