#include "BuyUI.h"

#include <vector>

#include "CompLabel.h"
#include "Enum.h"
#include "Fruit.h"
#include "GameScene.h"
#include "GsMgr.h"
#include "GsMgrIntro.h"
#include "LangBridge.h"
#include "Main.h"
#include "MallConfig.h"
#include "Record.h"
#include "Tili.h"
#include "Util.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "native/Effect.h"
#include "native/GsMgr.h"
#include "ui/LayoutReader.h"
#include "ui/Text.h"

namespace {

struct BuyUIState {
  std::optional<PopupOptions> g_TiliTabel;
  // The stamina popup built last, to tell whether it is still the open popup.
  std::weak_ptr<engine::Node> g_tiliPopup;
  // Activity rewards waiting for the one-shot grant, and its timer.
  std::vector<std::string> queue;
  engine::ScheduleId g_grantEntry = 0;
};
BuyUIState g_State;
std::weak_ptr<engine::Node>& g_tiliPopup = g_State.g_tiliPopup;
engine::ScheduleId& g_grantEntry = g_State.g_grantEntry;

}  // namespace

std::optional<PopupOptions>& g_TiliTabel = g_State.g_TiliTabel;

namespace {
std::vector<std::string>& Queue() { return g_State.queue; }

void GrantQueued() {
  std::vector<std::string> q;
  q.swap(Queue());
  g_grantEntry = 0;
  // Grants go into the save record; until it exists each reward is only logged.
  for (const auto& r : q) gamelog("ActiveCallBack: reward '%s' not granted (no record)", r.c_str());
}
}  // namespace

void ActiveCallBack(const std::string& text) {
  Queue().push_back(text);
  auto& sched = engine::Director::GetInstance().GetScheduler();
  if (g_grantEntry && sched.IsScheduled(g_grantEntry)) return;
  g_grantEntry = sched.Schedule(
      [](float) {
        engine::Director::GetInstance().GetScheduler().Unschedule(g_grantEntry);
        GrantQueued();
      },
      0.1f);
}

size_t BuyUI_PendingActiveRewards() { return Queue().size(); }

void BuyUI_Reset() { g_State = {}; }

namespace {

bool InBattle() { return native::GsMgr::GetGameScene() != nullptr; }

void OnEnded(const ui::WidgetPtr& w, std::function<void()> fn) {
  if (!w) return;
  w->AddTouchEventListener([fn = std::move(fn)](ui::Widget*, ui::TouchEventType t) {
    if (t == ui::TouchEventType::Ended) fn();
  });
}

engine::NodePtr Rich(const std::string& text, float size, engine::Color3B colour, float wrap,
                     std::optional<engine::Color3B> outline = std::nullopt) {
  RichSegment s = RichTextSegment(text, size, colour);
  if (outline) s = RichTextOutlined(s, *outline);
  return CompLabel::CreateWithTable(RichTextOfSegment(s, wrap));
}

// Puts `child` on `parent` under kBuyTextTag (replacing an earlier one); nothing without parent.
void Put(const engine::NodePtr& parent, const engine::NodePtr& child) {
  if (!parent || !child) return;
  if (auto old = parent->GetChildByTag(kBuyTextTag)) old->RemoveFromParent();
  const engine::Size sz = parent->GetContentSize();
  child->SetPosition(sz.width / 2, sz.height / 2);
  parent->AddChild(child, 100, kBuyTextTag);
}

void ClearText(const ui::WidgetPtr& w) {
  if (auto text = ui::As<ui::Text>(w)) text->SetString("");
}

// Runs the options' firstCloseFun, or else closeFun with both arguments (`withArg2`) or one.
void RunClose(const std::optional<PopupOptions>& options, bool withArg2) {
  if (!options) return;
  if (options->firstCloseFun) {
    options->firstCloseFun();
    return;
  }
  if (options->closeFun)
    options->closeFun(options->closeFunArg, withArg2 ? options->closeFunArg2 : std::string());
}

// One stamina point flies from the Get button into the level-choice screen's stamina bar; with
// no bar (in a battle, on the result screen) the "AddTiLi" effect plays on the button instead.
void PlayTiliGain(const ui::WidgetPtr& button) {
  if (!button) return;
  engine::NodePtr bar = Tili::GetInstance().CetNode();
  engine::Node* barParent = bar ? bar->GetParent() : nullptr;
  if (!barParent) {
    if (auto effect = native::Effect::Create("AddTiLi")) {
      effect->SetScale(2);
      const engine::Size sz = button->GetContentSize();
      effect->SetPosition(sz.width / 2 - 20, sz.height);
      button->AddChild(effect, 100, kTiliGainTag);
    }
    return;
  }
  const int64_t tili = Record::GetInstance().GetTili();
  engine::Vec2 target = barParent->ConvertToWorldSpace({0, 0});
  target.x += 220;
  target.y += 310 - 60 * static_cast<float>(tili - 1);
  auto icon = engine::Sprite::Create(g_UiKitPath + "btncl_tili.png");
  if (!icon) return;
  icon->SetScale(2);
  const engine::Size sz = button->GetContentSize();
  icon->SetPosition(sz.width / 2, sz.height / 2);
  button->AddChild(icon, 1000, kTiliGainTag);
  const engine::Vec2 from = button->ConvertToWorldSpace(icon->GetPosition());
  float dx = target.x - from.x, dy = target.y - from.y;
  if (dx == 0) dx = 2;
  if (dy == 0) dy = 2;
  std::weak_ptr<engine::Node> weakButton = button;
  icon->RunAction(engine::Sequence::Create(
      engine::Spawn::Create(engine::BezierBy::Create(
                                0.7f, engine::BezierConfig{{0, 0}, {dx / 2, 1.5f * dy}, {dx, dy}}),
                            engine::Sequence::Create(engine::ScaleTo::Create(0.3f, 6.0f),
                                                     engine::ScaleTo::Create(0.3f, 2.0f))),
      engine::CallFunc::Create([weakButton] {
        engine::NodePtr b = weakButton.lock();
        if (b)
          if (auto landed = b->GetChildByTag(kTiliGainTag)) landed->RemoveFromParent();
        g_ChangeTili = true;
        TiliUpdate(true);
        // The popup closes once its last point has landed, when it is still the one open.
        engine::NodePtr popup = g_tiliPopup.lock();
        if (b && popup && GsMgr_GetTipUI() == popup && Record::GetInstance().GetTili() >= g_MaxTili)
          BuyUI::BuyTiliClose(nullptr, ui::TouchEventType::Ended);
      })));
}

void TiliGet(const ui::WidgetPtr& button) {
  Record& r = Record::GetInstance();
  if (r.GetTili() >= g_MaxTili) {
    BuyUI::BuyTiliClose(nullptr, ui::TouchEventType::Ended);
    return;
  }
  if (r.GetData(ESaveNumType::Diamond) >= MallConfig::OneTili &&
      r.DelData(ESaveNumType::Diamond, MallConfig::OneTili)) {
    r.AddTili(1, EDataGetType::Buy);
    PlayTiliGain(button);
    GsMgr_ShowTipWithText("消耗小熊饼干×" + std::to_string(MallConfig::OneTili));
    return;
  }
  PopupOptions options = g_TiliTabel.value_or(PopupOptions{});
  options.firstCloseFun = [] { BuyUI::BuyTili(); };
  BuyUI::BuyDiamond(options);
}

}  // namespace

namespace BuyUI {

ui::WidgetPtr InitDiamond(std::optional<PopupOptions> options) {
  LangBridge_Event("showshop", "补充饼干界面", "1");
  ui::WidgetPtr root = ui::LoadLayout(kBuyDiamondLayout);
  if (!root) {
    gamelog("BuyUI.InitDiamond: '%s' cannot be read", kBuyDiamondLayout);
    return nullptr;
  }
  if (InBattle()) GameScene_SetPause(true);
  g_TiliUpdate = false;
  Put(ui::FindByPath(root, "Center/Diamond/Panel_Tips1"),
      Rich("立即补充 饼干×10000", 30, engine::Color3B::White(), 300));
  ui::WidgetPtr buy = ui::FindByPath(root, "Center/Diamond/Button_LingQu");
  Util_FixButtonFontTxt(buy, g_LJGMInfo);
  OnEnded(buy, [] { BuyGoods(1001); });
  OnEnded(ui::FindByPath(root, "Center/Diamond/Button_Close"), [options = std::move(options)] {
    g_TiliUpdate = true;
    GsMgr_CloseTipUI();
    if (InBattle()) GameScene_SetPause(false);
    RunClose(options, true);
  });
  return root;
}

void BuyDiamond(std::optional<PopupOptions> options) {
  gamelog("BuyUI::BuyDiamond: the cookie popup");
  if (ui::WidgetPtr root = InitDiamond(std::move(options))) GsMgr_CreateTipUI(root);
}

ui::WidgetPtr InitTili(std::optional<PopupOptions> options) {
  ui::WidgetPtr root = ui::LoadLayout(kBuyTiliLayout);
  if (!root) {
    gamelog("BuyUI.InitTili: '%s' cannot be read", kBuyTiliLayout);
    return nullptr;
  }
  g_tiliPopup = root;
  if (InBattle()) GameScene_SetPause(true);
  g_TiliUpdate = false;
  g_TiliTabel = std::move(options);
  ui::WidgetPtr close = ui::FindByPath(root, "Center/Infinite_Tili/Button_Close");
  if (close) close->AddTouchEventListener(BuyTiliClose);

  if (ui::WidgetPtr center = ui::FindByPath(root, "Center")) {
    if (auto icon = engine::Sprite::Create(g_UiKitPath + "btncl_tili.png")) {
      icon->SetScale(2);
      icon->SetPosition(-170, 150);
      center->AddChild(icon);
    }
  }
  ui::WidgetPtr note = ui::FindByPath(root, "Center/Buy_note");
  ClearText(note);
  Put(note, Rich("体力×1", 28, {85, 0, 158}, 300, engine::Color3B::White()));
  ui::WidgetPtr hint = ui::FindByPath(root, "Center/Buy_Hint");
  ClearText(hint);
  Put(hint, Rich("点击“立即补充”即可" + g_GouMaiInfo + "，每次消耗" +
                     std::to_string(MallConfig::OneTili) + "小熊饼干",
                 static_cast<float>(g_FontSize), {91, 56, 7}, 500));
  ui::WidgetPtr get = ui::FindByPath(root, "Center/Button_Get");
  Util_FixButtonFont(get);
  std::weak_ptr<ui::Widget> weakGet = get;
  OnEnded(get, [weakGet] { TiliGet(weakGet.lock()); });

  Put(ui::FindByPath(root, "Center/Infinite_Tili/Panel_Tips1"),
      Rich("没有体力限制，可无限畅玩（30天）", 30, engine::Color3B::White(), 250));
  ui::WidgetPtr unlimited = ui::FindByPath(root, "Center/Infinite_Tili/Button_Get");
  Util_FixButtonFontTxt(unlimited, g_LJGMInfo);
  OnEnded(unlimited, [] { BuyGoods(1010); });
  return root;
}

void BuyTili(std::optional<PopupOptions> options) {
  gamelog("BuyUI::BuyTili: the stamina popup");
  if (ui::WidgetPtr root = InitTili(std::move(options))) GsMgr_CreateTipUI(root);
}

void BuyTiliClose(ui::Widget*, ui::TouchEventType type) {
  if (type != ui::TouchEventType::Ended) return;
  g_TiliUpdate = true;
  GsMgr_CloseTipUI();
  if (InBattle()) GameScene_SetPause(false);
  RunClose(g_TiliTabel, false);
}

}  // namespace BuyUI

void BuyUI_BuyTili() { BuyUI::BuyTili(); }

void BuyUI_OnLoad() {
  g_TiliTabel.reset();
  g_tiliPopup.reset();
}

engine::NodePtr BuyUI::GiftUICreate() {
  gamelog("BuyUI::GiftUICreate: the gift list is not built yet");
  return nullptr;
}

namespace BuyUI {

namespace {
bool OfferNotBuilt(const char* name, const std::optional<PopupOptions>& options) {
  gamelog("BuyUI::%s: the offer is not built yet", name);
  if (options && options->closeFun) options->closeFun(options->closeFunArg, options->closeFunArg2);
  return false;
}
}  // namespace

void OpenGiftUI() { gamelog("BuyUI::OpenGiftUI: the gift list is not built yet"); }
bool BuyXingGuang(std::optional<PopupOptions> options) {
  return OfferNotBuilt("BuyXingGuang", options);
}
bool BuyXingGuang3(std::optional<PopupOptions> options) {
  return OfferNotBuilt("BuyXingGuang3", options);
}
bool BuyMonthGift(std::optional<PopupOptions> options) {
  return OfferNotBuilt("BuyMonthGift", options);
}

}  // namespace BuyUI
