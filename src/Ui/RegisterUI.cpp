#include "RegisterUI.h"

#include "ChooseLevelUI.h"
#include "CompLabel.h"
#include "Enum.h"
#include "GsMgr.h"
#include "GsMgrIntro.h"
#include "Main.h"
#include "ModelAnimation.h"
#include "Native.h"
#include "NoviceGiftUI.h"
#include "Tutorial.h"
#include "Util.h"
#include "engine/Clock.h"
#include "engine/Sprite.h"
#include "native/Effect.h"
#include "ui/Button.h"
#include "ui/LayoutReader.h"

namespace {
struct RegisterUIState {
  int g_IsClick = 0;
};
RegisterUIState g_State;

std::string Today() { return Util_GetDateStamp(engine::GetClock().UnixSeconds()); }

std::string SlotLabel(const RewardRow& row) {
  const std::string n = std::to_string(row.number);
  switch (row.giveType) {
    case GiveType::Diamond:
      return " 小熊饼干 \n     ×" + n;
    case GiveType::RestartCard:
      return "重玩卡 ×" + n;
    case GiveType::Honey:
      return "蜂蜜 ×" + n;
    default:
      return "";
  }
}

engine::NodePtr Slot(const engine::NodePtr& center, int day) {
  return center ? ui::SeekNodeByName(center, "award_" + std::to_string(day)) : nullptr;
}

}  // namespace

int& g_IsClick = g_State.g_IsClick;
void RegisterUI_Reset() { g_State = {}; }
void RegisterUI_OnLoad() {}

bool OpenRegisterUI(engine::Node* parent, bool force) {
  g_IsShowLv = g_IsShowStar = g_AutoShowPreView = false;
  if (g_CurTutorial) return false;
  if (!force && RegisterUI::IsTodayRegister()) return false;
  auto root = RegisterUI::Create();
  if (!root) return false;
  GsMgr_CreateTipUI(root, std::nullopt, parent ? parent->shared_from_this() : nullptr,
                    TipUIConfig("registerUI"));
  g_IsClick = force ? 2 : 1;
  return true;
}

namespace RegisterUI {

ui::WidgetPtr Create() {
  auto root = ui::LoadLayout(kRegisterLayout);
  if (!root) {
    gamelog("RegisterUI: the sign-in popup cannot be built (%s)", kRegisterLayout);
    return nullptr;
  }
  auto center = root->GetChildByName("Center");
  if (!center) {
    gamelog("RegisterUI: %s has no Center", kRegisterLayout);
    return nullptr;
  }
  InitUi(center);
  return root;
}

bool IsTodayRegister() {
  Record& record = Record::GetInstance();
  const Record::RegisterState st = record.getRigster();
  const std::string today = Today();
  if (!st.registerDay) {
    gamelog("RegisterUI: the sign-in day is missing; today counts as taken");
    record.setRegister(st.loop, today, st.numberDay);
    return true;
  }
  switch (Util_ComperDate(st.registerDay, today)) {
    case 0:
      return st.numberDay != 0;
    case 1:
      return false;
    default:
      return true;
  }
}

void InitUi(const engine::NodePtr& center) {
  if (!center) return;
  Record& record = Record::GetInstance();
  const Record::RegisterState st = record.getRigster();
  const bool taken = IsTodayRegister();
  if (auto swing = ui::SeekNodeByName(center, "Image_8")) Anim_Swing(swing, 5, 5);
  for (size_t i = 0; i < RegisterConfig.size(); ++i) {
    const int day = static_cast<int>(i) + 1;
    auto slot = Slot(center, day);
    if (!slot) break;
    const RewardRow& row = RegisterConfig[i];
    slot->RemoveChildByTag(kRegisterItemTag);
    slot->RemoveChildByTag(kRegisterLabelTag);
    if (auto image = engine::Sprite::Create(g_UiKitPath + RegisterConfig_Image(row.giveType))) {
      image->SetScale(0.6f);
      image->SetPosition(CenterPos(slot.get()));
      slot->AddChild(image, 1, kRegisterItemTag);
    }
    auto label = CompLabel::CreateStrokeFont(SlotLabel(row), 20, {255, 255, 255}, true, 2);
    label->SetPosition(CenterPos(slot.get(), 0, -50));
    slot->AddChild(label, 2, kRegisterLabelTag);
    if (day <= st.numberDay) {
      auto stamp = engine::Sprite::Create("ui/UiKit/qiandao_ylq.png");
      stamp->SetName("Stamp");
      stamp->SetPosition(CenterPos(slot.get()));
      slot->AddChild(stamp, 3, kRegisterStampTag);
    }
  }
  if (!taken || (st.loop == 1 && st.numberDay == 0)) {
    if (auto slot = Slot(center, st.numberDay + 1)) {
      if (auto marker = native::Effect::Create("UseSkillTip")) {
        marker->SetScale(1.6f);
        marker->SetName("Marker");
        marker->SetPosition(CenterPos(slot.get()));
        slot->AddChild(marker, 4, kRegisterMarkerTag);
      }
    }
  }
  Util::RegBtnFun(center, "Button_Close", Util::OnTap([] {
                    GsMgr_CloseTipUI();
                    if (g_IsClick == 1 && !Record::GetInstance().IsBuyFirstGift())
                      openNoviceGiftUI();
                  }));
  auto get = ui::As<ui::Button>(ui::SeekNodeByName(center, "Button_Get"));
  if (!get) return;
  if (taken) {
    get->SetTitleText("今日已领取");
    Util::SetUIButtonDiableWithGray(get.get());
    return;
  }
  Util_FixButtonFontTxt(get, "领取奖励");
  std::weak_ptr<engine::Node> weakCenter = center;
  get->AddTouchEventListener(
      Util::OnTap([st, weakCenter] { RegisterUI::ClickRegister(st, weakCenter.lock()); }));
}

void ClickRegister(const Record::RegisterState& state, const engine::NodePtr& panel) {
  (void)panel;
  GsMgr_CloseTipUI();
  const bool first = state.loop == 1 && state.numberDay == 0;
  if (!first && IsTodayRegister()) {
    GsMgr_ShowTipWithText(" 今日已获取 ");
    return;
  }
  GiveEveryDayCommodity(state);
}

void GiveEveryDayCommodity(const Record::RegisterState& state) {
  if (state.numberDay < 0 || state.numberDay >= static_cast<int>(RegisterConfig.size())) {
    gamelog("RegisterUI: sign-in day %d is outside the loop; the loop starts again",
            state.numberDay);
    Record::GetInstance().setRegister(state.loop + 1, Today(), 0);
    return;
  }
  const RewardRow& row = RegisterConfig[static_cast<size_t>(state.numberDay)];
  Record& record = Record::GetInstance();
  if (state.numberDay == 6)
    record.setRegister(state.loop + 1, Today(), 0);
  else
    record.setRegister(state.loop, Today(), state.numberDay + 1);
  if (state.numberDay == 6 && state.loop + 1 > kSignLoops && g_ChooseLvUiWidget)
    if (auto sign = ui::SeekNodeByName(g_ChooseLvUiWidget, "Button_Sign")) sign->SetVisible(false);
  SaveCommodity(row);
}

void SaveCommodity(const RewardRow& row) {
  Record& record = Record::GetInstance();
  const std::string n = std::to_string(row.number);
  switch (row.giveType) {
    case GiveType::Diamond:
      record.AddData(ESaveNumType::Diamond, row.number, EDataGetType::Buy);
      Util_AddItemAction("popup1_pbinggan.png", 1.2f, "小熊饼干 +" + n);
      break;
    case GiveType::RestartCard:
      record.AddData(ESaveNumType::RestartNumber, row.number, EDataGetType::Buy);
      Util_UpdateUIReplayNumber(record.GetData(ESaveNumType::RestartNumber));
      Util_AddItemAction("popup1_pchongwan.png", 1.2f, "重玩卡 +" + n);
      break;
    case GiveType::Honey:
      record.AddData(ESaveNumType::Honey, row.number, EDataGetType::Buy);
      Util_AddItemAction("popup1_pfengmi.png", 1.2f, "蜂蜜 +" + n);
      break;
    default:
      gamelog("RegisterUI: no sign-in grant of kind %d", row.giveType);
      break;
  }
  ChooseLevelUI_UpdateTreasure();
}

}  // namespace RegisterUI
