/*
 * Turns a goods id into an immediate grant. BuyGoods looks the id up in a table of grant routines
 * and runs the match, which writes to the save record and in most cases shows an overlay. BuyGoods
 * then runs the post-grant steps: hiding HUD nodes, closing the result offer and calling the
 * waiting close callback. The routines take no arguments, so what they need to know about the
 * calling screen comes from context globals that must be set beforehand. The month pack goes
 * straight to its routine and skips the post-grant steps.
 */
#include "PayProcess.h"

#include <charconv>
#include <map>

#include "ChapterConfig.h"
#include "DialogBox_Gift.h"
#include "DialogBox_RePlaying.h"
#include "Enum.h"
#include "GameScene.h"
#include "GsMgr.h"
#include "Hud.h"
#include "Main.h"
#include "MallConfig.h"
#include "PackageConfig.h"
#include "Tili.h"
#include "TimeBack.h"
#include "Util.h"
#include "engine/Clock.h"
#include "native/GsMgr.h"
#include "native/Model.h"
#include "native/Tower.h"
#include "ui/Widget.h"

namespace {

// Groups the context globals so that one assignment can return them all to their defaults.
struct PayProcessState {
  std::optional<PopupOptions> g_buybackFun;
  bool g_ShopUIBuyTili = false;
  bool g_ShopUIBuyRestart = false;
  bool g_ShopUIRestartCount = false;
  std::optional<Record::RegisterState> g_RegisterUseData;
  std::weak_ptr<engine::Node> g_Root;
};
PayProcessState g_State;

}  // namespace

// These references bind once to the members of g_State, so other modules keep a valid alias when
// the struct is assigned a new value.
std::optional<PopupOptions>& g_buybackFun = g_State.g_buybackFun;
bool& g_ShopUIBuyTili = g_State.g_ShopUIBuyTili;
bool& g_ShopUIBuyRestart = g_State.g_ShopUIBuyRestart;
bool& g_ShopUIRestartCount = g_State.g_ShopUIRestartCount;
std::optional<Record::RegisterState>& g_RegisterUseData = g_State.g_RegisterUseData;
std::weak_ptr<engine::Node>& g_Root = g_State.g_Root;

// Unlike PayProcess_OnLoad, this leaves g_UnLockChapter alone, because that global is not a member
// of g_State.
void PayProcess_Reset() { g_State = {}; }

namespace {

bool InBattle() { return native::GsMgr::GetGameScene() != nullptr; }

int64_t Now() { return engine::GetClock().UnixSeconds(); }

Record& R() { return Record::GetInstance(); }

// The name of the open popup, or "" when none is open.
std::string OpenPopupName() {
  // No popup gives "", which differs from every name the grants compare with, so their "close
  // unless" tests then go on to close.
  engine::NodePtr tip = GsMgr_GetTipUI();
  return tip ? tip->GetName() : std::string();
}

void ItemOverlay(const char* image, const std::string& text) {
  Util_AddItemAction(std::string(image), 1.2f, text);
}

void GiftOverlay(const std::string& text) {
  Util_AddItemAction(std::nullopt, 1.6f, text, nullptr, std::string(kGiftAnimFile),
                     std::string(kGiftAnimArmature));
}

// Pays a gift row out (source BuyGift) and answers the overlay text.
std::string PayRow(const MallGiftRow& row, const std::string& lineEnd) {
  Record& r = R();
  // An absent field is skipped, while a present 0 is still passed to AddData. The text is built
  // from the same row, so what is paid and what is shown stay in step.
  if (row.honey) r.AddData(ESaveNumType::Honey, *row.honey, EDataGetType::BuyGift);
  if (row.restar) r.AddData(ESaveNumType::RestartNumber, *row.restar, EDataGetType::BuyGift);
  if (row.diamond) r.AddData(ESaveNumType::Diamond, *row.diamond, EDataGetType::BuyGift);
  return PayProcess_PackText(row, lineEnd);
}

// Pays the first row of the kind and shows the gift overlay (an empty text without a row).
void PackPayout(int giftType, const std::string& lineEnd = "\n") {
  // A missing row is logged and pays nothing, but the overlay still runs, so the caller's later
  // steps are not cut short.
  std::optional<MallGiftRow> row = MallConfig::FindGift(giftType);
  if (!row) gamelog("Pay: no gift row of kind %d", giftType);
  GiftOverlay(row ? PayRow(*row, lineEnd) : std::string());
}

// The battle layer's shown name of a hero or equipment type (the type itself without one).
std::string TowerName(const std::string& type) {
  // Each lookup may come back empty. A missing tree, entry or name falls through to the raw type,
  // so the overlay text has something to show.
  native::ConfigNodePtr config = native::Tower::GetTowerConfig();
  native::ConfigNodePtr entry = config ? config->GetChildByName(type) : nullptr;
  std::string name = entry ? entry->GetString("Name") : std::string();
  return name.empty() ? type : name;
}

std::string BoughtText(const std::string& type) {
  return "\xE2\x80\x9C" + TowerName(type) + "\xE2\x80\x9D " + g_GouMaiInfo + "成功!";
}

void StopAnim(const std::shared_ptr<native::Model>& model) {
  if (model) Util_SetHeroAnim(model->GetArmature(), "stop");
}

// The whole text must be one integer: "2" gives 2, while "2,1,3" stops at the comma and gives no
// value. Empty and overflowing text give no value either.
std::optional<int64_t> ReadInt(const std::string& text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || p != end) return std::nullopt;
  return value;
}

using Grant = void (*)();
// Built on the first call and shared afterwards. PayProcess_IsGoods and BuyGoods both read this
// table, so a new id added here is known to both.
const std::map<int, Grant>& Catalogue() {
  static const std::map<int, Grant> table = {
      {1001, Pay::BuyDiamond},        {1002, Pay::BuyNewPlayerGift},  {1003, Pay::BuyHoney},
      {1004, Pay::BuyHoneyGift},      {1005, Pay::BuyXingGuangGift},  {1006, Pay::BuyGift},
      {1007, Pay::BuyRegister},       {1008, Pay::BuyReStartCount},   {1009, Pay::BuyReStart},
      {1010, Pay::BuyNoDelTili},      {1011, Pay::BuyEquip},          {1012, Pay::BuyHero},
      {1013, Pay::BuyUnLockChapter},  {1014, Pay::BuyOnLineGift},     {1015, Pay::BuyLevelGift},
      {1016, Pay::BuyXingGuangGift2}, {1017, Pay::BuyXingGuangGift3},
  };
  return table;
}

// Goods whose grant closes the result screen's offer and resumes the battle.
bool ClosesResultOffer(int goodsId) {
  switch (goodsId) {
    case 1005:
    case 1006:
    case 1011:
    case 1012:
    case 1016:
    case 1017:
      return true;
    default:
      return false;
  }
}

void HideInHud(const char* name) {
  engine::ScenePtr scene = engine::Director::GetInstance().GetRunningScene();
  // The scene or its UI layer may be absent, for example when the goods are bought outside a
  // battle; then nothing is hidden.
  engine::NodePtr hud = scene ? scene->GetChildByTag(ESceneTag::UI) : nullptr;
  if (!hud) return;
  if (engine::NodePtr node = ui::SeekNodeByName(hud, name)) node->SetVisible(false);
}

// The battle's out-of-restart-cards offer: the current wave again, then the tip.
void ReplayCurrentWave() {
  // The tip appears only if the rewind reports success.
  if (!TimeBack::GetInstance().Restart()) return;
  LevelSceneUI_RestartTips();
}

}  // namespace

std::string PayProcess_PackText(const MallGiftRow& row, const std::string& lineEnd) {
  std::string text;
  // Honey and restart cards are listed even at 0, cookies only above 0. With honey 2, restar 3,
  // diamond 0 and lineEnd "\n" the result is "蜂蜜+2\n 重玩卡+3\n".
  if (row.honey) text += "蜂蜜+" + std::to_string(*row.honey) + lineEnd;
  if (row.restar) text += " 重玩卡+" + std::to_string(*row.restar) + lineEnd;
  if (row.diamond && *row.diamond > 0)
    text += " 小熊饼干+" + std::to_string(*row.diamond) + lineEnd;
  return text;
}

namespace Pay {

void BuyDiamond() {
  R().AddData(ESaveNumType::Diamond, 10000, EDataGetType::Buy);
  ItemOverlay("popup1_pbinggan.png", "小熊饼干 +10000");
}

void BuyBack(int giftType) {
  std::optional<MallGiftRow> row = MallConfig::FindGift(giftType);
  // Checked before any claim flag is set, so a pack without a row is not marked as taken with
  // nothing paid.
  if (!row) {
    gamelog("Pay.BuyBack: no gift row of kind %d, nothing granted", giftType);
    return;
  }
  Record& r = R();
  // The claim is recorded before GiftUICreate builds the new list, so the list can already take it
  // into account.
  if (giftType == EGiftType::NewPlayer) r.SetBuyFirstGift();
  if (giftType == EGiftType::OnlineGift) r.SetOnLineGift();
  if (giftType == EGiftType::LevelGift) r.SetLevelGift();
  if (engine::NodePtr list = BuyUI::GiftUICreate()) GsMgr_CreateTipUI(list, "GiftUI");
  // The argument is evaluated first, so the row is paid before the overlay starts.
  GiftOverlay(PayRow(*row, "\n"));
}

void BuyNewPlayerGift() { BuyBack(EGiftType::NewPlayer); }
void BuyOnLineGift() { BuyBack(EGiftType::OnlineGift); }
void BuyLevelGift() { BuyBack(EGiftType::LevelGift); }

void BuyHoney() {
  R().AddData(ESaveNumType::Honey, 3, EDataGetType::Buy);
  const std::string open = OpenPopupName();
  // The shop and the gift list stay open after a purchase; any other popup is closed.
  if (open != "ShopUI" && open != "GiftUI") G_CloseWindow();
  ItemOverlay("popup1_pfengmi.png", "蜂蜜 +3");
}

void BuyHoneyGift() {
  std::optional<MallGiftRow> row = MallConfig::FindGift(EGiftType::Honey);
  // Paid before the window closes, with the text kept for the overlay afterwards. The line end
  // here is " \n", not the "\n" of the other packs.
  const std::string text = row ? PayRow(*row, " \n") : std::string();
  const std::string open = OpenPopupName();
  // The same rule as in BuyHoney, with "ChooseUI" as a third popup that stays open.
  if (open != "ShopUI" && open != "GiftUI" && open != "ChooseUI") G_CloseWindow();
  GiftOverlay(text);
}

void BuyXingGuangGift() {
  PackPayout(EGiftType::XingGuang);
  // Resumes the battle even when no result offer is open. The two variants below leave that to
  // BuyGoods, which does it only for an open result offer.
  if (InBattle()) GameScene_SetPause(false);
}

void BuyXingGuangGift2() { PackPayout(EGiftType::XingGuang2); }
void BuyXingGuangGift3() { PackPayout(EGiftType::XingGuang3); }

void BuyGift() {
  if (!g_GiftpackData) {
    gamelog("Pay.BuyGift: no package chosen, nothing granted");
    return;
  }
  const PackageConfigRow& row = *g_GiftpackData;
  // A number such as "2" arrives as 2. A row with several items has a comma list, which ReadInt
  // rejects, so the amount is empty and the row itself carries the list.
  addPackageData(row.packageType, ReadInt(row.number), &row);
  G_CloseWindow();
}

void BuyRegister() {
  R().setBuyRegister(1);
  engine::NodePtr root = g_Root.lock();
  // The purchase is recorded in either case; the sign-in goes on only if its state was set and the
  // panel still exists. The weak pointer keeps a closed panel from being used.
  if (g_RegisterUseData && root) {
    RegisterUI::ClickRegister(*g_RegisterUseData, root);
    g_RegisterUseData.reset();
    g_Root.reset();
  }
}

void BuyReStartCount() {
  Record& r = R();
  // The shop sells 6 cards and starts no replay. Clearing the flag first lets the next purchase
  // from a battle take the other path, with 5 cards and the wave replayed.
  if (g_ShopUIRestartCount) {
    g_ShopUIRestartCount = false;
    r.AddData(ESaveNumType::RestartNumber, 6, EDataGetType::Buy);
    ItemOverlay("popup1_pchongwan.png", "重玩卡 +6");
    return;
  }
  r.AddData(ESaveNumType::RestartNumber, 5, EDataGetType::Buy);
  // Read back after AddData, so the counter shows the new total.
  Util_UpdateUIReplayNumber(r.GetData(ESaveNumType::RestartNumber));
  ReplayCurrentWave();
  G_CloseWindow();
  ItemOverlay("popup1_pchongwan.png", "重玩卡 +5");
}

void BuyReStart() {
  // kThirtyDays is 30 * 86400 = 2592000 seconds, counted in the same unit as Now().
  R().SetAuthorityRestart(1, Now(), kThirtyDays);
  // The flag separates a shop purchase, which refreshes the shop, from the battle offer, which
  // replays the wave and closes the window.
  if (g_ShopUIBuyRestart) {
    g_ShopUIBuyRestart = false;
    BuyUI::reStart();
  } else {
    ReplayCurrentWave();
    G_CloseWindow();
  }
  ItemOverlay("popup1_pchongwan.png", "无限重玩 +30天");
}

void BuyNoDelTili() {
  R().AddNoDelTili();
  if (g_ShopUIBuyTili) {
    g_ShopUIBuyTili = false;
    BuyUI::noDelTili();
  } else {
    // Calls the close button's handler directly with an Ended touch, as if the player had released
    // it, and then refreshes the stamina display.
    BuyUI::BuyTiliClose(nullptr, ui::TouchEventType::Ended);
    g_ChangeTili = true;
    TiliUpdate();
  }
  ItemOverlay("popup1_ptili.png", "无限体力 +30天");
}

void BuyEquip() {
  R().AddEquip("Equip4");
  EquipUI::UpdateData();
  std::shared_ptr<native::Model> model = Uitl_GetHeroModel("I", std::nullopt, "Equip4");
  // StopAnim accepts a null model, so a failed model lookup does not stop the grant.
  StopAnim(model);
  Util_AddItemAction(std::nullopt, 1.5f, BoughtText("Equip4"), model);
  // The record alone does not change a running battle, so the equipment is also swapped there
  // before the pause is lifted.
  if (InBattle()) {
    Tower_ChangeEquip("Equip4", 1);
    GameScene_SetPause(false);
  }
}

void BuyHero() {
  Record& r = R();
  r.AddHero("Bear3");
  // A set node means the hero was bought on the level-choice screen: he is selected at once and
  // that panel is refreshed. Otherwise the hero screen is refreshed and the selection stays.
  if (g_ChooseBuyHeroNode) {
    r.SetUseHero("Bear3");
    // The global is emptied before the refresh, while the local pointer keeps the panel alive
    // during the call.
    engine::NodePtr panel = std::move(g_ChooseBuyHeroNode);
    g_ChooseBuyHeroNode = nullptr;
    ChooseLevelUI_UpdateHeroInfo(panel);
  } else {
    HeroUI::UpdateDate();
  }
  std::shared_ptr<native::Model> model = Uitl_GetHeroModel("I", "Bear3");
  StopAnim(model);
  Util_AddItemAction(std::nullopt, 1.5f, BoughtText("Bear3"), model);
  if (InBattle()) {
    Tower_ChangeBear("Bear3", 1);
    GameScene_SetPause(false);
  }
}

void BuyUnLockChapter() {
  // The popup closes even when no chapter is set.
  GsMgr_CloseTipUI();
  if (!g_UnLockChapter) {
    gamelog("Pay.BuyUnLockChapter: no chapter chosen");
    return;
  }
  ChooseLevelUI_OnBuyUnlockChapter(g_UnLockChapter);
}

void BuyMonthItem() {
  Record& r = R();
  const std::string month = engine::FormatLocalTime(Now(), "%m");
  // The month is compared as two digits, "03" in March. A second call in the same month returns
  // before anything is granted.
  if (r.GetMonthGiftMonth() == month) {
    gamelog("Pay.BuyMonthItem: already taken in month %s", month.c_str());
    return;
  }
  // Marked before the payout, so a repeated call during the grants would already be refused.
  r.SetMonthGiftMonth();
  const MallMonthGift& gift = MonthGift();
  std::string text;
  r.AddData(ESaveNumType::Diamond, gift.diamond, EDataGetType::BuyGift);
  text += " 小熊饼干+" + std::to_string(gift.diamond) + "\n";
  r.AddData(ESaveNumType::Honey, gift.honey, EDataGetType::BuyGift);
  text += " 蜂蜜+" + std::to_string(gift.honey) + "\n";
  r.AddData(ESaveNumType::RestartNumber, gift.restar, EDataGetType::BuyGift);
  text += " 重玩卡+" + std::to_string(gift.restar) + "\n";
  r.AddNoDelTili(gift.wuxianTili);
  text += " 无限体力+" + std::to_string(gift.wuxianTili) + "天\n";
  GiftOverlay(text);
  r.SetMonthGift(true);
  // The level-choice screen may not exist; the button is changed only when it is found.
  if (g_ChooseLvUiWidget) {
    if (engine::NodePtr button = ui::SeekNodeByName(g_ChooseLvUiWidget, "Button_MonthGift"))
      button->RemoveAllChildren();
  }
  GsMgr_CloseTipUI();
}

}  // namespace Pay

bool PayProcess_IsGoods(int goodsId) { return Catalogue().count(goodsId) != 0; }

void BuyGoods(int goodsId) {
  auto it = Catalogue().find(goodsId);
  // An unknown id leaves before the cleanup, so g_buybackFun stays set for a later valid purchase.
  if (it == Catalogue().end()) return;
  gamelog("BuyGoods(%d)", goodsId);
  it->second();
  if (goodsId == 1009) {
    HideInHud("Replay_Count");
    HideInHud("Image_12");
  }
  // g_isResultUI may be unset, which counts as no offer. It is cleared before the popup closes and
  // the battle resumes.
  if (ClosesResultOffer(goodsId) && g_isResultUI.value_or(false)) {
    g_isResultUI = false;
    GsMgr_CloseTipUI();
    GameScene_SetPause(false);
  }
  // The options move to a local and the global is reset before the callback runs. A moved-from
  // optional still holds a value, so the reset is needed. A callback that sets new options, or
  // calls BuyGoods itself, then keeps its own and does not run this one again.
  std::optional<PopupOptions> options = std::move(g_buybackFun);
  g_buybackFun.reset();
  if (options && options->closeFun) options->closeFun(options->closeFunArg, options->closeFunArg2);
}

void BuyMonthGoods() { Pay::BuyMonthItem(); }

void PayProcess_OnLoad() {
  g_buybackFun.reset();
  g_UnLockChapter = nullptr;
  g_ShopUIBuyTili = false;
  g_ShopUIBuyRestart = false;
  g_ShopUIRestartCount = false;
  g_RegisterUseData.reset();
  g_Root.reset();
}
