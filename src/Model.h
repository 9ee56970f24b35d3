// Object models and their markers (level-up tips, selection).
#pragma once

#include "Native.h"

// Puts the level-up tip on `obj` (the home tree at battle start) `offset` px above it.
void Model_OnLvUpTip(GameObject* obj, float offset = 50);
