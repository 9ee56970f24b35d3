// The drop-gift state that carries the drop-gift popup from one opening to the next, the goods
// cell of a package and the weighted package pick.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Native.h"
#include "PackageConfig.h"
#include "engine/Node.h"

// The package row that the next package grant hands out; nothing at first.
extern const PackageConfigRow*& g_GiftpackData;
// 1 while the free drop gift of the current pick-up is offered, else 0.
extern int& Gift_Time;
// The gift kind being shown: "Gift", "Gift2" (the free variant) or "Gift3"; nothing at first.
extern std::optional<std::string>& giftName;
// True while a "Gift3" drop is handled.
extern bool& isGift3;

// The free gift is on offer (Gift_Time 1 and giftName "Gift2"), so closing the popup leads on to
// the package offer.
bool GiftTwiceOpen();

// Adds one goods cell to `parent` (whose origin is the cell's centre): g_UiKitPath
// "popup3_pbg.png" at (0, 10), the icon at scale 0.8 at (0, 10) and "X<count>" in the bitmap font
// "ui/font/num3.fnt" at (0, -40), scale 0.9.
void createQueueUI(const engine::NodePtr& parent, const std::string& icon, int count);

// Draws r from 1 to `total` (logged) and answers the first row whose running sum of `chance`
// reaches r, or nothing when r lies beyond every row. While an unlimited-restart period is held,
// rows of kind RestartCard would only be drawn again, so they are left out of the draw and
// `total` is lowered by their weight; nothing is left to draw answers nothing. The answer points
// into `rows`.
const PackageConfigRow* DialogBox_Gift_RandomReturnsPackageTypeTable(
    int total, const std::vector<PackageConfigRow>& rows = PackageConfig());

// Opens the drop-gift popup for a taken gift bag `fruit` (or nothing), of the gift kind `kind`
// ("Gift", "Gift2", "Gift3"; nothing keeps giftName); `noFree` forbids the free variant.
void DialogBox_Gift(const GameObject* fruit = nullptr,
                    const std::optional<std::string>& kind = std::nullopt, bool noFree = false);
// Grants a package of kind `packageType` (PackageType) with `count` items, or one item; with a
// row its item-gain overlay follows.
void addPackageData(int packageType, std::optional<int> count,
                    const PackageConfigRow* row = nullptr);

// Resets the drop-gift state.
void DialogBox_Gift_OnLoad();
// Back to the module's first state (the game's one reset calls it).
void DialogBox_Gift_Reset();
