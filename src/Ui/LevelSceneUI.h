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
inline constexpr int kSkillButtonTag = 1;      // on "Panel_Skill"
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

// Builds the HUD for the running battle (or an empty battle state when none runs) and returns its
// root; the caller adds it to the scene.
engine::NodePtr Create();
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
// Opens the in-game menu (it pauses the battle).
void ChoseMenu();
}  // namespace LevelSceneUI

// Digits of the money when the HUD was built.
extern int& g_MoneyBit;

// Builds the money counter with `digits` columns on the top bar, 80 px right of `anchor`.
void LevelSceneUILoadScorllMoney(const engine::NodePtr& topBar, const engine::NodePtr& anchor,
                                 int digits);
// Rebuilds the hero skill button in "Panel_Skill" of `down` (absent: the HUD's bottom bar).
void LevelSceneUI_CreateSkillBtn(engine::Node* down = nullptr);
// Called when honey was gained; the count is not used. Shows the gain effect.
void LevelSceneUI_OnHoneyBuy(int count);
// The wave-replay entry: free while an unlimited-restart period has a whole day left, else with a
// restart card, else the card offer. `fromLoss` 1: asked by the replay alert after a loss.
void LevelSceneUI_Prewave(std::optional<int> fromLoss = std::nullopt);
// Replays with a card when one is left, else opens the card offer.
void LevelSceneUI_CheckRestartNumber(std::optional<int> fromLoss = std::nullopt);
// Rewinds the wave, shows the replay tip, takes a card when asked and rewrites the card count.
void LevelSceneUI_PrewaveReal(bool takeCard = false);
// Boss levels: pauses and asks before the replay.
void LevelSceneUI_BossPrewave();
// The floating tip naming the replayed wave.
void LevelSceneUI_RestartTips();
// A floating tip of the bear icon, "-" and n.
void LevelSceneUI_ResidueBearTips(int n);

// True while an unlimited-restart period has at least one whole day left; a period with less is
// cleared here.
bool LevelSceneUI_IsRestartPeriodRunning();

void LevelSceneUI_OnLoad();
// Back to the module's first state (the game's one reset calls it).
void LevelSceneUI_Reset();
