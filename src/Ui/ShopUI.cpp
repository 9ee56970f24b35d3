/*
 * Builds the shop popup: a scrolling row with one card per mall Item row, followed by two 30-day
 * privilege cards. ShopUI_Open puts what ShopUICreate built on screen, and ShopUIInitDate fills
 * the row. Each buy button carries an index that OnClickBuy turns into a purchase. noDelTili and
 * reStart rebuild the changeable part of a privilege card, either on a card handed to them or on
 * the one found in the open popup. That search relies on the card order, so Item cards must come
 * first, then tili, then restart.
 */
#include "ShopUI.h"

#include <algorithm>
#include <any>
#include <string>

#include "ButtonExten.h"
#include "CompLabel.h"
#include "GsMgr.h"
#include "LangBridge.h"
#include "Main.h"
#include "MallConfig.h"
#include "PayProcess.h"
#include "Record.h"
#include "Ui/GridLayOut.h"
#include "Util.h"
#include "engine/Clock.h"
#include "engine/Sprite.h"
#include "ui/LayoutReader.h"
#include "ui/ScrollView.h"

namespace {

constexpr engine::Color3B kTitleBrown{91, 56, 7};
constexpr int64_t kDaySeconds = 86400;
// Draw orders on a card: base pictures below, texts above, the buy button on top.
constexpr int kZPicture = 1;
constexpr int kZText = 2;
constexpr int kZButton = 3;

// Positions on a card, from its bottom-left corner, as fractions of its size.
constexpr float kTitleY = 0.90f;
constexpr float kIconY = 0.58f;
constexpr float kTextY = 0.34f;
constexpr float kDaysY = 0.22f;
constexpr float kButtonY = 0.10f;

void ReportView() { LangBridge_Event("showshop", "商城界面", "1"); }

// Turns fractions into a position on the card: on a card of 200 by 300, (0.5, 0.34) gives (100,
// 102).
engine::Vec2 At(const engine::NodePtr& card, float fx, float fy) {
  const engine::Size sz = card->GetContentSize();
  return {sz.width * fx, sz.height * fy};
}

// A label that could not be made is skipped. The optional name lets BuildStatePart find the text
// again and remove it.
void AddStroke(const engine::NodePtr& card, const std::string& text, float size,
               engine::Color3B colour, float fy, const std::string& name = "") {
  engine::LabelPtr label = CompLabel::CreateStrokeFont(text, size, colour, true);
  if (!label) return;
  label->SetPosition(At(card, 0.5f, fy));
  if (!name.empty()) label->SetName(name);
  card->AddChild(label, kZText);
}

void AddIcon(const engine::NodePtr& card, const std::string& image) {
  if (auto icon = engine::Sprite::Create(g_UiKitPath + image)) {
    icon->SetPosition(At(card, 0.5f, kIconY));
    card->AddChild(icon, kZPicture);
  } else {
    gamelog("ShopUI: icon '%s' cannot be read", image.c_str());
  }
}

// The index is the 1-based Item row or one of the two privilege indexes; OnClickBuy knows no other
// values.
void AddBuyButton(const engine::NodePtr& card, int index) {
  ButtonExtenPtr button = BuyUI::CreateCardBuyButton(BuyUI::OnClickBuy);
  button->SetProp(ShopBuyProp{index});
  button->SetPosition(At(card, 0.5f, kButtonY));
  card->AddChild(button, kZButton);
}

// The card base: the card frame and the text background (0.7 of its width, 4 times its height).
ButtonExtenPtr CreateCardBase() {
  ButtonExtenPtr card = BuyUI::CreateCardFrame();
  if (auto textBg = engine::Sprite::Create(g_UiKitPath + "popup1_textbg.png")) {
    textBg->SetScale(0.7f, 4.0f);
    textBg->SetPosition(At(card, 0.5f, kTextY));
    card->AddChild(textBg, kZPicture);
  }
  return card;
}

// Shows the first amount the row holds, in the order honey, restar, diamond. OnClickBuy tests in
// the same order, and both must change together or a card would show one thing and buy another.
engine::NodePtr CreateItemCard(const MallItemRow& row, int number) {
  ButtonExtenPtr card = CreateCardBase();
  std::string title, icon, text;
  if (row.honey) {
    title = "蜂蜜", icon = "popup1_pfengmi.png", text = "蜂蜜×" + std::to_string(*row.honey);
  } else if (row.restar) {
    title = "重玩卡", icon = "popup1_pchongwan.png", text = "重玩卡×" + std::to_string(*row.restar);
  } else if (row.diamond) {
    title = "饼干", icon = "popup1_pbinggan.png", text = "饼干×" + std::to_string(*row.diamond);
  } else {
    gamelog("ShopUI: Item row %d holds no amount; its card stays blank", number);
  }
  // A row without an amount still gets its button below, but a tap on it matches no branch in
  // OnClickBuy and buys nothing.
  if (!title.empty()) {
    AddStroke(card, title, 30, kTitleBrown, kTitleY);
    AddIcon(card, icon);
    AddStroke(card, text, 28, engine::Color3B::White(), kTextY);
  }
  AddBuyButton(card, number);
  return card;
}

// Builds the fixed part alone; the buy button and the days come from BuildStatePart, so the caller
// has to run noDelTili or reStart on the card.
engine::NodePtr CreatePrivilegeCard(const char* name, const std::string& title,
                                    const std::string& icon, const std::string& text) {
  ButtonExtenPtr card = CreateCardBase();
  // PrivilegeCard compares this name before it accepts a card from the open popup.
  card->SetName(name);
  AddStroke(card, title, 30, kTitleBrown, kTitleY);
  AddIcon(card, icon);
  RichText table;
  table.Context = std::vector<RichSegment>{RichTextSegment(text, 24, engine::Color3B::White())};
  table.Wrap = 180;
  CompLabelPtr label = CompLabel::CreateWithTable(table);
  label->SetPosition(At(card, 0.5f, kTextY));
  card->AddChild(label, kZText);
  return card;
}

// Removes the state part and builds it again: mark and days while `days` > 0, then the button.
void BuildStatePart(const engine::NodePtr& card, int days, int index) {
  // Removes every child with one of these names, so a refresh does not stack marks, texts or
  // buttons on the card.
  for (const char* part : {kShopInUseName, kShopDaysName, kShopBuyButtonName})
    while (engine::NodePtr old = card->GetChildByName(part)) old->RemoveFromParent();
  // With 0 days just the button is built. While the privilege runs the button is built too, next
  // to the mark and the days.
  if (days > 0) {
    if (auto mark = engine::Sprite::Create(g_UiKitPath + "huoban_shiyongzhong.png")) {
      mark->SetName(kShopInUseName);
      mark->SetPosition(At(card, 0.78f, 0.86f));
      card->AddChild(mark, kZButton);
    }
    AddStroke(card, "剩余天数:" + std::to_string(days), 30, kTitleBrown, kDaysY, kShopDaysName);
  }
  AddBuyButton(card, index);
}

// The given card, or the open popup's grid child at `tag` when it is the card named `name`.
engine::NodePtr PrivilegeCard(const engine::NodePtr& card, int tag, const char* name) {
  // While the shop is being built the card is not in the grid yet, so it is handed in directly; a
  // later refresh passes null and searches the open popup.
  if (card) return card;
  engine::NodePtr grid = BuyUI::GetLayerOut();
  engine::NodePtr found = grid ? grid->GetChildByTag(tag) : nullptr;
  // The tag alone is not enough: another popup filled by FillCardRow has a grid with the same tag,
  // and its child there would be a different card.
  if (!found || found->GetName() != name) return nullptr;
  return found;
}

int64_t Now() { return engine::GetClock().UnixSeconds(); }

}  // namespace

int ShopUI_NoDelTiliDays() {
  Record& r = Record::GetInstance();
  // 0 means the privilege is not running; while it runs the result is at least 1.
  if (!r.IsNoDelTili()) return 0;
  // A started day counts as a whole one: 86399 seconds left give 1, 86400 give 2.
  return static_cast<int>(r.GetNoDelLeftTime() / kDaySeconds + 1);
}

int ShopUI_RestartDays() {
  const Record::AuthorityRestart period = Record::GetInstance().GetAuthorityRestart();
  if (period.isBuyRestart == 0) return 0;
  // The extra second makes an exact number of days come out as itself: 2592000 seconds left become
  // 2591999, which gives 29 + 1 = 30. A passed end date is held at 0 seconds and so shows 1 day
  // for as long as isBuyRestart is set.
  const int64_t left = std::max<int64_t>(0, period.endDate - Now() - 1);
  return static_cast<int>(left / kDaySeconds + 1);
}

namespace BuyUI {

// Builds and fills the layout but does not show it; until ShopUI_Open hands it over, GetLayerOut
// cannot find its grid.
ui::WidgetPtr ShopUICreate() {
  ui::WidgetPtr root = ui::LoadLayout(kShopLayout);
  if (!root) {
    gamelog("BuyUI.ShopUICreate: '%s' cannot be read", kShopLayout);
    return nullptr;
  }
  ui::WidgetPtr center = ui::FindByPath(root, "Center");
  if (ui::WidgetPtr close = ui::FindByPath(center, "Button_Close")) {
    close->AddTouchEventListener([](ui::Widget*, ui::TouchEventType type) {
      if (type == ui::TouchEventType::Ended) GsMgr_CloseTipUI();
    });
  }
  ShopUIInitDate(center);
  ReportView();
  return root;
}

// The frame is a button without a handler and with its press effect off, so it serves as a plain
// backing for the card.
ButtonExtenPtr CreateCardFrame() {
  const std::string frame = g_UiKitPath + "huoban_xiongbg.png";
  ButtonExtenPtr card = Util::CreateButton(nullptr, frame, frame);
  card->SetPressedActionEnabled(false);
  const engine::Size sz = card->GetContentSize();
  if (auto picture = engine::Sprite::Create(g_UiKitPath + "huoban_xiongbg.jpg")) {
    picture->SetPosition(sz.width / 2, sz.height / 2 - 17);
    card->AddChild(picture, kZPicture);
  }
  return card;
}

ButtonExtenPtr CreateCardBuyButton(ui::TouchCallback handler) {
  const std::string image = g_UiKitPath + "btn1_g1.png";
  ButtonExtenPtr button = Util::CreateButton(std::move(handler), image, image);
  Util_FixButtonFontTxt(button, g_LJGMInfo);
  button->SetScale(0.8f);
  // BuildStatePart removes the old button by this name before it adds a new one.
  button->SetName(kShopBuyButtonName);
  return button;
}

std::shared_ptr<ui::ScrollView> PrepareCardRow(const ui::WidgetPtr& center, const char* who) {
  auto view = ui::As<ui::ScrollView>(ui::FindByPath(center, "ScrollView"));
  if (!view) {
    gamelog("%s: no ScrollView, the list stays empty", who);
    return nullptr;
  }
  // Clears an earlier row, so filling the view again leaves a single grid under kShopGridTag.
  view->RemoveAllChildren();
  view->SetTouchEnabled(true);
  view->SetBounceEnabled(true);
  return view;
}

// Lays the cards out in the order given; their place in the list is what later lookups count on. A
// null view, as PrepareCardRow returns on failure, is ignored.
void FillCardRow(const std::shared_ptr<ui::ScrollView>& view,
                 const std::vector<engine::NodePtr>& cards) {
  if (!view) return;
  const engine::Size viewSize = view->GetContentSize();
  // About 3.3 cells fit the view, so a cut-off card hints that the row scrolls: a view 660 wide
  // gives cells of 200.
  const engine::Size cell{viewSize.width / 3.3f, viewSize.height};
  GridLayOutPtr grid = GridLayOut::CreateGridLayOut(static_cast<int>(cards.size()), 1, cell);
  for (const engine::NodePtr& card : cards) grid->AppendChild(card);
  view->SetInnerContainerSize(grid->GetContentSize());
  view->AddChild(grid, 1, kShopGridTag);
  view->ScrollToTop(1.0f, true);
}

void ShopUIInitDate(const ui::WidgetPtr& center) {
  ReportView();
  auto view = PrepareCardRow(center, "BuyUI.ShopUIInitDate");
  if (!view) return;

  const std::vector<MallItemRow>& items = MallConfig::Item();
  // Without Item rows the function ends here, so the two privilege cards are not shown either.
  if (items.empty()) {
    gamelog("BuyUI.ShopUIInitDate: no Item rows, the shop stays empty");
    return;
  }
  std::vector<engine::NodePtr> cards;
  for (size_t i = 0; i < items.size(); ++i)
    cards.push_back(CreateItemCard(items[i], static_cast<int>(i) + 1));

  engine::NodePtr tili = CreatePrivilegeCard(kShopTiliCardName, "无限体力", "popup1_ptili.png",
                                             "没有体力限制,可无限畅玩(30天)");
  // Adds the state part before the card joins the row; the card is passed in because it cannot be
  // looked up yet.
  noDelTili(tili);
  cards.push_back(tili);
  engine::NodePtr restart = CreatePrivilegeCard(
      kShopRestartCardName, "无限重玩", "popup1_pchongwan.png", "重玩这一波不再消耗重玩卡(30天)");
  reStart(restart);
  cards.push_back(restart);
  FillCardRow(view, cards);
}

// Walks from the open popup down to the card grid and gives null as soon as one step is missing,
// for instance when no popup is open.
engine::NodePtr GetLayerOut() {
  engine::NodePtr popup = GsMgr_GetTipUI();
  engine::NodePtr center = popup ? popup->GetChildByName("Center") : nullptr;
  engine::NodePtr view = center ? center->GetChildByName("ScrollView") : nullptr;
  return view ? view->GetChildByTag(kShopGridTag) : nullptr;
}

// Rebuilds the tili card's days and button. A null card means the one in the open popup; if that
// is not the shop, nothing happens.
void noDelTili(const engine::NodePtr& card) {
  const int items = static_cast<int>(MallConfig::Item().size());
  // The card follows the Item cards, so its tag equals their number: with 6 Item rows tili is
  // looked up at 6 and restart at 7.
  engine::NodePtr target = PrivilegeCard(card, items, kShopTiliCardName);
  if (!target) return;
  BuildStatePart(target, ShopUI_NoDelTiliDays(), kShopTiliIndex);
}

void reStart(const engine::NodePtr& card) {
  const int items = static_cast<int>(MallConfig::Item().size());
  engine::NodePtr target = PrivilegeCard(card, items + 1, kShopRestartCardName);
  if (!target) return;
  gamelog("restart.isBuyRestart..%d", Record::GetInstance().GetAuthorityRestart().isBuyRestart);
  BuildStatePart(target, ShopUI_RestartDays(), kShopRestartIndex);
}

void OnClickBuy(ui::Widget* sender, ui::TouchEventType type) {
  if (type != ui::TouchEventType::Ended) return;
  auto* button = dynamic_cast<ButtonExten*>(sender);
  // The pointer form of any_cast gives null for a button with another kind of property or none, so
  // the check below covers both.
  const auto* prop = button ? std::any_cast<ShopBuyProp>(&button->GetProp()) : nullptr;
  if (!prop) {
    gamelog("BuyUI.OnClickBuy: the button carries no shop index");
    return;
  }
  if (prop->index == kShopTiliIndex) {
    // Raised before BuyGoods is called, so the mark is already there for whatever the purchase
    // sets off; the restart flags below follow the same order.
    g_ShopUIBuyTili = true;
    BuyGoods(1010);
    return;
  }
  if (prop->index == kShopRestartIndex) {
    g_ShopUIBuyRestart = true;
    BuyGoods(1009);
    return;
  }
  const std::vector<MallItemRow>& items = MallConfig::Item();
  // The privilege indexes were handled above, so what is left must be a 1-based row number; index
  // 1 reads items[0].
  if (prop->index < 1 || prop->index > static_cast<int>(items.size())) {
    gamelog("BuyUI.OnClickBuy: no Item row %d", prop->index);
    return;
  }
  const MallItemRow& row = items[static_cast<size_t>(prop->index - 1)];
  if (row.honey) {
    BuyGoods(1003);
  } else if (row.restar) {
    g_ShopUIRestartCount = true;
    BuyGoods(1008);
  } else if (row.diamond) {
    BuyGoods(1001);
  }
}

}  // namespace BuyUI

// When the layout cannot be read nothing opens and the screen stays as it was.
void ShopUI_Open() {
  if (ui::WidgetPtr root = BuyUI::ShopUICreate())
    GsMgr_CreateTipUI(root, std::string(kShopPopupName), nullptr, TipUIConfig("shopUI"));
}

void ShopUI_OnLoad() {}
