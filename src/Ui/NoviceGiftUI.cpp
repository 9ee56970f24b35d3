#include "NoviceGiftUI.h"

#include "DialogBox_Gift.h"
#include "Enum.h"
#include "GsMgr.h"
#include "Main.h"
#include "MallConfig.h"
#include "ModelAnimation.h"
#include "PayProcess.h"
#include "Record.h"
#include "RegisterUI.h"
#include "Util.h"
#include "engine/Director.h"
#include "ui/LayoutReader.h"

namespace {

void PutCell(const ui::WidgetPtr& slot, const char* icon, const std::optional<int>& count) {
  if (!slot || !count) return;
  slot->RemoveChildByTag(kNoviceCellTag);
  auto cell = engine::Node::Create();
  createQueueUI(cell, icon, *count);
  slot->AddChild(cell, 1, kNoviceCellTag);
}

}  // namespace

namespace NoviceGiftUI {

ui::WidgetPtr Create() {
  const char* path = g_IsSmallPay ? kNoviceGiftSmallLayout : kNoviceGiftLayout;
  ui::WidgetPtr root = ui::LoadLayout(path);
  ui::WidgetPtr center = root ? ui::FindByPath(root, "Center") : nullptr;
  if (!center) {
    gamelog("NoviceGiftUI.Create: '%s' cannot be read", path);
    return nullptr;
  }
  InitUI(center);
  return root;
}

void InitUI(const ui::WidgetPtr& center) {
  if (!center) return;
  const std::vector<MallGiftRow> rows = MallConfig::Gift();
  if (rows.empty()) {
    gamelog("NoviceGiftUI.InitUI: no gift rows");
    return;
  }
  const MallGiftRow& row = rows.front();
  ui::WidgetPtr open = ui::FindByPath(center, "Button_Open");
  if (open) Anim_Creep(open);
  if (ui::WidgetPtr tips = ui::FindByPath(center, "Tips1")) tips->SetVisible(false);
  PutCell(ui::FindByPath(center, "goods1"), "ui/UiKit/popup1_pbinggan.png", row.diamond);
  PutCell(ui::FindByPath(center, "goods2"), "ui/UiKit/popup1_pchongwan.png", row.restar);
  PutCell(ui::FindByPath(center, "goods3"), "ui/UiKit/popup1_pfengmi.png", row.honey);
  Util::OnRelease(ui::FindByPath(center, "Button_Close"), [] { GsMgr_CloseTipUI(); });
  for (const char* name : {"Button_Open", "Button_Open_0"})
    Util::OnRelease(ui::FindByPath(center, name), [] { BuyGoods(1002); });
  if (g_IsGouMai == 1)
    if (ui::WidgetPtr second = ui::FindByPath(center, "Button_Open_0")) second->SetVisible(false);
  Util_FixButtonFntFontTxt(open, g_LJGMInfo);
}

}  // namespace NoviceGiftUI

void openNoviceGiftUI(engine::Node* parent) {
  if (!g_IsOpenNoviceGiftUI || !Record::GetInstance().IsDropGift()) {
    gamelog("openNoviceGiftUI: switched off by the edition or the record");
    return;
  }
  if (!g_ShowAGift) {
    gamelog("openNoviceGiftUI: the edition shows no novice gift");
    return;
  }
  if (Record::GetInstance().IsBuyFirstGift()) {
    gamelog("openNoviceGiftUI: the novice pack is owned");
    return;
  }
  ui::WidgetPtr root = NoviceGiftUI::Create();
  if (!root) return;
  engine::NodePtr host = parent ? parent->shared_from_this() : nullptr;
  GsMgr_CreateTipUI(root, std::nullopt, host);
  g_IsClick = 2;
}

void NoviceGiftUI_OnLoad() {}
