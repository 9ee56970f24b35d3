/*
 * Carries a try-out from its popup to the offer to buy. CreateTryOutUI stores the offer in
 * g_Pending, tryOutBtn_OnWork turns it into the running g_TryOutInfo and swaps the type in, and
 * TryOut_CountDown ends it and hands both types to CreateTryOutIsBuyUI, which brings the previous
 * type back and leads to TryOut_Buy. Both popups pause the battle, and the handlers here that
 * close one also resume it. Both optionals sit in one state object, so a single assignment clears
 * them together.
 */
#include "TryOut.h"

#include "CompLabel.h"
#include "Enum.h"
#include "Fruit.h"
#include "GameScene.h"
#include "GsMgr.h"
#include "HeroConfig.h"
#include "Hud.h"
#include "Main.h"
#include "ModelAnimation.h"
#include "PayProcess.h"
#include "Progress.h"
#include "Record.h"
#include "Util.h"
#include "engine/Sprite.h"
#include "native/GsMgr.h"
#include "native/Tower.h"
#include "ui/LayoutReader.h"
#include "ui/Widget.h"

namespace {

// The try-out of the popup built last, until it is accepted.
struct PendingTryOut {
  std::string tried;
  int waves = 0;
};

struct TryOutState {
  std::optional<TryOutInfo> g_TryOutInfo;
  std::optional<PendingTryOut> g_Pending;
};
TryOutState g_State;
// An alias into g_State. A reset assigns over the object in place, so this reference and the
// public one below stay bound to live members.
std::optional<PendingTryOut>& g_Pending = g_State.g_Pending;

}  // namespace

std::optional<TryOutInfo>& g_TryOutInfo = g_State.g_TryOutInfo;

namespace {

// Picks the table by the hero test. The result can be null, so each user checks it before reading
// a column.
const HeroRow* RowOf(const std::string& tried) {
  return HeroConfig_Find(TryOut_IsHero(tried) ? HeroConfig : EquipConfig, tried);
}

ui::WidgetPtr LoadPopup() {
  const char* file = g_IsSmallPay ? kTryOutLayoutNew : kTryOutLayout;
  ui::WidgetPtr root = ui::LoadLayout(file);
  if (!root) gamelog("TryOut: '%s' cannot be read", file);
  return root;
}

// Accepts a null widget, so callers may pass a lookup result unchecked. Only the end of a touch
// runs the action, not the press.
void OnEnded(const ui::WidgetPtr& w, std::function<void()> fn) {
  if (!w) return;
  w->AddTouchEventListener([fn = std::move(fn)](ui::Widget*, ui::TouchEventType t) {
    if (t == ui::TouchEventType::Ended) fn();
  });
}

// The model, the card and the stars of the tried type on "Center".
void AddSubject(const engine::NodePtr& center, const std::string& tried, const HeroRow* row) {
  const bool hero = TryOut_IsHero(tried);
  // A hero's name goes in the second argument; equipment leaves that empty and goes in the third.
  auto model = hero ? Uitl_GetHeroModel("I", tried) : Uitl_GetHeroModel("I", std::nullopt, tried);
  if (model) {
    model->SetScale(1);
    model->SetPosition(0, -110);
    model->SetName(kTryOutModelName);
    center->AddChild(model);
  }
  // The model is already placed at this point, so a type without a row still shows it and only
  // lacks the card and stars.
  if (!row) {
    gamelog("TryOut: no table row for %s", tried.c_str());
    return;
  }
  if (auto card = engine::Sprite::Create(g_UiKitPath + row->sprName)) {
    card->SetPosition(0, 60);
    card->SetName(kTryOutCardName);
    center->AddChild(card);
  }
  auto stars = engine::Node::Create();
  stars->SetName(kTryOutStarsName);
  center->AddChild(stars);
  // The sprites are gathered first so that the row is centred on the stars that really loaded, not
  // on the count in the table.
  std::vector<engine::SpritePtr> made;
  for (int i = 0; i < row->star; ++i)
    if (auto s = engine::Sprite::Create(g_UiKitPath + "star1.png")) made.push_back(s);
  if (made.empty()) return;
  const float w = made.front()->GetContentSize().width * 0.3f;
  // Centres the row: stars start 32 apart and are left-anchored. With images 100 wide, w is 30, so
  // three stars start at -47, -15 and 17, and the last one ends at 47.
  const float left = -((static_cast<float>(made.size()) - 1) * 32 + w) / 2;
  for (size_t i = 0; i < made.size(); ++i) {
    made[i]->SetScale(0.3f);
    made[i]->SetAnchorPoint({0, 0.5f});
    made[i]->SetPosition(left + static_cast<float>(i) * 32, 10);
    stars->AddChild(made[i]);
  }
}

void AddTitle(const engine::NodePtr& center, const char* image) {
  if (auto title = engine::Sprite::Create(g_UiKitPath + image)) {
    title->SetPosition(0, 115);
    title->SetName(kTryOutTitleName);
    center->AddChild(title, kTryOutTitleZ);
  }
}

}  // namespace

bool TryOut_IsHero(const std::string& t) { return t == "Bear3" || t == "Bear5"; }

void TryOut_Reset() { g_State = {}; }

void CreateTryOutUI(const GameObject& fruit) {
  GameScene_SetPause(true);
  auto cfg = fruit.GetFruitConfig();
  // A pick-up without a configuration gives an empty type and leaves by the same exit, so cfg is
  // not null further down.
  const std::string tried = cfg ? cfg->GetString("TowerType") : "";
  if (tried.empty()) {
    gamelog("CreateTryOutUI: %s names no tried type", fruit.GetTypeName().c_str());
    return;
  }
  ui::WidgetPtr root = LoadPopup();
  if (!root) return;
  // Stored only once the layout has loaded; it replaces an earlier offer that was not accepted.
  g_Pending = PendingTryOut{tried, cfg->GetInt("TryOutRound")};
  ui::WidgetPtr center = ui::FindByPath(root, "Center");
  if (!center) {
    gamelog("CreateTryOutUI: the layout has no Center");
    return;
  }
  // The offer cannot be declined: the close button stays hidden.
  ui::WidgetPtr close = ui::FindByPath(root, "Center/Button_Close");
  OnEnded(close, [] {
    GsMgr_CloseTipUI();
    GameScene_SetPause(false);
  });
  if (close) close->SetVisible(false);
  AddTitle(center, "text_mfsy.png");
  AddSubject(center, tried, RowOf(tried));
  for (const char* name : {"Center/Button_Open", "Center/Button_Open_0"}) {
    ui::WidgetPtr button = ui::FindByPath(root, name);
    if (!button) continue;
    Util_FixButtonFntFontTxt(button, "立即试用");
    OnEnded(button, [] { tryOutBtn_OnWork(); });
  }
  if (auto second = ui::FindByPath(root, "Center/Button_Open_0"))
    second->SetVisible(g_IsGouMai != 1);
  GsMgr_CreateTipUI(root);
}

void tryOutBtn_OnWork() {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!g_Pending || !scene) {
    gamelog("tryOutBtn_OnWork: no try-out on offer");
    return;
  }
  const PendingTryOut offer = *g_Pending;
  // Taken off before the swap, so a second press finds no offer. The copy above keeps the strings
  // that this reset destroys.
  g_Pending.reset();
  const bool hero = TryOut_IsHero(offer.tried);
  // Must be read before the swap, because this is the type that comes back when the try-out ends.
  const std::string prev = hero ? scene->GetUseTower() : scene->GetUseEquip();
  // A hero try-out starts with 2 free skill uses, an equipment one with none.
  g_TryOutInfo = TryOutInfo{prev, offer.tried, offer.waves, hero ? 2 : 0};
  const bool swapped = hero ? Tower_ChangeBear(offer.tried, 1) : Tower_ChangeEquip(offer.tried, 1);
  if (!swapped) {
    gamelog("tryOutBtn_OnWork: the swap to %s was refused", offer.tried.c_str());
    g_TryOutInfo.reset();
  }
  GsMgr_CloseTipUI();
  GameScene_SetPause(false);
}

void TryOut_CountDown() {
  if (!g_TryOutInfo) return;
  // Levels 1 and 2 of chapter 1 follg_ShowAGift, all other levels g_ShowBGift. An unset chapter or
  // level counts as not early.
  const bool early = g_Progress.Chapter && g_Progress.Chapter->Id == 1 && g_Progress.Level &&
                     (g_Progress.Level->Id == 1 || g_Progress.Level->Id == 2);
  if (!(early ? g_ShowAGift : g_ShowBGift)) return;
  // Counts down first, then tests: 3 waves become 2, 1 and 0, and the third counted wave ends the
  // try-out. A start value of 0 ends at the first one.
  if (--g_TryOutInfo->waves > 0) return;
  // Copied because the reset destroys the record, and cleared before the popup opens so that later
  // waves no longer count.
  const TryOutInfo ended = *g_TryOutInfo;
  g_TryOutInfo.reset();
  CreateTryOutIsBuyUI(ended.prevType, ended.tryType);
}

void CreateTryOutIsBuyUI(const std::string& prevType, const std::string& triedType) {
  GameScene_SetPause(true);
  GameScene* scene = GsMgr::GetGameScene().get();
  const bool hero = TryOut_IsHero(triedType);
  const HeroRow* row = RowOf(triedType);
  Record& rec = Record::GetInstance();
  // The previous type returns at its recorded level, not at the try-out's level 1. This comes
  // before the layout is loaded, so the tried type leaves the battle even if no popup can open.
  if (scene && hero && scene->GetUseTower() != prevType)
    Tower_ChangeBear(prevType, rec.GetSkillLvl(prevType));
  if (scene && !hero && scene->GetUseEquip() != prevType)
    Tower_ChangeEquip(prevType, rec.GetEquipLvl(prevType));

  ui::WidgetPtr root = LoadPopup();
  if (!root) return;
  ui::WidgetPtr center = ui::FindByPath(root, "Center");
  if (!center) {
    gamelog("CreateTryOutIsBuyUI: the layout has no Center");
    return;
  }
  OnEnded(ui::FindByPath(root, "Center/Button_Close"), [] {
    GsMgr_CloseTipUI();
    GameScene_SetPause(false);
  });
  AddTitle(center, "text_qltj.png");
  AddSubject(center, triedType, row);

  // Stays empty for a missing row or one without a cookie price. Otherwise the amount is followed
  // by g_BuyStr, and equipment puts its configured name in front.
  std::string price;
  if (row && row->buyDiamond) {
    const std::string amount = std::to_string(*row->buyDiamond);
    if (hero) {
      price = "仅需" + amount + "饼干" + g_BuyStr;
    } else {
      auto tree = native::Tower::GetTowerConfig();
      auto entry = tree ? tree->GetChildByName(triedType) : nullptr;
      price = (entry ? entry->GetString("Name") : "") + "仅需" + amount + "饼干" + g_BuyStr;
    }
  }
  if (auto label = CompLabel::CreateStrokeFont(price, 16, engine::Color3B::White())) {
    label->SetPosition(0, 25);
    label->SetName(kTryOutPriceName);
    center->AddChild(label);
  }

  for (const char* name : {"Center/Button_Open", "Center/Button_Open_0"}) {
    ui::WidgetPtr button = ui::FindByPath(root, name);
    if (!button) continue;
    Util_FixButtonFntFontTxt(button, g_LJGMInfo);
    Anim_Creep(button);
    // Captured by value: the parameters are references that may be gone by the time the button is
    // pressed.
    OnEnded(button, [prevType, triedType] { TryOut_Buy(prevType, triedType); });
  }
  if (auto second = ui::FindByPath(root, "Center/Button_Open_0"))
    second->SetVisible(g_IsGouMai != 1);
  GsMgr_CreateTipUI(root);
}

void TryOut_Buy(const std::string& prevType, const std::string& triedType) {
  const bool hero = TryOut_IsHero(triedType);
  const HeroRow* row = RowOf(triedType);
  if (!row) {
    gamelog("TryOut_Buy: no table row for %s", triedType.c_str());
    return;
  }
  Record& rec = Record::GetInstance();
  if (row->buyDiamond) {
    const int price = *row->buyDiamond;
    // Too few cookies: the purchase popup gets a callback and both types, so that this same offer
    // can be built again.
    if (rec.GetData(ESaveNumType::Diamond) < price) {
      PopupOptions reopen;
      reopen.closeFun = [](const std::string& a, const std::string& b) {
        CreateTryOutIsBuyUI(a, b);
      };
      reopen.closeFunArg = prevType;
      reopen.closeFunArg2 = triedType;
      BuyUI::BuyDiamond(reopen);
      return;
    }
    // Payment comes before anything is granted; if the deduction fails, nothing is added or
    // swapped.
    if (!rec.DelData(ESaveNumType::Diamond, price)) return;
    if (hero) {
      rec.AddHero(triedType);
      PlayBearSound();
      // The offer had put the previous type back, so the bought one has to be swapped in again.
      Tower_ChangeBear(triedType, 1);
      HeroUI::ShowTips(triedType);
    } else {
      rec.AddEquip(triedType);
      Tower_ChangeEquip(triedType, 1);
      EquipUI::ShowTips(triedType);
    }
    GameScene_SetPause(false);
    GsMgr_CloseTipUI();
    return;
  }
  // Reached only without a cookie price, so a row that has both is sold for cookies.
  if (!row->byGoods) {
    gamelog("TryOut_Buy: %s has neither a price nor goods", triedType.c_str());
    return;
  }
  g_isResultUI = true;
  BuyGoods(hero ? 1012 : 1011);
  if (hero) PlayBearSound(triedType);
}
