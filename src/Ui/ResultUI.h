// The result screen.
#pragma once

#include <optional>

// Set by the result screen and the try-out end offer; while it is true, a grant of goods 1005,
// 1006, 1011, 1012, 1016 or 1017 closes the current popup and resumes the battle.
extern std::optional<bool> g_isResultUI;

namespace ResultUI {
// Records the battle that just ended and shows its result screen, read from the battle scene
// while it still exists. Without a battle scene (no level data) it logs and shows nothing.
void Create(bool win, int chapterId, int levelId, int goal);
}  // namespace ResultUI
