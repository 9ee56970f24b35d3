// The result screen: records the battle that just ended, shows "ui/Win.json" or "ui/Lose.json"
// full-screen and, after a win, pays the cookie rewards one card at a time.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Node.h"

// Set by the result screen and the try-out end offer; while it is true, a grant of goods 1005,
// 1006, 1011, 1012, 1016 or 1017 closes the current popup and resumes the battle.
extern std::optional<bool> g_isResultUI;

namespace ResultUI {

struct Reward {
  std::string title;  // also names the card image
  int amount = 0;     // 0 once claimed
};

struct Built {
  engine::NodePtr layout;       // nothing when there was no battle to record
  std::vector<Reward> rewards;  // empty after a loss
};

// Records the outcome and builds the layout, reading the battle scene while it still exists.
// Without level data it logs "levelData is nil", records nothing and gives no layout.
Built Init(bool win, int chapterId, int levelId, int goal);
// Records, shows the screen (replacing the battle) and starts the reward cards. Without a battle
// to record it leaves for the level-choice screen.
void Create(bool win, int chapterId, int levelId, int goal);

// The counter's next value on its way to `amount`.
int NextCount(int counter, int amount);
// The card image of a reward title ("" for an unknown title).
std::string CardImage(const std::string& title);

inline constexpr const char* kWinLayout = "ui/Win.json";
inline constexpr const char* kLoseLayout = "ui/Lose.json";
// The card layer over the result layout (on the result scene).
inline constexpr int kCardLayerTag = 500;

}  // namespace ResultUI
