// The drop-gift popup and the package grants. A gift bag picked up in battle pauses the battle
// and opens the popup: early in chapter 1 (edition permitting) as a free package of 2 honey,
// which may lead on to an offer; otherwise as the offer of one package drawn by weight from
// PackageConfig and granted as goods 1006. The result screen opens it as the offer too.
//
// State carried from one opening to the next: giftName, Gift_Time and isGift3 (below), the kept
// object id of the bag, and g_GiftpackData, the package that goods 1006 grants.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Native.h"
#include "PackageConfig.h"
#include "Util.h"
#include "engine/Node.h"
#include "native/GameObject.h"

// The package row that the next package grant hands out; nothing at first.
extern const PackageConfigRow*& g_GiftpackData;
// 1 while a free package is under way that is to be followed by an offer, else 0.
extern int& Gift_Time;
// The gift kind being handled: "Gift" (the offer), "Gift2" (the free package) or "Gift3";
// nothing at first.
extern std::optional<std::string>& giftName;
// True while a "Gift3" bag is handled: its free package leads to the big-gift popup.
extern bool& isGift3;

// A running total of a several-item grant: its word and amount.
struct GiftTip {
  std::string word;
  int64_t total = 0;
};
// The totals in the order cookies, restart cards, honey.
extern std::array<GiftTip, 3>& g_showGiftTips;

inline constexpr const char* kDropBagLayout = "ui/Drop_Bag.json";
inline constexpr const char* kDropBagSmallLayout = "ui/Drop_Bag_New.json";
// The image that stands in for "Buy_Hint" on the free package.
inline constexpr const char* kFreeDropGiftImage = "text_freedropgift.png";
// Child tag of the title label on "Tips1" and of a goods cell on "goods1".."goods3".
inline constexpr int kDropBagPartTag = 10;

// The free package is on offer with a follow-up (Gift_Time 1 and giftName "Gift2").
bool GiftTwiceOpen();

// Adds one goods cell to `parent` (whose origin is the cell's centre): g_UiKitPath
// "popup3_pbg.png" at (0, 10), the icon at scale 0.8 at (0, 10) and "X<count>" in the bitmap font
// "ui/font/num3.fnt" at (0, -40), scale 0.9.
void createQueueUI(const engine::NodePtr& parent, const std::string& icon, int64_t count);

// Draws r from 1 to `total` (logged) and answers the first row whose running sum of `chance`
// reaches r, or nothing when r lies beyond every row. While an unlimited-restart period is held,
// a drawn RestartCard row passes to the next row after it that is not one, or to nothing when
// none follows. The answer points into `rows`.
const PackageConfigRow* DialogBox_Gift_RandomReturnsPackageTypeTable(
    int total, const std::vector<PackageConfigRow>& rows = PackageConfig());

// Opens the popup ("ui/Drop_Bag.json", "_New" with g_IsSmallPay; no name, scale entrance). The
// bag's type name and object id are read from `fruit` at once (the caller removes it); `kind`
// ("Gift", "Gift2", "Gift3") sets giftName when given, the fruit's type wins over it; nothing
// keeps the previous giftName. `noFree` forbids the free variant. The free variant needs chapter
// 1, a level id of at most 6 and goal 1 (from g_Progress) and Gift_Time 0. The popup never pauses
// by itself; when its layout cannot be read nothing opens, the battle resumes and Gift_Time and
// isGift3 are cleared. True when it opened.
bool DialogBox_Gift(const native::GameObject* fruit = nullptr,
                    const std::optional<std::string>& kind = std::nullopt, bool noFree = false);

// The package items of a row, aligned: each kind with its whole amount above 0. Pieces that do
// not pair up, kinds that are not single items and amounts that are not whole numbers above 0
// are logged and left out.
struct PackageItem {
  int kind = 0;  // PackageType Diamond, RestartCard or Honey
  int64_t count = 0;
  std::string icon;  // "" when the row's icon list is shorter
};
std::vector<PackageItem> DialogBox_Gift_Items(const PackageConfigRow& row);

// Grants a package (source Buy). Diamond, RestartCard and Honey add `count` of the item (nothing
// for a count that is absent or not above 0) and, with a row given, show it in the gift overlay
// ("小熊饼干+n", "重玩卡+n", "蜂蜜+n" at scale 1.2); without a row they add to g_showGiftTips.
// PackBig zeroes the totals, grants the row's items without a row and shows the non-zero totals
// joined with nothing in the gift animation at scale 1.6 (count is ignored). HoneySpecial and
// unknown kinds grant nothing (logged).
void addPackageData(int kind, std::optional<int64_t> count, const PackageConfigRow* row);

// The gift item-gain overlay: Util_AddItemAction, asking for the battle's pause before it is
// built. When tapped away: with a follow-up under way (GiftTwiceOpen) the follow-up opens as the
// close button opens it; otherwise the battle resumes and Gift_Time becomes 0. Then the overlay's
// novice-gift rule applies.
void Util_AddItemAction_Gift(const std::optional<std::string>& icon, float scale,
                             const std::string& text, const engine::NodePtr& node = nullptr,
                             const std::optional<std::string>& animFile = std::nullopt,
                             const std::optional<std::string>& armature = std::nullopt,
                             const std::optional<ItemUpgrade>& upgrade = std::nullopt);

// The battle set-up: no free package is under way (a popup left by the back key leaves none
// behind).
void DialogBox_Gift_OnBattleStart();

// Resets the drop-gift state.
void DialogBox_Gift_OnLoad();
// Back to the module's first state (the game's one reset calls it).
void DialogBox_Gift_Reset();
