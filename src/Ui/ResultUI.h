// The result screen: records the battle that just ended, shows "ui/Win.json" or "ui/Lose.json"
// full-screen and, after a win, pays the cookie rewards one card at a time.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Hud.h"
#include "engine/Node.h"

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

// The counter's next value on its way to `amount`.
int NextCount(int counter, int amount);
// The card image of a reward title ("" for an unknown title).
std::string CardImage(const std::string& title);

// A button of the promote popup: its label, whether its subject is at the top, and whether it
// still leads somewhere (a greyed button at the top with nothing left to own does not).
struct PromoteChoice {
  std::string label;
  bool top = false;
  bool active = true;
  bool operator==(const PromoteChoice&) const = default;
};
// The hero in use: top once its level reaches its HeroConfig row's skill entries (no row: not
// at the top); at the top "购买伙伴" while a hero is not owned yet.
PromoteChoice PromoteHero();
// The equipment in use, alike with EquipConfig: at the top "购买飞碟" while one is not owned yet.
PromoteChoice PromoteUfo();
// The life tree: top when the tree table has no row for the next level.
PromoteChoice PromoteTree();
// Opens the promote popup "ui/Capacity_Choose.json" (TipUIConfig key promoteUI).
void OpenPromote();

// After the last reward card: the touch hint on "Button_Continue" early in chapter 1, and the
// starlight pack offer when the edition and the record allow it.
void AfterCards(const engine::NodePtr& layout, int chapterId, int levelId, int goal);

inline constexpr const char* kWinLayout = "ui/Win.json";
inline constexpr const char* kLoseLayout = "ui/Lose.json";
// The card layer over the result layout (on the result scene).
inline constexpr int kCardLayerTag = 500;
inline constexpr const char* kPromoteLayout = "ui/Capacity_Choose.json";
inline constexpr const char* kPromoteName = "promoteUI";
// The label of a promote button (a CreateButtonLabel node).
inline constexpr int kPromoteLabelTag = 100;
// The touch hint on "Button_Continue".
inline constexpr int kContinueHintTag = 1032;

}  // namespace ResultUI
