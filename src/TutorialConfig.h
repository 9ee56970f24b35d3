// The tutorial catalogue: every tutorial of the game, one row each, keyed by name, with the row
// that no name reaches in the first slot. Built when the tutorial module loads; the rows live for
// the life of the app (a row's own step machine may rewrite its m_PosInMap).
#pragma once

#include <string>
#include <vector>

#include "Tutorial.h"

// The rows, in catalogue order (the first has no name).
std::vector<TutorialRow>& Tutorials();
// The row of that name, or nothing ("" finds nothing).
TutorialRow* Tutorials_Get(const std::string& name);
// Builds the catalogue anew (the tutorial module's load and reset).
void TutorialConfig_Build();
