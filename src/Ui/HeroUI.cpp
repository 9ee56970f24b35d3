/*
 * Builds the partner list and the hero detail panel, and carries out buying, choosing and
 * levelling heroes on the Record. The list is filled once per opening; after a change, UpdateDate
 * finds the open grid and renews only the parts of each card that depend on state. The panel works
 * the same way: InfoUI places the fixed parts and UpdateInfoUI refills the rest after a purchase
 * or level-up. Purchases check the balance, spend, and only then grant, so a refused spend changes
 * nothing. Rows count from 1 and travel with the buttons as a CardIndex.
 */
#include "HeroUI.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <memory>

#include "BuyUI.h"
#include "ChooseLevelUI.h"
#include "CompLabel.h"
#include "DialogBox_RePlaying.h"
#include "Enum.h"
#include "GameScene.h"
#include "GridLayOut.h"
#include "GsMgr.h"
#include "LangBridge.h"
#include "Main.h"
#include "Native.h"
#include "PayProcess.h"
#include "Record.h"
#include "Util.h"
#include "audio/AudioEngine.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/LabelBMFont.h"
#include "engine/Sprite.h"
#include "native/Effect.h"
#include "native/Model.h"
#include "native/Tower.h"
#include "ui/LayoutReader.h"
#include "ui/ScrollView.h"

namespace {

constexpr const char* kNumberFont = "ui/font/num1.fnt";
constexpr engine::Color3B kRed{230, 40, 30};
constexpr engine::Color3B kBlue{30, 90, 220};

// The module's state: the hero panel built last (the tutorial's level-up refills only it).
struct HeroUIState {
  // Weak, so remembering the panel does not keep it alive: once the popup is gone, lock() gives
  // null and OnClickLvlUp has nothing to refill.
  std::weak_ptr<engine::Node> panel;
};
HeroUIState& State() {
  static HeroUIState s;
  return s;
}

Record& R() { return Record::GetInstance(); }

// A point given as fractions of the card's size, so parts keep their places if the frame image
// changes: on a 200 x 400 card, (0.5, 0.25) is (100, 100).
engine::Vec2 At(const engine::NodePtr& card, float fx, float fy) {
  const engine::Size s = card->GetContentSize();
  return {s.width * fx, s.height * fy};
}

// Removes every child of that name, not just the first. The Put... functions call it before adding
// their part, which is why they can run again and again on one card without piling up copies.
void RemoveNamed(const engine::NodePtr& parent, const char* name) {
  if (!parent) return;
  while (engine::NodePtr old = parent->GetChildByName(name)) parent->RemoveChild(old);
}

// Gives null when the sender is no ButtonExten or holds something other than a CardIndex, so
// handlers test one pointer. It points into the button's own property and must not be used after
// the button is gone.
const CardIndex* IndexOf(ui::Widget* sender) {
  auto* button = dynamic_cast<ButtonExten*>(sender);
  return button ? std::any_cast<CardIndex>(&button->GetProp()) : nullptr;
}

native::ConfigNodePtr TowerEntry(const std::string& type) {
  auto tree = native::Tower::GetTowerConfig();
  return tree ? tree->GetChildByName(type) : nullptr;
}

// The state of a hero: not owned, owned or in use.
HeroUI::CardState StateOf(const std::string& hero) {
  if (!R().IsBuyHero(hero)) return HeroUI::CardState::NotOwned;
  return R().IsUseHero(hero) ? HeroUI::CardState::InUse : HeroUI::CardState::Owned;
}

int LevelOf(const HeroRow& hero) {
  // The level for display, forced into 1..top. PanelLevelUp reads the stored level itself, because
  // there a value out of range must stop the level-up instead of being corrected.
  return HeroUI::BoundLevel(R().GetSkillLvl(hero.towerType), hero.TopLevel(), hero.towerType);
}

void OpenPanel(const ui::WidgetPtr& panel, const char* kind) {
  // A panel that could not be built is ignored here, so the popup that is already open stays.
  if (panel) GsMgr_CreateTipUI(panel, std::nullopt, nullptr, TipUIConfig(kind));
}

// ---- the list ----

engine::NodePtr HeroCard(int row) {
  // No range check: callers pass 1..HeroConfig.size(). The card gets only its fixed parts here;
  // RefreshHeroCard adds those that depend on the record.
  const HeroRow& hero = HeroConfig[static_cast<size_t>(row - 1)];
  ButtonExtenPtr card = HeroUI::CardFrame(HeroUI::OnClickCell);
  card->SetName("Card_" + hero.towerType);
  card->SetProp(CardIndex{row});
  if (auto model = Uitl_GetHeroModel("I", hero.towerType)) {
    // PutModelState finds the model by this name to change its scale and animation, so the model
    // has to be on the card before RefreshHeroCard runs.
    model->SetName(kCardModel);
    model->SetPosition(At(card, 0.5f, 0.52f));
    card->AddChild(model, 2);
  }
  HeroUI::PutTitle(card, HeroUI::TowerName(hero.towerType), LevelOf(hero), 0.92f);
  auto skill = engine::Label::Create("绝技：" + hero.skillInfo, Util::kDefaultFont, 22, {200, 90},
                                     engine::TextHAlignment::Center, engine::TextVAlignment::Top);
  if (skill) {
    skill->SetColor(kRichTextColour);
    skill->SetName(kCardSkill);
    skill->SetPosition(At(card, 0.5f, 0.25f));
    card->AddChild(skill, 3);
  }
  return card;
}

// The parts of a hero card that depend on its state.
void RefreshHeroCard(const engine::NodePtr& card, int row) {
  const HeroRow& hero = HeroConfig[static_cast<size_t>(row - 1)];
  const std::string type = hero.towerType;
  auto [button, inUse] = HeroUI::GetBtn(row);
  HeroUI::PutStateButton(card, button);
  // The lambda holds its own copy of the type, since the card's repeating action calls it long
  // after this function has returned.
  HeroUI::PutModelState(card, inUse, [type] { return R().IsUseHero(type); });
  HeroUI::PutNewBadge(card, hero.isNew == 1);
  // An owned hero passes no price, which makes PutPriceHint remove the old hint without adding a
  // new one.
  HeroUI::PutPriceHint(card, R().IsBuyHero(type) ? std::nullopt : hero.buyDiamond);
  OnClickToSee(card);
  BearStar(card, hero.star);
}

// ---- the panel ----

ui::WidgetPtr Seek(const engine::NodePtr& root, const char* name) {
  return root ? ui::SeekByName(root, name) : nullptr;
}

// Replaces the rich text on a panel part.
void PutRich(const engine::NodePtr& holder, const RichText& table) {
  if (!holder) return;
  holder->RemoveChildByTag(kPanelTextTag);
  holder->AddChild(CompLabel::CreateWithTable(table), 1, kPanelTextTag);
}

RichSegment Red(const std::string& text) { return RichTextSegment(text, 21, kRed); }
RichSegment Plain(const std::string& text) { return RichTextSegment(text, 21, kRichTextColour); }

RichText Table(std::vector<RichSegment> segments, float wrap) {
  RichText t;
  t.Context = std::move(segments);
  t.Wrap = wrap;
  t.fontSize = 21;
  return t;
}

// The title on "Button_Close": the name, "text_lv.png" and the level, placed at the panel's top.
void PutPanelTitle(const engine::NodePtr& center, const std::string& name, int level) {
  engine::NodePtr close = center ? center->GetChildByName("Button_Close") : nullptr;
  if (!close) return;
  RemoveNamed(close, kPanelTitle);
  auto title = engine::Node::Create();
  title->SetName(kPanelTitle);
  if (auto label = CompLabel::CreateStrokeFont(name, 35, engine::Color3B::White(), true, 3)) {
    label->SetAnchorPoint({1, 0.5f});
    label->SetPosition(-8, 0);
    title->AddChild(label);
  }
  if (auto plate = engine::Sprite::Create(g_UiKitPath + "text_lv.png")) {
    plate->SetScale(1.1f);
    plate->SetPosition(28, 0);
    title->AddChild(plate);
  }
  if (auto lvl = engine::LabelBMFont::Create(std::to_string(level), kNumberFont)) {
    lvl->SetScale(1.1f);
    lvl->SetAnchorPoint({0, 0.5f});
    lvl->SetPosition(60, 0);
    lvl->SetColor({91, 56, 7});  // brown on the light panel
    lvl->SetName("Level");
    title->AddChild(lvl);
  }
  // At (0, 225) of "Center", whatever the close button's place and anchor.
  const engine::Size s = close->GetContentSize();
  const engine::Vec2 a = close->GetAnchorPoint();
  const engine::Vec2 p = close->GetPosition();
  // The title is a child of the button, so its position counts from the button's lower-left
  // corner, which lies at p - a * s in "Center". With p = (200, 230), anchor 0.5 and size 60 x 60,
  // that corner is (170, 200) and the title goes to (-170, 25), which is (0, 225) in "Center".
  title->SetPosition(0 - (p.x - a.x * s.width), 225 - (p.y - a.y * s.height));
  close->AddChild(title, 5);
}

void RemoveAuraMarkers(const engine::NodePtr& center) {
  for (int i = 0; i < kAuraMarkers; ++i) center->RemoveChildByTag(kAuraMarkerTag + i);
}

void PutAuraMarkers(const engine::NodePtr& center, const std::string& type) {
  native::ConfigNodePtr entry = TowerEntry(type);
  native::ConfigNodePtr range = entry ? entry->GetChildByName("AnimalBuffRange") : nullptr;
  if (!range) return;
  // The panel is refilled after each level-up, so the markers of the last fill have to go first or
  // they would stack.
  RemoveAuraMarkers(center);
  engine::NodePtr initpos = center->GetChildByName("initpos");
  const engine::Vec2 origin = initpos ? initpos->GetPosition() : engine::Vec2{};
  const int n = entry->GetArrayCount("AnimalBuffRange");
  if (n > kAuraMarkers)
    gamelog("HeroUI: %s has %d aura tiles; the panel marks the first %d", type.c_str(), n,
            kAuraMarkers);
  // Stops at kAuraMarkers because RemoveAuraMarkers clears just that many tags; a marker beyond
  // them would stay on the panel at the next refill.
  for (int i = 0; i < std::min(n, kAuraMarkers); ++i) {
    native::ConfigNodePtr tile = range->GetChildByIndex(i);
    if (!tile) continue;
    auto marker = native::Effect::Create("tutorial_jqgj", 0, 0, 0, false);
    if (!marker) continue;
    marker->SetScale(0.8f);
    // Tiles are offsets from the hero in steps of 50 px: with the origin at (10, 20), tile (1, -1)
    // is marked at (60, -30).
    marker->SetPosition(origin.x + tile->GetInt("x") * 50.0f, origin.y + tile->GetInt("y") * 50.0f);
    center->AddChild(marker, 1, kAuraMarkerTag + i);
  }
}

// The label of "lvlUp1": the cookie image and the cost of the next level.
void PutLvlUpLabel(const engine::NodePtr& button, int money) {
  if (!button) return;
  // The layout's own caption is emptied, or it would show through the label added below.
  if (auto b = std::dynamic_pointer_cast<ui::Button>(button)) b->SetTitleText("");
  button->RemoveChildByTag(kPanelTextTag);
  RichSegment icon;
  icon.Spr = g_UiKitPath + "icon_diamond.png";
  icon.Scale = 0.8f;
  RichSegment text = RichTextOutlined(
      RichTextSegment(std::to_string(money) + "升1级", 28, engine::Color3B::White()),
      kStrokeColour);
  CompLabelPtr label = CompLabel::CreateWithTable(Table({icon, text}, 0));
  label->SetPosition(CenterPos(button.get()));
  button->AddChild(label, 1, kPanelTextTag);
}

void PanelLevelUp(const std::weak_ptr<engine::Node>& weakCenter, int row, bool backToList);

void Rebuild(int row, bool backToList) { OpenPanel(HeroUI::InfoUI(row, backToList), "heroInfoUI"); }

// Raises the hero by one level from the panel's button. It takes the row, not the hero, and reads
// level and balance afresh at each tap, so a second tap pays the price of the next level: from
// stored level 3 the cost is that of level 4, from level 4 that of level 5.
void PanelLevelUp(const std::weak_ptr<engine::Node>& weakCenter, int row, bool backToList) {
  const HeroRow* hero = HeroConfig_Row(HeroConfig, row);
  if (!hero) return;
  Record& r = R();
  const int stored = r.GetSkillLvl(hero->towerType);
  // Refuses a hero at the top and also a stored level below 1, for which no next level could be
  // priced properly.
  if (stored < 1 || stored >= hero->TopLevel()) {
    gamelog("HeroUI: %s at level %d cannot be raised", hero->towerType.c_str(), stored);
    return;
  }
  const std::optional<int> cost = hero->LvlUpMoney(stored + 1);
  if (!cost) return;
  if (*cost > r.GetData(ESaveNumType::Diamond)) {
    gamelog("HeroUI: %d cookies needed; the cookie popup", *cost);
    PopupOptions back;
    // Runs when the cookie popup closes, long after this call, so it captures plain values and
    // builds a new panel instead of holding on to the present one.
    back.closeFun = [row, backToList](const std::string&, const std::string&) {
      Rebuild(row, backToList);
    };
    BuyUI::BuyDiamond(std::move(back));
    return;
  }
  // The spend can still be refused after the balance check. The level is added only after it
  // succeeded, so cookies and level change together or not at all.
  if (!r.DelData(ESaveNumType::Diamond, *cost)) {
    gamelog("HeroUI: the spend of %d cookies was refused; no level-up", *cost);
    return;
  }
  r.AddSkillLvl(hero->towerType, 1);
  // The level-up is already recorded at this point; if the panel has been closed meanwhile, only
  // its refill is skipped.
  if (auto center = weakCenter.lock()) HeroUI::UpdateInfoUI(center, row);
  ShowHeroUpTips(row);
  if (GameScene* scene = GsMgr::GetGameScene().get()) {
    // A running battle keeps its own copy of the level, which is set only when the battle is
    // played with this very hero.
    if (scene->GetUseTower() == hero->towerType) {
      scene->SetUseTowerLevel(stored + 1);
      gamelog("HeroUI: the battle's hero %s is at level %d", hero->towerType.c_str(), stored + 1);
    }
  }
}

}  // namespace

// ---- shared card kit ----

namespace HeroUI {

std::string TowerName(const std::string& type) {
  native::ConfigNodePtr entry = TowerEntry(type);
  const std::string name = entry ? entry->GetString("Name") : "";
  // Falls back to the type itself when the configuration has no entry or an empty name, so a title
  // is never blank for a known type.
  return name.empty() ? type : name;
}

int BoundLevel(int level, int top, const std::string& type) {
  if (level >= 1 && level <= top) return level;
  // With top 10, a stored 12 is shown as 10 and a stored 0 as 1. The upper bound is kept at 1 or
  // more because std::clamp is undefined when its upper bound is below the lower one. The record
  // itself is not corrected.
  const int bounded = std::clamp(level, 1, std::max(top, 1));
  gamelog("HeroUI: the stored level %d of %s is outside 1..%d; %d is shown", level, type.c_str(),
          top, bounded);
  return bounded;
}

ButtonExtenPtr CardFrame(ui::TouchCallback onTap) {
  const std::string frame = g_UiKitPath + "huoban_xiongbg.png";
  ButtonExtenPtr card = Util::CreateButton(std::move(onTap), frame, frame);
  // The frame is one image for both button states and the pressed action is off, so a whole card
  // does not react visibly to a touch, as the small state buttons on it may.
  card->SetPressedActionEnabled(false);
  const engine::Size s = card->GetContentSize();
  if (auto picture = engine::Sprite::Create(g_UiKitPath + "huoban_xiongbg.jpg")) {
    picture->SetPosition(s.width / 2, s.height / 2 - 17);
    card->AddChild(picture, 1);
  }
  return card;
}

ButtonExtenPtr StateButton(CardState state, bool atTop, int row, ui::TouchCallback handler) {
  const char* image = state == CardState::NotOwned ? "btn1_g1.png"
                      : state == CardState::Owned  ? "btn1_b1.png"
                                                   : "btn1_y1.png";
  const std::string path = g_UiKitPath + image;
  ButtonExtenPtr button = Util::CreateButton(std::move(handler), path, path);
  const std::string caption = state == CardState::NotOwned ? "立即" + g_GouMaiInfo
                              : state == CardState::Owned  ? std::string("可选用")
                              : atTop                      ? std::string("查看")
                                                           : std::string("升级");
  Util_FixButtonFontTxt(button, caption);
  button->SetScale(0.8f);
  button->SetProp(CardIndex{row});
  // PutStateButton removes the previous button by these names; a button under another name would
  // stay on the card beneath the new one.
  button->SetName(state == CardState::NotOwned ? kButtonBuy
                  : state == CardState::Owned  ? kButtonUse
                                               : kButtonUp);
  return button;
}

void PutStateButton(const engine::NodePtr& card, const ButtonExtenPtr& button) {
  if (!card) return;
  // All three names are cleared, since the card's state may have changed since the last refresh. A
  // null button therefore just leaves the card without one.
  for (const char* name : {kButtonBuy, kButtonUse, kButtonUp}) RemoveNamed(card, name);
  if (!button) return;
  button->SetPosition(At(card, 0.5f, 0.08f));
  card->AddChild(button, 6);
}

void PutModelState(const engine::NodePtr& card, bool inUse, std::function<bool()> stillInUse) {
  if (!card) return;
  // The repeating action of an earlier call is stopped before anything else. Otherwise each
  // refresh would add another one, and a hero no longer in use would keep its timer.
  card->StopActionByTag(kWinActionTag);
  RemoveNamed(card, kCardInUse);
  auto model = std::dynamic_pointer_cast<native::Model>(card->GetChildByName(kCardModel));
  if (!inUse) {
    if (model) {
      model->SetScale(1.3f);
      Util_SetHeroAnim(model->GetArmature(), "stop");
    }
    return;
  }
  if (auto badge = engine::Sprite::Create(g_UiKitPath + "huoban_shiyongzhong.png")) {
    badge->SetName(kCardInUse);
    badge->SetPosition(At(card, 0.72f, 0.64f));
    card->AddChild(badge, 5);
  }
  if (!model) return;
  model->SetScale(1.4f);
  Util_SetHeroAnim(model->GetArmature(), "I");
  // The card runs the action and also owns the model, so the action holds the model weakly and
  // simply does nothing if the model has been removed.
  std::weak_ptr<native::Model> weak = model;
  auto repeat = engine::RepeatForever::Create(
      engine::Sequence::Create(engine::DelayTime::Create(kWinInterval),
                               engine::CallFunc::Create([weak, stillInUse = std::move(stillInUse)] {
                                 auto m = weak.lock();
                                 // Asked anew at each interval, so the "win" animation stops as
                                 // soon as the record names another hero, even if this card has
                                 // not been refreshed yet.
                                 if (m && stillInUse && stillInUse())
                                   Util_SetHeroAnim(m->GetArmature(), "win");
                               })));
  repeat->SetTag(kWinActionTag);
  card->RunAction(repeat);
}

void PutPriceHint(const engine::NodePtr& card, std::optional<int> price) {
  if (!card) return;
  RemoveNamed(card, kCardPrice);
  if (!price) return;
  auto hint = engine::Label::Create("仅需" + std::to_string(*price) + "饼干" + g_BuyStr,
                                    Util::kDefaultFont, static_cast<float>(g_FontSize), {200, 90},
                                    engine::TextHAlignment::Center, engine::TextVAlignment::Center);
  if (!hint) return;
  hint->SetColor(kRichTextColour);
  hint->SetName(kCardPrice);
  hint->SetPosition(At(card, 0.5f, 0.80f));
  card->AddChild(hint, 4);
}

void PutNewBadge(const engine::NodePtr& card, bool isNew) {
  if (!card) return;
  RemoveNamed(card, kCardNew);
  if (!isNew) return;
  if (auto badge = engine::Sprite::Create(g_UiKitPath + "icon_xinzeng.png")) {
    badge->SetName(kCardNew);
    badge->SetPosition(At(card, 0.84f, 0.94f));
    card->AddChild(badge, 7);
  }
}

void PutTitle(const engine::NodePtr& card, const std::string& name, int level, float y) {
  if (!card) return;
  RemoveNamed(card, kCardTitle);
  auto title = engine::Node::Create();
  title->SetName(kCardTitle);
  title->SetPosition(At(card, 0.5f, y));
  if (auto label = engine::Label::Create(name, Util::kDefaultFont, 30)) {
    label->SetColor(kRichTextColour);
    // The name is anchored at its right end and so grows to the left, while the level is anchored
    // at its left end and grows to the right; neither a long name nor a two-digit level runs into
    // the plate between them.
    label->SetAnchorPoint({1, 0.5f});
    label->SetPosition(-4, 0);
    title->AddChild(label);
  }
  if (auto plate = engine::Sprite::Create(g_UiKitPath + "text_lv.png")) {
    plate->SetPosition(24, 0);
    title->AddChild(plate);
  }
  if (auto lvl = engine::LabelBMFont::Create(std::to_string(level), kNumberFont)) {
    lvl->SetAnchorPoint({0, 0.5f});
    lvl->SetPosition(50, 0);
    lvl->SetName("Level");
    title->AddChild(lvl);
  }
  card->AddChild(title, 4);
}

engine::NodePtr MoreCard(const std::string& caption) {
  // Made without a tap handler and without a CardIndex, because this card stands for no row.
  ButtonExtenPtr card = CardFrame(nullptr);
  card->SetName(kMoreCard);
  if (auto more = engine::Sprite::Create(g_UiKitPath + "bear_more.png")) {
    more->SetScale(1.5f);
    more->SetPosition(At(card, 0.5f, 0.55f));
    card->AddChild(more, 2);
  }
  if (auto label = engine::Label::Create(caption, Util::kDefaultFont, 30)) {
    label->SetColor(kRichTextColour);
    label->SetPosition(At(card, 0.5f, 0.90f));
    card->AddChild(label, 3);
  }
  if (auto soon = engine::Sprite::Create(g_UiKitPath + "text_jqqd.png")) {
    soon->SetPosition(At(card, 0.5f, 0.15f));
    card->AddChild(soon, 3);
  }
  return card;
}

void FillGrid(const engine::NodePtr& center, const std::vector<engine::NodePtr>& cards,
              const std::string& moreCaption, const char* gridName) {
  auto view = std::dynamic_pointer_cast<ui::ScrollView>(
      center ? center->GetChildByName("ScrollView") : nullptr);
  if (!view) {
    gamelog("HeroUI: the list layout has no \"ScrollView\"; the list stays empty");
    return;
  }
  // Drops the grid of an earlier fill, so the view holds a single grid under kHeroGridTag.
  view->RemoveAllChildren();
  view->SetTouchEnabled(true);
  view->SetBounceEnabled(true);
  // The closing card takes a column of its own unless g_isbanquan is set: five heroes give six
  // columns, or five with the flag.
  const int columns = static_cast<int>(cards.size()) + (g_isbanquan ? 0 : 1);
  const engine::Size size = view->GetContentSize();
  // Dividing by 3.3 shows three cards and the edge of a fourth, a hint that the list scrolls. A
  // view 660 px wide gives cells of about 200 px, and six of them make an inner width of about
  // 1200.
  const engine::Size cell{size.width / 3.3f, size.height};
  GridLayOutPtr grid = GridLayOut::CreateGridLayOut(columns, 1, cell);
  grid->SetName(gridName);
  // Appending in row order gives the card of row n the tag n - 1, on which UpdateDate relies; the
  // closing card has to come last.
  for (const engine::NodePtr& card : cards) grid->AppendChild(card);
  if (!g_isbanquan) grid->AppendChild(MoreCard(moreCaption));
  view->SetInnerContainerSize(grid->GetContentSize());
  view->AddChild(grid, 1, kHeroGridTag);
  view->ScrollToTop(1.0f, false);
}

void CloseList() {
  GsMgr_CloseTipUI();
  if (!g_isLevelPreView) return;
  // Cleared before the preview is shown, so the return to the preview happens once per request and
  // not at each later closing of a list.
  g_isLevelPreView = false;
  if (g_Progress.Level)
    ChooseLevelUI_ShowLevelPreView(*g_Progress.Level);
  else
    gamelog("HeroUI: no level to preview again");
}

// Walks from the popup now open down to its grid and gives null at the first missing step, for
// instance when another popup or none is open.
engine::NodePtr OpenGrid(const char* gridName) {
  engine::NodePtr popup = GsMgr_GetTipUI();
  engine::NodePtr center = popup ? popup->GetChildByName("Center") : nullptr;
  engine::NodePtr view = center ? center->GetChildByName("ScrollView") : nullptr;
  engine::NodePtr grid = view ? view->GetChildByTag(kHeroGridTag) : nullptr;
  // The partner and equipment lists share the layout and the grid's tag, so only the name tells
  // which of them is open.
  return grid && grid->GetName() == gridName ? grid : nullptr;
}

// ---- the partner list ----

ui::WidgetPtr Create() {
  ui::WidgetPtr root = ui::LoadLayout(kHeroListLayout);
  engine::NodePtr center = root ? root->GetChildByName("Center") : nullptr;
  if (!center) {
    gamelog("HeroUI::Create: '%s' %s; no partner list", kHeroListLayout,
            root ? "has no \"Center\"" : "cannot be read");
    return nullptr;
  }
  Util::OnRelease(ui::As<ui::Widget>(center->GetChildByName("Button_Close")), [] { CloseList(); });
  InitDate(center);
  return root;
}

void InitDate(const engine::NodePtr& center) {
  // Called for its effect on the record, not its result, and before the cards are built, because
  // their state buttons and badges read which hero is in use.
  R().GetUseTower();  // a record without a hero in use gets Bear1
  std::vector<engine::NodePtr> cards;
  for (int row = 1; row <= static_cast<int>(HeroConfig.size()); ++row) {
    engine::NodePtr card = HeroCard(row);
    RefreshHeroCard(card, row);
    cards.push_back(card);
  }
  FillGrid(center, cards, "更多角色", kHeroGridName);
}

void UpdateDate() {
  engine::NodePtr grid = OpenGrid(kHeroGridName);
  // With the list closed there is nothing to renew, so BuyHero can call this no matter where the
  // purchase was made.
  if (!grid) return;
  for (int row = 1; row <= static_cast<int>(HeroConfig.size()); ++row)
    if (engine::NodePtr card = grid->GetChildByTag(row - 1)) RefreshHeroCard(card, row);
}

std::pair<ButtonExtenPtr, bool> GetBtn(int row) {
  const HeroRow* hero = HeroConfig_Row(HeroConfig, row);
  if (!hero) return {nullptr, false};
  const CardState state = StateOf(hero->towerType);
  switch (state) {
    case CardState::NotOwned:
      // A hero that is not owned and has neither price nor goods gets no button, since a tap on it
      // could not lead to a purchase.
      if (!hero->buyDiamond && !hero->byGoods) return {nullptr, false};
      return {StateButton(state, false, row, OnClickBuyBtn), false};
    case CardState::Owned:
      return {StateButton(state, false, row, OnClickUseBtn), false};
    case CardState::InUse:
      // The button of the hero in use opens the detail panel, like a tap on its card; at the top
      // level only its caption changes.
      return {StateButton(state, LevelOf(*hero) >= hero->TopLevel(), row, OnClickCell), true};
  }
  return {nullptr, false};
}

// Returns true only when the hero is owned as a result of this call. An owned hero, a missing row,
// too few cookies and a refused spend all give false, so the panel refills itself only after a
// real purchase.
bool BuyHero(int row) {
  const HeroRow* hero = HeroConfig_Row(HeroConfig, row);
  if (!hero) {
    gamelog("HeroUI::BuyHero: no hero row %d", row);
    return false;
  }
  Record& r = R();
  if (r.IsBuyHero(hero->towerType)) {
    gamelog("HeroUI::BuyHero: %s is owned already", hero->towerType.c_str());
    return false;
  }
  if (hero->buyDiamond) {
    const int price = *hero->buyDiamond;
    if (r.GetData(ESaveNumType::Diamond) < price) {
      gamelog("HeroUI::BuyHero: %d cookies needed; the cookie popup", price);
      PopupOptions back;
      // Closing the cookie popup brings back the partner list, where the player can try again with
      // the new balance.
      back.closeFun = [](const std::string&, const std::string&) { OpenHeroUI(); };
      BuyUI::BuyDiamond(std::move(back));
      return false;
    }
    if (!r.DelData(ESaveNumType::Diamond, price)) {
      gamelog("HeroUI::BuyHero: the spend of %d cookies was refused; no purchase", price);
      return false;
    }
    // Granted only after the spend went through, and before UpdateDate, which reads ownership back
    // from the record to redraw the cards.
    r.AddHero(hero->towerType);
    gamelog("HeroUI::BuyHero: %s bought for %d cookies, %lld left", hero->towerType.c_str(), price,
            static_cast<long long>(r.GetData(ESaveNumType::Diamond)));
    UpdateDate();
    PlayBearSound();
    ShowTips(hero->towerType);
    return true;
  }
  if (!hero->byGoods) {
    gamelog("HeroUI::BuyHero: %s has neither a price nor goods", hero->towerType.c_str());
    return false;
  }
  BuyGoods(1012);
  PlayBearSound();
  // Buying through goods is answered from the record: false means the hero is not owned yet when
  // BuyGoods returns.
  return r.IsBuyHero(hero->towerType);
}

void OnClickBuyBtn(ui::Widget* sender, ui::TouchEventType type) {
  if (type != ui::TouchEventType::Ended) return;
  if (const CardIndex* index = IndexOf(sender)) BuyHero(index->index);
}

void OnClickUseBtn(ui::Widget* sender, ui::TouchEventType type) {
  if (type != ui::TouchEventType::Ended) return;
  const CardIndex* index = IndexOf(sender);
  // The row is looked up before UpdateDate, which takes the tapped button off its card; `hero`
  // points into the table and not into the button.
  const HeroRow* hero = index ? HeroConfig_Row(HeroConfig, index->index) : nullptr;
  if (!hero) return;
  R().SetUseHero(hero->towerType);
  UpdateDate();
  PlayBearSound();
}

void OnClickCell(ui::Widget* sender, ui::TouchEventType type) {
  if (type != ui::TouchEventType::Ended) return;
  if (const CardIndex* index = IndexOf(sender)) OpenPanel(InfoUI(index->index), "heroInfoUI");
}

void ShowTips(const std::string& heroType) {
  auto model = Uitl_GetHeroModel("stop", heroType);
  Util_AddItemAction(std::nullopt, 1.5f, "“" + TowerName(heroType) + "” 购买成功!", model);
}

bool BuyAllHero() {
  return std::all_of(HeroConfig.begin(), HeroConfig.end(),
                     [](const HeroRow& h) { return R().IsBuyHero(h.towerType); });
}

// ---- the detail panel ----

ui::WidgetPtr InfoUI(std::optional<int> row, bool backToList) {
  const std::string inUse = R().GetUseTower();  // a record without one gets Bear1
  // Without a row the panel shows the hero in use. A type missing from the table becomes 0, which
  // is no row because rows count from 1, and ends in the log line below.
  const int r = row ? *row : HeroConfig_IndexOf(inUse).value_or(0);
  const HeroRow* hero = HeroConfig_Row(HeroConfig, r);
  if (!hero) {
    gamelog("HeroUI::InfoUI: no hero row %d; no panel", r);
    return nullptr;
  }
  PlayBearSound(hero->towerType);
  ui::WidgetPtr root = ui::LoadLayout(kHeroPanelLayout);
  engine::NodePtr center = root ? root->GetChildByName("Center") : nullptr;
  if (!center) {
    gamelog("HeroUI::InfoUI: '%s' %s; no panel", kHeroPanelLayout,
            root ? "has no \"Center\"" : "cannot be read");
    return nullptr;
  }
  // The battle is paused only once the layout is known to be usable; pausing earlier would leave
  // it paused with no panel to close.
  GameScene_SetPause(true);
  Util::OnRelease(ui::As<ui::Widget>(center->GetChildByName("Button_Close")), [backToList] {
    if (!backToList) {
      G_CloseWindow();
      return;
    }
    OpenHeroUI();
    // Going back to the list cuts off the hero's voice started above, provided a channel was
    // stored and audio is available.
    if (g_StopChannelId > 0 && audio::GetAudio()) audio::GetAudio()->StopEffect(g_StopChannelId);
  });

  RichText blurb = Table({Plain(hero->heroInfo)}, 340);
  if (hero->isNew == 1) {
    RichSegment badge;
    badge.Spr = g_UiKitPath + "icon_xinzeng.png";
    blurb.Context->push_back(badge);
  }
  PutRich(Seek(center, "towerdes"), blurb);
  PutRich(Seek(center, "skilldes"), Table({Plain(hero->skillInfo)}, 250));

  native::ConfigNodePtr entry = TowerEntry(hero->towerType);
  engine::NodePtr iconAt = center->GetChildByName("skillicon");
  const engine::Vec2 iconPos = iconAt ? iconAt->GetPosition() : engine::Vec2{-40, 40};
  if (auto icon = entry ? engine::Sprite::Create(entry->GetString("SkillIcon")) : nullptr) {
    icon->SetName(kPanelSkillIcon);
    icon->SetPosition(iconPos);
    center->AddChild(icon, 2);
  }
  RichSegment honey;
  honey.Spr = "res/ui/UiKit/miguan_icon.png";
  honey.Scale = 0.8f;
  CompLabelPtr line = CompLabel::CreateWithTable(Table(
      {RichTextSegment(hero->skillName, 21, kBlue), Plain("消耗 "), honey, Plain(" X1")}, 300));
  line->SetName(kPanelSkillLine);
  line->SetPosition(iconPos.x, iconPos.y + 48);
  center->AddChild(line, 3);

  if (auto model = Uitl_GetHeroModel("win", hero->towerType)) {
    engine::NodePtr initpos = center->GetChildByName("initpos");
    const engine::Vec2 at = initpos ? initpos->GetPosition() : engine::Vec2{};
    model->SetName(kPanelModel);
    model->SetPosition(at.x, at.y + 10);
    model->SetScale(0.8f);
    center->AddChild(model, 2);
  }

  // Held weakly: the centre owns the button and the button owns this handler, so a strong pointer
  // would form a cycle and keep the panel in memory.
  std::weak_ptr<engine::Node> weakCenter = center;
  Util::OnRelease(ui::As<ui::Widget>(center->GetChildByName("lvlUp1")),
                  [weakCenter, r, backToList] { PanelLevelUp(weakCenter, r, backToList); });
  UpdateInfoUI(center, r);
  // Remembered so that OnClickLvlUp can tell whether the popup on top is this panel.
  State().panel = root;
  return root;
}

void UpdateInfoUI(const engine::NodePtr& center, int row) {
  const HeroRow* hero = HeroConfig_Row(HeroConfig, row);
  if (!center || !hero) return;
  const int top = hero->TopLevel();
  const int level = LevelOf(*hero);
  ui::WidgetPtr lvlUp = ui::As<ui::Widget>(center->GetChildByName("lvlUp1"));
  // Both level-up buttons start hidden. Only "lvlUp1" is shown again, further down, for an owned
  // hero below the top with a known cost.
  if (lvlUp) lvlUp->SetVisible(false);
  if (engine::NodePtr more = center->GetChildByName("lvlUp2")) more->SetVisible(false);

  PutPanelTitle(center, HeroUI::TowerName(hero->towerType), level);

  std::vector<RichSegment> aura = {
      Red("加速效果:"), RichTextLineBreak(),
      Plain("周围有" + std::to_string(HeroUI_AuraTileCount(hero->towerType)) +
            "个加速格子，其上的炮塔攻击速度增加" +
            std::to_string(HeroUI_AuraPercentAt(hero->towerType, level)) + "%")};
  // The preview of the next level is left out at the top, where no further entry is to be shown.
  if (level < top) {
    for (RichSegment s :
         {RichTextLineBreak(), Red("升到下一级:"), RichTextLineBreak(),
          Plain("加速效果达到" + std::to_string(HeroUI_AuraPercentAt(hero->towerType, level + 1)) +
                "%"),
          RichTextLineBreak()})
      aura.push_back(s);
  }
  PutRich(Seek(center, "skillInfo"), Table(aura, 300));
  PutAuraMarkers(center, hero->towerType);

  RemoveNamed(center, kPanelBuy);
  RemoveNamed(center, kPanelPrice);
  const bool owned = R().IsBuyHero(hero->towerType);
  if (owned) {
    // The cost belongs to the level to be reached: "Bear1" at level 4 shows the 4500 of level 5.
    // At the top LvlUpMoney has no value.
    const std::optional<int> cost = hero->LvlUpMoney(level + 1);
    if (level < top && cost && lvlUp) {
      lvlUp->SetVisible(true);
      PutLvlUpLabel(lvlUp, *cost);
    }
    return;
  }
  // For a hero not yet owned, the buy button and price take the place of the hidden level-up
  // button: from (150, -200) the button goes to x = 60 and the price starts at x = 140.
  const engine::Vec2 at = lvlUp ? lvlUp->GetPosition() : engine::Vec2{150, -200};
  if (ButtonExtenPtr buy = GetBtn(row).first) {
    std::weak_ptr<engine::Node> weakCenter = center;
    // A purchase made here has to refill the panel too, which the list's own handler does not do.
    // The centre is held weakly for the same reason as in InfoUI.
    buy->AddTouchEventListener([weakCenter, row](ui::Widget*, ui::TouchEventType t) {
      if (t != ui::TouchEventType::Ended) return;
      if (HeroUI::BuyHero(row))
        if (auto c = weakCenter.lock()) HeroUI::UpdateInfoUI(c, row);
    });
    // GetBtn named it for a card; under this name the next UpdateInfoUI finds and removes it.
    buy->SetName(kPanelBuy);
    buy->SetPosition(at.x - 90, at.y);
    buy->SetVisible(!Util_IsKorvel());
    center->AddChild(buy, 5);
  }
  if (hero->buyDiamond) {
    auto hint =
        engine::Label::Create("仅需" + std::to_string(*hero->buyDiamond) + "饼干" + g_BuyStr,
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

}  // namespace HeroUI

// ---- global entries ----

void OpenHeroUI() {
  LangBridge_Event("showshop", "主角熊界面", "1");
  ui::WidgetPtr root = HeroUI::Create();
  if (!root) {
    gamelog("OpenHeroUI: the partner list cannot be built");
    return;
  }
  GsMgr_CreateTipUI(root, std::nullopt, nullptr, TipUIConfig("heroUI"));
}

void OpenInfoUI() {
  ClearLevelPreView();
  OpenPanel(HeroUI::InfoUI(std::nullopt, true), "heroInfoUI");
}

void OnClickLvlUp() {
  const HeroRow* hero = HeroConfig_Row(HeroConfig, 1);
  if (!hero) return;
  Record& r = R();
  // This entry only takes the first hero from level 1 to 2, so a repeated call after that costs
  // nothing.
  if (r.GetSkillLvl(hero->towerType) >= 2) return;
  const std::optional<int> cost = hero->LvlUpMoney(2);
  if (!cost) return;
  if (r.GetData(ESaveNumType::Diamond) < *cost) {
    BuyUI::BuyDiamond();
    return;
  }
  if (!r.DelData(ESaveNumType::Diamond, *cost)) return;
  r.AddSkillLvl(hero->towerType, 1);
  engine::NodePtr popup = GsMgr_GetTipUI();
  // Refills only when the popup on top is the remembered hero panel. The test of `popup` comes
  // first because two null pointers would also compare equal.
  if (popup && popup == State().panel.lock())
    HeroUI::UpdateInfoUI(popup->GetChildByName("Center"), 1);
  ShowHeroUpTips(1);
}

void ShowHeroUpTips(int row) {
  const HeroRow* hero = HeroConfig_Row(HeroConfig, row);
  if (!hero) return;
  // To be called after the level was added: the stored level is the new one and the one below it
  // the old, so reaching level 4 shows the values of 3 and 4.
  const int level =
      HeroUI::BoundLevel(R().GetSkillLvl(hero->towerType), hero->TopLevel(), hero->towerType);
  auto model = Uitl_GetHeroModel("stop", hero->towerType);
  Util_AddItemAction(
      std::nullopt, 1.5f, "", model, std::nullopt, std::nullopt,
      ItemUpgrade{"加速效果",
                  std::to_string(HeroUI_AuraPercentAt(hero->towerType, level - 1)) + "%",
                  std::to_string(HeroUI_AuraPercentAt(hero->towerType, level)) + "%"});
}

// The gain in speed, in percent, when a duration changes by the fraction v: v = -0.5 halves it,
// and 1 / 0.5 - 1 gives 100.
int64_t HeroPowerChange(double v) { return Util::ToInt((1.0 / (1.0 + v) - 1.0) * 100.0); }

int HeroUI_AuraPercent(double v) {
  // At -1 the formula would divide by zero, and below it the result has no meaning. Written as a
  // negated comparison, the test also catches NaN.
  if (!(v > -1.0)) {
    gamelog("HeroUI: an aura change of %g cannot be shown; 0%%", v);
    return 0;
  }
  return static_cast<int>(
      Util::ToInt(static_cast<double>(HeroPowerChange(v)) * HeroConfig.ShowRat));
}

int HeroUI_AuraPercentAt(const std::string& heroType, int level) {
  native::ConfigNodePtr entry = TowerEntry(heroType);
  // Levels count from 1 and the entries from 0, so level 1 reads child 0. Level 0, or a level
  // without an entry, gives 0 percent.
  native::ConfigNodePtr buff =
      entry && level >= 1 ? entry->GetChildByIndex("AnimalBuff", level - 1) : nullptr;
  if (!buff) return 0;
  return HeroUI_AuraPercent(buff->GetDouble("Value"));
}

int HeroUI_AuraTileCount(const std::string& heroType) {
  native::ConfigNodePtr entry = TowerEntry(heroType);
  return entry ? entry->GetArrayCount("AnimalBuffRange") : 0;
}

void OnClickToSee(const engine::NodePtr& card) {
  if (!card) return;
  RemoveNamed(card, kCardToSee);
  if (auto label = CompLabel::CreateStrokeFont("点击查看", 14, engine::Color3B::White(), true, 2)) {
    label->SetName(kCardToSee);
    label->SetPosition(At(card, 0.5f, 0.39f));
    card->AddChild(label, 4);
  }
}

void BearStar(const engine::NodePtr& card, int count) {
  if (!card) return;
  RemoveNamed(card, kCardStars);
  auto stars = engine::Node::Create();
  stars->SetName(kCardStars);
  stars->SetPosition(At(card, 0.5f, 0.71f));
  const int n = std::clamp(count, 0, 10);
  for (int i = 0; i < n; ++i) {
    if (auto star = engine::Sprite::Create(g_UiKitPath + "star1.png")) {
      star->SetScale(0.3f);
      // Centres the row of stars on the node: three stars stand at -32, 0 and 32, two at -16 and
      // 16.
      star->SetPosition((static_cast<float>(i) - (n - 1) / 2.0f) * 32.0f, 0);
      stars->AddChild(star);
    }
  }
  card->AddChild(stars, 4);
}

void HeroUI_OnLoad() {}

// Only forgets the panel; the popup itself is not closed or destroyed.
void HeroUI_Reset() { State() = HeroUIState{}; }
