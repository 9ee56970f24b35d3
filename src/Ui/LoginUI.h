// The title screen.
#pragma once

#include "engine/Node.h"

namespace LoginUI {
inline constexpr const char* kSceneFile = "scene/loginScene.json";
// Builds the title screen from its scene file and returns its root node, never nothing (an empty
// root while the file is missing or broken). With `firstCall` (start-up
// passes true) it also plays the buttons' entrance animation.
engine::NodePtr Create(bool firstCall);
}  // namespace LoginUI

// The module's top level: loads the popup manager and the level-choice screens first.
void LoginUI_OnLoad();
