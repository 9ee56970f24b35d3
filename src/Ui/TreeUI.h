// The life-tree popup ("treeUI", layout "ui/Tree_Upgrade.json"): the tree's level and home lives
// now and after the next upgrade, its model with a face effect every 4 s, and the upgrade button
// that buys the next level with cookies. Over a battle it keeps the battle paused while open; an
// upgrade made there adds the extra lives to the running battle and to the rewind snapshot.
//
// Widgets used, all under "Center" (a missing one is skipped): "Button_Close", "buy_first",
// "BingGan_Icon", "buy_cookies", "buy_money" (always hidden), "Node1" (the name), "Node2" and
// "Node3" (captions), and at any depth under "Center": "Node_tree" (model tag 100, face tag
// 101), "Label_22" (story), "Now_Lv", "Now_Hp", "Panel_Later" with "Later_Lv" and "Later_Hp",
// and "Panel_Highest" (shown at the top level in place of "Panel_Later").
#pragma once

#include <string>

#include "Hud.h"
#include "engine/Node.h"
#include "ui/Widget.h"

namespace TreeUI {

inline constexpr const char* kLayoutFile = "ui/Tree_Upgrade.json";
inline constexpr const char* kPopupName = "treeUI";
// Children of "Node_tree".
inline constexpr int kModelTag = 100;
inline constexpr int kFaceTag = 101;
// Tag of the rich-text label that createTreeButtonLabel puts on a button.
inline constexpr int kButtonLabelTag = 10;
// Tag of the face effect's repeating action on "Center".
inline constexpr int kFaceActionTag = 4101;
// Seconds between two face effects.
inline constexpr float kFaceInterval = 4.0f;
// Scale of the tree model on the panel and in the item-gain overlay.
inline constexpr float kModelScale = 1.2f;
inline constexpr float kTipScale = 1.4f;
// The tree model's armature and movement.
inline constexpr const char* kArmature = "home";
inline constexpr const char* kMovement = "home_4";

// The popup's root: pauses a running battle, loads the layout, wires the close button, fills the
// panel and starts the face effect. Nothing (logged, the battle untouched) when the layout or its
// "Center" cannot be read, or the tree table is empty.
ui::WidgetPtr Create();

// Fills (or refreshes) the panel under `center` from the tree record.
void InitData(const engine::NodePtr& center);

// Buys tree level `level` (it must be the level after the stored one) for its cookies; with too
// few cookies the cookie refill popup opens instead, and its close opens the tree popup again.
// False when nothing was bought.
bool ClickShopCookies(int level, const engine::NodePtr& center);

// Adds the stored level's extra lives (over the level below) to the running battle and to its
// rewind snapshot; only while "treeUI" is the open popup over a battle.
void LevelUpEffect();

// The item-gain overlay of the upgrade to the stored level: the tree and "生命" old >> new.
void ShowTips();

// Replaces everything on `button` with one rich-text label of `text` (size 31, wrap 680), centred.
void createTreeButtonLabel(const engine::NodePtr& button, const std::string& text);

// The text of the upgrade button for a cost.
std::string UpgradeCaption(int levelMoney);

}  // namespace TreeUI
