// The battle HUD and the popups that hang off it: the money on a rolling counter, the wave label,
// the honey badge and the hero skill button, the restart-card count, the pause and double-speed
// toggles, the wave replay with its card offer (and its confirmation on boss levels), and the
// in-game menu (resume, restart, home) with the stamina point a battle owes once the player acted.
//
// The HUD is the root of "ui/LevelScene.json", named "LevelSceneUI", on the running scene at tag
// ESceneTag::UI. Every routine that finds no HUD returns without effect.
//
// Widgets (direct children of their parent): "Image_Up" holds "Button_Pause", "Stop_1", "Stop_2",
// "Button_Up", "Button_Prewave", "Replay_Count", "Image_12", "Button_More", "Image_barbg2",
// "Image_Money", "Label_CurRound", "Image_Exp", "Image_barbg4", "Hp_barbg", "Hp", "Boss_barbg";
// "Image_Down" holds "Button_Request" (optional), "Panel_Skill", "Image_Dian1",
// "Button_HoneyBuy", "Panel_Task" and "bg".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Hud.h"
#include "engine/Node.h"

namespace LevelSceneUI {
inline constexpr const char* kLayoutFile = "ui/LevelScene.json";
inline constexpr const char* kMenuLayout = "ui/InGameMenu.json";
inline constexpr const char* kReplayOfferLayout = "ui/ReplayRed.json";
inline constexpr const char* kBossReplayLayout = "ui/Replay_Confirm.json";
inline constexpr const char* kHudName = "LevelSceneUI";
// The name of the card offer popup (the replay alert carries it too).
inline constexpr const char* kReplayPopupName = "TimeBack";

// Tags fixed for other modules (the tutorial walks the money counter by tag).
inline constexpr int kMoneyCounterTag = 3;     // on "Image_Up": the clipping node
inline constexpr int kMoneyHolderTag = 3;      // in the clipping node: the columns' holder
inline constexpr int kCoinTag = 5;             // on "Image_Up"
inline constexpr int kHoneyAddTag = 1122;      // on "Image_Down": the blinking buy-honey button
inline constexpr int kFreeMarkTag = 2;         // on the skill button during a free try-out use
inline constexpr int kBadgeNumberTag = 1;      // on "Image_Dian1"
inline constexpr int kRoundTextTag = 1;        // on "Label_CurRound": the bitmap-font text
inline constexpr int kBossCountdownTag = 105;  // on "Hp"
inline constexpr int kTiliMarkTag = 100;       // on the menu's Restart and Home buttons
inline constexpr int kTiliIconTag = 100;       // + i: stamina point i in "TiliNode"
inline constexpr int kNoDelTiliTag = 100;      // the unlimited-stamina sprite in "TiliNode"
inline constexpr int kBossNoteTag = 100;       // the boss confirmation's note
// Seconds of the stamina charge: the icon goes after kTiliHideDelay, the action after a further
// kTiliActionDelay.
inline constexpr float kTiliHideDelay = 0.01f;
inline constexpr float kTiliActionDelay = 0.8f;
// The money counter's columns roll in this time; a column shows digit d at (0, -40 d).
inline constexpr float kMoneyRollSeconds = 0.09f;
inline constexpr float kMoneyGlyphStep = 40;

// Opens the in-game menu (it pauses the battle).
void ChoseMenu();
}  // namespace LevelSceneUI

// Digits of the money when the HUD was built.
extern int& g_MoneyBit;

// Builds the money counter with `digits` columns on the top bar, 80 px right of `anchor`.
void LevelSceneUILoadScorllMoney(const engine::NodePtr& topBar, const engine::NodePtr& anchor,
                                 int digits);
// Replays with a card when one is left, else opens the card offer.
void LevelSceneUI_CheckRestartNumber(std::optional<int> fromLoss = std::nullopt);
// Rewinds the wave, shows the replay tip, takes a card when asked and rewrites the card count.
void LevelSceneUI_PrewaveReal(bool takeCard = false);
// Boss levels: pauses and asks before the replay.
void LevelSceneUI_BossPrewave();
// A floating tip of the bear icon, "-" and n.
void LevelSceneUI_ResidueBearTips(int n);

// True while an unlimited-restart period has at least one whole day left; a period with less is
// cleared here.
bool LevelSceneUI_IsRestartPeriodRunning();
