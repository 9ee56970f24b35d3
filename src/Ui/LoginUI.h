// The title screen.
#pragma once

#include "engine/Node.h"

namespace LoginUI {
// Builds the title screen and returns its root node, never nothing. With `firstCall` (start-up
// passes true) it also plays the buttons' entrance animation.
engine::NodePtr Create(bool firstCall);
}  // namespace LoginUI

// The module's top level: loads the popup manager and the level-choice screens first.
void LoginUI_OnLoad();
