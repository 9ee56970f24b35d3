/*
 * Builds the equipment list and the detail panel, and carries out buying, choosing and levelling
 * equipment. Cards come from the rows of EquipConfig, counted from 1, while ownership, use and
 * level are read from the save record at each refresh. Buttons carry their row; their handlers
 * change the record first and then redraw the list through UpdateData or the panel through
 * UpdateInfoUI. Cookies are spent before an item or a level is added, so a refused spend changes
 * nothing. InfoUI remembers its panel weakly, which lets OnClickEquipLvlUp tell whether the popup
 * on screen is that panel.
 */
#include "EquipUI.h"

#include <algorithm>
#include <any>
#include <memory>

#include "BuyUI.h"
#include "CompLabel.h"
#include "DialogBox_RePlaying.h"
#include "Enum.h"
#include "GameScene.h"
#include "GsMgr.h"
#include "LangBridge.h"
#include "Main.h"
#include "Native.h"
#include "PayProcess.h"
#include "Record.h"
#include "TimeBack.h"
#include "Tower.h"
#include "Util.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "native/Model.h"
#include "native/Tower.h"
#include "ui/LayoutReader.h"

namespace {

constexpr engine::Color3B kRed{230, 40, 30};
// The size of a card (the frame image's) for the panel's plain card.
constexpr engine::Size kCardSize{190, 360};

// The module's state: the equipment panel built last (the tutorial's level-up refills only it).
struct EquipUIState {
  std::weak_ptr<engine::Node> panel;
};
// The state is created on the first call, so it does not depend on the order in which globals are
// initialised.
EquipUIState& State() {
  static EquipUIState s;
  return s;
}

Record& R() { return Record::GetInstance(); }

// Turns fractions of the card's size into a position: 0.5 and 0.52 on a 190 by 360 card give 95
// and 187.2.
engine::Vec2 At(const engine::NodePtr& card, float fx, float fy) {
  const engine::Size s = card->GetContentSize();
  return {s.width * fx, s.height * fy};
}

// Loops until no child of that name is left, so duplicates go too. The strong pointer holds each
// child while it is being removed.
void RemoveNamed(const engine::NodePtr& parent, const char* name) {
  if (!parent) return;
  while (engine::NodePtr old = parent->GetChildByName(name)) parent->RemoveChild(old);
}

// The pointer refers to data inside the button's property, so it must not outlive the button. A
// sender of another class, or a property of another type, gives null.
const CardIndex* IndexOf(ui::Widget* sender) {
  auto* button = dynamic_cast<ButtonExten*>(sender);
  return button ? std::any_cast<CardIndex>(&button->GetProp()) : nullptr;
}

native::ConfigNodePtr TowerEntry(const std::string& type) {
  auto tree = native::Tower::GetTowerConfig();
  return tree ? tree->GetChildByName(type) : nullptr;
}

// Ownership is tested first, so equipment that is not owned is reported as such whatever the
// in-use setting says.
HeroUI::CardState StateOf(const std::string& equip) {
  if (!R().IsBuyEquip(equip)) return HeroUI::CardState::NotOwned;
  return R().IsUseEquip(equip) ? HeroUI::CardState::InUse : HeroUI::CardState::Owned;
}

// The stored level brought into 1 .. top (a level of 0 shows as 1).
int LevelOf(const HeroRow& equip) {
  const int stored = R().GetEquipLvl(equip.towerType);
  if (stored == 0) return 1;
  return HeroUI::BoundLevel(stored, equip.TopLevel(), equip.towerType);
}

// InfoUI returns null after logging the reason, so a null panel is passed over here without
// another message.
void OpenPanel(const ui::WidgetPtr& panel, const char* kind) {
  if (panel) GsMgr_CreateTipUI(panel, std::nullopt, nullptr, TipUIConfig(kind));
}

// The parts of a list card that depend on the equipment's state.
void RefreshEquipCard(const engine::NodePtr& card, int row) {
  // The row is not checked here and must be within 1 to the table's size. CreateCell has looked it
  // up beforehand and UpdateData loops over that range.
  const HeroRow& equip = EquipConfig[static_cast<size_t>(row - 1)];
  const std::string type = equip.towerType;
  auto [button, inUse] = EquipUI::GetBtn(row);
  HeroUI::PutStateButton(card, button);
  // The callback gets its own copy of the type and asks the record whenever it is called, so it
  // can follow a change of equipment made after this draw.
  HeroUI::PutModelState(card, inUse, [type] { return R().IsUseEquip(type); });
  HeroUI::PutNewBadge(card, equip.isNew == 1);
  HeroUI::PutPriceHint(card, R().IsBuyEquip(type) ? std::nullopt : equip.buyDiamond);
  OnClickToSee(card);
  BearStar(card, equip.star);
}

ui::WidgetPtr Seek(const engine::NodePtr& root, const char* name) {
  return root ? ui::SeekByName(root, name) : nullptr;
}

void PutRich(const engine::NodePtr& holder, std::vector<RichSegment> segments) {
  if (!holder) return;
  RichText t;
  t.Context = std::move(segments);
  t.Wrap = 380;
  t.fontSize = 21;
  // The tag marks the one text of a holder, so a new text replaces the last one instead of
  // covering it.
  holder->RemoveChildByTag(kPanelTextTag);
  holder->AddChild(CompLabel::CreateWithTable(t), 1, kPanelTextTag);
}

RichSegment Red(const std::string& text) { return RichTextSegment(text, 21, kRed); }
RichSegment Plain(const std::string& text) { return RichTextSegment(text, 21, kRichTextColour); }

void PutLvlUpLabel(const engine::NodePtr& button, int money) {
  if (!button) return;
  // The button's own title is emptied because the icon and price are drawn by a separate label on
  // top of it.
  if (auto b = std::dynamic_pointer_cast<ui::Button>(button)) b->SetTitleText("");
  button->RemoveChildByTag(kPanelTextTag);
  RichSegment icon;
  icon.Spr = g_UiKitPath + "icon_diamond.png";
  icon.Scale = 0.8f;
  RichText t;
  t.Context = std::vector<RichSegment>{
      icon, RichTextOutlined(
                RichTextSegment(std::to_string(money) + "升1级", 28, engine::Color3B::White()),
                kStrokeColour)};
  CompLabelPtr label = CompLabel::CreateWithTable(t);
  label->SetPosition(CenterPos(button.get()));
  button->AddChild(label, 1, kPanelTextTag);
}

// Used when the cookie popup closes: the panel is built anew from the current record rather than
// the earlier one being shown again.
void Rebuild(int row, bool backToList) {
  OpenPanel(EquipUI::InfoUI(row, backToList), "equipInfoUI");
}

// The battle takes the new level: its equipment level, the hero tower's level and that tower's
// record in the rewind snapshot. Only for the battle's own equipment.
void LevelUpInBattle(const std::string& type, int level) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene || scene->GetUseEquip() != type) return;
  // Set before the tower is looked up, so the battle has the new level even when no hero tower
  // stands on the map.
  scene->SetUseEquipLevel(level);
  native::Tower* hero = Tower_GetAnimalTower();
  if (!hero) {
    gamelog("EquipUI: the battle's equipment is at level %d; no hero tower on the map", level);
    return;
  }
  hero->SetLevel(level);
  // The snapshot is changed together with the live tower, so that both hold the same level.
  TimeBack::GetInstance().SetTowerLevel(hero->GetGameObject(), level);
  gamelog("EquipUI: the battle's equipment and hero tower are at level %d", level);
}

void PanelLevelUp(const std::weak_ptr<engine::Node>& weakCenter, int row, bool backToList) {
  const HeroRow* equip = HeroConfig_Row(EquipConfig, row);
  if (!equip) return;
  Record& r = R();
  if (!r.IsBuyEquip(equip->towerType)) {
    gamelog("EquipUI: %s is not owned; no level-up", equip->towerType.c_str());
    return;
  }
  // This is the stored level, not the bounded one the card shows. With a top level of 5, levels 1
  // to 4 can be raised; a stored 0 is refused although it displays as 1.
  const int stored = r.GetEquipLvl(equip->towerType);
  if (stored < 1 || stored >= equip->TopLevel()) {
    gamelog("EquipUI: %s at level %d cannot be raised", equip->towerType.c_str(), stored);
    return;
  }
  // The price is looked up by the level to be reached: going from 3 to 4 asks for the price of 4.
  // A level without a price ends the attempt.
  const std::optional<int> cost = equip->LvlUpMoney(stored + 1);
  if (!cost) return;
  if (*cost > r.GetData(ESaveNumType::Diamond)) {
    gamelog("EquipUI: %d cookies needed; the cookie popup", *cost);
    PopupOptions back;
    // Runs after this function has returned, so the row and the flag are captured by value.
    back.closeFun = [row, backToList](const std::string&, const std::string&) {
      Rebuild(row, backToList);
    };
    BuyUI::BuyDiamond(std::move(back));
    return;
  }
  // The balance was compared above, but the spend can still be refused; the level is raised only
  // after it has succeeded.
  if (!r.DelData(ESaveNumType::Diamond, *cost)) {
    gamelog("EquipUI: the spend of %d cookies was refused; no level-up", *cost);
    return;
  }
  r.AddEquipLvl(equip->towerType, 1);
  // The panel may have closed meanwhile. Then only the redraw is skipped; the tip and the battle
  // update still follow.
  if (auto center = weakCenter.lock())
    EquipUI::UpdateInfoUI(center, row, center->GetChildByTag(kEquipCardTag));
  ShowEquipUpTips(row);
  // stored was read before the raise, so the new level is one more than it.
  LevelUpInBattle(equip->towerType, stored + 1);
}

}  // namespace

namespace EquipUI {

ui::WidgetPtr Create() {
  ui::WidgetPtr root = ui::LoadLayout(kHeroListLayout);
  engine::NodePtr center = root ? root->GetChildByName("Center") : nullptr;
  if (!center) {
    gamelog("EquipUI::Create: '%s' %s; no equipment list", kHeroListLayout,
            root ? "has no \"Center\"" : "cannot be read");
    return nullptr;
  }
  Util::OnRelease(ui::As<ui::Widget>(center->GetChildByName("Button_Close")),
                  [] { HeroUI::CloseList(); });
  InitData(center);
  return root;
}

// Reading the equipment in use comes before the cards because it may change the record, and the
// cards draw their state from that record.
void InitData(const engine::NodePtr& center) {
  R().GetUseEquip();  // a record without equipment in use gets Equip1
  std::vector<engine::NodePtr> cards;
  for (int row = 1; row <= static_cast<int>(EquipConfig.size()); ++row)
    if (engine::NodePtr card = CreateCell(row, OnClickCell, true)) cards.push_back(card);
  HeroUI::FillGrid(center, cards, "更多飞碟", kEquipGridName);
}

// The callback decides the kind of card: with one it is a tappable frame with state buttons,
// without one a plain node for the panel. inList matters only for the tappable kind, which loses
// price, hint and stars when it is false.
engine::NodePtr CreateCell(int row, ui::TouchCallback onTap, bool inList) {
  const HeroRow* equip = HeroConfig_Row(EquipConfig, row);
  if (!equip) return nullptr;
  // Noted before onTap is moved into the frame; a moved-from callback could no longer be relied on
  // for this test.
  const bool listCard = static_cast<bool>(onTap);
  engine::NodePtr card;
  if (listCard) {
    ButtonExtenPtr frame = HeroUI::CardFrame(std::move(onTap));
    // OnClickCell finds the row again through this property, so its type must stay CardIndex.
    frame->SetProp(CardIndex{row});
    card = frame;
  } else {
    card = engine::Node::Create();
    // A bare node has no image to give it a size, and the model and value rows below are placed by
    // the card's size.
    card->SetContentSize(kCardSize);
    card->SetAnchorPoint({0.5f, 0.5f});
  }
  card->SetName("Card_" + equip->towerType);
  if (auto model = Uitl_GetHeroModel("I", std::nullopt, equip->towerType)) {
    model->SetName(kCardModel);
    model->SetScale(1.5f);
    model->SetPosition(At(card, 0.5f, 0.52f));
    card->AddChild(model, 2);
  }
  CreateLvlNode(card, equip->towerType);
  // The three rows sit at fixed fractions of the height: on a plain card of 360 that is 118.8,
  // 93.6 and 68.4.
  CreateValueUI(card, "攻击:", 6, card->GetContentSize().height * 0.33f, equip->powerValue,
                ValueKind::Boxes);
  CreateValueUI(card, "射程:", 6, card->GetContentSize().height * 0.26f, equip->rangeValue,
                ValueKind::Boxes);
  CreateValueUI(card, "子弹:", 6, card->GetContentSize().height * 0.19f, equip->bulletValue,
                ValueKind::Bullets);
  if (listCard) {
    RefreshEquipCard(card, row);
    // RefreshEquipCard has just put these on, so they can only be taken off after it.
    if (!inList) {
      RemoveNamed(card, kCardPrice);
      RemoveNamed(card, kCardToSee);
      RemoveNamed(card, kCardStars);
    }
  } else {
    HeroUI::PutNewBadge(card, equip->isNew == 1);
  }
  return card;
}

void CreateLvlNode(const engine::NodePtr& card, const std::string& equipType) {
  const HeroRow* equip = HeroConfig_Find(EquipConfig, equipType);
  // Equipment without a row is titled with level 1. UpdateInfoUI calls this again after a raise to
  // show the new level.
  const int level = equip ? LevelOf(*equip) : 1;
  HeroUI::PutTitle(card, HeroUI::TowerName(equipType), level, 0.92f);
}

void CreateValueUI(const engine::NodePtr& card, const std::string& caption, float x, float y,
                   int value, ValueKind kind) {
  if (!card) return;
  // The caption text doubles as the key to the row's name. A caption changed at the call but not
  // here would fall through to the bullet name, and the bullet row would then replace it.
  const char* name = caption == "攻击:" ? kPowerRow : caption == "射程:" ? kRangeRow : kBulletRow;
  RemoveNamed(card, name);
  auto rowNode = engine::Node::Create();
  rowNode->SetName(name);
  rowNode->SetPosition(x, y);
  float start = 0;
  if (auto label = engine::Label::Create(caption, Util::kDefaultFont, 22)) {
    label->SetColor(kRichTextColour);
    label->SetAnchorPoint({0, 0.5f});
    rowNode->AddChild(label);
    // The images start where the caption ends, so a caption of another length still lines up;
    // without a label they start at 0.
    start = label->GetContentSize().width;
  }
  if (kind == ValueKind::Boxes) {
    // Ten boxes are laid out whatever the value, and the value picks their image: 7 gives seven of
    // the first and three of the second. The centres run from start + 12 to start + 129.
    for (int i = 1; i <= 10; ++i) {
      const char* image = i <= value ? "huobanf_box2.png" : "huobanf_box1.png";
      if (auto box = engine::Sprite::Create(g_UiKitPath + image)) {
        box->SetName("Box" + std::to_string(i));
        box->SetPosition(start + 12 + (i - 1) * 13.0f, 0);
        rowNode->AddChild(box);
      }
    }
  } else {
    // Here the value is the number of images, held between 0 and 10, so a negative value draws
    // none. The third bullet sits at start + 76.
    for (int i = 1; i <= std::clamp(value, 0, 10); ++i) {
      if (auto bullet = engine::Sprite::Create(g_UiKitPath + "huobanf_zd2.png")) {
        bullet->SetName("Bullet" + std::to_string(i));
        bullet->SetPosition(start + 16 + (i - 1) * 30.0f, 0);
        rowNode->AddChild(bullet);
      }
    }
  }
  card->AddChild(rowNode, 3);
}

// Returns the button for the row's state and whether the row is in use. The button is null for an
// unknown row and for unowned equipment with neither a price nor goods.
std::pair<ButtonExtenPtr, bool> GetBtn(int row) {
  const HeroRow* equip = HeroConfig_Row(EquipConfig, row);
  if (!equip) return {nullptr, false};
  const HeroUI::CardState state = StateOf(equip->towerType);
  switch (state) {
    case HeroUI::CardState::NotOwned:
      if (!equip->buyDiamond && !equip->byGoods) return {nullptr, false};
      return {HeroUI::StateButton(state, false, row, OnClickBuyBtn), false};
    case HeroUI::CardState::Owned:
      return {HeroUI::StateButton(state, false, row, OnClickUseBtn), false};
    case HeroUI::CardState::InUse:
      // Equipment in use has nothing left to choose, so its button opens the detail panel like a
      // tap on the card. The flag tells StateButton that the top level is reached.
      return {HeroUI::StateButton(state, LevelOf(*equip) >= equip->TopLevel(), row, OnClickCell),
              true};
  }
  return {nullptr, false};
}

// True means that the equipment became owned during this call. A cookie price takes precedence
// over goods when a row has both.
bool BuyEquip(int row) {
  const HeroRow* equip = HeroConfig_Row(EquipConfig, row);
  if (!equip) {
    gamelog("EquipUI::BuyEquip: no equipment row %d", row);
    return false;
  }
  Record& r = R();
  // Stops a second tap from paying again for the same equipment.
  if (r.IsBuyEquip(equip->towerType)) {
    gamelog("EquipUI::BuyEquip: %s is owned already", equip->towerType.c_str());
    return false;
  }
  if (equip->buyDiamond) {
    const int price = *equip->buyDiamond;
    if (r.GetData(ESaveNumType::Diamond) < price) {
      gamelog("EquipUI::BuyEquip: %d cookies needed; the cookie popup", price);
      PopupOptions back;
      // Closing the cookie popup brings the list back. Nothing has been spent, and the purchase is
      // not resumed by itself.
      back.closeFun = [](const std::string&, const std::string&) { OpenEquipUI(); };
      BuyUI::BuyDiamond(std::move(back));
      return false;
    }
    if (!r.DelData(ESaveNumType::Diamond, price)) {
      gamelog("EquipUI::BuyEquip: the spend of %d cookies was refused; no purchase", price);
      return false;
    }
    r.AddEquip(equip->towerType);
    gamelog("EquipUI::BuyEquip: %s bought for %d cookies, %lld left", equip->towerType.c_str(),
            price, static_cast<long long>(r.GetData(ESaveNumType::Diamond)));
    UpdateData();
    ShowTips(equip->towerType);
    return true;
  }
  if (!equip->byGoods) {
    gamelog("EquipUI::BuyEquip: %s has neither a price nor goods", equip->towerType.c_str());
    return false;
  }
  BuyGoods(1011);
  // Ownership is read straight after the call, so a purchase that completes later still returns
  // false here.
  return r.IsBuyEquip(equip->towerType);
}

void OnClickBuyBtn(ui::Widget* sender, ui::TouchEventType type) {
  if (type != ui::TouchEventType::Ended) return;
  if (const CardIndex* index = IndexOf(sender)) BuyEquip(index->index);
}

void OnClickUseBtn(ui::Widget* sender, ui::TouchEventType type) {
  if (type != ui::TouchEventType::Ended) return;
  const CardIndex* index = IndexOf(sender);
  const HeroRow* equip = index ? HeroConfig_Row(EquipConfig, index->index) : nullptr;
  if (!equip) return;
  R().SetUseEquip(equip->towerType);
  // Every card is refreshed, since the equipment that was in use before has to change its button
  // as well.
  UpdateData();
}

void OnClickCell(ui::Widget* sender, ui::TouchEventType type) {
  if (type != ui::TouchEventType::Ended) return;
  if (const CardIndex* index = IndexOf(sender)) OpenPanel(InfoUI(index->index), "equipInfoUI");
}

void UpdateData() {
  engine::NodePtr grid = HeroUI::OpenGrid(kEquipGridName);
  // BuyEquip is also called from the detail panel, where no list may be open; then there is
  // nothing to redraw.
  if (!grid) return;
  // Rows count from 1 and the grid's tags from 0, so row 3 is the card with tag 2. A missing card
  // is skipped.
  for (int row = 1; row <= static_cast<int>(EquipConfig.size()); ++row)
    if (engine::NodePtr card = grid->GetChildByTag(row - 1)) RefreshEquipCard(card, row);
}

void ShowTips(const std::string& equipType) {
  auto model = Uitl_GetHeroModel("stop", std::nullopt, equipType);
  Util_AddItemAction(std::nullopt, 1.5f, "“" + HeroUI::TowerName(equipType) + "” 购买成功!", model);
}

bool BuyAllEquip() {
  // For an empty table this is true, as all_of is for an empty range.
  return std::all_of(EquipConfig.begin(), EquipConfig.end(),
                     [](const HeroRow& e) { return R().IsBuyEquip(e.towerType); });
}

ui::WidgetPtr InfoUI(std::optional<int> row, bool backToList) {
  const std::string inUse = R().GetUseEquip().first;  // a record without one gets Equip1
  // Without a given row the equipment in use is shown. If it is not in the table, row 0 lies below
  // the first one and ends in the check below.
  const int r = row ? *row : EquipConfig_IndexOf(inUse).value_or(0);
  const HeroRow* equip = HeroConfig_Row(EquipConfig, r);
  if (!equip) {
    gamelog("EquipUI::InfoUI: no equipment row %d; no panel", r);
    return nullptr;
  }
  ui::WidgetPtr root = ui::LoadLayout(kEquipPanelLayout);
  engine::NodePtr center = root ? root->GetChildByName("Center") : nullptr;
  if (!center) {
    gamelog("EquipUI::InfoUI: '%s' %s; no panel", kEquipPanelLayout,
            root ? "has no \"Center\"" : "cannot be read");
    return nullptr;
  }
  // The game is paused only after the row and the layout have been found, so a failed call does
  // not leave it paused.
  GameScene_SetPause(true);
  Util::OnRelease(ui::As<ui::Widget>(center->GetChildByName("Button_Close")), [backToList] {
    if (backToList)
      OpenEquipUI();
    else
      G_CloseWindow();
  });
  native::ConfigNodePtr entry = TowerEntry(equip->towerType);
  PutRich(Seek(center, "towerdes"), {Plain(entry ? entry->GetString("DesInfo") : "")});
  PutRich(Seek(center, "skilldes"), {Red("附加能力说明:"), Plain(equip->extraSkillInfo)});

  // No callback is passed, so the card has no buttons of its own; buying and levelling use the
  // panel's buttons, which UpdateInfoUI manages.
  engine::NodePtr card = CreateCell(r, nullptr, false);
  if (card) {
    engine::NodePtr initpos = center->GetChildByName("initpos");
    card->SetPosition(initpos ? initpos->GetPosition() : engine::Vec2{-190, 0});
    card->SetScale(0.9f);
    // Later refreshes find the card by this tag, since they hold only the panel's "Center".
    center->AddChild(card, 2, kEquipCardTag);
  }
  // The handler belongs to a child of this node, and a strong reference in it could keep the panel
  // alive through its own button.
  std::weak_ptr<engine::Node> weakCenter = center;
  Util::OnRelease(ui::As<ui::Widget>(center->GetChildByName("lvlUp1")),
                  [weakCenter, r, backToList] { PanelLevelUp(weakCenter, r, backToList); });
  UpdateInfoUI(center, r, card);
  State().panel = root;
  return root;
}

void UpdateInfoUI(const engine::NodePtr& center, int row, const engine::NodePtr& card) {
  const HeroRow* equip = HeroConfig_Row(EquipConfig, row);
  if (!center || !equip) return;
  const int top = equip->TopLevel();
  const int level = LevelOf(*equip);
  ui::WidgetPtr lvlUp = ui::As<ui::Widget>(center->GetChildByName("lvlUp1"));
  // Both level-up controls start hidden, and the first is shown again only when a raise is
  // possible, so none is left over from the previous level.
  if (lvlUp) lvlUp->SetVisible(false);
  if (engine::NodePtr more = center->GetChildByName("lvlUp2")) more->SetVisible(false);
  if (card) CreateLvlNode(card, equip->towerType);

  std::vector<RichSegment> text = {
      Red("当前等级:"), Plain("攻击力" + std::to_string(EquipUI_Attack(equip->towerType, level)))};
  // At level 3 of 5 the text gives the attack of levels 3 and 4; at the top level the second line
  // is left out.
  if (level < top) {
    text.push_back(RichTextLineBreak());
    text.push_back(Red("升到下一级:"));
    text.push_back(Plain("攻击力" + std::to_string(EquipUI_Attack(equip->towerType, level + 1))));
  }
  PutRich(Seek(center, "skillInfo"), text);

  // Removed before ownership is tested, so that after a purchase the buy button and price are gone
  // although the owned branch returns early.
  RemoveNamed(center, kPanelBuy);
  RemoveNamed(center, kPanelPrice);
  if (R().IsBuyEquip(equip->towerType)) {
    const std::optional<int> cost = equip->LvlUpMoney(level + 1);
    if (level < top && cost && lvlUp) {
      lvlUp->SetVisible(true);
      PutLvlUpLabel(lvlUp, *cost);
    }
    return;
  }
  // The hidden level-up button still supplies the place. With the fallback point the buy button is
  // at x 60 and the price starts at x 140.
  const engine::Vec2 at = lvlUp ? lvlUp->GetPosition() : engine::Vec2{150, -200};
  if (ButtonExtenPtr buy = GetBtn(row).first) {
    std::weak_ptr<engine::Node> weakCenter = center;
    // Unlike OnClickBuyBtn, this listener uses the result of BuyEquip: after a purchase it redraws
    // the panel, which then offers the level-up.
    buy->AddTouchEventListener([weakCenter, row](ui::Widget*, ui::TouchEventType t) {
      if (t != ui::TouchEventType::Ended) return;
      if (EquipUI::BuyEquip(row))
        if (auto c = weakCenter.lock())
          EquipUI::UpdateInfoUI(c, row, c->GetChildByTag(kEquipCardTag));
    });
    buy->SetName(kPanelBuy);
    buy->SetPosition(at.x - 90, at.y);
    // The button is added but invisible when Util_IsKorvel returns true; the price text below does
    // not depend on that.
    buy->SetVisible(!Util_IsKorvel());
    center->AddChild(buy, 5);
  }
  if (equip->buyDiamond) {
    auto hint =
        engine::Label::Create("仅需" + std::to_string(*equip->buyDiamond) + "饼干" + g_BuyStr,
                              Util::kDefaultFont, static_cast<float>(g_FontSize), {500, 90},
                              engine::TextHAlignment::Left, engine::TextVAlignment::Center);
    if (hint) {
      hint->SetColor(kRichTextColour);
      hint->SetName(kPanelPrice);
      hint->SetAnchorPoint({0, 0.5f});
      hint->SetPosition(at.x - 10, at.y);
      center->AddChild(hint, 5);
    }
  }
}

}  // namespace EquipUI

void OpenEquipUI() {
  // Reported before the list is built, so the event is sent even when building fails.
  LangBridge_Event("showshop", "飞碟界面", "1");
  ui::WidgetPtr root = EquipUI::Create();
  if (!root) {
    gamelog("OpenEquipUI: the equipment list cannot be built");
    return;
  }
  GsMgr_CreateTipUI(root, std::nullopt, nullptr, TipUIConfig("equipUI"));
}

void OpenEquipInfoUI() {
  ClearLevelPreView();
  // Without a row the panel shows the equipment in use, and its close button leads to the list.
  OpenPanel(EquipUI::InfoUI(std::nullopt, true), "equipInfoUI");
}

void OnClickEquipLvlUp() {
  const HeroRow* equip = HeroConfig_Row(EquipConfig, 1);
  if (!equip) return;
  Record& r = R();
  // Works on the first row only and stops at level 2, so a further call after the raise spends
  // nothing.
  if (!r.IsBuyEquip(equip->towerType) || r.GetEquipLvl(equip->towerType) >= 2) return;
  const std::optional<int> cost = equip->LvlUpMoney(2);
  if (!cost) return;
  if (r.GetData(ESaveNumType::Diamond) < *cost) {
    BuyUI::BuyDiamond();
    return;
  }
  if (!r.DelData(ESaveNumType::Diamond, *cost)) return;
  r.AddEquipLvl(equip->towerType, 1);
  engine::NodePtr popup = GsMgr_GetTipUI();
  // The popup is tested for null first, because with no popup and no remembered panel the two
  // pointers would compare equal. A popup other than the panel is left alone.
  if (popup && popup == State().panel.lock()) {
    engine::NodePtr center = popup->GetChildByName("Center");
    if (center) EquipUI::UpdateInfoUI(center, 1, center->GetChildByTag(kEquipCardTag));
  }
  ShowEquipUpTips(1);
}

void ShowEquipUpTips(int row) {
  const HeroRow* equip = HeroConfig_Row(EquipConfig, row);
  if (!equip) return;
  // Reads the level after the raise and shows it against the one below: at level 3 the tip goes
  // from the attack of 2 to that of 3. It must therefore follow AddEquipLvl.
  const int level = LevelOf(*equip);
  auto model = Uitl_GetHeroModel("stop", std::nullopt, equip->towerType);
  Util_AddItemAction(
      std::nullopt, 1.5f, "", model, std::nullopt, std::nullopt,
      ItemUpgrade{"攻击力", std::to_string(EquipUI_Attack(equip->towerType, level - 1)),
                  std::to_string(EquipUI_Attack(equip->towerType, level))});
}

// Gives the attack figure for display: the level's "Power" times ShowRat, made whole. Level 1 is
// the entry at index 0; a level below 1 or without an entry gives 0.
int EquipUI_Attack(const std::string& equipType, int level) {
  native::ConfigNodePtr entry = TowerEntry(equipType);
  native::ConfigNodePtr lv =
      entry && level >= 1 ? entry->GetChildByIndex("Levels", level - 1) : nullptr;
  if (!lv) return 0;
  return static_cast<int>(Util::ToInt(lv->GetInt("Power") * EquipConfig.ShowRat));
}

void EquipUI_OnLoad() {}

// Only forgets the panel and does not close it; a panel still open is then no longer refilled by
// OnClickEquipLvlUp.
void EquipUI_Reset() { State() = EquipUIState{}; }
