// What the game's modules call on the screens: the battle HUD, the result screen and the popups
// that battles, pick-ups and goods grants open. Screens (src/Ui/) sit above the modules (src/):
// a module reaches a screen only through the functions declared here, and each is defined in its
// screen's .cpp. A screen's own header includes this one instead of declaring them again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "PayProcess.h"
#include "Record.h"
#include "engine/Node.h"
#include "ui/Widget.h"

struct ChapterRow;
struct HeroRow;

// ---- the battle HUD (LevelSceneUI.cpp) ----

namespace LevelSceneUI {
// The running scene's HUD, or nothing.
engine::NodePtr Get();
// Rolls the money counter of `hud` (absent: Get()) to `money` (below 0 reads as 0).
void SetMoney(int64_t money, engine::Node* hud = nullptr);
// Writes "current/total" on the wave label; nothing on fort levels.
void SetRound(int current, int total, engine::Node* hud = nullptr);
// Shows the record's honey on `hud` (absent: Get()), hands it to the battle scene and rebuilds the
// skill button; with the effect flag the gain ("AddHoney", true) or spend ("DecHoney", false)
// effect plays over the badge. Nothing at all outside a battle.
void SetHoney(std::optional<bool> effect = std::nullopt, engine::Node* hud = nullptr);
// The pause mirror: the battle's timers and objects follow the scene's pause flag (held while
// the Bear5 time stop runs), and the HUD shows the pause state.
void SetPause();
}  // namespace LevelSceneUI

// Rebuilds the hero skill button in "Panel_Skill" of `down` (absent: the HUD's bottom bar).
void LevelSceneUI_CreateSkillBtn(engine::Node* down = nullptr);
// Enables or disables the HUD's "Image_Up"/"Button_Pause" (the boss entrance holds it).
void LevelSceneUI_SetPauseButtonEnabled(bool enabled);
// Hides the HUD (the battle's result is decided).
void LevelSceneUI_HideHud();

// ---- the result screen (ResultUI.cpp) ----

namespace ResultUI {
// Records, shows the screen (replacing the battle) and starts the reward cards. Without a battle
// to record it leaves for the level-choice screen.
void Create(bool win, int chapterId, int levelId, int goal);
}  // namespace ResultUI

// ---- popups ----

namespace TreeUI {
// Builds the life-tree popup and opens it under "treeUI" with its entrance; any other popup
// closes. Nothing opens (with a log line) when the popup cannot be built.
void OpenTreeUI();
}  // namespace TreeUI

namespace HeroUI {
// The hero detail panel of `row` (absent: the hero in use); backToList: closing it reopens the
// partner list. Nothing when there is no such row. The caller opens it as a popup.
ui::WidgetPtr InfoUI(const HeroRow* row = nullptr, bool backToList = true);
// The item-gain overlay of a hero just bought.
void ShowTips(const std::string& heroType);
// Refreshes the cards of the open partner list.
void UpdateDate();
}  // namespace HeroUI

namespace EquipUI {
// The item-gain overlay of equipment just bought.
void ShowTips(const std::string& equipType);
// Refreshes the cards of the open equipment list.
void UpdateData();
}  // namespace EquipUI

namespace BuyUI {
// Builds the cookie refill popup and opens it (no popup name, default entrance); nothing opens
// when the layout cannot be loaded.
void BuyDiamond(std::optional<PopupOptions> options = std::nullopt);
// The gift list's root widget, filled; the caller opens it. Nothing when it cannot be built.
engine::NodePtr GiftUICreate();
// Rebuild the state part of the shop's unlimited-stamina / unlimited-restart card. Without a card
// they take card 3 / 4 of the open popup's grid and do nothing when it is not there.
void noDelTili(const engine::NodePtr& card = nullptr);
void reStart(const engine::NodePtr& card = nullptr);
}  // namespace BuyUI

namespace RegisterUI {
// Takes the sign-in reward of the day `state` names, on the sign-in panel `panel`.
void ClickRegister(const Record::RegisterState& state, const engine::NodePtr& panel);
}  // namespace RegisterUI

// ---- the campaign screens ----

// The chapter whose opening goods were asked for last (read by the goods-1013 grant); nothing at
// start-up. Keeps its value after the grant.
extern const ChapterRow* g_UnLockChapter;
// Completes an opening by goods: records the open mark 2 for the chapter (saved at once) and
// switches the level-choice screen to it. Nothing for no chapter.
void ChooseLevelUI_OnBuyUnlockChapter(const ChapterRow* row);
