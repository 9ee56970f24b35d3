// The shop-family popups (the cookie refill, the stamina popup, the gift list, the starlight and
// glory pack offers and the month pack) and the host's activity rewards.
//
// Layouts: the gift list shares "ui/Hero.json" with the shop; the pack offers load
// "ui/Star_bag.json" ("_New" with g_IsSmallPay) with, under "Center"/"Star", "Image_16"
// (starlight title), "Image_13" (glory title), "Button_Close", "Button_LingQu",
// "Button_LingQu_0" and "Panel_Tips2"; the month pack loads "ui/Month_bag.json" with the same
// widgets under "Center"/"Month" (no titles, no second button).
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
// The popups' roots, or nothing when the layout cannot be loaded. Building pauses a running
// battle and holds the stamina refresh (g_TiliUpdate false).
ui::WidgetPtr InitDiamond(std::optional<PopupOptions> options = std::nullopt);
ui::WidgetPtr InitTili(std::optional<PopupOptions> options = std::nullopt);
}  // namespace BuyUI

inline constexpr const char* kStarBagLayout = "ui/Star_bag.json";
inline constexpr const char* kStarBagSmallLayout = "ui/Star_bag_New.json";
inline constexpr const char* kMonthBagLayout = "ui/Month_bag.json";
// The popup name the gift list is opened under.
inline constexpr const char* kGiftUIName = "GiftUI";
// Names of the parts this module adds: a goods cell on "Panel_Tips2", the month's taken mark.
inline constexpr const char* kPackCellName = "PackCell";
inline constexpr const char* kMonthTakenName = "MonthTaken";
// The one-time packs' note under a gift card's title.
inline constexpr const char* kGiftOnceNote = "(限购买一个)";

// The payload of every buy button of the gift list: the row's position in MallConfig::Gift().
struct GiftBuyProp {
  int index = 0;
};

namespace BuyUI {
// BuyXingGuang, BuyXingGuang3 and GiftUICreate are declared with the screens that modules open
// (Hud.h).

// Fills the gift list's card row in `center`'s "ScrollView": one card per listed gift row in list
// order (owned one-time packs and, in the VORQ edition without g_Show29Gift, the glory pack left
// out). Reports the view to the host on every fill.
void GiftUIInitDate(const ui::WidgetPtr& center);
// The touch handler of every gift card's buy button; acts on Ended, by the button's GiftBuyProp.
void OnClickGift(ui::Widget* sender, ui::TouchEventType type);
// Opens the gift list as the popup "GiftUI" with the entrance of TipUIConfig "giftUI".
void OpenGiftUI();
// The pack offers' roots (nothing, logged, when the layout cannot be read); BuyXingGuang and
// BuyXingGuang3 open them.
ui::WidgetPtr InitXingGuang(std::optional<PopupOptions> options = std::nullopt);
ui::WidgetPtr InitXingGuang3(std::optional<PopupOptions> options = std::nullopt);
// The month pack offer: built and opened like the pack offers; true when it opened. Its take
// runs the month pack grant (once per calendar month number), then the options' closeFun once
// when it granted.
bool BuyMonthGift(std::optional<PopupOptions> options = std::nullopt);
ui::WidgetPtr InitMonthGift(std::optional<PopupOptions> options = std::nullopt);
}  // namespace BuyUI

// ActiveCallBack (the host's activity reward) is declared in Hud.h; ActiveCallList grants it.
// The grant pass: every queued text once, then the queue is empty and no pass is pending. A
// text whose first two "^" pieces are not whole numbers, or whose amount the record would
// refuse, is skipped with a log line. Cookies, stamina, honey and restart cards above 0 are
// added (source Active); stamina at 0 or less gives 30 days of unlimited stamina, restart cards
// at 0 or less 30 more days of unlimited restart. Each grant shows its tip ("获得小熊饼干+n",
// "获得体力+n", "获得蜂蜜+n", "获得重玩卡+n", "获得无限体力", "获得无限重玩").
void ActiveCallList();
// Rewards waiting for the one-shot grant (tests).
size_t BuyUI_PendingActiveRewards();

// The stamina popup without options (the callers that pass no record).
void BuyUI_BuyTili();
