/*
 * Builds the battle HUD from its layout, keeps its money, wave, honey, pause and skill displays in
 * step with the running battle, and opens the in-game menu and the replay popups. Create wires the
 * buttons and fills the new HUD through the same setters the battle can call later; they take the
 * HUD as an argument while it is being built and otherwise look it up through Get. The money
 * counter is the state kept between calls: a weak link to its columns plus the digits last shown.
 * Replay requests pass from Prewave either straight to the rewind or through the card check, which
 * rewinds with a card or opens the purchase offer. Lookups tolerate absent nodes, so an incomplete
 * layout loses parts of the display but does not stop the rest.
 */
#include "LevelSceneUI.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Cheat.h"
#include "ChooseLevelUI.h"
#include "CompLabel.h"
#include "Enum.h"
#include "Fruit.h"
#include "GameScene.h"
#include "GsMgr.h"
#include "GsMgrIntro.h"
#include "Main.h"
#include "Native.h"
#include "PayProcess.h"
#include "Record.h"
#include "RequestUI.h"
#include "TimeBack.h"
#include "Tower.h"
#include "Util.h"
#include "engine/Actions.h"
#include "engine/ClippingNode.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/LabelBMFont.h"
#include "engine/Sprite.h"
#include "native/Effect.h"
#include "ui/Button.h"
#include "ui/LayoutReader.h"
#include "ui/Text.h"

namespace {

constexpr const char* kNumFont = "ui/font/num1.fnt";

// The money counter the module drives: the columns' holder, the digit last shown per place (ones
// first) and the number of columns. It outlives a battle; a new HUD builds a new one.
struct MoneyCounter {
  // Weak because the node tree owns the columns: once the HUD is gone the lock fails and RollMoney
  // does nothing, instead of keeping dead nodes alive.
  std::weak_ptr<engine::Node> holder;
  // Must match where the columns really stand, since RollMoney compares against it to decide
  // whether a strip has to start over. For 305 it holds 5, 0, 3.
  std::vector<int> lastDigits;
  int columns = 0;
};

struct LevelSceneUIState {
  int g_MoneyBit = 0;
  MoneyCounter g_Counter;
};
LevelSceneUIState g_State;
MoneyCounter& g_Counter = g_State.g_Counter;

}  // namespace

// References into g_State. LevelSceneUI_Reset assigns a fresh value to the same object, so this
// reference and g_Counter stay valid across a reset.
int& g_MoneyBit = g_State.g_MoneyBit;
void LevelSceneUI_Reset() { g_State = {}; }

namespace {

engine::Director& D() { return engine::Director::GetInstance(); }

using Util::OnTap;

engine::NodePtr Child(const engine::NodePtr& parent, const char* name) {
  return parent ? parent->GetChildByName(name) : nullptr;
}

void Show(const engine::NodePtr& node, bool visible) {
  if (node) node->SetVisible(visible);
}

// Without a battle the level counts as Normal, so callers need no null check of their own.
int LevelType() {
  GameScene* scene = GsMgr::GetGameScene().get();
  return scene ? scene->GetLevelType() : ELevelType::Normal;
}

bool OnBossOrFort() {
  const int type = LevelType();
  return type == ELevelType::Boss || type == ELevelType::Fort;
}

// True while the hero "Bear5" holds time with its skill.
bool TimeStopRuns() {
  const native::Tower* hero = Tower_GetAnimalTower();
  return hero && hero->GetTowerType() == "Bear5" && hero->IsUsingSkill();
}

// Puts `child` on `parent` (nothing when either is missing).
void Put(const engine::NodePtr& parent, const engine::NodePtr& child, engine::Vec2 at, int z,
         int tag = -1) {
  if (!parent || !child) return;
  child->SetPosition(at);
  if (tag == -1)
    parent->AddChild(child, z);
  else
    parent->AddChild(child, z, tag);
}

// Plays the effect `name` centred on `node`, in world space on the running scene.
void EffectOver(const engine::NodePtr& node, const char* name) {
  auto scene = D().GetRunningScene();
  if (!node || !scene) return;
  native::EffectPtr fx = native::Effect::Create(name);
  if (!fx) return;
  fx->SetPosition(node->ConvertToWorldSpace(CenterPos(node.get())));
  scene->AddChild(fx, 30000);
}

// ---- money counter ----

void RollMoney(int64_t money) {
  // Splits the amount from the ones upward and rolls each column to its digit: 305 sends column 0
  // to 5, column 1 to 0 and column 2 to 3. An amount of 0 makes no pass through the loop, which is
  // why SetMoney handles it separately.
  engine::NodePtr holder = g_Counter.holder.lock();
  if (!holder) return;
  int place = 0;
  for (int64_t rest = money; rest > 0; rest /= 10, ++place) {
    const int d = static_cast<int>(rest % 10);
    // Guards lastDigits when the amount has more places than the counter has columns; the extra
    // high places are not shown.
    if (place >= static_cast<int>(g_Counter.lastDigits.size())) break;
    if (engine::NodePtr column = holder->GetChildByTag(place)) {
      // A column always rolls upward through its strip: a smaller digit starts again from 0.
      if (d < g_Counter.lastDigits[place]) column->SetPosition(0, 0);
      // Ends a roll still running from the previous amount, so that two moves never pull the same
      // column to different digits.
      column->StopAllActions();
      // Glyph d sits d steps up its strip, so moving the column d steps down brings it to the
      // window: for 7 the glyph's +7 steps and the column's -7 steps cancel out.
      column->RunAction(engine::MoveTo::Create(LevelSceneUI::kMoneyRollSeconds,
                                               {0, -LevelSceneUI::kMoneyGlyphStep * d}));
    }
    g_Counter.lastDigits[place] = d;
  }
}

// ---- popups ----

void OpenReplayOffer(std::optional<int> fromLoss) {
  // Held while the offer is open; closing the offer releases the pause again.
  if (GsMgr::GetGameScene()) GameScene_SetPause(true);
  ui::WidgetPtr root = ui::LoadLayout(LevelSceneUI::kReplayOfferLayout);
  if (!root) {
    gamelog("LevelSceneUI: '%s' cannot be read", LevelSceneUI::kReplayOfferLayout);
    return;
  }
  ui::WidgetPtr center = ui::FindByPath(root, "Center");

  ui::WidgetPtr get = ui::FindByPath(root, "Center/Button_Get");
  Util_FixButtonFontTxt(get, g_LJGMInfo);
  if (get) get->AddTouchEventListener(OnTap([] { BuyGoods(1008); }));
  if (ui::WidgetPtr note = ui::FindByPath(root, "Center/Label_note")) {
    // The layout's own text is emptied because the rich text and the card picture added below take
    // its place.
    if (auto text = ui::As<ui::Text>(note)) text->SetString("");
    RichText table = RichTextOfSegment(
        RichTextOutlined(RichTextSegment("重玩卡×6", 28, {85, 0, 158}), engine::Color3B::White()),
        300);
    table.strokeEnabled = true;
    Put(note, CompLabel::CreateWithTable(table), {240, 15}, 100);
    if (auto card = engine::Sprite::Create(g_UiKitPath + "popup1_pchongwan.png")) {
      card->SetScale(0.7f);
      Put(note, card, {120, 20}, 0);
    }
  }

  if (ui::WidgetPtr infinite = ui::FindByPath(root, "Center/Infinite")) {
    // The unlimited offer shows only while no such period is recorded as bought.
    infinite->SetVisible(Record::GetInstance().GetAuthorityRestart().isBuyRestart == 0);
    if (ui::WidgetPtr tips = ui::FindByPath(infinite, "Panel_Tips")) {
      auto label = CompLabel::CreateStrokeFont("重玩这一波不再\n消耗重玩卡(30天)", 28,
                                               engine::Color3B::White());
      Put(tips, label, CenterPos(tips.get()), 1);
    }
    ui::WidgetPtr buy = ui::FindByPath(infinite, "Button_Get");
    Util_FixButtonFontTxt(buy, g_LJGMInfo);
    if (buy) buy->AddTouchEventListener(OnTap([] { BuyGoods(1009); }));
    if (ui::WidgetPtr close = ui::FindByPath(infinite, "Button_Close"))
      close->AddTouchEventListener(OnTap([fromLoss] {
        // fromLoss is optional, and an empty one compares unequal to 1, so an offer opened from
        // the HUD button leaves the result step alone.
        GameScene* scene = GsMgr::GetGameScene().get();
        // After a loss the held loss goes ahead once the offer is refused.
        if (fromLoss == 1 && scene) scene->SetResultStep(0);
        GameScene_SetPause(false);
        GsMgr_CloseTipUI();
      }));
  }
  (void)center;
  // The popup's name matters: the Button_Prewave handler looks for it and ignores taps while the
  // offer is open.
  GsMgr_CreateTipUI(root, std::string(LevelSceneUI::kReplayPopupName), nullptr,
                    TipUIConfig("TimeBack"));
}

// The in-game menu's stamina display: one icon per point, or the unlimited badge with its days.
void FillTiliNode(const engine::NodePtr& tiliNode, bool unlimited) {
  if (!tiliNode) return;
  tiliNode->RemoveAllChildren();
  Record& rec = Record::GetInstance();
  if (!unlimited) {
    // Clamped so that a negative record draws nothing and a surplus never draws more than
    // g_MaxTili icons, which is also as far as the menu's charge searches.
    const int64_t tili = std::clamp<int64_t>(rec.GetTili(), 0, g_MaxTili);
    for (int i = 1; i <= tili; ++i)
      if (auto icon = engine::Sprite::Create(g_UiKitPath + "btncl_tili.png")) {
        icon->SetScale(1.2f);
        // Icons stack upward 45 apart: the first at y 10, the second at 55, the third at 100. The
        // tag grows with the height, so the highest tag present is the top icon, the one the
        // charge removes.
        Put(tiliNode, icon, {0, 10.f + (i - 1) * 45.f}, 10, LevelSceneUI::kTiliIconTag + i);
      }
    return;
  }
  auto badge = engine::Sprite::Create(g_UiKitPath + "text_wxtl.png");
  if (!badge) return;
  badge->SetScale(1.1f, 1.5f);
  Put(tiliNode, badge, {0, 75}, 100, LevelSceneUI::kNoDelTiliTag);
  if (auto clock = engine::Sprite::Create(g_UiKitPath + "icon_time.png")) {
    clock->SetScale(1.1f, 0.9f);
    Put(badge, clock, {0, 140}, 1);
  }
  // The day already begun counts as one: 3600 s left shows 1, 90000 s left shows 2.
  const std::string days = std::to_string(rec.GetNoDelLeftTime() / 86400 + 1);
  if (auto label = engine::LabelBMFont::Create(days, kNumFont)) {
    label->SetAnchorPoint({0, 0.5f});
    label->SetScale(1, 0.7f);
    // The label is anchored at its left edge, so each digit moves it 7 to the left to keep it
    // about centred: one digit starts at x 8, two digits at x 1.
    Put(badge, label, {15.f - 7.f * static_cast<float>(days.size()), 130}, 2);
  }
}

}  // namespace

// ---- module table ----

namespace LevelSceneUI {

engine::NodePtr Get() { return Util_GetHud(); }

engine::NodePtr Create() {
  gamelog("LevelSceneUI::Create");
  engine::NodePtr root;
  if (engine::FileUtils::GetInstance().IsFileExist(kLayoutFile)) root = ui::LoadLayout(kLayoutFile);
  if (!root) {
    gamelog("LevelSceneUI::Create: '%s' cannot be read; the HUD is empty", kLayoutFile);
    // An empty node that still bears the HUD's name lets the caller go on with a HUD that has no
    // bars; the setters then find no Image_Up or Image_Down and return.
    root = engine::Node::Create();
    root->SetName(kHudName);
    return root;
  }
  root->SetName(kHudName);
  const engine::Size vs = D().GetVisibleSize();
  // Centres the 960 x 640 layout in the visible area: a view of 1136 x 640 gives an offset of 88,
  // 0.
  root->SetPosition((vs.width - 960) / 2, (vs.height - 640) / 2);

  GameScene* scene = GsMgr::GetGameScene().get();
  Record& rec = Record::GetInstance();
  engine::NodePtr up = root->GetChildByName("Image_Up");
  engine::NodePtr down = root->GetChildByName("Image_Down");
  // Relative moves: the bars slide in from where the layout puts them, the upper one 80 down and
  // the lower one 90 up.
  if (up) up->RunAction(engine::MoveBy::Create(0.5f, {0, -80}));
  if (down) down->RunAction(engine::MoveBy::Create(0.5f, {0, 90}));

  if (auto request = ui::As<ui::Widget>(Child(down, "Button_Request"))) {
    request->SetVisible(g_ShowLevelRequestBtn);
    request->AddTouchEventListener(OnTap([] {
      OpenRequestUI();
      GameScene_SetPause(true);
    }));
  }

  for (const char* name : {"Button_Pause", "Button_Up"})
    if (auto button = ui::As<ui::Button>(Child(up, name))) button->SetPressedActionEnabled(false);
  Util::RegUiBtnFun(up, "Button_Pause", OnTap([] {
                      GameScene* sc = GsMgr::GetGameScene().get();
                      // An open popup manages the pause by itself, so the button must not toggle
                      // it underneath.
                      if (!sc || GsMgr_GetTipUI()) return;
                      GameScene_SetPause(!sc->IsPause());
                      SchedulerSetPause(sc->IsPause());
                      ObjMgr::GetInstance().OnPause(sc->IsPause());
                      // Has to come last: it sends the pause state out once more and then, if the
                      // Bear5 time stop runs, holds timers and objects again. Run earlier, its
                      // hold would be undone by the two calls above.
                      SetPause();
                    }));
  Util::RegUiBtnFun(
      up, "Button_Up", OnTap([] {
        GameScene* sc = GsMgr::GetGameScene().get();
        if (!sc) return;
        const bool on = !sc->IsSpeedUp();
        sc->SetSpeedUp(on);
        // The HUD is looked up at the time of the tap rather than captured, so the handler does
        // not hold on to its own node tree.
        if (auto hud = Get())
          if (auto button = ui::As<ui::Button>(Child(hud->GetChildByName("Image_Up"), "Button_Up")))
            button->SetHighlighted(on);
        ObjMgr::GetInstance().OnSpeedUp(on);
      }));

  // Asking also clears a period that has run out, so the card count below is shown again in that
  // case.
  const bool freeReplay = LevelSceneUI_IsRestartPeriodRunning();
  if (engine::NodePtr count = Child(up, "Replay_Count")) {
    LifeNode_SetNodeText(count.get(), std::to_string(std::max<int64_t>(
                                          0, rec.GetData(ESaveNumType::RestartNumber))));
    count->SetVisible(!freeReplay);
  }
  Show(Child(up, "Image_12"), !freeReplay);

  Util::RegUiBtnFun(up, "Button_Prewave", OnTap([] {
                      // Prevents a second offer over the first. On a boss level the player is
                      // asked to confirm before the normal replay path is taken.
                      if (GsMgr_IsExistUI(kReplayPopupName)) return;
                      if (LevelType() == ELevelType::Boss)
                        LevelSceneUI_BossPrewave();
                      else
                        LevelSceneUI_Prewave();
                    }));
  Util::RegUiBtnFun(up, "Button_More", OnTap([] { ChoseMenu(); }));
  Util_RegBackAction(
      root, [] { ChoseMenu(); }, true);

  const int64_t money = scene ? std::max(0, scene->GetMoney()) : 0;
  // Both layout images are hidden below but still serve as position marks: the counter is placed
  // from the bar and the coin from the icon.
  engine::NodePtr barbg = Child(up, "Image_barbg2");
  engine::NodePtr moneyIcon = Child(up, "Image_Money");
  Show(barbg, false);
  Show(moneyIcon, false);
  g_MoneyBit = Util_GetNumberBit(static_cast<double>(money));
  // The counter is built before SetMoney runs, so that SetMoney normally finds the right number of
  // columns and only has to roll them.
  LevelSceneUILoadScorllMoney(up, barbg, g_MoneyBit);
  if (up) {
    if (auto coin = engine::Sprite::Create("ui/UiKit/iconls_coin.png")) {
      engine::Vec2 at = moneyIcon ? moneyIcon->GetPosition() : engine::Vec2{};
      Put(up, coin, {at.x, at.y - 3}, kCoinTag, kCoinTag);
    }
  }

  // The setters get this root explicitly, so they fill the HUD under construction and not
  // whichever one Get returns at this moment.
  SetMoney(money, root.get());
  SetHoney(std::nullopt, root.get());
  const int total = scene ? scene->GetMonsterCreater()->GetTotalRoundCount() : 0;
  SetRound(0, total, root.get());
  // SetHoney has already built the button when a battle exists, and this call replaces it by tag.
  // Without a battle SetHoney returns early and this is the call that tries to build it.
  LevelSceneUI_CreateSkillBtn(down.get());

  // The two groups of nodes exclude each other: boss and fort levels show the Hp parts, other
  // levels the Image_Exp parts.
  const bool bossBar = OnBossOrFort();
  for (const char* name : {"Hp_barbg", "Hp", "Boss_barbg"}) Show(Child(up, name), bossBar);
  for (const char* name : {"Image_Exp", "Image_barbg4"}) Show(Child(up, name), !bossBar);
  Show(Child(up, "Stop_1"), false);
  Show(Child(up, "Stop_2"), false);

  Util::RegUiBtnFun(down, "Button_HoneyBuy", OnTap([] {
                      GameScene* sc = GsMgr::GetGameScene().get();
                      if (sc && sc->GetHoney() <= 0) GsMgr_ShowHoneyBuy(false);
                    }));

#ifdef PW_CHEATS
  if (g_CheatOpen) Cheat_AddWinButton(root);
#endif

  g_useHoney = 0;
  g_restartNumber = 0;
  return root;
}

void SetMoney(int64_t money, engine::Node* hud) {
  // The strong pointer keeps a looked-up HUD alive for as long as the raw pointer below is used.
  // SetRound and SetHoney follow the same pattern.
  engine::NodePtr own = hud ? nullptr : Get();
  engine::Node* h = hud ? hud : own.get();
  if (!h) return;
  engine::NodePtr up = h->GetChildByName("Image_Up");
  if (!up) return;
  money = std::max<int64_t>(money, 0);
  engine::NodePtr clip = up->GetChildByTag(kMoneyCounterTag);
  engine::NodePtr holder = clip ? clip->GetChildByTag(kMoneyHolderTag) : nullptr;
  // A counter that is not the one the module drives (another HUD's) is rebuilt first.
  const bool ours = holder && holder == g_Counter.holder.lock();
  engine::NodePtr anchor = up->GetChildByName("Image_barbg2");
  // Zero has no digit for RollMoney to visit, so the counter is rebuilt with a single column,
  // which stands at 0 from the start.
  if (money == 0) {
    LevelSceneUILoadScorllMoney(up, anchor, 1);
    if (engine::NodePtr h2 = g_Counter.holder.lock())
      if (engine::NodePtr column = h2->GetChildByTag(0)) column->SetPosition(0, 0);
    return;
  }
  const int digits = Util_GetNumberBit(static_cast<double>(money));
  // The column count follows the amount in both directions: going from 99 to 100 rebuilds with
  // three columns, 100 to 95 with two. A rebuilt counter starts at zeros and rolls up to the full
  // amount.
  if (!ours || digits != g_Counter.columns) LevelSceneUILoadScorllMoney(up, anchor, digits);
  RollMoney(money);
}

void SetRound(int current, int total, engine::Node* hud) {
  engine::NodePtr own = hud ? nullptr : Get();
  engine::Node* h = hud ? hud : own.get();
  // A fort level shows no wave text, so its label is left untouched.
  if (!h || LevelType() == ELevelType::Fort) return;
  engine::NodePtr label = Child(h->GetChildByName("Image_Up"), "Label_CurRound");
  if (!label) return;
  if (auto text = ui::As<ui::Text>(label)) text->SetString("");
  Util::ReplaceWithBMFont(kNumFont, label, std::to_string(current) + "/" + std::to_string(total));
}

void SetHoney(std::optional<bool> effect, engine::Node* hud) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return;
  // A count never stored reads -1, which becomes 0 here.
  const int64_t honey = std::max<int64_t>(0, Record::GetInstance().GetData(ESaveNumType::Honey));
  // The battle's copy is updated before the HUD is looked for, so it stays right even when there
  // is nothing to draw on. The cap keeps the 64-bit record within an int.
  scene->SetHoney(static_cast<int>(std::min<int64_t>(honey, INT32_MAX)));
  engine::NodePtr own = hud ? nullptr : Get();
  engine::Node* h = hud ? hud : own.get();
  if (!h) return;
  engine::NodePtr down = h->GetChildByName("Image_Down");
  if (!down) return;
  engine::NodePtr badge = down->GetChildByName("Image_Dian1");
  if (honey <= 0) {
    Show(badge, false);
    // Added once only: repeated calls at zero honey leave the fading button as it is instead of
    // restarting or stacking it.
    if (!down->GetChildByTag(kHoneyAddTag)) {
      auto add = Util::CreateButton(OnTap([] { GsMgr_ShowHoneyBuy(false); }),
                                    g_UiKitPath + "honey_add.png");
      add->SetName("Button_HoneyAdd");
      add->SetPosition(badge ? badge->GetPosition() : engine::Vec2{});
      add->RunAction(engine::RepeatForever::Create(
          engine::Sequence::Create(engine::FadeIn::Create(1.5f), engine::DelayTime::Create(0.5f),
                                   engine::FadeOut::Create(1.5f))));
      down->AddChild(add, 100, kHoneyAddTag);
    }
  } else {
    down->RemoveChildByTag(kHoneyAddTag);
    if (badge) {
      badge->SetVisible(true);
      // Keeps the badge narrow: 99 is written out, 100 becomes "99+".
      const std::string text = honey > 99 ? "99+" : std::to_string(honey);
      badge->RemoveChildByTag(1);
      badge->RemoveChildByTag(2);
      auto number = Util_GetNumLab(text);
      number->SetScale(1.2f);
      Put(badge, number, {60, 60}, 1000, kBadgeNumberTag);
      // An empty effect means a silent refresh, as when the HUD is first filled; true plays the
      // gain and false the loss.
      if (effect) EffectOver(badge, *effect ? "AddHoney" : "DecHoney");
    }
  }
  // Comes after the badge because the new number starts visible, and the skill button routine
  // hides it again while free uses remain.
  LevelSceneUI_CreateSkillBtn(down.get());
}

void SetPause() {
  engine::NodePtr hud = Get();
  engine::NodePtr up = hud ? hud->GetChildByName("Image_Up") : nullptr;
  auto pauseButton = ui::As<ui::Button>(Child(up, "Button_Pause"));
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!pauseButton || !scene) return;
  // Reads the battle's pause flag and passes it on to timers, objects and the bar; it never
  // changes the flag itself. Call it after the flag has been set.
  const bool paused = scene->IsPause();
  SchedulerSetPause(paused);
  ObjMgr::GetInstance().OnPause(paused);
  const int type = scene->GetLevelType();
  const bool bossMark = type == ELevelType::Boss || type == ELevelType::Fort;
  engine::NodePtr round = Child(up, "Label_CurRound");
  engine::NodePtr roundText = round ? round->GetChildByTag(kRoundTextTag) : nullptr;
  engine::NodePtr hp = Child(up, "Hp");
  engine::NodePtr countdown = hp ? hp->GetChildByTag(kBossCountdownTag) : nullptr;
  pauseButton->SetHighlighted(paused);
  if (paused) {
    Show(roundText, false);
    Show(Child(up, bossMark ? "Stop_2" : "Stop_1"), true);
  } else {
    // Only a Normal level gets its wave text back; on other types it stays hidden after the pause
    // too.
    Show(roundText, type == ELevelType::Normal);
    Show(Child(up, "Stop_1"), false);
    Show(Child(up, "Stop_2"), false);
  }
  if (type == ELevelType::Boss) Show(countdown, !paused);
  if (!paused && TimeStopRuns()) {
    // The Bear5 time stop: the battle runs, yet its timers and objects stand still.
    SchedulerSetPause(true);
    ObjMgr::GetInstance().OnPause(true);
  }
}

void ChoseMenu() {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) {
    gamelog("LevelSceneUI::ChoseMenu: no battle");
    return;
  }
  // Read before the menu pauses the battle, because Button_Resume restores this value: a battle
  // that was already paused stays paused.
  const bool wasPaused = scene->IsPause();
  const bool owed = scene->GetDelTili();
  // Copied by value, since the handlers run later and the restart must not depend on the battle
  // object still being there.
  const int chapter = scene->GetChapterId(), level = scene->GetLevel(), star = scene->GetStar();
  GameScene_SetPause(true);
  ui::WidgetPtr root = ui::LoadLayout(kMenuLayout);
  if (!root) {
    gamelog("LevelSceneUI::ChoseMenu: '%s' cannot be read", kMenuLayout);
    if (!wasPaused) GameScene_SetPause(false);  // without the menu the battle must not stay held
    return;
  }
  auto resume = ui::SeekByName(root, "Button_Resume");
  auto restart = ui::SeekByName(root, "Button_Restart");
  auto home = ui::SeekByName(root, "Button_Home");
  engine::NodePtr tiliNode = ui::SeekNodeByName(root, "TiliNode");
  if (tiliNode) tiliNode->RemoveAllChildren();
  Record& rec = Record::GetInstance();
  const bool unlimited = rec.IsNoDelTili();
  for (const auto& b : {resume, restart, home}) Util_FixButtonFont(b);

  // The listeners are stored in these buttons, so a strong pointer captured there would make a
  // button own itself and never be freed.
  std::weak_ptr<ui::Widget> wResume = resume, wRestart = restart, wHome = home;
  std::weak_ptr<engine::Node> wTili = tiliNode;
  // The stamina charge, then `action`: the buttons take no more touches; with a point owed and
  // no unlimited period its top icon goes and the action follows 0.8 s later.
  auto charge = [=](std::function<void()> action) {
    Record& r = Record::GetInstance();
    if (owed) r.DelTili(1);
    // Locks all three buttons during the delay, so a second tap cannot charge again or start
    // another action.
    for (const auto& w : {wResume, wRestart, wHome})
      if (auto b = w.lock()) b->SetTouchEnabled(false);
    auto runner = wRestart.lock();
    // With no icon to take away there is nothing to wait for, so the action runs at once.
    if (!owed || unlimited || !runner) {
      action();
      return;
    }
    runner->RunAction(engine::Sequence::Create(
        engine::DelayTime::Create(kTiliHideDelay), engine::CallFunc::Create([wTili] {
          auto node = wTili.lock();
          if (!node) return;
          // Searches from the highest tag down and stops at the first icon found: with three
          // points drawn, the third one goes.
          for (int tag = kTiliIconTag + g_MaxTili; tag >= kTiliIconTag; --tag) {
            engine::NodePtr icon = node->GetChildByTag(tag);
            if (!icon) continue;
            icon->SetVisible(false);
            if (auto fx = native::Effect::Create("DeductTiLi", 0, 0, 0, false))
              Put(node, fx, {10, icon->GetPositionY()}, 10000);
            break;
          }
        }),
        engine::DelayTime::Create(kTiliActionDelay), engine::CallFunc::Create(action)));
  };
  auto toLevelChoice = [] {
    GsMgr_RunScene(ChooseLevelUI::Create());
    Util_PlayMusic(g_BgMusic);
  };

  if (resume)
    resume->AddTouchEventListener(OnTap([wasPaused] {
      GsMgr_CloseTipUI();
      GameScene_SetPause(wasPaused);
    }));
  if (restart)
    restart->AddTouchEventListener(OnTap([=] {
      charge([=] {
        // Checked after the charge, so a player whose last point has just been spent goes to the
        // level choice instead of a new battle.
        if (Record::GetInstance().GetTili() > 0) {
          // Set before CreateLevel so that it is already in force while the level is built, and
          // taken back when the build fails.
          g_Restart = true;
          gamelog("GsMgr::CreateLevel(%d, %d, %d)", chapter, level, star);
          if (GsMgr::CreateLevel(chapter, level, star)) return;
          gamelog("LevelSceneUI: the level cannot be built again; back to the level choice");
          g_Restart = false;
        }
        toLevelChoice();
      });
    }));
  if (home)
    home->AddTouchEventListener(OnTap([=] {
      charge([=] {
        Record::GetInstance().setClickOutPass(1);
        toLevelChoice();
      });
    }));

  // The cost mark appears only when leaving really takes a point, and only on the two buttons that
  // charge; Button_Resume costs nothing.
  if (owed && !unlimited) {
    if (restart) restart->RemoveChildByTag(kTiliMarkTag);
    for (const auto& b : {restart, home})
      if (b)
        if (auto mark = engine::Sprite::Create(g_UiKitPath + "btncl_tili.png"))
          Put(b, mark, {212, 50}, 100, kTiliMarkTag);
  }
  GsMgr_CreateTipUI(root, std::nullopt, nullptr, TipUIConfig("menuUI"));
  FillTiliNode(tiliNode, unlimited);
}

}  // namespace LevelSceneUI

// ---- global routines ----

void LevelSceneUILoadScorllMoney(const engine::NodePtr& topBar, const engine::NodePtr& anchor,
                                 int digits) {
  // Builds the counter afresh: a clipping window over a holder with one vertical strip of the
  // digits 0 to 9 per place. It shows zeros whatever the amount, so the caller has to roll it
  // afterwards.
  if (!topBar) return;
  // 19 is the number of digits in the largest int64_t.
  digits = std::clamp(digits, 0, 19);
  auto clip = engine::ClippingNode::Create();
  // The bar's picture is the stencil, so of each strip only the glyph level with the bar can be
  // seen.
  if (auto stencil = engine::Sprite::Create("ui/UiKit/bar_bg2.png")) clip->SetStencil(stencil);
  clip->SetAnchorPoint({0, 0.5f});
  const engine::Vec2 at = anchor ? anchor->GetPosition() : engine::Vec2{};
  clip->SetPosition(at.x + 80, at.y);
  clip->SetAlphaThreshold(0.5f);
  clip->SetInverted(false);
  clip->AddChild(engine::Node::Create(), 0, 1);
  if (auto bar = engine::Sprite::Create("ui/UiKit/bar_bg2.png")) clip->AddChild(bar, 1, 2);
  auto holder = engine::Node::Create();
  holder->SetPosition(40, 0);
  clip->AddChild(holder, 2, LevelSceneUI::kMoneyHolderTag);
  for (int i = 0; i < digits; ++i) {
    auto column = engine::Node::Create();
    for (int d = 0; d <= 9; ++d)
      if (auto glyph = engine::LabelBMFont::Create(std::to_string(d), kNumFont)) {
        glyph->SetAnchorPoint({0, 0.5f});
        // Places run leftward from the ones: x is 0 for the ones, -20 for the tens, -40 for the
        // hundreds. The digits climb the strip one step each.
        glyph->SetPosition(-20.f * i, LevelSceneUI::kMoneyGlyphStep * d);
        column->AddChild(glyph, 1, d);
      }
    // The tag is the decimal place, which is how RollMoney finds the column.
    holder->AddChild(column, i, i);
  }
  topBar->RemoveChildByTag(LevelSceneUI::kMoneyCounterTag);
  topBar->AddChild(clip, LevelSceneUI::kMoneyCounterTag, LevelSceneUI::kMoneyCounterTag);
  // Replaces the whole record together, so the link, the zero digits and the column count describe
  // the strips just built.
  g_Counter = MoneyCounter{holder, std::vector<int>(static_cast<size_t>(digits), 0), digits};
}

void LevelSceneUI_CreateSkillBtn(engine::Node* down) {
  // Declared outside the block so that a looked-up HUD outlives it: the local pointer to the bar
  // ends there, and the raw pointer relies on the HUD still holding the bar.
  engine::NodePtr hud;
  if (!down) {
    hud = LevelSceneUI::Get();
    if (!hud) return;
    engine::NodePtr bar = hud->GetChildByName("Image_Down");
    down = bar.get();
    if (!down) {
      gamelog("LevelSceneUI_CreateSkillBtn widgetDown == nil");
      return;
    }
  }
  std::optional<std::string> icon = GameScene_GetAnimalTowerSkillIcon();
  // Without an icon the button already there, if any, is left as it was.
  if (!icon) return;
  engine::NodePtr panel = down->GetChildByName("Panel_Skill");
  if (!panel) return;
  panel->RemoveChildByTag(LevelSceneUI::kSkillButtonTag);
  auto button = Util::CreateButton(OnTap([] {
                                     // Checked at the time of the tap, as honey and free uses may
                                     // have changed since the button was built.
                                     if (!Tower_IsCanUseSkill())
                                       GsMgr_ShowHoneyBuy(true);
                                     else
                                       GameScene_UseAnimSkill();
                                   }),
                                   *icon, *icon, *icon);
  button->SetName("Button_Skill");
  button->SetPosition(20, 0);
  panel->AddChild(button, 1, LevelSceneUI::kSkillButtonTag);
  if (!Tower_IsCanUseSkill()) return;
  engine::NodePtr badge = down->GetChildByName("Image_Dian1");
  engine::NodePtr number = badge ? badge->GetChildByTag(LevelSceneUI::kBadgeNumberTag) : nullptr;
  const bool freeUse = g_TryOutInfo && g_TryOutInfo->freeUses > 0;
  // While free uses remain the honey number gives way to the free mark; once they are gone the
  // next rebuild shows it again.
  Show(number, !freeUse);
  if (!freeUse) return;
  if (auto mark = engine::Sprite::Create(g_UiKitPath + "popup_free.png")) {
    mark->SetAnchorPoint({0.23f, 0});
    Put(button, mark, {35, 60}, 1000, LevelSceneUI::kFreeMarkTag);
    mark->RunAction(engine::RepeatForever::Create(engine::Sequence::Create(
        engine::ScaleTo::Create(0.3f, 1.2f), engine::ScaleTo::Create(0.3f, 1.0f))));
  }
}

void LevelSceneUI_OnHoneyBuy(int count) {
  (void)count;
  // The amount bought is not used: SetHoney reads the total from the record, so the purchase must
  // be stored before this is called.
  LevelSceneUI::SetHoney(true);
}

bool LevelSceneUI_IsRestartPeriodRunning() {
  Record& rec = Record::GetInstance();
  const Record::AuthorityRestart period = rec.GetAuthorityRestart();
  if (period.isBuyRestart == 0) return false;
  const int64_t left = period.endDate - engine::GetClock().UnixSeconds();
  // The period holds only while at least a full day is left: 90000 s counts as running, 80000 s
  // does not and ends it in the record.
  if (left >= 86400) return true;
  rec.SetAuthorityRestart(0);
  return false;
}

void LevelSceneUI_Prewave(std::optional<int> fromLoss) {
  // During the unlimited period the rewind takes no card; otherwise fromLoss is handed on for the
  // case that the purchase offer opens.
  if (LevelSceneUI_IsRestartPeriodRunning())
    LevelSceneUI_PrewaveReal(false);
  else
    LevelSceneUI_CheckRestartNumber(fromLoss);
}

void LevelSceneUI_CheckRestartNumber(std::optional<int> fromLoss) {
  // A count never stored reads -1: no card to take.
  if (Record::GetInstance().GetData(ESaveNumType::RestartNumber) > 0)
    LevelSceneUI_PrewaveReal(true);
  else
    OpenReplayOffer(fromLoss);
}

void LevelSceneUI_PrewaveReal(bool takeCard) {
  Record& rec = Record::GetInstance();
  // A card pays only for a rewind that happened.
  if (TimeBack::GetInstance().Restart()) {
    // Follows the rewind, so the tip names the wave the battle has gone back to.
    LevelSceneUI_RestartTips();
    if (takeCard) rec.DelData(ESaveNumType::RestartNumber, 1);
  }
  // The display is refreshed from the record even when no rewind happened or no card was taken.
  Util_UpdateUIReplayNumber(std::max<int64_t>(0, rec.GetData(ESaveNumType::RestartNumber)));
}

void LevelSceneUI_BossPrewave() {
  GameScene_SetPause(true);
  ui::WidgetPtr root = ui::LoadLayout(LevelSceneUI::kBossReplayLayout);
  if (!root) {
    gamelog("LevelSceneUI_BossPrewave: '%s' cannot be read", LevelSceneUI::kBossReplayLayout);
    return;
  }
  if (ui::WidgetPtr note = ui::FindByPath(root, "Center/Note")) {
    const engine::Color3B brown{91, 56, 7};
    RichSegment brk;
    brk.Cl = 1;
    RichText table;
    table.Context = std::vector<RichSegment>{RichTextSegment("强攻模式只有一波，", 28, brown), brk,
                                             RichTextSegment("确定要重玩吗？", 28, brown)};
    table.Wrap = 300;
    Put(note, CompLabel::CreateWithTable(table), {65, 0}, 100, LevelSceneUI::kBossNoteTag);
  }
  ui::WidgetPtr ok = ui::FindByPath(root, "Center/Button_QueDing");
  ui::WidgetPtr cancel = ui::FindByPath(root, "Center/Button_Cannel");
  Util_FixButtonFont(ok);
  Util_FixButtonFont(cancel);
  if (ok)
    ok->AddTouchEventListener(OnTap([] {
      // Release and close come before the replay, because the replay may open the purchase offer,
      // which pauses again; done afterwards, these calls would undo that pause and close the
      // offer.
      GameScene_SetPause(false);
      GsMgr_CloseTipUI();
      LevelSceneUI_Prewave();
    }));
  if (cancel)
    cancel->AddTouchEventListener(OnTap([] {
      GameScene_SetPause(false);
      GsMgr_CloseTipUI();
    }));
  GsMgr_CreateTipUI(root, std::nullopt, nullptr, TipUIConfig("ReplayConfigUI"));
}

void LevelSceneUI_RestartTips() {
  GameScene* scene = GsMgr::GetGameScene().get();
  const native::MonsterCreater* waves = scene ? scene->GetMonsterCreater() : nullptr;
  if (!waves) return;
  // Counts on across loops and from 1: with 10 rounds per loop, 2 loops done and current round 4,
  // the tip names wave 25.
  const int wave = waves->GetTotalRoundCount() * waves->GetLoopCount() + waves->GetCurRound() + 1;
  GsMgr_ShowTipWithText("重玩第" + std::to_string(wave) + "波");
}

void LevelSceneUI_ResidueBearTips(int n) {
  RichSegment icon;
  icon.Spr = "ui/UiKit/icon_xxbg.png";
  RichSegment text = RichTextSegment("-" + std::to_string(n), 28, engine::Color3B(0, 0, 0));
  text.strokeEnabled = true;
  text.strokeSize = 1;
  text.strokeColor = engine::Color3B(91, 56, 7);
  RichText table;
  // The picture comes first and the count after it on one line, so n = 3 reads as the icon
  // followed by "-3".
  table.Context = std::vector<RichSegment>{icon, text};
  table.Scale = 0.8f;
  table.Wrap = 680;
  GsMgr_ShowTip(table);
}

void LevelSceneUI_SetPauseButtonEnabled(bool enabled) {
  engine::NodePtr hud = LevelSceneUI::Get();
  engine::NodePtr up = hud ? hud->GetChildByName("Image_Up") : nullptr;
  // Disables the button itself and leaves the battle's pause flag alone; pausing through ChoseMenu
  // still works.
  if (auto button = ui::As<ui::Widget>(Child(up, "Button_Pause"))) button->SetEnabled(enabled);
}

void LevelSceneUI_HideHud() {
  if (engine::NodePtr hud = LevelSceneUI::Get()) hud->SetVisible(false);
}

void LevelSceneUI_OnLoad() {
  Load("Enum");
  Load("Util");
  Require("RequestUI");  // the request button's form
}
