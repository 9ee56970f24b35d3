// The level-choice screen's hub: the entry-popup chain, the buttons into the other screens, the
// statistics popup, the upgrade badges, the service label, the notice marquee and the debug
// controls.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "BuyUI.h"
#include "ChooseLevelUI.h"
#include "CompLabel.h"
#include "DayAward.h"
#include "DialogBox.h"
#include "Enum.h"
#include "EquipUI.h"
#include "GsMgr.h"
#include "HeroConfig.h"
#include "HeroUI.h"
#include "LangBridge.h"
#include "LoginUI.h"
#include "Main.h"
#include "ModelAnimation.h"
#include "Native.h"
#include "NoviceGiftUI.h"
#include "Record.h"
#include "RegisterUI.h"
#include "RequestUI.h"
#include "ShopUI.h"
#include "ShowTower.h"
#include "TreeConfig.h"
#include "TreeUI.h"
#include "Tutorial.h"
#include "Util.h"
#include "engine/Actions.h"
#include "engine/ClippingNode.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Sprite.h"
#include "native/Effect.h"
#include "ui/Layout.h"
#include "ui/LayoutReader.h"
#include "ui/SceneReader.h"

namespace {

// State kept between calls of this file. The chain advances the build number and its pending
// continuations compare against it; ChooseLevelUI_ResetHub puts both fields back to their
// defaults.
struct HubState {
  // Counts the screen's builds; a chain continuation runs only in the build that started it.
  int build = 0;
  // Has an effect only while IsDebug() holds; otherwise the turret button's visibility is left as
  // it is.
  bool showTurret = true;
};
HubState g_Hub;

constexpr int kSceneWidgetTag = 10003;
// Vertical step between two rows of the statistics popup; rows go downwards, so it is subtracted
// from y.
constexpr int kStatRowGap = 32;

engine::Size Visible() { return engine::Director::GetInstance().GetVisibleSize(); }

// Gives nothing while the screen is not built or when the name is not found, so callers test the
// result before using it.
engine::NodePtr Seek(const std::string& name) {
  return g_ChooseLvUiWidget ? ui::SeekNodeByName(g_ChooseLvUiWidget, name) : nullptr;
}

// A continuation that runs at most once, and only while the build it was made in is current.
std::function<void()> OneShot(std::function<void()> fn) {
  // The flag is shared because a std::function may be copied, for example along with the popup
  // options. With a plain bool each copy would have its own flag, and two copies could each run
  // the step once.
  auto done = std::make_shared<bool>(false);
  // Taken when the continuation is made, not when it runs. One made in build 4 and called after
  // the screen was built again compares 4 with 5 and is dropped.
  const int build = g_Hub.build;
  return [done, build, fn = std::move(fn)] {
    // The flag is set before fn runs, so a call that comes back in while fn is still working does
    // nothing.
    if (*done) return;
    *done = true;
    if (build != g_Hub.build) {
      gamelog("ChooseLevelUI: the entry chain of an earlier build is dropped");
      return;
    }
    fn();
  };
}

// Steps 2 to 4 of the entry chain.
void ChainTutorialsAndAward() {
  // The names are tried in order and the first tutorial that starts ends the chain. The click-out
  // flag is then still set, so the award and the gift stay due for a later run of the chain.
  for (const char* name : {"ChapOpen", "ChapOpenedAll", "WelCome", "HeroLvlUp", "EquipLvlUp"}) {
    if (Tutorial_Trigger(name)) {
      // A tutorial takes over the screen, so the level walk, the star flight and the automatic
      // preview are all called off together.
      g_IsShowLv = g_IsShowStar = g_AutoShowPreView = false;
      return;
    }
  }
  Record& record = Record::GetInstance();
  if (Util_IsKorvel() || !record.IsClickOutPass()) return;
  // Cleared before any popup opens, so building the screen again does not repeat the award or the
  // gift until the flag is set anew.
  record.setClickOutPass(0);
  // With no award left to offer, the chain moves straight to its last step. When the award does
  // open below, the novice gift is not opened from here, so the two popups do not come up
  // together.
  if (record.GetNumberData() >= 7 || record.IsGetDayAward()) {
    CheckOpenRegister(nullptr);
    return;
  }
  if (!DayAward::Create(false)) {
    gamelog("ChooseLevelUI: the 7-day award could not be built; the chain goes on");
    CheckOpenRegister(nullptr);
  }
}

// Makes popup options whose close callback runs the next step and ignores both of its string
// arguments. The one-shot wrapper lets the callback be called twice while the chain moves on once.
PopupOptions CloseThen(std::function<void()> next) {
  PopupOptions options;
  auto step = OneShot(std::move(next));
  options.closeFun = [step](const std::string&, const std::string&) { step(); };
  return options;
}

void OnTurret() {
  // Tested again here because ChooseLevelUI_WireButtons attaches this handler whether or not the
  // build is a debug one.
  if (!IsDebug()) return;
  Record& r = Record::GetInstance();
  RichText msg;
  msg.Wrap = 550;
  msg.fontSize = 28;
  msg.fontColor = engine::Color3B{255, 255, 255};
  msg.Context = std::vector<RichSegment>{
      RichSegment{.Txt = "购买饼干 : " + std::to_string(r.GetBuyDiamond())},
      RichTextLineBreak(),
      RichSegment{.Txt = "免费饼干 : " + std::to_string(r.GetFreeDiamond())},
      RichTextLineBreak(),
      RichSegment{.Txt = "消耗饼干 : " + std::to_string(r.GetUseMoneyType(ESaveNumType::Diamond))},
  };
  MsgBoxSpec spec;
  spec.msg = msg;
  spec.centerCmd = BtnSpec{.spr = "ui/UiKit/btn1_g1.png", .sprSel = "ui/UiKit/btn1_g1.png"};
  DialogBox_Push(std::move(spec));
}

// Purely decorative: a missing button or effect is skipped without a log line, so callers can pass
// the result of Seek directly.
void AddRotatingLight(const engine::NodePtr& button) {
  if (!button) return;
  auto light = native::Effect::Create("tx_rotation");
  if (!light) return;
  light->SetPosition(CenterPos(button.get()));
  button->AddChild(light, 100);
}

// Hangs on the scene node rather than on the root widget, 150 from the right edge of the visible
// area. An empty number adds nothing.
void AddServiceLabel(const engine::NodePtr& sceneNode) {
  if (g_ServiceTel.empty()) return;
  RichText t;
  t.Wrap = 280;
  t.Context = std::vector<RichSegment>{RichTextSegment(g_ServiceTel, 16, {79, 65, 37})};
  auto label = CompLabel::CreateWithTable(t);
  label->SetName("ServiceTel");
  label->SetPosition(Visible().width - 150, 100);
  sceneNode->AddChild(label, 1001);
}

void AddMarquee() {
  if (g_NoticeStr.empty() || !g_ChooseLvUiWidget) return;
  auto tree = Seek("Button_tree");
  // The bar sits 60 below the tree button, or 60 below half the screen height when the layout has
  // no such button.
  const float y = (tree ? tree->GetPositionY() : Visible().height / 2) - 60;
  const std::string image = g_UiKitPath + "notice_bg.png";
  // The same image serves twice: here as the stencil that cuts the text off at the bar's shape,
  // and below as the visible background.
  auto clip = engine::ClippingNode::Create(engine::Sprite::Create(image));
  clip->SetAlphaThreshold(1);
  clip->SetName("Notice");
  clip->SetPosition(Visible().width / 2, y);
  clip->AddChild(engine::Sprite::Create(image), 0);
  auto label = CompLabel::CreateStrokeFont(g_NoticeStr, 30, {255, 255, 255}, false);
  label->SetName("NoticeText");
  label->SetAnchorPoint({0, 0.5f});
  // With the anchor at its left edge the text begins at x 350, to the right of the bar's tap area,
  // which ends at 325. It therefore slides in from outside.
  label->SetPosition(350, 0);
  clip->AddChild(label, 1);
  const ChooseLevelUI_MarqueeRun run = ChooseLevelUI_Marquee(g_NoticeStr.size());
  // Each round moves the text left by the full distance and then puts it back at the start.
  // Without the Place step the next round would go on from where the last one ended and the text
  // would never return.
  label->RunAction(engine::RepeatForever::Create(engine::Sequence::Create(
      engine::MoveBy::Create(run.seconds, {-run.distance, 0}), engine::Place::Create({350, 0}))));
  g_ChooseLvUiWidget->AddChild(clip, 100);
  auto listener = std::make_shared<engine::TouchListener>();
  listener->swallow = true;
  // The callback holds the node weakly so that the listener does not keep the bar alive. Once the
  // bar is gone the touch is refused.
  std::weak_ptr<engine::Node> weak = clip;
  listener->onBegan = [weak](const engine::Touch& t) {
    auto c = weak.lock();
    if (!c) return false;
    const engine::Vec2 p = c->ConvertToNodeSpace(t.location);
    // The touch is in the bar's own space with the origin at its middle, so the tap area is 650
    // wide and 40 high, edges included. Other touches are not claimed.
    return p.x >= -325 && p.x <= 325 && p.y >= -20 && p.y <= 20;
  };
  listener->onEnded = [](const engine::Touch&) {
    gamelog("ChooseLevelUI: the notice was tapped");
    LangBridge_AnmtClick(engine::GetClock().UnixSeconds());
  };
  engine::Director::GetInstance().GetEventDispatcher().AddTouchListener(listener, clip);
}

// Tells whether the next level can be bought. It serves heroes and equipment alike, since both
// tables hold HeroRow. An unknown type or one at its top level gives false; a next level without a
// price counts as due. At level 3 with a level 4 price of 500, a balance of 500 gives true and 499
// gives false.
bool HeroBadgeDue(const std::vector<HeroRow>& table, const std::string& type, int level,
                  int64_t cookies) {
  const HeroRow* row = HeroConfig_Find(table, type);
  if (!row || level >= row->TopLevel()) return false;
  const std::optional<int> cost = row->LvlUpMoney(level + 1);
  return !cost || *cost <= cookies;
}

void SetBadge(const std::string& buttonName, bool show) {
  auto button = Seek(buttonName);
  if (!button) return;
  // The old badge goes first in either case, so repeated refreshes neither stack badges nor leave
  // one behind that is no longer due.
  button->RemoveChildByTag(kUpBadgeTag);
  if (!show) return;
  auto badge = engine::Sprite::Create(g_UiKitPath + "icon_up.png");
  if (!badge) return;
  badge->SetName("UpBadge");
  badge->SetPosition(40, 0);
  // The two moves cancel out, 10 up and 10 down, so the badge bobs without drifting away from its
  // place.
  badge->RunAction(engine::RepeatForever::Create(engine::Sequence::Create(
      engine::MoveBy::Create(0.5f, {0, 10}), engine::MoveBy::Create(0.5f, {0, -10}))));
  button->AddChild(badge, kUpBadgeTag, kUpBadgeTag);
}

}  // namespace

void ChooseLevelUI_ResetHub() { g_Hub = {}; }
void ChooseLevelUI_SetTurretShown(bool shown) { g_Hub.showTurret = shown; }

// The length is in bytes, so a text whose characters take several bytes runs longer than its
// character count suggests. 140 bytes give L = 2, hence 3200 px in 24 s; 35 bytes give L = 0.5,
// and both minimums apply: 1600 px in 15 s.
ChooseLevelUI_MarqueeRun ChooseLevelUI_Marquee(size_t bytes) {
  const float l = static_cast<float>(bytes) / 70.f;
  return {std::max(l * 1600.f, 1600.f), std::max(l * 12.f, 15.f)};
}

void ChooseLevelUI_RunEntryChain() {
  // Must come before any continuation is made: it outdates those of earlier builds, and the new
  // ones take this number.
  ++g_Hub.build;
  Record& record = Record::GetInstance();
  if (record.IsFirstGift() || !g_ShowCGift) {
    ChainTutorialsAndAward();
    return;
  }
  // Marked before the offer opens, so it counts as made even when the popup fails to open.
  record.SetFirstGift();
  // An offer that cannot open goes on at once, as closing it would.
  auto offer = [](bool glory, std::function<void()> then) {
    const PopupOptions options = CloseThen(std::move(then));
    // The callback is called by hand when the offer reports failure; otherwise the chain would
    // wait for a close that cannot happen. Being one-shot, it does no harm if the offer has called
    // it too.
    if (!(glory ? BuyUI::BuyXingGuang3(options) : BuyUI::BuyXingGuang(options)))
      options.closeFun("", "");
  };
  // The chain is put together from its end. With g_ShowDGift and g_Show29Gift both set,
  // BuyXingGuang3 opens first, closing it opens BuyXingGuang, and closing that starts the
  // tutorials. The lambda takes offer by value because it runs after this function has returned.
  std::function<void()> next = [] { ChainTutorialsAndAward(); };
  if (g_ShowDGift) next = [offer] { offer(false, [] { ChainTutorialsAndAward(); }); };
  offer(g_Show29Gift, next);
}

void CheckOpenRegister(engine::Node* parent) {
  if (!Record::GetInstance().IsBuyFirstGift()) openNoviceGiftUI(parent);
}

void ChooseLevelUI_OpenStarUi() { GsMgr_CloseTipUI(); }

void ChooseLevelUI_BackToTitle() {
  GsMgr_CreateFullscreenUI(LoginUI::Create());
  LangBridge_Event("useract", "selectlevel", "2");
}

// The limit is inclusive: loop 3 still shows the button, loop 4 hides it.
bool ChooseLevelUI_SignShown() { return Record::GetInstance().getRigster().loop <= kSignLoops; }

// Needs the root widget to exist and does nothing without it. Handlers are attached first, then
// visibility is set from the saved record and the global switches, then the lights are added.
void ChooseLevelUI_WireButtons(const engine::NodePtr& sceneNode) {
  if (!g_ChooseLvUiWidget) return;
  auto reg = [&](const char* name, std::function<void()> fn) {
    Util::RegSceneBtnFun(sceneNode, kSceneWidgetTag, name, Util::OnTap(std::move(fn)));
  };
  reg("Button_Home", ChooseLevelUI_BackToTitle);
  reg("Button_Book", [] {
    gamelog("ChooseLevelUI: Button_Book closes the open popup");
    GsMgr_CloseTipUI();
  });
  // The level preview is cleared before the hero screen opens; the equipment button below keeps
  // the same order.
  reg("Button_Partner", [] {
    ClearLevelPreView();
    OpenHeroUI();
  });
  reg("Button_Ufo", [] {
    ClearLevelPreView();
    OpenEquipUI();
  });
  reg("Button_tree", [] { TreeUI::OpenTreeUI(); });
  reg("Button_PaoTa", [] { OpenShowTowerUI(); });
  reg("Button_mall", [] { BuyUI::OpenGiftUI(); });
  reg("Button_Shop", [] { ShopUI_Open(); });
  reg("Button_Sign", [] { OpenRegisterUI(nullptr, true); });
  reg("Button_7dayAward", [] { DayAward::Create(true); });
  reg("Button_Achievement", [] { OpenAchievemenUI(); });
  reg("Button_Power", [] { BuyUI::BuyTili(); });
  reg("Button_Activity", [] {
    gamelog("ChooseLevelUI: the host is asked for its activity");
    LangBridge_GetActiveInfor(1);
  });
  reg("Button_Request", [] { OpenRequestUI(); });
  reg("Button_MonthGift", [] { BuyUI::BuyMonthGift(); });
  reg("Button_Turret", OnTurret);
  // This button is looked up by its path inside the root widget, not by name through the scene,
  // and is skipped when the path or the widget type does not match.
  if (auto cookies = ui::As<ui::Widget>(
          ui::FindNodeByPath(g_ChooseLvUiWidget, "Center/Cooking/Button_Cookies")))
    cookies->AddTouchEventListener(Util::OnTap([] { BuyUI::BuyDiamond(); }));

  Record& record = Record::GetInstance();
  auto show = [](const char* name, bool on) {
    if (auto w = Seek(name)) w->SetVisible(on);
  };
  show("Button_Sign", ChooseLevelUI_SignShown());
  // Uses the same limit of 7 as the entry chain, so the two must be changed together.
  show("Button_7dayAward", record.GetNumberData() < 7);
  show("Button_Achievement", true);
  show("Button_Activity", g_ShowActiveUI);
  show("Button_Request", g_ShowRequestBtn);
  show("Button_MonthGift", false);

  AddRotatingLight(Seek("Button_mall"));
  AddRotatingLight(Seek("Button_Ufo"));
  AddRotatingLight(Seek("Button_Partner"));
  // The stored month is compared with the current local month as two digits, such as "06". An
  // absent month compares unequal, so the light is added in that case too.
  const std::optional<std::string> month = record.GetMonthGiftMonth();
  if (!record.IsMonthGift() ||
      month != engine::FormatLocalTime(engine::GetClock().UnixSeconds(), "%m"))
    AddRotatingLight(Seek("Button_MonthGift"));
  if (auto request = Seek("Button_Request")) {
    // Lifts the button above siblings of order 0, so they do not cover it while it is animated.
    request->SetLocalZOrder(1);
    Anim_Creep(request);
  }
}

void ChooseLevelUI_AddHubDecorations(const engine::NodePtr& sceneNode) {
  if (IsDebug() && g_Hub.showTurret)
    if (auto turret = Seek("Button_Turret")) turret->SetVisible(true);
  ChooseLevelUI_UpdateUpInfo();
  AddServiceLabel(sceneNode);
  AddMarquee();
}

// Works out all three badges afresh from the saved record, so it can be called after any change of
// cookies or levels. All three are measured against the same balance; it is not shared out between
// them.
void ChooseLevelUI_UpdateUpInfo() {
  if (!g_ChooseLvUiWidget) return;
  Record& record = Record::GetInstance();
  const int64_t cookies = record.GetData(ESaveNumType::Diamond);
  const std::string hero = record.GetUseTower();
  SetBadge("Button_Partner", HeroBadgeDue(HeroConfig, hero, record.GetSkillLvl(hero), cookies));
  const std::string equip = record.GetUseEquip().first;
  SetBadge("Button_Ufo", HeroBadgeDue(EquipConfig, equip, record.GetEquipLvl(equip), cookies));
  bool tree = false;
  // Guards front(), which is undefined on an empty table; with no tree data the badge is simply
  // taken off.
  if (!TreeConfig().empty()) {
    const auto& levels = TreeConfig().front().protectValue;
    const int lvl = record.getTree().lvl;
    // The list counts from 0, so index lvl is the entry after the current level: at level 1 the
    // price comes from the second entry. At level 10 of 10 the bound fails and no badge shows. The
    // bound is tested before the access, so this order must stay.
    tree = lvl >= 1 && lvl < static_cast<int>(levels.size()) &&
           levels[static_cast<size_t>(lvl)].levelMoney <= cookies;
  }
  SetBadge("Button_tree", tree);
}

// ---- the statistics popup ----

ChooseLevelUI_Stats ChooseLevelUI_GetStats() {
  Record& r = Record::GetInstance();
  ChooseLevelUI_Stats s;
  // Sums over every chapter in the table, opened or not, so the totals are those of the whole
  // game.
  for (const ChapterRow& chapter : g_Chapters) {
    s.stars += r.GetStarOfChapter(chapter.Id);
    s.starsTotal += r.GetTotalStarOfChapter(chapter.Id);
    for (const LevelRow& level : chapter.Levels) {
      // Counts each level once; the popup uses this as the total for both the full-life and the
      // cleared ratio.
      ++s.levels;
      if (r.IsFullLife(chapter.Id, level.Id)) ++s.fullLife;
      if (r.IsClearBuild(chapter.Id, level.Id)) ++s.cleared;
    }
  }
  r.GetUseTower();
  r.GetUseEquip();
  for (const HeroRow& row : HeroConfig) s.heroes += r.IsBuyHero(row.towerType) ? 1 : 0;
  for (const HeroRow& row : EquipConfig) s.equips += r.IsBuyEquip(row.towerType) ? 1 : 0;
  s.heroesTotal = static_cast<int>(HeroConfig.size());
  s.equipsTotal = static_cast<int>(EquipConfig.size());
  // Negative amounts are shown as 0.
  s.honey = std::max<int64_t>(r.GetData(ESaveNumType::Honey), 0);
  s.restartCards = std::max<int64_t>(r.GetData(ESaveNumType::RestartNumber), 0);
  s.eggs = r.GetEggsNum();
  return s;
}

namespace {

std::string Ratio(int a, int b) {
  // Two ints of up to 11 characters each, the separator and the terminator need 26 bytes, so
  // nothing is cut off.
  char buf[48];
  std::snprintf(buf, sizeof buf, "%d / %d", a, b);
  return buf;
}

// Adds one row in the coordinates of `center`. Caption and value are anchored at their left edges
// so the columns line up whatever the text length. A missing icon leaves a gap, but the text is
// still added. `name` goes on the value label so it can be found later.
void AddStatRow(const engine::NodePtr& center, float y, engine::NodePtr icon, float scale,
                const std::string& caption, const std::string& value, const std::string& name) {
  constexpr float kIconX = -200, kCaptionX = -170, kValueX = 40;
  if (icon) {
    icon->SetScale(scale);
    icon->SetPosition(kIconX, y);
    center->AddChild(icon, 10);
  }
  auto cap = CompLabel::CreateStrokeFont(caption, 22, {255, 255, 255}, false);
  cap->SetAnchorPoint({0, 0.5f});
  cap->SetPosition(kCaptionX, y);
  center->AddChild(cap, 10);
  auto val = CompLabel::CreateStrokeFont(value, 22, {255, 255, 255}, false);
  val->SetAnchorPoint({0, 0.5f});
  val->SetPosition(kValueX, y);
  val->SetName(name);
  center->AddChild(val, 10);
}

}  // namespace

// Builds and fills the popup without showing it; OpenAchievemenUI does that. The figures are read
// once here, so an open popup does not follow later changes.
engine::NodePtr ChooseLevelUI_CreateAchievemenUI() {
  auto root = ui::LoadLayout(kStatisticsLayout);
  if (!root) {
    gamelog("ChooseLevelUI: the statistics popup cannot be built (%s)", kStatisticsLayout);
    return nullptr;
  }
  auto center = root->GetChildByName("Center");
  if (!center) {
    gamelog("ChooseLevelUI: %s has no Center", kStatisticsLayout);
    return nullptr;
  }
  Util::RegBtnFun(center, "Button_Close", Util::OnTap([] { GsMgr_CloseTipUI(); }));
  const ChooseLevelUI_Stats s = ChooseLevelUI_GetStats();
  const engine::Color3B white{255, 255, 255};
  auto title = CompLabel::CreateStrokeFont("统计", 38, white, true, 2);
  title->SetPosition(0, 190);
  center->AddChild(title, 10);
  auto levels = CompLabel::CreateStrokeFont("关卡统计", 26, white, true, 2);
  levels->SetPosition(0, 140);
  center->AddChild(levels, 10);
  // Running height of the next row. The three level rows land at 105, 73 and 41.
  float y = 105;
  // The return type is spelled out so that the sprite arrives as a plain node, as AddStatRow takes
  // it.
  auto img = [](const std::string& file) -> engine::NodePtr {
    return engine::Sprite::Create(file);
  };
  AddStatRow(center, y, img("res/ui/UiKit/star1.png"), 0.35f,
             "获得星星总数:", Ratio(s.stars, s.starsTotal), "Stat_Stars");
  y -= kStatRowGap;
  AddStatRow(center, y, img("res/ui/UiKit/btncl_guanqia2.png"), 0.5f,
             "满血打通关卡:", Ratio(s.fullLife, s.levels), "Stat_FullLife");
  y -= kStatRowGap;
  AddStatRow(center, y, img("res/ui/UiKit/btncl_guanqia3.png"), 0.5f,
             "障碍物全清关卡:", Ratio(s.cleared, s.levels), "Stat_Cleared");
  // Leaves 20 more than a normal gap before the second heading: 41 - 52 = -11.
  y -= kStatRowGap + 20;
  // A fifth row follows when there are eggs, so the whole block moves up by 10. The heading is
  // then at -1, the four fixed rows run from -36 to -132, and the egg row is at -164 instead of
  // -174.
  if (s.eggs > 0) y += 10;
  auto res = CompLabel::CreateStrokeFont("资源统计", 26, white, true, 2);
  res->SetName("Stat_Resources");
  res->SetPosition(0, y);
  center->AddChild(res, 10);
  y -= 35;
  AddStatRow(center, y, img("res/ui/UiKit/btncl_huoban.png"), 0.4f,
             "拥有伙伴:", Ratio(s.heroes, s.heroesTotal), "Stat_Heroes");
  y -= kStatRowGap;
  AddStatRow(center, y, img("res/ui/UiKit/btncl_feidie.png"), 0.4f,
             "拥有飞碟:", Ratio(s.equips, s.equipsTotal), "Stat_Equips");
  y -= kStatRowGap;
  AddStatRow(center, y, img("res/ui/UiKit/miguan_icon.png"), 0.6f,
             "剩余蜂蜜:", std::to_string(s.honey), "Stat_Honey");
  y -= kStatRowGap;
  AddStatRow(center, y, img("res/ui/UiKit/popup1_pchongwan.png"), 0.25f,
             "剩余重玩卡:", std::to_string(s.restartCards), "Stat_Cards");
  if (s.eggs > 0) {
    y -= kStatRowGap;
    AddStatRow(center, y, native::Effect::Create("EggUI"), 0.6f,
               "收集彩蛋:", std::to_string(s.eggs), "Stat_Eggs");
  }
  return root;
}

void OpenAchievemenUI() {
  // A popup that could not be built opens nothing; the reason has already been logged by the
  // builder.
  if (auto popup = ChooseLevelUI_CreateAchievemenUI())
    GsMgr_CreateTipUI(popup, std::nullopt, nullptr, TipUIConfig("achievemenUI"));
}
