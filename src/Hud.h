// What the game's modules call on the screens: the battle HUD, the result screen and the popups
// that battles, pick-ups and goods grants open. Screens (src/Ui/) sit above the modules (src/):
// a module reaches a screen only through the functions declared here, and each is defined in its
// screen's .cpp. A screen's own header includes this one instead of declaring them again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "PayProcess.h"
#include "Progress.h"
#include "Record.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "ui/Widget.h"

struct ChapterRow;

// ---- the battle HUD (LevelSceneUI.cpp) ----

namespace LevelSceneUI {
inline constexpr int kSkillButtonTag = 1;  // on "Panel_Skill"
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
}  // namespace LevelSceneUI

// Rebuilds the hero skill button in "Panel_Skill" of `down` (absent: the HUD's bottom bar).
void LevelSceneUI_CreateSkillBtn(engine::Node* down = nullptr);
// Enables or disables the HUD's "Image_Up"/"Button_Pause" (the boss entrance holds it).
void LevelSceneUI_SetPauseButtonEnabled(bool enabled);
// Hides the HUD (the battle's result is decided).
void LevelSceneUI_HideHud();
// Called when honey was gained; the count is not used. Shows the gain effect.
void LevelSceneUI_OnHoneyBuy(int count);
// The wave-replay entry: free while an unlimited-restart period has a whole day left, else with a
// restart card, else the card offer. `fromLoss` 1: asked by the replay alert after a loss.
void LevelSceneUI_Prewave(std::optional<int> fromLoss = std::nullopt);
// The floating tip naming the replayed wave.
void LevelSceneUI_RestartTips();

// The quest panel.
namespace QuestUI {
// Opens the panel as the battle's popup with the "questUI" entrance. False when it cannot be
// built.
bool Open();
}  // namespace QuestUI

// ---- the result screen (ResultUI.cpp) ----

// Set by the result screen and the try-out end offer; while it is true, a grant of goods 1005,
// 1006, 1011, 1012, 1016 or 1017 closes the current popup and resumes the battle.
extern std::optional<bool>& g_isResultUI;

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
// The purchase overlay: a fresh model of the hero riding the equipment in use, in its still pose,
// with "“" + the hero's name + "” 购买成功!".
void ShowTips(const std::string& heroType);
// Refreshes the cards of the open partner list after a change of ownership or of the hero in
// use; nothing when the open popup is not the partner list.
void UpdateDate();
// The hero detail panel of a HeroConfig row (absent: the hero in use), or nothing (logged) when
// the row does not exist or its layout cannot be read. Building it pauses a running battle. With
// backToList its close button opens the partner list again; without, it closes the panel and
// resumes the battle. The caller opens it as the popup.
ui::WidgetPtr InfoUI(std::optional<int> row = std::nullopt, bool backToList = true);
}  // namespace HeroUI

namespace EquipUI {
// The purchase overlay: the hero in use riding that equipment, with "“" + its name + "” 购买成功!".
void ShowTips(const std::string& equipType);
// Refreshes the cards of the open equipment list; nothing when it is not the open popup.
void UpdateData();
// The equipment detail panel of an EquipConfig row (absent: the equipment in use); as
// HeroUI::InfoUI.
ui::WidgetPtr InfoUI(std::optional<int> row = std::nullopt, bool backToList = true);
}  // namespace EquipUI

namespace BuyUI {
// Builds the cookie refill popup and opens it (no popup name, default entrance); nothing opens
// when the layout cannot be loaded.
void BuyDiamond(std::optional<PopupOptions> options = std::nullopt);
// Builds the stamina popup and opens it the same way.
void BuyTili(std::optional<PopupOptions> options = std::nullopt);
// The stamina popup's close routine; acts on Ended only: releases the stamina refresh, closes the
// popup, resumes a battle, then runs g_TiliTabel's firstCloseFun or else its closeFun.
void BuyTiliClose(ui::Widget* sender, ui::TouchEventType type);
// The gift list's root widget, filled; nothing (logged) when its layout cannot be read. The
// caller opens it.
engine::NodePtr GiftUICreate();
// The starlight pack offer (goods 1005) and the glory pack offer (goods 1017): built and opened
// as the popup (no name, scale entrance); true when it opened. A running battle is paused and
// the stamina refresh held while the popup is open. The options' closeFun runs at most once per
// opening: after a granted take (through g_buybackFun) or at the close.
bool BuyXingGuang(std::optional<PopupOptions> options = std::nullopt);
bool BuyXingGuang3(std::optional<PopupOptions> options = std::nullopt);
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

namespace ChooseLevelUI {
// A new scene that builds the level-choice screen when it is entered. The first argument is
// ignored; each flag is set only when its argument is given.
engine::ScenePtr Create(std::optional<bool> ignored = std::nullopt,
                        std::optional<bool> autoShowPreView = std::nullopt,
                        std::optional<bool> showOpenLv = std::nullopt,
                        std::optional<bool> showStar = std::nullopt);
}  // namespace ChooseLevelUI

// Scrolls the map so that map x sits at the screen's centre (clamped), at once for 0 seconds.
void ChooseLevelUI_GoToFocusPos(const engine::NodePtr& scene, float x, float seconds);
// Opens the level preview of the level (g_Progress.Level becomes the row).
void ChooseLevelUI_ShowLevelPreView(const LevelRow& row);
// Opens the chapter preview of a chapter that is not open yet (ChapterPreViewUI.h, which also
// holds g_UnLockChapter and ChooseLevelUI_OnBuyUnlockChapter).
void ChooseLevelUI_ShowChapterPreView(const ChapterRow& row);

// ---- the hero and equipment lists' upgrade path (the upgrade tutorials' steps) ----

// Opens the partner list (the host hears "主角熊界面") with the "heroUI" entrance; any other popup
// closes. Nothing opens (logged) when the list cannot be built.
void OpenHeroUI();
// The hero-upgrade tutorial's step: the panel of the hero in use, with back to the list.
void OpenInfoUI();
// The hero-upgrade tutorial's level-up: Bear1 from level 1 to 2 only; with too few cookies the
// cookie popup (no close action).
void OnClickLvlUp();
// Opens the equipment list (the host hears "飞碟界面") with the "equipUI" entrance.
void OpenEquipUI();
// The equipment-upgrade tutorial's step: the panel of the equipment in use, back to the list.
void OpenEquipInfoUI();
// The equipment-upgrade tutorial's level-up: Equip1 from level 1 to 2 only.
void OnClickEquipLvlUp();

// The level-choice screen's root widget while the screen exists, nothing otherwise. Every refresh
// of the screen tests it first.
extern ui::WidgetPtr& g_ChooseLvUiWidget;

// Redraws the cookie balance (on `widget`, or the screen's own when nothing is given).
void ChooseLevelUI_UpdateTreasure(engine::Node* widget = nullptr);
// Redraws the upgrade badges of the hero, equipment and life-tree buttons.
void ChooseLevelUI_UpdateUpInfo();
// Replaces the hero model on the chapter map by the hero and equipment in use.
void ChooseLevelUI_UpdateHeroModel();

// Open states of a chapter.
namespace EChapterOpenState {
inline constexpr int Open = 0;
inline constexpr int TooFewStars = 1;    // the preview offers the chapter-opening goods
inline constexpr int PrevNotPassed = 2;  // the preview names the chapter to pass first
inline constexpr int Unlockable = 3;     // the preview offers the free unlock
}  // namespace EChapterOpenState

// The open state of a chapter, decided in this order: no NeedStarsToOpen or g_OpenAllLevels ->
// Open; no previous chapter -> Open; previous chapter (other than chapter 1) not passed ->
// PrevNotPassed; an open mark in the save record -> Open; the previous chapter's stars reach
// NeedStarsToOpen -> Unlockable; else TooFewStars. Stored in row.OpenState and logged.
int ChooseLevelUI_GetChapterOpenState(const ChapterRow& row);

// The hero panel of the level preview whose hero a goods grant changes, or nothing.
extern engine::NodePtr& g_ChooseBuyHeroNode;
// Fills the preview's hero panel (its "Center"); `first` when the preview opens.
void ChooseLevelUI_UpdateHeroInfo(const engine::NodePtr& panel, bool first = false);

// The chapter whose opening goods were asked for last (read by the goods-1013 grant); nothing at
// start-up. Keeps its value after the grant.
extern const ChapterRow*& g_UnLockChapter;
// Completes an opening by goods: records the open mark 2 for the chapter (saved at once) and
// switches the level-choice screen to it. Nothing for no chapter.
void ChooseLevelUI_OnBuyUnlockChapter(const ChapterRow* row);

// ---- host calls (BuyUI.cpp) ----

// Host-callable: an activity reward "type^value" (type an ESaveNumType number 2..5). Queued and
// granted 0.1 s later by ActiveCallList (BuyUI.h).
void ActiveCallBack(const std::string& text);

// ---- start-up (Main): the title screen and the screens' module loaders ----

namespace LoginUI {
// Builds the title screen and returns its root node, never nothing (an empty, screen-sized root
// while the scene file is missing or broken). In order: the save record is reset and read back
// from its file, the edition is applied (label, the host's sound option in some editions), an owed
// stamina point is charged, the scene is built and wired, the edition's decorations are added,
// the back key opens the quit dialog, and the menu music plays. With `firstCall` (start-up) the
// buttons pop in as the screen enters the stage and the extra gift rows are appended.
engine::NodePtr Create(std::optional<bool> firstCall = std::nullopt);
}  // namespace LoginUI
void LoginUI_OnLoad();
void ChooseLevelUI_OnLoad();
void HelpLevelConfig_OnLoad();
void LevelSceneUI_OnLoad();
void RequestUI_OnLoad();
void BuyUI_OnLoad();
void ShopUI_OnLoad();
void TreeUI_OnLoad();
void RegisterUI_OnLoad();
void DayAward_OnLoad();
void HeroUI_OnLoad();
void EquipUI_OnLoad();
void NoviceGiftUI_OnLoad();
// The screens' parts of the game's one reset: each puts its module's state back as it was first.
// The shop family's: no rewards queued, no stamina popup remembered (after the director dropped
// the timers). The feedback form's: no request in flight, the default transport.
void BuyUI_Reset();
void RequestUI_Reset();
void ChooseLevelUI_Reset();
void ChapterPreViewUI_Reset();
void LevelSceneUI_Reset();
void QuestUI_Reset();
void ResultUI_Reset();
void RegisterUI_Reset();
void DayAward_Reset();
// The partner list's and the equipment list's: the panel built last forgotten.
void HeroUI_Reset();
void EquipUI_Reset();

// ---- the novice gift and the sign-in (NoviceGiftUI.cpp, RegisterUI.cpp) ----

// Opens the novice gift popup under `parent` (absent: the running scene) when the edition and the
// record allow it: g_IsOpenNoviceGiftUI, the record's drop-gift switch, g_ShowAGift, and the
// novice pack not owned yet. g_IsClick becomes 2 when it opened.
void openNoviceGiftUI(engine::Node* parent = nullptr);
// 0 at first; 1 once the sign-in popup opened by itself; 2 once the player opened it with its
// button or the novice-gift popup opened.
extern int& g_IsClick;
