// The shop popup: one horizontally scrolling row of cards, the item cards of MallConfig::Item()
// (honey, restart cards, cookies) followed by the unlimited-stamina and unlimited-restart cards.
// Every card's buy button requests its goods at once through BuyGoods; the shop stays open after
// a grant, and a privilege card redraws its state part (in-use mark, days left) after its grant.
//
// The shop keeps no state: every build reads MallConfig and the save record afresh.
#pragma once

#include <memory>
#include <vector>

#include "ButtonExten.h"
#include "Hud.h"
#include "engine/Node.h"
#include "ui/ScrollView.h"
#include "ui/Widget.h"

inline constexpr const char* kShopLayout = "ui/Hero.json";
// The popup name the shop is opened under (the grants test for it).
inline constexpr const char* kShopPopupName = "ShopUI";
// Tag of the card grid in "Center" > "ScrollView".
inline constexpr int kShopGridTag = 100;
// Button `index` values of the two privilege cards.
inline constexpr int kShopTiliIndex = 100;
inline constexpr int kShopRestartIndex = 200;
// Names of the cards' parts (tests and the redraw find them by name).
inline constexpr const char* kShopBuyButtonName = "Button_Buy";
inline constexpr const char* kShopInUseName = "Image_InUse";
inline constexpr const char* kShopDaysName = "Text_Days";
inline constexpr const char* kShopTiliCardName = "Card_NoDelTili";
inline constexpr const char* kShopRestartCardName = "Card_ReStart";

// The payload of every buy button of the shop.
struct ShopBuyProp {
  int index = 0;  // the Item row number (from 1), kShopTiliIndex or kShopRestartIndex
};

namespace BuyUI {
// The card frame of the shop-family lists: "huoban_xiongbg.png" as a button without handler and
// pressed animation, with its picture "huoban_xiongbg.jpg" 17 px below the centre.
ButtonExtenPtr CreateCardFrame();
// A card's buy button: "btn1_g1.png" in both states, the buy-now caption, scale 0.8, named
// kShopBuyButtonName.
ButtonExtenPtr CreateCardBuyButton(ui::TouchCallback handler);
// `center`'s "ScrollView" emptied, with touch and bouncing on; nothing (logged for `who`) when
// there is none.
std::shared_ptr<ui::ScrollView> PrepareCardRow(const ui::WidgetPtr& center, const char* who);
// Lays `cards` in one row of cells (the view's width / 3.3 by its height) on a grid tagged
// kShopGridTag, sizes the view's inner container to it and scrolls to the top over 1 s.
void FillCardRow(const std::shared_ptr<ui::ScrollView>& view,
                 const std::vector<engine::NodePtr>& cards);
// The shop's root widget, filled and ready for the caller to open; nothing (logged) when the
// layout cannot be read. Reports the view to the host (with the fill, twice per opening).
ui::WidgetPtr ShopUICreate();
// Rebuilds the card row in `center`'s "ScrollView"; nothing without it.
void ShopUIInitDate(const ui::WidgetPtr& center);
// The open popup's card grid ("Center" > "ScrollView" > tag kShopGridTag), or nothing.
engine::NodePtr GetLayerOut();
// The touch handler of every buy button; acts on Ended, by the button's ShopBuyProp.
void OnClickBuy(ui::Widget* sender, ui::TouchEventType type);
}  // namespace BuyUI

// Days left as the privilege cards count them (from 1 upwards), 0 when the privilege is off.
int ShopUI_NoDelTiliDays();
int ShopUI_RestartDays();

// Builds the shop and opens it as the popup "ShopUI" with the entrance of TipUIConfig "shopUI".
void ShopUI_Open();
