// The partner list and the hero detail panel.
//
// The partner list (layout "ui/Hero.json", shared with the shop and the gift list) holds one card
// per HeroConfig row in a one-row grid under "Center"/"ScrollView" (tag 100, named
// kHeroGridName so that a refresh never mistakes the shop's grid for it), and a closing card. A
// card shows the hero riding the equipment in use, its name and skill level, its skill, its
// stars and a state button: buy (cookies or goods 1012), choose, or open the detail panel. It
// opens from the level preview, the result screen and the level choice; never in a battle.
//
// The hero detail panel (layout "ui/HeroZengfu.json") shows one hero's blurb, skill, aura and
// skill level, and raises the level with cookies, one level at a time up to the top. Over a
// running battle it keeps the battle paused while open, and a level-up there also sets the
// battle's hero level when the panel's hero is the battle's hero.
//
// Card parts are named so that a refresh can replace them and a test or script can find them:
// the card "Card_<type>", its state button kButtonBuy / kButtonUse / kButtonUp, and the parts
// listed below. The equipment list (EquipUI) builds its cards from the same kit.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "ButtonExten.h"
#include "HeroConfig.h"
#include "Hud.h"
#include "engine/Node.h"
#include "ui/Widget.h"

inline constexpr const char* kHeroListLayout = "ui/Hero.json";
inline constexpr const char* kHeroPanelLayout = "ui/HeroZengfu.json";
// The list's grid under "ScrollView", by tag and name.
inline constexpr int kHeroGridTag = 100;
inline constexpr const char* kHeroGridName = "HeroGrid";

// The property a card and its state button carry: the card's table row.
struct CardIndex {
  int index = 0;
};

// ---- card parts (names on a card) ----
inline constexpr const char* kButtonBuy = "Button_Buy";
inline constexpr const char* kButtonUse = "Button_Use";
inline constexpr const char* kButtonUp = "Button_Up";
inline constexpr const char* kCardModel = "Model";
inline constexpr const char* kCardInUse = "InUse";
inline constexpr const char* kCardNew = "New";
inline constexpr const char* kCardPrice = "Price";
inline constexpr const char* kCardToSee = "ToSee";
inline constexpr const char* kCardStars = "Stars";
inline constexpr const char* kCardTitle = "Title";
inline constexpr const char* kCardSkill = "Skill";
inline constexpr const char* kMoreCard = "Card_More";
// The tag of the repeating 3 s "win" action on a card.
inline constexpr int kWinActionTag = 4201;
inline constexpr float kWinInterval = 3.0f;

// ---- panel parts ----
// Under "Center": the hero model, the skill icon and its line; on "Button_Close": the title.
inline constexpr const char* kPanelModel = "HeroModel";
inline constexpr const char* kPanelSkillIcon = "SkillIcon";
inline constexpr const char* kPanelSkillLine = "SkillLine";
inline constexpr const char* kPanelTitle = "Title";
// The rich text put on "towerdes", "skilldes" and "skillInfo", and the label on "lvlUp1".
inline constexpr int kPanelTextTag = 10;
// The buy button and price hint that stand in for "lvlUp1" when the hero is not owned.
inline constexpr const char* kPanelBuy = "PanelBuy";
inline constexpr const char* kPanelPrice = "PanelPrice";
// Tags of the aura tile markers on "Center": kAuraMarkerTag + i for the i-th tile (counted from
// 0), at most kAuraMarkers of them.
inline constexpr int kAuraMarkerTag = 300;
inline constexpr int kAuraMarkers = 11;

// The upgrade overlay of the hero of `row` at its current level ("加速效果" old% >> new%).
void ShowHeroUpTips(int row);
// ToInt((1 / (1 + v) - 1) x 100): the attack-speed gain of an attack-interval change v.
int64_t HeroPowerChange(double v);
// The aura percentage shown for a change v: ToInt(HeroPowerChange(v) x HeroConfig.ShowRat);
// 0 (logged) for v <= -1.
int HeroUI_AuraPercent(double v);
// The aura percentage of a hero at a skill level (its "AnimalBuff" entry; 0 without one), and the
// number of its aura tiles.
int HeroUI_AuraPercentAt(const std::string& heroType, int level);
int HeroUI_AuraTileCount(const std::string& heroType);
// The card caption "点击查看" below the card's middle, and `count` stars above it.
void OnClickToSee(const engine::NodePtr& card);
void BearStar(const engine::NodePtr& card, int count);

namespace HeroUI {

// The list's root: the layout with its close button wired and the cards filled; nothing (logged)
// when the layout or its "Center" cannot be read.
ui::WidgetPtr Create();
// Builds the grid and all cards afresh under `center`'s "ScrollView".
void InitDate(const engine::NodePtr& center);
// The card's state button for the hero's state (nothing for a hero not owned that can be neither
// bought nor granted) and whether the hero is the one in use.
std::pair<ButtonExtenPtr, bool> GetBtn(int row);
// The handlers of the state buttons and the card; each acts on Ended and reads the row from the
// sender's CardIndex.
void OnClickBuyBtn(ui::Widget* sender, ui::TouchEventType type);
void OnClickUseBtn(ui::Widget* sender, ui::TouchEventType type);
void OnClickCell(ui::Widget* sender, ui::TouchEventType type);
// Buys the hero of `row` with cookies (or asks for goods 1012); with too few cookies the cookie
// popup opens and its close opens the list again. True when the hero is now owned.
bool BuyHero(int row);
// True when every HeroConfig row is owned.
bool BuyAllHero();
// Fills the panel parts that depend on the level and on ownership.
void UpdateInfoUI(const engine::NodePtr& center, int row);
// The list's grid of the open popup, or nothing.
engine::NodePtr OpenGrid(const char* gridName);

// ---- the card kit, shared with the equipment list ----

// The card frame: a button with the two background images, no press animation, `onTap` as its
// listener (none when empty).
ButtonExtenPtr CardFrame(ui::TouchCallback onTap);
enum class CardState { NotOwned, Owned, InUse };
// A state button: green "立即" + g_GouMaiInfo (not owned), blue "可选用" (owned), yellow "升级" or
// "查看" at the top level (in use); scale 0.8, CardIndex `row`, named by its kind.
ButtonExtenPtr StateButton(CardState state, bool atTop, int row, ui::TouchCallback handler);
// Puts (replacing) the card's state button at its foot.
void PutStateButton(const engine::NodePtr& card, const ButtonExtenPtr& button);
// The model's look on a card: in use, the badge over it, scale 1.4, the "I" pose and then "win"
// every 3 s while `stillInUse` answers true; otherwise the still pose "stop" at scale 1.3.
void PutModelState(const engine::NodePtr& card, bool inUse, std::function<bool()> stillInUse);
// Puts (replacing) or removes the price hint "仅需" + price + "饼干" + g_BuyStr under the title.
void PutPriceHint(const engine::NodePtr& card, std::optional<int> price);
// Puts (replacing) or removes the new badge.
void PutNewBadge(const engine::NodePtr& card, bool isNew);
// The title row: the name (plain label of size 30), "text_lv.png" and the level in the bitmap
// font, replacing an earlier one; `y` from the card's bottom.
void PutTitle(const engine::NodePtr& card, const std::string& name, int level, float y);
// The closing card: "bear_more.png", `caption` and "text_jqqd.png", no tap action.
engine::NodePtr MoreCard(const std::string& caption);
// Builds the one-row grid of `cards` (and the closing card unless g_isbanquan) in `center`'s
// "ScrollView" under kHeroGridTag and `gridName`, and scrolls the view to its start in 1 s.
void FillGrid(const engine::NodePtr& center, const std::vector<engine::NodePtr>& cards,
              const std::string& moreCaption, const char* gridName);
// The list's close button: closes the popup; when the list was opened from the level preview,
// the preview opens again for the level in g_Progress and the mark is cleared.
void CloseList();
// The tower configuration's "Name" of a type (the type itself when it has none).
std::string TowerName(const std::string& type);
// A level read from the record brought into 1 .. top (logged when it was outside).
int BoundLevel(int level, int top, const std::string& type);

}  // namespace HeroUI

// HeroUI_OnLoad (nothing to set up) and HeroUI_Reset (the panel built last forgotten) are declared
// in Hud.h.
