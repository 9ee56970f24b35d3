/*
 * Builds the refill, gift and pack popups from layout files, wires their buttons to purchases, and
 * grants queued activity rewards on a short timer. Init functions load a layout, fill it and
 * return its root, or null when the layout fails; the functions that open a popup hand that root
 * to GsMgr. Close buttons release the stamina refresh, close the popup, resume a battle and only
 * then run the caller's callback, so a callback can open the next popup on settled state. Popups
 * share g_TiliUpdate with the stamina code, and offers also pass their callback to the grant
 * through g_buybackFun, which has to be set before the purchase call.
 */
#include "BuyUI.h"

#include <algorithm>
#include <any>
#include <charconv>
#include <memory>
#include <vector>

#include "ButtonExten.h"
#include "CompLabel.h"
#include "DialogBox_Gift.h"
#include "Enum.h"
#include "Fruit.h"
#include "GameScene.h"
#include "GsMgr.h"
#include "GsMgrIntro.h"
#include "LangBridge.h"
#include "Main.h"
#include "MallConfig.h"
#include "ModelAnimation.h"
#include "PackageConfig.h"
#include "Record.h"
#include "ShopUI.h"
#include "Tili.h"
#include "Util.h"
#include "engine/Actions.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/LabelBMFont.h"
#include "engine/Sprite.h"
#include "native/Effect.h"
#include "native/GsMgr.h"
#include "ui/LayoutReader.h"
#include "ui/Text.h"

namespace {

// Kept in one struct so that BuyUI_Reset can clear it with a single assignment. The references
// below bind to its members, and they stay valid after a reset because the assignment replaces the
// values and not the object.
struct BuyUIState {
  std::optional<PopupOptions> g_TiliTabel;
  // The stamina popup built last, to tell whether it is still the open popup.
  std::weak_ptr<engine::Node> g_tiliPopup;
  // Activity rewards waiting for the one-shot grant, and its timer.
  std::vector<std::string> queue;
  // Zero means that no grant pass is waiting.
  engine::ScheduleId g_grantEntry = 0;
};
BuyUIState g_State;
std::weak_ptr<engine::Node>& g_tiliPopup = g_State.g_tiliPopup;
engine::ScheduleId& g_grantEntry = g_State.g_grantEntry;

}  // namespace

// Has to stay below g_State: definitions in one source file initialise from top to bottom, and
// this reference binds to a member of it.
std::optional<PopupOptions>& g_TiliTabel = g_State.g_TiliTabel;

namespace {
std::vector<std::string>& Queue() { return g_State.queue; }

// A whole number, all of the text.
std::optional<int64_t> WholeNumber(const std::string& text) {
  // from_chars takes a leading minus but no plus sign or blanks, so "-1" gives -1 while "+5" and "
  // 5" give nothing. "12a" stops before the end and is refused by the last test; a number too
  // large for 64 bits is refused through ec.
  int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || p != end) return std::nullopt;
  return value;
}

// Grants one reward text; answers its tip ("" when nothing was granted).
std::string GrantActivity(const std::string& text) {
  // The text has the form type^value, and pieces after the second are ignored. Indexing is guarded
  // by the size test, so a text with no "^" ends in the log line below and not in a read past the
  // vector.
  const std::vector<std::string> pieces = Util::SplitString(text, "^");
  const std::optional<int64_t> type = pieces.size() >= 2 ? WholeNumber(pieces[0]) : std::nullopt;
  const std::optional<int64_t> value = pieces.size() >= 2 ? WholeNumber(pieces[1]) : std::nullopt;
  if (!type || !value) {
    gamelog("ActiveCallList: '%s' is not two whole numbers; skipped", text.c_str());
    return "";
  }
  Record& r = Record::GetInstance();
  const int64_t n = *value;
  // Only the upper bound is tested here. Zero and negative amounts pass on purpose, since for
  // stamina and restart cards they select the unlimited grant further down.
  if (n > Record::kMaxGain) {
    gamelog("ActiveCallList: '%s' asks for more than one grant gives; skipped", text.c_str());
    return "";
  }
  const bool cookies = *type == ESaveNumType::Diamond, honey = *type == ESaveNumType::Honey,
             cards = *type == ESaveNumType::RestartNumber;
  // Cookies or honey at zero or less do not enter this block and match no later case either, so
  // they reach the final "grants nothing" line. Restart cards at zero or less go on to the
  // unlimited restart.
  if (n > 0 && (cookies || honey || cards)) {
    // A negative stored balance counts as zero for the range test, so it cannot make room for a
    // larger grant.
    const int64_t held = std::max<int64_t>(r.GetData(static_cast<int>(*type)), 0);
    // A reward that would pass the limit is refused whole, not cut down to fit: with a limit of
    // 100 and 95 held, a grant of 10 adds nothing.
    if (held + n > Record::kMaxBalance) {
      gamelog("ActiveCallList: '%s' would carry the balance out of range; skipped", text.c_str());
      return "";
    }
    r.AddData(static_cast<int>(*type), n, EDataGetType::Active);
    const char* word = cookies ? "获得小熊饼干+" : honey ? "获得蜂蜜+" : "获得重玩卡+";
    return word + std::to_string(n);
  }
  // Stamina takes its own path because the balance test above covers only cookies, honey and
  // restart cards.
  if (*type == ESaveNumType::Tili) {
    if (n > 0) {
      r.AddTili(n, EDataGetType::Active);
      return "获得体力+" + std::to_string(n);
    }
    r.AddNoDelTili();
    return "获得无限体力";
  }
  if (cards) {
    // The period starts from the current clock time in seconds and lasts kThirtyDays.
    r.SetAuthorityRestart(1, engine::GetClock().UnixSeconds(), kThirtyDays);
    return "获得无限重玩";
  }
  gamelog("ActiveCallList: '%s' grants nothing", text.c_str());
  return "";
}
}  // namespace

void ActiveCallBack(const std::string& text) {
  // The text is queued before the timer test, so rewards arriving within the same 0.1 seconds
  // share one pass.
  Queue().push_back(text);
  auto& sched = engine::Director::GetInstance().GetScheduler();
  // A nonzero id alone is not enough. If the scheduler no longer knows the entry, a new one is
  // made; otherwise the queue would wait for a timer that cannot fire.
  if (g_grantEntry && sched.IsScheduled(g_grantEntry)) return;
  g_grantEntry = sched.Schedule(
      [](float) {
        // The entry removes itself on its first tick, which makes it one-shot. The id is cleared
        // before the grant, so a reward queued while the pass runs can start a timer of its own.
        engine::Director::GetInstance().GetScheduler().Unschedule(g_grantEntry);
        g_grantEntry = 0;
        ActiveCallList();
      },
      0.1f);
}

void ActiveCallList() {
  std::vector<std::string> q;
  // Swapping takes the whole batch out first. A text queued during a grant then lands in the
  // emptied queue and waits for the next pass, and it cannot invalidate the loop's iterators.
  q.swap(Queue());
  for (const std::string& text : q) {
    const std::string tip = GrantActivity(text);
    if (!tip.empty()) GsMgr_ShowTipWithText(tip);
  }
}

size_t BuyUI_PendingActiveRewards() { return Queue().size(); }

void BuyUI_Reset() { g_State = {}; }

namespace {

// The mere existence of a game scene counts as a battle, whether or not it is paused.
bool InBattle() { return native::GsMgr::GetGameScene() != nullptr; }

void OnEnded(const ui::WidgetPtr& w, std::function<void()> fn) {
  // A widget missing from the layout just stays unwired, so callers can pass the result of
  // FindByPath directly.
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

// Acts only when the widget really is a ui::Text; null or another kind is left as it is.
void ClearText(const ui::WidgetPtr& w) {
  if (auto text = ui::As<ui::Text>(w)) text->SetString("");
}

// Runs the options' firstCloseFun, or else closeFun with both arguments (`withArg2`) or one.
void RunClose(const std::optional<PopupOptions>& options, bool withArg2) {
  if (!options) return;
  // firstCloseFun replaces closeFun, it does not precede it: when both are set, closeFun does not
  // run. TiliGet relies on this to send the player back to the stamina popup.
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
  // A bar that exists but is not attached to a parent has no place on screen to fly to, so it is
  // treated like no bar.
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
  // TiliGet adds the point before calling, so this is the new count and the target is the slot
  // just filled. Each slot lies 60 px below the one before: count 1 gives an offset of 310, count
  // 3 gives 310 - 120 = 190.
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
  // Both ends are taken in world space because the bar and the button hang under different
  // parents; BezierBy then needs only the difference.
  const engine::Vec2 from = button->ConvertToWorldSpace(icon->GetPosition());
  float dx = target.x - from.x, dy = target.y - from.y;
  // A zero distance on either axis becomes 2, so the curve keeps some extent there.
  if (dx == 0) dx = 2;
  if (dy == 0) dy = 2;
  // Held weakly so that the flight does not keep the button of a closed popup alive.
  std::weak_ptr<engine::Node> weakButton = button;
  // The flight takes 0.7 seconds. Beside it the icon grows from scale 2 to 6 and shrinks back in
  // 0.6 seconds, so it is at its normal size again shortly before landing. Halfway across, the
  // middle control point lies at one and a half times the height difference, which bends the path.
  icon->RunAction(engine::Sequence::Create(
      engine::Spawn::Create(engine::BezierBy::Create(
                                0.7f, engine::BezierConfig{{0, 0}, {dx / 2, 1.5f * dy}, {dx, dy}}),
                            engine::Sequence::Create(engine::ScaleTo::Create(0.3f, 6.0f),
                                                     engine::ScaleTo::Create(0.3f, 2.0f))),
      engine::CallFunc::Create([weakButton] {
        engine::NodePtr b = weakButton.lock();
        // Icons share one tag, so with several points in flight each landing takes one tagged
        // child off the button.
        if (b)
          if (auto landed = b->GetChildByTag(kTiliGainTag)) landed->RemoveFromParent();
        // The bar is refreshed even when the button is already gone, because the stamina was added
        // when the flight began.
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
  // With stamina full, a tap buys nothing and closes the popup. This also covers the case without
  // a bar, where no landing step runs to close it.
  if (r.GetTili() >= g_MaxTili) {
    BuyUI::BuyTiliClose(nullptr, ui::TouchEventType::Ended);
    return;
  }
  // Stamina is added only when DelData reports that the cookies were taken, so a refused deduction
  // falls through to the cookie popup.
  if (r.GetData(ESaveNumType::Diamond) >= MallConfig::OneTili &&
      r.DelData(ESaveNumType::Diamond, MallConfig::OneTili)) {
    r.AddTili(1, EDataGetType::Buy);
    PlayTiliGain(button);
    GsMgr_ShowTipWithText("消耗小熊饼干×" + std::to_string(MallConfig::OneTili));
    return;
  }
  // With too few cookies the player is sent to the cookie popup. It gets a copy of this popup's
  // options, with firstCloseFun set so that closing it opens the stamina popup again.
  PopupOptions options = g_TiliTabel.value_or(PopupOptions{});
  options.firstCloseFun = [] { BuyUI::BuyTili(); };
  BuyUI::BuyDiamond(options);
}

}  // namespace

namespace BuyUI {

ui::WidgetPtr InitDiamond(std::optional<PopupOptions> options) {
  // Sent before the layout is loaded, so the event goes out even when the popup then fails to
  // build.
  LangBridge_Event("showshop", "补充饼干界面", "1");
  ui::WidgetPtr root = ui::LoadLayout(kBuyDiamondLayout);
  if (!root) {
    gamelog("BuyUI.InitDiamond: '%s' cannot be read", kBuyDiamondLayout);
    return nullptr;
  }
  if (InBattle()) GameScene_SetPause(true);
  g_TiliUpdate = false;
  // Leaving the screen by any way (the back key too) releases the stamina refresh.
  root->SetOnExitCallback([] { g_TiliUpdate = true; });
  Put(ui::FindByPath(root, "Center/Diamond/Panel_Tips1"),
      Rich("立即补充 饼干×10000", 30, engine::Color3B::White(), 300));
  ui::WidgetPtr buy = ui::FindByPath(root, "Center/Diamond/Button_LingQu");
  Util_FixButtonFontTxt(buy, g_LJGMInfo);
  OnEnded(buy, [] { BuyGoods(1001); });
  // The battle resumes before the callback runs. The callback may open the stamina popup, whose
  // InitTili pauses the battle again; resuming afterwards would leave the game running beneath
  // that popup.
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
  // Remembered so that a landing stamina point can tell whether this popup is still the one on
  // screen.
  g_tiliPopup = root;
  if (InBattle()) GameScene_SetPause(true);
  g_TiliUpdate = false;
  root->SetOnExitCallback([] { g_TiliUpdate = true; });
  // Stored only once the layout has loaded, so a failed build leaves the earlier record in place.
  // The close handler reads it from here because it is a plain function and captures nothing.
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
  // Put adds a child and does not touch the widget's own string, so the layout's text has to be
  // blanked or both would show.
  ClearText(note);
  Put(note, Rich("体力×1", 28, {85, 0, 158}, 300, engine::Color3B::White()));
  ui::WidgetPtr hint = ui::FindByPath(root, "Center/Buy_Hint");
  ClearText(hint);
  Put(hint, Rich("点击“立即补充”即可" + g_GouMaiInfo + "，每次消耗" +
                     std::to_string(MallConfig::OneTili) + "小熊饼干",
                 static_cast<float>(g_FontSize), {91, 56, 7}, 500));
  ui::WidgetPtr get = ui::FindByPath(root, "Center/Button_Get");
  Util_FixButtonFont(get);
  // The listener belongs to this very button. A strong pointer in it would form a cycle and keep
  // the button alive after the popup closes.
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

// Serves as the touch listener of the close button and is also called directly with a null widget,
// so it must not use its first parameter.
void BuyTiliClose(ui::Widget*, ui::TouchEventType type) {
  if (type != ui::TouchEventType::Ended) return;
  g_TiliUpdate = true;
  GsMgr_CloseTipUI();
  if (InBattle()) GameScene_SetPause(false);
  // Unlike in the cookie popup, closeFun receives an empty second argument here.
  RunClose(g_TiliTabel, false);
}

}  // namespace BuyUI

// ---- the gift list ----

namespace {

constexpr engine::Color3B kCardBrown{91, 56, 7};
constexpr engine::Color3B kNoteRed{255, 0, 0};
// Draw orders on a gift card: pictures below, texts above, the buy button on top.
constexpr int kCardZText = 2;
constexpr int kCardZButton = 3;
// Positions on a card, from its bottom-left corner, as fractions of its height.
constexpr float kCardTitleY = 0.90f;
constexpr float kCardNoteY = 0.82f;
constexpr float kCardFirstLineY = 0.72f;
constexpr float kCardButtonY = 0.10f;
// Pixels between two stacked lines of a card.
constexpr float kCardLineStep = 48.f;

bool IsOneTime(int giftType) {
  // These are the kinds for which IsListed tests an owned mark. A new one-time kind needs an entry
  // in both places, or its card gets no note or stays listed after the purchase.
  return giftType == EGiftType::NewPlayer || giftType == EGiftType::OnlineGift ||
         giftType == EGiftType::LevelGift;
}

bool IsListed(const MallGiftRow& row) {
  Record& r = Record::GetInstance();
  switch (row.giftType) {
    case EGiftType::NewPlayer:
      return !r.IsBuyFirstGift();
    case EGiftType::OnlineGift:
      return !r.IsBuyOnLineGift();
    case EGiftType::LevelGift:
      return !r.IsBuyLevelGift();
    case EGiftType::XingGuang3:
      return !(g_MediaCode == "VORQ" && !g_Show29Gift);
    default:
      // A kind not named here is listed. If GoodsOf does not know it either, its button only
      // writes a log line.
      return true;
  }
}

// The goods a gift row's buy button requests; nothing for a kind no goods sells.
std::optional<int> GoodsOf(int giftType) {
  // InitPack uses 1005 and 1017 directly and OnClickGift tests for 1006, so a changed number has
  // to be changed there too.
  switch (giftType) {
    case EGiftType::NewPlayer:
      return 1002;
    case EGiftType::OnlineGift:
      return 1014;
    case EGiftType::LevelGift:
      return 1015;
    case EGiftType::Honey:
      return 1004;
    case EGiftType::XingGuang:
      return 1005;
    case EGiftType::XingGuang2:
      return 1016;
    case EGiftType::XingGuang3:
      return 1017;
    case EGiftType::DropGift:
      return 1006;
    default:
      return std::nullopt;
  }
}

// One content line: the stretched text background, the icon at its left and "×n".
engine::NodePtr ContentLine(const char* name, const char* icon, int amount, float bgHeight) {
  auto line = engine::Node::Create();
  line->SetName(name);
  // Used when the background picture is missing. It equals what a picture 200 px wide would give:
  // 200 * 0.7 / 2 = 70. The icon then sits at -70 and the count about 23 px right of the middle.
  float halfWidth = 70;
  if (auto bg = engine::Sprite::Create(g_UiKitPath + "popup1_textbg.png")) {
    bg->SetScale(0.7f, bgHeight);
    halfWidth = bg->GetContentSize().width * 0.7f / 2;
    line->AddChild(bg);
  }
  if (auto image = engine::Sprite::Create(g_UiKitPath + icon)) {
    image->SetScale(0.6f);
    image->SetPosition(-halfWidth, 0);
    line->AddChild(image, 1);
  }
  if (auto count = CompLabel::CreateStrokeFont("×" + std::to_string(amount), 36,
                                               engine::Color3B::White(), true)) {
    count->SetPosition(halfWidth / 3, 0);
    line->AddChild(count, 1);
  }
  return line;
}

engine::NodePtr LineLabel(const char* name, const std::string& text) {
  engine::NodePtr label = Rich(text, 24, engine::Color3B::White(), 0, kCardBrown);
  label->SetName(name);
  return label;
}

engine::NodePtr GiftCard(const MallGiftRow& row, int index) {
  ButtonExtenPtr card = BuyUI::CreateCardFrame();
  card->SetName(row.name);
  const engine::Size sz = card->GetContentSize();
  // Gives a point on the card's vertical middle line at a fraction of its height: on a card 400 px
  // high, 0.90 means y = 360.
  auto at = [&](float fy) { return engine::Vec2{sz.width / 2, sz.height * fy}; };

  engine::NodePtr title = Rich(row.name, 28, kCardBrown, 200);
  title->SetName("Title");
  title->SetPosition(at(kCardTitleY));
  card->AddChild(title, kCardZText);
  const bool oneTime = IsOneTime(row.giftType);
  if (oneTime)
    if (auto note = CompLabel::CreateStrokeFont(kGiftOnceNote, 20, kNoteRed, true)) {
      note->SetName("Note");
      note->SetPosition(at(kCardNoteY));
      card->AddChild(note, kCardZText);
    }

  // The lines of the kind, top to bottom; each amount only when the row holds it.
  std::vector<engine::NodePtr> lines;
  // The || binds tighter than the conditional, so both tests together choose 1.5. Those cards can
  // hold three amounts, the others two amounts and two labels.
  const float tall = oneTime || row.giftType == EGiftType::DropGift ? 1.5f : 1.8f;
  auto add = [&](const char* name, const char* icon, const std::optional<int>& amount) {
    // An amount the row lacks adds no line, so the lines after it move up without a gap. An amount
    // of 0 that the row does hold is still shown, as "×0".
    if (amount) lines.push_back(ContentLine(name, icon, *amount, tall));
  };
  if (oneTime || row.giftType == EGiftType::DropGift) {
    add("Line_Honey", "popup1_pfengmi.png", row.honey);
    add("Line_Card", "popup1_pchongwan.png", row.restar);
    add("Line_Cookie", "popup1_pbinggan.png", row.diamond);
  } else if (row.giftType == EGiftType::Honey) {
    lines.push_back(LineLabel("Label_Refill", "立即补充"));
    add("Line_Honey", "popup1_pfengmi.png", row.honey);
    lines.push_back(LineLabel("Label_Bonus", "额外赠送"));
    add("Line_Card", "popup1_pchongwan.png", row.restar);
  } else {
    // Reached by the remaining kinds, including ones this code does not name. The two labels
    // appear even when the amount below them is absent.
    lines.push_back(LineLabel("Label_Refill", "立即补充"));
    add("Line_Cookie", "popup1_pbinggan.png", row.diamond);
    lines.push_back(LineLabel("Label_Bonus", "额外赠送"));
    add("Line_Honey", "popup1_pfengmi.png", row.honey);
  }
  // On a card 400 px high the lines stand at 288, 240, 192 and 144, above the button at 40. A
  // fifth line would come to 96, so more lines need a smaller step or a taller card.
  float y = sz.height * kCardFirstLineY;
  for (const engine::NodePtr& line : lines) {
    line->SetPosition(sz.width / 2, y);
    card->AddChild(line, kCardZText);
    y -= kCardLineStep;
  }

  ButtonExtenPtr buy = BuyUI::CreateCardBuyButton(BuyUI::OnClickGift);
  // The button carries the row's index and not the row itself; OnClickGift looks the row up again
  // when it is tapped.
  buy->SetProp(GiftBuyProp{index});
  buy->SetPosition(at(kCardButtonY));
  card->AddChild(buy, kCardZButton);
  return card;
}

}  // namespace

namespace BuyUI {

engine::NodePtr GiftUICreate() {
  ui::WidgetPtr root = ui::LoadLayout(kShopLayout);
  // A layout that fails to load and one without "Center" end in the same log line.
  ui::WidgetPtr center = root ? ui::FindByPath(root, "Center") : nullptr;
  if (!center) {
    gamelog("BuyUI.GiftUICreate: '%s' cannot be read", kShopLayout);
    return nullptr;
  }
  Util::OnRelease(ui::FindByPath(center, "Button_Close"), [] { GsMgr_CloseTipUI(); });
  GiftUIInitDate(center);
  return root;
}

void GiftUIInitDate(const ui::WidgetPtr& center) {
  LangBridge_Event("showshop", "礼包界面", "1");
  auto view = PrepareCardRow(center, "BuyUI.GiftUIInitDate");
  if (!view) return;
  const std::vector<MallGiftRow> rows = MallConfig::Gift();
  if (rows.empty()) {
    gamelog("BuyUI.GiftUIInitDate: no gift rows, the list stays empty");
    return;
  }
  std::vector<engine::NodePtr> cards;
  // The index is the position in the full list, not among the cards shown. With rows 0, 1 and 2
  // and row 1 hidden, the cards carry 0 and 2, which is what OnClickGift needs to find the right
  // row.
  for (size_t i = 0; i < rows.size(); ++i)
    if (IsListed(rows[i])) cards.push_back(GiftCard(rows[i], static_cast<int>(i)));
  FillCardRow(view, cards);
}

void OnClickGift(ui::Widget* sender, ui::TouchEventType type) {
  if (type != ui::TouchEventType::Ended) return;
  auto* button = dynamic_cast<ButtonExten*>(sender);
  // The pointer form of any_cast gives null for an empty or different payload where the reference
  // form would throw, so a foreign button ends in the log line.
  const auto* prop = button ? std::any_cast<GiftBuyProp>(&button->GetProp()) : nullptr;
  // The list is read afresh on each tap, so the stored index has to be tested against its present
  // size.
  const std::vector<MallGiftRow> rows = MallConfig::Gift();
  if (!prop || prop->index < 0 || prop->index >= static_cast<int>(rows.size())) {
    gamelog("BuyUI.OnClickGift: the button names no gift row");
    return;
  }
  const MallGiftRow& row = rows[static_cast<size_t>(prop->index)];
  const std::optional<int> goods = GoodsOf(row.giftType);
  if (!goods) {
    gamelog("BuyUI.OnClickGift: no goods sells gift kind %d", row.giftType);
    return;
  }
  // The drop gift needs its package chosen before BuyGoods is called. g_GiftpackData points into
  // the package table itself, at index 3, hence the demand for at least four entries.
  if (*goods == 1006) {
    const std::vector<PackageConfigRow>& packages = PackageConfig();
    if (packages.size() < 4) {
      gamelog("BuyUI.OnClickGift: no fourth package for the drop-gift card");
      return;
    }
    g_GiftpackData = &packages[3];
  }
  BuyGoods(*goods);
}

void OpenGiftUI() {
  if (engine::NodePtr root = GiftUICreate())
    GsMgr_CreateTipUI(root, std::string(kGiftUIName), nullptr, TipUIConfig("giftUI"));
}

}  // namespace BuyUI

// ---- the pack offers and the month pack ----

namespace {

// One opening of an offer: its options, whose closeFun runs at most once, and whether it was
// opened as the result screen's (or a drop gift's) offer.
struct OfferOpening {
  std::optional<PopupOptions> options;
  // The close button and the buy-back after a grant can both reach closeFun for the same opening;
  // this flag lets only the first of them run it.
  bool closeRan = false;
  bool resultOffer = false;

  void RunClose() {
    if (closeRan || !options || !options->closeFun) return;
    // Set before the call, so a closeFun that leads back here does not run a second time.
    closeRan = true;
    options->closeFun(options->closeFunArg, options->closeFunArg2);
  }
  // The record for g_buybackFun: its closeFun runs this opening's, once. It holds the opening,
  // since the grant may close the popup before it runs (every grant clears g_buybackFun).
  static PopupOptions Buyback(const std::shared_ptr<OfferOpening>& self) {
    PopupOptions o;
    // The arguments handed to this wrapper are ignored; the opening passes on the ones stored in
    // its own options.
    o.closeFun = [self](const std::string&, const std::string&) { self->RunClose(); };
    return o;
  }
};

// The goods cell of an offer: the background, the icon and "X" followed by the count 60 px below.
engine::NodePtr OfferCell(const char* icon, int count, float bgScale, float iconScale) {
  // A picture that cannot be loaded is left out but the cell is still returned, so PutCells can
  // place it without a null test.
  auto cell = engine::Node::Create();
  cell->SetName(kPackCellName);
  if (auto bg = engine::Sprite::Create(g_UiKitPath + "popup3_pbg.png")) {
    bg->SetScale(bgScale);
    cell->AddChild(bg);
  }
  if (auto image = engine::Sprite::Create(g_UiKitPath + icon)) {
    image->SetScale(iconScale);
    cell->AddChild(image);
  }
  if (auto number = engine::LabelBMFont::Create("X" + std::to_string(count), "ui/font/num3.fnt")) {
    number->SetScale(0.8f);
    number->SetPosition(0, -60);
    // The font's glyphs are light: tinted brown, the count stands out on the light panel.
    number->SetColor(kCardBrown);
    cell->AddChild(number);
  }
  return cell;
}

// Puts the cells on the panel in a row `step` px apart, centred, 70 px below its centre.
void PutCells(const ui::WidgetPtr& panel, const std::vector<engine::NodePtr>& cells, float step) {
  if (!panel) return;
  const engine::Vec2 centre = CenterPos(panel.get());
  // Half the row's width to the left of the centre. Two cells 200 px apart land at -100 and 100,
  // three cells 140 px apart at -140, 0 and 140.
  const float first = -step * static_cast<float>(cells.size() - 1) / 2;
  for (size_t i = 0; i < cells.size(); ++i) {
    cells[i]->SetPosition(centre.x + first + step * static_cast<float>(i), centre.y - 70);
    panel->AddChild(cells[i], 1);
  }
}

// The close button of an offer: releases the stamina refresh, closes, resumes, runs closeFun.
void WireClose(const ui::WidgetPtr& close, const std::shared_ptr<OfferOpening>& opening) {
  std::weak_ptr<OfferOpening> weak = opening;
  Util::OnRelease(close, [weak] {
    // The popup's root owns the opening, and closing may release it. Locking it first keeps the
    // opening alive until RunClose at the end.
    std::shared_ptr<OfferOpening> keep = weak.lock();
    g_TiliUpdate = true;
    GsMgr_CloseTipUI();
    if (InBattle()) GameScene_SetPause(false);
    if (keep) keep->RunClose();
  });
}

// The offer's node keeps its opening alive; leaving the scene by any way releases the stamina
// refresh, and a result offer left without a grant no longer waits for one.
void HoldOpening(const ui::WidgetPtr& root, const std::shared_ptr<OfferOpening>& opening) {
  root->SetOnExitCallback([opening] {
    g_TiliUpdate = true;
    // Only an opening made as a result offer clears the flag, so an ordinary offer that leaves
    // does not cancel the wait of another one.
    if (opening->resultOffer) g_isResultUI = false;
  });
}

ui::WidgetPtr InitPack(std::optional<PopupOptions> options, bool glory) {
  LangBridge_Event("showshop", glory ? "荣耀至尊礼包界面" : "钻石至尊礼包界面", "1");
  const char* path = g_IsSmallPay ? kStarBagSmallLayout : kStarBagLayout;
  ui::WidgetPtr root = ui::LoadLayout(path);
  ui::WidgetPtr star = root ? ui::FindByPath(root, "Center/Star") : nullptr;
  if (!star) {
    gamelog("BuyUI.InitXingGuang: '%s' cannot be read", path);
    return nullptr;
  }
  auto opening = std::make_shared<OfferOpening>();
  opening->options = std::move(options);
  // Read while the offer is being built, before OpenOffer can replace an older popup whose exit
  // callback clears the flag. An unset flag counts as false.
  opening->resultOffer = g_isResultUI.value_or(false);
  HoldOpening(root, opening);

  if (ui::WidgetPtr image = ui::FindByPath(star, "Image_16")) image->SetVisible(!glory);
  if (ui::WidgetPtr image = ui::FindByPath(star, "Image_13")) image->SetVisible(glory);
  ui::WidgetPtr take = ui::FindByPath(star, "Button_LingQu");
  if (take) Anim_Creep(take);
  Util_FixButtonFntFontTxt(take, g_LJGMInfo);
  WireClose(ui::FindByPath(star, "Button_Close"), opening);
  const int goods = glory ? 1017 : 1005;
  std::weak_ptr<OfferOpening> weak = opening;
  auto onTake = [weak, goods] {
    std::shared_ptr<OfferOpening> keep = weak.lock();
    // Has to come before BuyGoods, since the grant takes the record from g_buybackFun and may run
    // within that call.
    if (keep) g_buybackFun = OfferOpening::Buyback(keep);
    BuyGoods(goods);
  };
  Util::OnRelease(take, onTake);
  // The second buy button: hidden in buy-wording mode 1, wired in the starlight offer only.
  ui::WidgetPtr second = ui::FindByPath(star, "Button_LingQu_0");
  if (!glory) Util::OnRelease(second, onTake);
  if (second && g_IsGouMai == 1) second->SetVisible(false);
  const std::optional<MallGiftRow> row =
      MallConfig::FindGift(glory ? EGiftType::XingGuang3 : EGiftType::XingGuang);
  // A missing row is logged but does not stop the offer; its cells then show "X0".
  if (!row)
    gamelog("BuyUI.InitXingGuang: no gift row of kind %s", glory ? "XingGuang3" : "XingGuang");
  PutCells(ui::FindByPath(star, "Panel_Tips2"),
           {OfferCell("popup1_pbinggan.png", row ? row->diamond.value_or(0) : 0, 1, 1),
            OfferCell("popup1_pfengmi.png", row ? row->honey.value_or(0) : 0, 1, 1)},
           200);
  return root;
}

// Opens an offer's root and holds the battle and the stamina refresh while it is open.
bool OpenOffer(const ui::WidgetPtr& root) {
  if (!root) return false;
  // Suppose one result offer replaces another: the old one's exit callback sets the flag to false,
  // and writing the copy back keeps the new offer waiting for its grant.
  const std::optional<bool> resultOffer = g_isResultUI;
  GsMgr_CreateTipUI(root, std::nullopt, nullptr, TipUIConfig("buyXingGuang"));
  // The popup it replaced may have cleared the flag as it left.
  g_isResultUI = resultOffer;
  if (InBattle()) GameScene_SetPause(true);
  // Set after opening, because the exit callback of a replaced offer sets this to true and would
  // undo an earlier hold.
  g_TiliUpdate = false;
  return true;
}

std::string CurrentMonth() {
  // Two digits in local time, "03" for March, without the year. The month pack compares this text
  // directly with the stored month, so both need the same form.
  return engine::FormatLocalTime(engine::GetClock().UnixSeconds(), "%m");
}

}  // namespace

namespace BuyUI {

ui::WidgetPtr InitXingGuang(std::optional<PopupOptions> options) {
  return InitPack(std::move(options), false);
}

ui::WidgetPtr InitXingGuang3(std::optional<PopupOptions> options) {
  return InitPack(std::move(options), true);
}

bool BuyXingGuang(std::optional<PopupOptions> options) {
  return OpenOffer(InitXingGuang(std::move(options)));
}

bool BuyXingGuang3(std::optional<PopupOptions> options) {
  return OpenOffer(InitXingGuang3(std::move(options)));
}

ui::WidgetPtr InitMonthGift(std::optional<PopupOptions> options) {
  ui::WidgetPtr root = ui::LoadLayout(kMonthBagLayout);
  ui::WidgetPtr month = root ? ui::FindByPath(root, "Center/Month") : nullptr;
  if (!month) {
    gamelog("BuyUI.InitMonthGift: '%s' cannot be read", kMonthBagLayout);
    return nullptr;
  }
  // resultOffer keeps its default of false here, so leaving the month pack does not touch
  // g_isResultUI.
  auto opening = std::make_shared<OfferOpening>();
  opening->options = std::move(options);
  HoldOpening(root, opening);
  WireClose(ui::FindByPath(month, "Button_Close"), opening);

  ui::WidgetPtr take = ui::FindByPath(month, "Button_LingQu");
  if (take) Anim_Creep(take);
  Record& r = Record::GetInstance();
  const bool takenBefore = r.IsMonthGift();
  // The stored month counts only when the pack has been taken at all. This gives three looks:
  // taken this month shows the mark, taken in another month shows the plain get wording, and not
  // yet taken shows g_LJGMInfo.
  const bool thisMonth = takenBefore && r.GetMonthGiftMonth() == CurrentMonth();
  if (thisMonth) {
    if (take) {
      // The button is hidden and not removed, because the mark takes over its parent, position and
      // draw order.
      take->SetVisible(false);
      if (engine::Node* parent = take->GetParent()) {
        if (auto taken =
                CompLabel::CreateStrokeFont("本月已领取", 36, engine::Color3B::White(), true)) {
          taken->SetName(kMonthTakenName);
          taken->SetPosition(take->GetPosition());
          parent->AddChild(taken, take->GetLocalZOrder());
        }
      }
    }
  } else {
    Util_FixButtonFntFontTxt(take, takenBefore ? "立即获取" : g_LJGMInfo);
  }
  std::weak_ptr<OfferOpening> weak = opening;
  Util::OnRelease(take, [weak] {
    std::shared_ptr<OfferOpening> keep = weak.lock();
    if (keep) g_buybackFun = OfferOpening::Buyback(keep);
    // Decided before BuyMonthGoods, because once the take has stored the current month the two
    // would be equal and the callback would be skipped.
    const bool grants = Record::GetInstance().GetMonthGiftMonth() != CurrentMonth();
    BuyMonthGoods();
    // The month pack runs no post-grant steps: its take runs the buy-back here, once.
    std::optional<PopupOptions> buyback = std::move(g_buybackFun);
    // Moving out of an optional leaves it engaged, so it has to be reset explicitly. This is done
    // before the callback runs, so a record the callback sets is kept, and it is done even when
    // nothing was granted, so no old record reaches a later purchase.
    g_buybackFun.reset();
    if (grants && buyback && buyback->closeFun)
      buyback->closeFun(buyback->closeFunArg, buyback->closeFunArg2);
  });

  const MallMonthGift& gift = MonthGift();
  PutCells(ui::FindByPath(month, "Panel_Tips2"),
           {OfferCell("popup1_pbinggan.png", gift.diamond, 0.9f, 0.8f),
            OfferCell("popup1_pfengmi.png", gift.honey, 0.9f, 0.8f),
            OfferCell("popup1_pchongwan.png", gift.restar, 0.9f, 0.8f)},
           140);
  return root;
}

bool BuyMonthGift(std::optional<PopupOptions> options) {
  return OpenOffer(InitMonthGift(std::move(options)));
}

}  // namespace BuyUI

void BuyUI_BuyTili() { BuyUI::BuyTili(); }

void BuyUI_OnLoad() {
  // Only the stamina popup's options and handle are dropped here. Queued rewards and their timer
  // stay, unlike in BuyUI_Reset, which clears the whole state.
  g_TiliTabel.reset();
  g_tiliPopup.reset();
}
