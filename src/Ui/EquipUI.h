// The equipment list and the equipment detail panel: the twins of the partner list and the hero
// detail panel (HeroUI), for the flying saucer that the hero rides.
//
// The list uses the partner list's layout "ui/Hero.json", its grid (named kEquipGridName), card
// frame, state buttons, purchase flow (cookies, or goods 1011 for Equip4) and refresh; a card shows
// the hero in use riding the equipment, its name and level, and three value rows: attack and range
// as ten boxes, bullets as images. No voice plays anywhere in these screens.
//
// The panel (layout "ui/UFOZengfu.json") shows the equipment's description, its extra ability, its
// card (tag kEquipCardTag under "Center") and its attack now and at the next level, and raises the
// level with cookies up to the top. Over a running battle a level-up also sets the battle's
// equipment level, the hero tower's level and that tower's record in the rewind snapshot.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "ButtonExten.h"
#include "HeroUI.h"
#include "Hud.h"
#include "engine/Node.h"
#include "ui/Widget.h"

inline constexpr const char* kEquipPanelLayout = "ui/UFOZengfu.json";
inline constexpr const char* kEquipGridName = "EquipGrid";
// The panel's card under "Center".
inline constexpr int kEquipCardTag = 101;
// Names of the value rows on a card, and of their images ("Box1".."Box10", "Bullet1"..).
inline constexpr const char* kPowerRow = "PowerRow";
inline constexpr const char* kRangeRow = "RangeRow";
inline constexpr const char* kBulletRow = "BulletRow";

// The upgrade overlay of the equipment of `row` at its level ("攻击力" old >> new).
void ShowEquipUpTips(int row);
// The attack shown for an equipment at a level: "Power" of its "Levels" entry x
// EquipConfig.ShowRat; 0 without an entry.
int EquipUI_Attack(const std::string& equipType, int level);

namespace EquipUI {

// The list's root (nothing, logged, when the layout cannot be read).
ui::WidgetPtr Create();
// Builds the grid and all cards afresh under `center`'s "ScrollView".
void InitData(const engine::NodePtr& center);
// A card: with `onTap` the list's card (frame, state button, stars, price hint and caption when
// `inList`); without, the panel's plain card (model playing "I" at scale 1.5, title, value rows
// and new badge). Nothing for a row that does not exist.
engine::NodePtr CreateCell(int row, ui::TouchCallback onTap, bool inList);
// Puts or replaces the card's title: the name, "text_lv.png" and the level.
void CreateLvlNode(const engine::NodePtr& card, const std::string& equipType);
// Which images a value row shows.
enum class ValueKind { Boxes, Bullets };
// One value row: `caption` (system font 22) at (x, y) and then ten boxes 13 px apart from 12 px
// after it (box i filled when i <= value), or `value` bullet images 30 px apart from 16 px after
// it.
void CreateValueUI(const engine::NodePtr& card, const std::string& caption, float x, float y,
                   int value, ValueKind kind);
// The state button for the equipment's state and whether it is the one in use.
std::pair<ButtonExtenPtr, bool> GetBtn(int row);
void OnClickBuyBtn(ui::Widget* sender, ui::TouchEventType type);
void OnClickUseBtn(ui::Widget* sender, ui::TouchEventType type);
void OnClickCell(ui::Widget* sender, ui::TouchEventType type);
// Buys the equipment of `row` with cookies (or asks for goods 1011); with too few cookies the
// cookie popup opens and its close opens the list again. True when it is now owned.
bool BuyEquip(int row);
// True when every EquipConfig row is owned.
bool BuyAllEquip();
// Fills the panel parts that depend on the level and on ownership, and renews the card's title.
void UpdateInfoUI(const engine::NodePtr& center, int row, const engine::NodePtr& card);

}  // namespace EquipUI

// EquipUI_OnLoad (nothing to set up) and EquipUI_Reset (the panel built last forgotten) are
// declared in Hud.h.
