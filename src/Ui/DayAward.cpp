/*
 * Builds the seven-day award popup, redraws it from the save record and hands out the next award
 * when it is claimed. Progress is the record's taken count: days up to it are drawn as done, and
 * the day after it is on offer. Create loads the layout and passes its "Center" to InitUi, which
 * stores it weakly and calls UpdateUI. UpdateUI puts in a take button, whose handler is
 * Button_LingQu, or a countdown. That handler advances the count before it redraws and grants, so
 * the redraw already shows the claimed day as done.
 */
#include "DayAward.h"

#include <cstdio>

#include "ChooseLevelUI.h"
#include "CompLabel.h"
#include "Enum.h"
#include "GsMgr.h"
#include "HeroConfig.h"
#include "Main.h"
#include "ModelAnimation.h"
#include "Record.h"
#include "Util.h"
#include "engine/Actions.h"
#include "engine/Clock.h"
#include "engine/LabelBMFont.h"
#include "engine/Sprite.h"
#include "native/Effect.h"
#include "native/Model.h"
#include "native/Tower.h"
#include "ui/LayoutReader.h"

namespace {

// The reference is weak, so it does not keep a closed popup alive; UpdateUI then finds nothing to
// lock and returns.
struct DayAwardState {
  // The open popup's "Center".
  std::weak_ptr<engine::Node> center;
};
DayAwardState g_State;

// Award days count from 1 and the table from 0, so day 1 reads element 0. A day outside the table
// gives null, which callers must check.
const RewardRow* Row(int day) {
  if (day < 1 || day > static_cast<int>(DayAwardConfig.size())) return nullptr;
  return &DayAwardConfig[static_cast<size_t>(day - 1)];
}

// The cookies paid in place of a hero that is already owned; 0 when the hero has no row or no
// price.
int HeroPrice(const std::string& hero) {
  const HeroRow* row = HeroConfig_Find(HeroConfig, hero);
  return row && row->buyDiamond ? *row->buyDiamond : 0;
}

// Falls back to the hero's key when the tower config, its entry or the entry's name is missing, so
// the text is not blank.
std::string HeroName(const std::string& hero) {
  auto config = native::Tower::GetTowerConfig();
  auto node = config ? config->GetChildByName(hero) : nullptr;
  const std::string name = node ? node->GetString("Name") : "";
  return name.empty() ? hero : name;
}

engine::NodePtr Slot(const engine::NodePtr& center, const std::string& name) {
  return center ? ui::SeekNodeByName(center, name) : nullptr;
}

// Fills one cell with the item and its label for award day `day`.
void FillCell(const engine::NodePtr& slot, int day, bool taken) {
  const RewardRow* row = Row(day);
  if (!slot || !row) return;
  // UpdateUI fills the same slots again and again, so the old item and label go first or they
  // would pile up.
  slot->RemoveChildByTag(kDayAwardItemTag);
  slot->RemoveChildByTag(kDayAwardLabelTag);
  engine::NodePtr item;
  // An owned hero takes the else branch and is drawn as cookies, the same substitution that Grant
  // makes when it pays out.
  if (row->giveType == GiveType::Hero && !Record::GetInstance().IsBuyHero(row->name)) {
    if (auto model = Uitl_GetHeroModel("I", row->name)) {
      if (model->GetArmature()) Util_SetHeroAnim(model->GetArmature(), "stop");
      model->SetScale(0.82f);
      item = model;
    }
  } else {
    const int kind = row->giveType == GiveType::Hero ? GiveType::Diamond : row->giveType;
    if (auto image = engine::Sprite::Create(g_UiKitPath + RegisterConfig_Image(kind))) {
      image->SetScale(0.8f);
      item = image;
    }
  }
  // The item can be missing when its model or image fails to load; the label below is still added.
  if (item) {
    item->SetName("Item");
    item->SetPosition(CenterPos(slot.get()));
    slot->AddChild(item, 1, kDayAwardItemTag);
  }
  const engine::Color3B colour =
      taken ? engine::Color3B{120, 120, 120} : engine::Color3B{255, 255, 255};
  auto label = CompLabel::CreateStrokeFont(DayAward_CellLabel(day), 30, colour, true, 2);
  label->SetPosition(CenterPos(slot.get(), 0, -55));
  slot->AddChild(label, 2, kDayAwardLabelTag);
}

void Grant(const RewardRow& row) {
  Record& record = Record::GetInstance();
  const std::string n = std::to_string(row.number);
  const int src = EDataGetType::Active;
  switch (row.giveType) {
    case GiveType::Diamond:
      record.AddData(ESaveNumType::Diamond, row.number, src);
      Util_AddItemAction("popup1_pbinggan.png", 1.2f, "小熊饼干 +" + n);
      break;
    case GiveType::RestartCard:
      record.AddData(ESaveNumType::RestartNumber, row.number, src);
      Util_AddItemAction("popup1_pchongwan.png", 1.2f, "重玩卡 +" + n);
      break;
    case GiveType::Honey:
      record.AddData(ESaveNumType::Honey, row.number, src);
      Util_AddItemAction("popup1_pfengmi.png", 1.2f, "蜂蜜 +" + n);
      break;
    case GiveType::ReStartDay:
      // Days become seconds: 3 days give 259200. The cast widens the number before the
      // multiplication, which would overflow a 32-bit int from 24856 days on.
      record.SetAuthorityRestart(1, engine::GetClock().UnixSeconds(),
                                 static_cast<int64_t>(row.number) * 86400);
      Util_AddItemAction("popup1_pchongwan.png", 1.2f, "无限重玩 +" + n + "天");
      break;
    case GiveType::noDelTiliDay:
      record.AddNoDelTili(row.number);
      Util_AddItemAction("popup1_ptili.png", 1.2f, "无限体力 +" + n + "天");
      break;
    case GiveType::Hero:
      // Ownership is read at the moment of the grant, so a hero acquired by other means before the
      // claim is paid as its cookie price.
      if (!record.IsBuyHero(row.name)) {
        record.AddHero(row.name);
        auto model = Uitl_GetHeroModel("stop", row.name);
        Util_AddItemAction(std::nullopt, 1.5f, "获得“" + HeroName(row.name) + "” ！", model);
      } else {
        const int price = HeroPrice(row.name);
        record.AddData(ESaveNumType::Diamond, price, src);
        Util_AddItemAction("popup1_pbinggan.png", 1.2f, "小熊饼干 +" + std::to_string(price));
      }
      break;
    default:
      gamelog("DayAward: no grant of kind %d", row.giveType);
      break;
  }
  ChooseLevelUI_UpdateTreasure();
}

void RefreshCountdown(const std::weak_ptr<engine::Node>& weak) {
  // The label may be gone when the timer fires, or not be a bitmap label; both cases end here
  // without touching the record.
  auto label = std::dynamic_pointer_cast<engine::LabelBMFont>(weak.lock());
  if (!label) return;
  label->SetString(DayAward_FormatLeft(Record::GetInstance().GetDayAwardLeftTime()));
}

}  // namespace

std::string DayAward_FormatLeft(int64_t seconds) {
  // A negative remainder shows as 00:00:00. Hours do not roll over into days: 3661 gives 01:01:01
  // and 90000 gives 25:00:00.
  if (seconds < 0) seconds = 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                static_cast<int>((seconds % 3600) / 60), static_cast<int>((seconds % 3600) % 60));
  return buf;
}

std::string DayAward_CellLabel(int day) {
  const RewardRow* row = Row(day);
  if (!row) return "";
  switch (row->giveType) {
    case GiveType::ReStartDay:
      return "无限\n重玩";
    case GiveType::noDelTiliDay:
      return "无限\n体力";
    case GiveType::Hero:
      return Record::GetInstance().IsBuyHero(row->name) ? "×" + std::to_string(HeroPrice(row->name))
                                                        : HeroName(row->name);
    default:
      return "×" + std::to_string(row->number);
  }
}

void DayAward_OnLoad() {}
void DayAward_Reset() { g_State = {}; }

namespace DayAward {

bool Create(bool force) {
  if (!force && Record::GetInstance().GetNumberData() >= 7) return false;
  auto root = ui::LoadLayout(kDayAwardLayout);
  auto center = root ? root->GetChildByName("Center") : nullptr;
  if (!center) {
    gamelog("DayAward: the 7-day award cannot be built (%s)", kDayAwardLayout);
    return false;
  }
  center->SetScale(1.1f);
  InitUi(center, force);
  GsMgr_CreateTipUI(root, std::nullopt, nullptr, TipUIConfig("dayAward"));
  return true;
}

void InitUi(const engine::NodePtr& center, bool force) {
  if (!center) return;
  // Must be stored before UpdateUI runs, since that takes the popup from g_State and not from a
  // parameter.
  g_State.center = center;
  Util::RegBtnFun(center, "Button_Close", Util::OnTap([force] {
                    GsMgr_CloseTipUI();
                    if (!force) CheckOpenRegister(nullptr);
                  }));
  // The layout's button is hidden but kept: UpdateUI reads its parent and position to place the
  // take button or the countdown.
  if (auto get = Slot(center, "Button_Get")) get->SetVisible(false);
  if (auto title = Slot(center, "titile")) Anim_Swing(title, 5, 5);
  UpdateUI();
}

void UpdateUI() {
  auto center = g_State.center.lock();
  if (!center) return;
  Record& record = Record::GetInstance();
  // With 2 taken, days 1 and 2 are greyed and ticked, the item of day 3 bobs, and days 4 to 7 stay
  // plain.
  const int taken = record.GetNumberData();
  for (int day = 1; day <= 7; ++day) {
    auto slot = Slot(center, "award_" + std::to_string(day));
    if (!slot) continue;
    slot->RemoveChildByTag(kDayAwardTickTag);
    slot->RemoveChildByTag(kDayAwardCaptionTag);
    const bool done = day <= taken;
    FillCell(slot, day, done);
    // FillCell has just made this item, so a redraw does not stack a second bobbing action on it.
    // The two moves cancel out, so the item does not drift.
    if (day == taken + 1)
      if (auto item = slot->GetChildByTag(kDayAwardItemTag))
        item->RunAction(engine::RepeatForever::Create(engine::Sequence::Create(
            engine::MoveBy::Create(0.5f, {0, 10}), engine::MoveBy::Create(0.5f, {0, -10}))));
    RichText caption;
    caption.fontSize = 30;
    caption.Context =
        std::vector<RichSegment>{RichSegment{.Txt = "第"}, RichSegment{.Txt = std::to_string(day)},
                                 RichSegment{.Txt = "天"}};
    auto cap = CompLabel::CreateWithTable(caption);
    cap->SetPosition(CenterPos(slot.get(), 0, 60));
    slot->AddChild(cap, 3, kDayAwardCaptionTag);
    slot->SetColor(done ? engine::Color3B{90, 90, 90} : engine::Color3B{255, 255, 255});
    if (done) {
      auto tick = engine::Sprite::Create(g_UiKitPath + "taskls_ful2.png");
      tick->SetScale(1.5f);
      tick->SetName("Tick");
      tick->SetPosition(CenterPos(slot.get()));
      slot->AddChild(tick, 4, kDayAwardTickTag);
    }
  }
  // The large cell shows the next award. Its marker is removed first, and once seven are taken
  // there is no day 8 to fill in.
  if (auto now = Slot(center, "award_now")) {
    now->RemoveChildByTag(kDayAwardMarkerTag);
    if (taken < 7) {
      FillCell(now, taken + 1, false);
      if (auto marker = native::Effect::Create("UseSkillTip")) {
        marker->SetScale(1.6f);
        marker->SetPosition(CenterPos(now.get()));
        now->AddChild(marker, 5, kDayAwardMarkerTag);
      }
    }
  }
  auto get = Slot(center, "Button_Get");
  // The replacement goes under the button's own parent because the position is relative to that
  // parent. Without the button, "Center" and a fixed point serve instead.
  engine::NodePtr holder = get ? get->GetParent()->shared_from_this() : center;
  const engine::Vec2 at = get ? get->GetPosition() : engine::Vec2{0, -200};
  // Either one may be left from the last draw: after a claim the take button has to give way to
  // the countdown.
  holder->RemoveChildByName(kDayAwardTakeName);
  holder->RemoveChildByName(kDayAwardCountdownName);
  const bool today = record.IsGetDayAward();
  if (auto tips = Slot(center, "GetAward_Tips")) {
    tips->RemoveAllChildren();
    RichText t;
    t.fontSize = 30;
    t.Context =
        std::vector<RichSegment>{RichSegment{.Txt = today ? "下一次可领取奖励" : "当前可领取奖励"}};
    auto label = CompLabel::CreateWithTable(t);
    label->SetPosition(CenterPos(tips.get()));
    tips->AddChild(label, 1);
  }
  if (today) {
    auto grey = engine::Sprite::Create(g_UiKitPath + "btn1_g1.png");
    grey->SetName(kDayAwardCountdownName);
    grey->SetScale(0.8f);
    grey->SetPosition(at);
    Util_GraySprite(grey.get(), true);
    auto label = engine::LabelBMFont::Create(DayAward_FormatLeft(record.GetDayAwardLeftTime()),
                                             "ui/font/num1.fnt");
    label->SetName("Left");
    label->SetScale(1.2f);
    label->SetPosition(CenterPos(grey.get()));
    grey->AddChild(label, 1);
    // The repeating callback captures the label weakly, so the callback itself does not keep the
    // label alive.
    std::weak_ptr<engine::Node> weak = label;
    label->RunAction(engine::RepeatForever::Create(
        engine::Sequence::Create(engine::DelayTime::Create(1),
                                 engine::CallFunc::Create([weak] { RefreshCountdown(weak); }))));
    holder->AddChild(grey, 10);
  } else if (taken < 7) {
    auto button = Util::CreateButton(Button_LingQu, g_UiKitPath + "btn1_g1.png");
    button->SetName(kDayAwardTakeName);
    // Carries the day on offer as an int, 3 when 2 are taken. Button_LingQu reads it back with
    // any_cast<int>, so another type would make it refuse the tap.
    button->SetProp(taken + 1);
    button->SetTitleText("立即领取");
    button->SetPosition(at);
    holder->AddChild(button, 10);
  }
}

void Button_LingQu(ui::Widget* sender, ui::TouchEventType type) {
  if (type != ui::TouchEventType::Ended) return;
  auto* button = dynamic_cast<ButtonExten*>(sender);
  const int* index = button ? std::any_cast<int>(&button->GetProp()) : nullptr;
  Record& record = Record::GetInstance();
  const int taken = record.GetNumberData();
  const RewardRow* row = index ? Row(*index) : nullptr;
  // Day 3 is accepted only while exactly 2 are taken, so a repeated tap on an old button is
  // refused. The test of row comes first because a row implies an index to dereference.
  if (!row || *index - 1 != taken || record.IsGetDayAward()) {
    gamelog("DayAward: award %d refused (%d taken)", index ? *index : 0, taken);
    return;
  }
  // The index lives in the tapped button, which UpdateUI removes from the popup. The row is copied
  // beforehand, and neither sender nor index is used after the redraw.
  const RewardRow grant = *row;
  record.AddNumberData();
  // Runs before Grant, so a hero awarded now is still drawn as the hero and not as the cookie
  // price of an owned one.
  UpdateUI();
  Grant(grant);
  // The rest deals with the level screen's award button and with closing the popup after the
  // seventh award; without that screen neither happens.
  if (!g_ChooseLvUiWidget) return;
  auto award = ui::SeekNodeByName(g_ChooseLvUiWidget, "Button_7dayAward");
  if (record.GetNumberData() >= 7) {
    if (award) award->SetVisible(false);
    GsMgr_CloseTipUI();
  } else if (award) {
    award->SetVisible(true);
  }
}

}  // namespace DayAward
