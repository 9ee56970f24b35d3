// The shop-family popups (the cookie refill and the stamina popup) and the host's activity
// rewards.
#pragma once

#include <optional>
#include <string>

#include "Hud.h"
#include "PayProcess.h"
#include "engine/Node.h"
#include "ui/Widget.h"

// The two refill kinds.
namespace EBuyType {
inline constexpr int Diamond = 1;
inline constexpr int Tili = 2;
}  // namespace EBuyType

// The options record of the stamina popup opened last (nothing when it was opened without one).
extern std::optional<PopupOptions>& g_TiliTabel;

inline constexpr const char* kBuyDiamondLayout = "ui/Buy_Diamond.json";
inline constexpr const char* kBuyTiliLayout = "ui/Buy_Tili.json";
// Tag of the stamina icon (and of the "AddTiLi" effect) on the stamina popup's Get button.
inline constexpr int kTiliGainTag = 100;
// Child tag of the rich texts this module puts on layout widgets.
inline constexpr int kBuyTextTag = 10;

namespace BuyUI {
// Builds the stamina popup and opens it the same way.
void BuyTili(std::optional<PopupOptions> options = std::nullopt);
// The gift list, the pack offers and the month-pack offer (not built yet: each writes a log
// line; an offer then runs its options' closeFun at once, as closing it would).
void OpenGiftUI();
bool BuyXingGuang(std::optional<PopupOptions> options = std::nullopt);
bool BuyXingGuang3(std::optional<PopupOptions> options = std::nullopt);
bool BuyMonthGift(std::optional<PopupOptions> options = std::nullopt);
// The popups' roots, or nothing when the layout cannot be loaded. Building pauses a running
// battle and holds the stamina refresh (g_TiliUpdate false).
ui::WidgetPtr InitDiamond(std::optional<PopupOptions> options = std::nullopt);
ui::WidgetPtr InitTili(std::optional<PopupOptions> options = std::nullopt);
}  // namespace BuyUI

// Rewards waiting for the one-shot grant (tests).
size_t BuyUI_PendingActiveRewards();

// The stamina popup without options (the callers that pass no record).
void BuyUI_BuyTili();
