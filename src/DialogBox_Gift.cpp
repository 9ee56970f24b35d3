/*
 * Runs the drop-gift popup from the picked-up bag to the granted items. DialogBox_Gift settles on
 * the free package or an offer, draws the offer's row, fills the layout and wires the buttons to
 * OpenBag and CloseBag. OpenBag grants the free package through addPackageData, or stores the
 * offered row and starts the purchase. The grant credits the Record and shows an overlay whose
 * tap, like the close button, asks GiftTwiceOpen whether to open a follow-up or resume the battle.
 * Gift_Time, giftName and isGift3 carry that decision between steps, so the order in which they
 * are set and cleared matters.
 */
#include "DialogBox_Gift.h"

#include <algorithm>
#include <charconv>

#include "CompLabel.h"
#include "DialogBox_RePlaying.h"
#include "Enum.h"
#include "GameScene.h"
#include "GsMgr.h"
#include "Hud.h"
#include "Main.h"
#include "ModelAnimation.h"
#include "PayProcess.h"
#include "Progress.h"
#include "Record.h"
#include "TimeBack.h"
#include "engine/LabelBMFont.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "ui/LayoutReader.h"

namespace {
// The state sits in one struct so that a single assignment can restore the initial values, tip
// words included.
struct DialogBoxGiftState {
  const PackageConfigRow* g_GiftpackData = nullptr;
  int Gift_Time = 0;
  std::optional<std::string> giftName;
  bool isGift3 = false;
  std::array<GiftTip, 3> g_showGiftTips = {GiftTip{"小熊饼干+", 0}, GiftTip{"重玩卡+", 0},
                                           GiftTip{"蜂蜜+", 0}};
  // The object id of the bag the popup was opened for; 0 when it came from no bag.
  int giftFruitId = 0;
};
DialogBoxGiftState g_State;
}  // namespace

// These names are references into g_State. The reset assigns into the same object, so they stay
// bound and show the fresh values afterwards.
const PackageConfigRow*& g_GiftpackData = g_State.g_GiftpackData;
int& Gift_Time = g_State.Gift_Time;
std::optional<std::string>& giftName = g_State.giftName;
bool& isGift3 = g_State.isGift3;
std::array<GiftTip, 3>& g_showGiftTips = g_State.g_showGiftTips;
void DialogBox_Gift_Reset() { g_State = {}; }

namespace {

int& g_giftFruitId = g_State.giftFruitId;

// Indexes into g_showGiftTips. They must match the order of its initialiser, or an amount would be
// shown behind another item's word.
constexpr size_t kCookieTip = 0, kCardTip = 1, kHoneyTip = 2;

// HoneySpecial and PackBig fail this test. addPackageData relies on that: past this check its last
// branch can take the kind to be Honey.
bool IsSingleItem(int kind) {
  return kind == PackageType::Diamond || kind == PackageType::RestartCard ||
         kind == PackageType::Honey;
}

// The pieces of a comma list, empty ones kept so that the lists stay aligned.
std::vector<std::string> Pieces(const std::string& text) {
  std::vector<std::string> out;
  // An empty text gives no pieces at all, not one empty piece. Otherwise "5,,2" gives "5", "" and
  // "2", and a trailing comma adds one empty piece at the end.
  if (text.empty()) return out;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    out.push_back(
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

// The number must fill the whole text: "12" gives 12, while "", "12a", " 12" and a value too large
// for int64_t give nothing. "-3" gives -3, so callers that need a positive amount test the sign
// themselves.
std::optional<int64_t> WholeNumber(const std::string& text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || p != end) return std::nullopt;
  return value;
}

void Resume() { GameScene_SetPause(false); }

// Nothing opened for a flow that had paused the battle: it runs on with no package under way.
void NothingOpened(const char* what) {
  gamelog("DialogBox_Gift: %s; the battle resumes", what);
  Gift_Time = 0;
  isGift3 = false;
  Resume();
}

// What follows the free package: the big-gift popup after a "Gift3" bag, else the offer.
void OpenFollowUp() {
  // Gift_Time is still 1 here, so the DialogBox_Gift call fails its Gift_Time == 0 test and takes
  // the offer branch, which sets Gift_Time to 0. That is what ends the chain after one follow-up.
  if (!isGift3) {
    DialogBox_Gift();
    return;
  }
  // The flag is raised before the popup is asked for and taken back when it does not open. Both
  // gift marks are cleared first, so a later close cannot start this follow-up again.
  g_isResultUI = true;
  isGift3 = false;
  Gift_Time = 0;
  const bool opened = g_Show29Gift ? BuyUI::BuyXingGuang3() : BuyUI::BuyXingGuang();
  if (!opened) {
    g_isResultUI = false;
    NothingOpened("the big-gift popup did not open");
  }
}

// Reacts to the end of a touch, not its start. A widget that the layout lacks is skipped, so
// callers can pass the result of a lookup directly.
void OnEnded(const ui::WidgetPtr& widget, std::function<void()> fn) {
  if (!widget) return;
  widget->AddTouchEventListener([fn = std::move(fn)](ui::Widget*, ui::TouchEventType type) {
    if (type == ui::TouchEventType::Ended) fn();
  });
}

// Puts `node` on `parent` under kDropBagPartTag, replacing an earlier one.
void Put(const engine::NodePtr& parent, const engine::NodePtr& node) {
  if (!parent || !node) return;
  // The tag is shared by titles and goods cells, so a parent holds one such part at a time and
  // filling it again does not stack a second.
  parent->RemoveChildByTag(kDropBagPartTag);
  parent->AddChild(node, 1, kDropBagPartTag);
}

void PutTitle(const ui::WidgetPtr& tips, const PackageConfigRow& row) {
  if (!tips) return;
  Put(tips,
      CompLabel::CreateStrokeFont(row.titleFont, row.titleFontSize, row.titleFontColor, true, 2));
}

void PutCell(const ui::WidgetPtr& slot, const std::string& icon, int64_t count) {
  if (!slot) return;
  auto cell = engine::Node::Create();
  createQueueUI(cell, icon, count);
  Put(slot, cell);
}

// The goods cells of the offered row.
void ShowOffer(const engine::NodePtr& center, const PackageConfigRow& row) {
  const char* slots[] = {"goods1", "goods2", "goods3"};
  const std::vector<std::string> icons = Pieces(row.icon);
  const std::vector<std::string> numbers = Pieces(row.number);
  // A missing or unreadable amount becomes 0, so the cell is still drawn and reads "X0".
  auto count = [&](size_t i) {
    return i < numbers.size() ? WholeNumber(numbers[i]).value_or(0) : 0;
  };
  if (row.packageType == PackageType::PackBig) {
    for (size_t i = 0; i < icons.size() && i < 3; ++i)
      PutCell(ui::FindByPath(center, slots[i]), icons[i], count(i));
  } else if (row.packageType == PackageType::HoneySpecial) {
    // Two items use "goods2" and "goods3", hence i + 1, and are moved to x -100 and 100 so that
    // they sit evenly on both sides of the centre.
    for (size_t i = 0; i < icons.size() && i < 2; ++i) {
      ui::WidgetPtr slot = ui::FindByPath(center, slots[i + 1]);
      PutCell(slot, icons[i], count(i));
      if (slot) slot->SetPosition(i == 0 ? -100.f : 100.f, -110.f);
    }
  } else {
    PutCell(ui::FindByPath(center, "goods1"), icons.empty() ? row.icon : icons.front(), count(0));
  }
}

// The free package's parts: the honey cell, the free image in place of "Buy_Hint".
void ShowFree(const engine::NodePtr& center) {
  const PackageConfigRow& row = FreePackageConfig();
  PutCell(ui::FindByPath(center, "goods1"), row.icon, WholeNumber(row.number).value_or(0));
  // The hint is hidden rather than removed because its position, parent and local z-order are
  // still needed to place the image.
  if (ui::WidgetPtr hint = ui::FindByPath(center, "Buy_Hint")) {
    hint->SetVisible(false);
    if (engine::Node* parent = hint->GetParent()) {
      if (auto image = engine::Sprite::Create(g_UiKitPath + kFreeDropGiftImage)) {
        image->SetName(kFreeDropGiftImage);
        image->SetPosition(hint->GetPosition());
        parent->AddChild(image, hint->GetLocalZOrder());
      }
    }
  }
}

// The chosen level allows the free package: chapter 1, level id 1 to 6, goal 1.
bool EarlyLevel() {
  // The chapter and level pointers may be null, and an absent goal counts as 0. In each of these
  // cases the answer is false and the popup becomes an offer.
  const ChapterRow* chapter = g_Progress.Chapter;
  const LevelRow* level = g_Progress.Level;
  return chapter && level && chapter->Id == 1 && level->Id >= 1 && level->Id <= 6 &&
         g_Progress.Star.value_or(0) == 1;
}

// `offered` points into the package table and is used when the button is tapped, so the table's
// rows must stay in place while the popup is open.
void OpenBag(bool freeVariant, const PackageConfigRow* offered) {
  if (!freeVariant) {
    if (!offered) {
      gamelog("DialogBox_Gift: no package was drawn; nothing to open");
      return;
    }
    // The row has to be stored before the purchase starts, because goods 1006 carries no package
    // of its own and grants whatever g_GiftpackData points to.
    g_GiftpackData = offered;
    BuyGoods(1006);
    return;
  }
  Record::GetInstance().SetGetGift();
  const PackageConfigRow& row = FreePackageConfig();
  // Passing the row makes the grant show its own overlay. With nullptr the amount would merely be
  // added to the totals and the player would see nothing.
  addPackageData(row.packageType, WholeNumber(row.number), &row);
  if (g_giftFruitId != 0) TimeBack::GetInstance().RemoveGift(g_giftFruitId);
  GsMgr_CloseTipUI();
  // With a follow-up the battle stays paused under the overlay; its tap opens the follow-up.
  if (!GiftTwiceOpen()) Gift_Time = 0;
}

// Closing a free package grants nothing but still leads on to its follow-up. The old popup is
// closed first, since a close issued afterwards could hit the new one. The battle is resumed only
// when no follow-up is due.
void CloseBag() {
  GsMgr_CloseTipUI();
  if (GiftTwiceOpen()) {
    OpenFollowUp();
    return;
  }
  Resume();
  Gift_Time = 0;
}

// The overlay of a single item.
void ItemOverlay(const char* image, const char* word, int64_t count) {
  Util_AddItemAction_Gift(std::string(image), 1.2f, word + std::to_string(count));
}

}  // namespace

// An absent giftName compares unequal to the text, so this is false before any popup has set a
// kind.
bool GiftTwiceOpen() { return Gift_Time == 1 && giftName == "Gift2"; }

void createQueueUI(const engine::NodePtr& parent, const std::string& icon, int64_t count) {
  if (!parent) return;
  if (auto bg = engine::Sprite::Create(g_UiKitPath + "popup3_pbg.png")) {
    bg->SetPosition(0, 10);
    parent->AddChild(bg);
  }
  if (auto image = engine::Sprite::Create(icon)) {
    image->SetScale(0.8f);
    image->SetPosition(0, 10);
    parent->AddChild(image);
  }
  if (auto number = engine::LabelBMFont::Create("X" + std::to_string(count), "ui/font/num3.fnt")) {
    number->SetPosition(0, -40);
    number->SetScale(0.9f);
    parent->AddChild(number);
  }
}

const PackageConfigRow* DialogBox_Gift_RandomReturnsPackageTypeTable(
    int total, const std::vector<PackageConfigRow>& rows) {
  // Int(1, total) needs a range that is not empty, so a table without any positive chance ends
  // here.
  if (total < 1) {
    gamelog("DialogBox_Gift: nothing to draw from (total %d)", total);
    return nullptr;
  }
  const int r = engine::GetRandom().Int(1, total);
  gamelog("DialogBox_Gift: drew %d of %d", r, total);
  int sum = 0;
  size_t drawn = rows.size();
  for (size_t i = 0; i < rows.size(); ++i) {
    // With chances 20, 0 and 30 and a total of 50, r = 20 picks the first row and r = 21 the
    // third. The row with 0 cannot be drawn because it does not raise the sum. Negative chances
    // count as 0, just as in the caller's total; the two must agree or the weights shift.
    sum += std::max(rows[i].chance, 0);
    if (r <= sum) {
      drawn = i;
      break;
    }
  }
  // Reached when `total` exceeds the sum of the chances in `rows` and r falls into the gap.
  if (drawn == rows.size()) return nullptr;
  if (rows[drawn].packageType != PackageType::RestartCard ||
      Record::GetInstance().GetAuthorityRestart().isBuyRestart == 0)
    return &rows[drawn];
  // Restart cards are no gift while rewinds are free: the next row that is not one stands in.
  for (size_t i = drawn + 1; i < rows.size(); ++i)
    if (rows[i].packageType != PackageType::RestartCard) return &rows[i];
  gamelog("DialogBox_Gift: the drawn restart cards have no row after them");
  return nullptr;
}

bool DialogBox_Gift(const native::GameObject* fruit, const std::optional<std::string>& kind,
                    bool noFree) {
  const char* path = g_IsSmallPay ? kDropBagSmallLayout : kDropBagLayout;
  ui::WidgetPtr root = ui::LoadLayout(path);
  ui::WidgetPtr center = root ? ui::FindByPath(root, "Center") : nullptr;
  // A missing layout and a layout without "Center" end alike. This comes before the kind and bag
  // id are touched, so those keep their earlier values.
  if (!center) {
    gamelog("DialogBox_Gift: '%s' cannot be read", path);
    NothingOpened("no drop-gift popup");
    return false;
  }
  ui::WidgetPtr open = ui::FindByPath(center, "Button_Open");
  if (open) Anim_Creep(open);

  if (kind) giftName = kind;
  // Cleared on every opening, so that a popup without a bag cannot make OpenBag remove the bag of
  // an earlier one.
  g_giftFruitId = 0;
  if (fruit) {
    giftName = fruit->GetTypeName();
    g_giftFruitId = fruit->GetObjectId();
  }
  // Remembered separately because giftName is overwritten with "Gift2" below, and OpenFollowUp
  // still has to know where the free package came from.
  if (giftName == "Gift3") isGift3 = true;

  const bool freeVariant = !noFree && EarlyLevel() && Gift_Time == 0 &&
                           (giftName == "Gift" || giftName == "Gift2" || giftName == "Gift3");
  if (freeVariant) {
    // giftName must be tested before the next line replaces it. "Gift" and "Gift3" give 1, so a
    // follow-up comes; "Gift2" gives 0, so the free package stands alone.
    Gift_Time = giftName == "Gift2" ? 0 : 1;
    giftName = "Gift2";
  } else {
    // The offer has no follow-up, so a "Gift3" mark would only mislead a later free package.
    giftName = "Gift";
    Gift_Time = 0;
    isGift3 = false;
  }
  gamelog("DialogBox_Gift: %s, Gift_Time %d", giftName->c_str(), Gift_Time);

  const PackageConfigRow* offered = nullptr;
  if (!freeVariant) {
    int total = 0;
    for (const PackageConfigRow& row : PackageConfig()) total += std::max(row.chance, 0);
    // Drawn once at opening and captured by the buttons, so the row shown is also the row that
    // gets bought.
    offered = DialogBox_Gift_RandomReturnsPackageTypeTable(total);
  }
  OnEnded(ui::FindByPath(center, "Button_Close"), CloseBag);
  // Both buttons do the same. The values are captured by copy because the tap comes after this
  // function has returned.
  for (const char* name : {"Button_Open", "Button_Open_0"})
    OnEnded(ui::FindByPath(center, name),
            [freeVariant, offered] { OpenBag(freeVariant, offered); });
  if (g_IsGouMai == 1)
    if (ui::WidgetPtr second = ui::FindByPath(center, "Button_Open_0")) second->SetVisible(false);

  if (freeVariant) {
    PutTitle(ui::FindByPath(center, "Tips1"), FreePackageConfig());
    ShowFree(center);
    Util_FixButtonFntFontTxt(open, "立即获取");
  } else {
    Util_FixButtonFntFontTxt(open, g_LJGMInfo);
    // Without a drawn row the popup still opens, with neither title nor goods cells, and OpenBag
    // then just logs.
    if (offered) {
      PutTitle(ui::FindByPath(center, "Tips1"), *offered);
      ShowOffer(center, *offered);
    }
  }
  GsMgr_CreateTipUI(root, std::nullopt, nullptr, ETipAct::Scale);
  return true;
}

std::vector<PackageItem> DialogBox_Gift_Items(const PackageConfigRow& row) {
  const std::vector<std::string> kinds = Pieces(row.TypeSequence);
  const std::vector<std::string> numbers = Pieces(row.number);
  const std::vector<std::string> icons = Pieces(row.icon);
  if (kinds.size() != numbers.size())
    gamelog("DialogBox_Gift: %zu kinds but %zu amounts in a package; the rest is left out",
            kinds.size(), numbers.size());
  std::vector<PackageItem> items;
  // The lists are paired by index, and a skipped item does not shift the others: with amounts
  // "5,,2" the second item is dropped while the third keeps its own kind and icon.
  for (size_t i = 0; i < std::min(kinds.size(), numbers.size()); ++i) {
    const std::optional<int64_t> kind = WholeNumber(kinds[i]);
    const std::optional<int64_t> count = WholeNumber(numbers[i]);
    if (!kind || !IsSingleItem(static_cast<int>(*kind))) {
      gamelog("DialogBox_Gift: item %zu has no single kind ('%s'); left out", i + 1,
              kinds[i].c_str());
      continue;
    }
    if (!count || *count <= 0) {
      gamelog("DialogBox_Gift: item %zu has no amount above 0 ('%s'); left out", i + 1,
              numbers[i].c_str());
      continue;
    }
    items.push_back({static_cast<int>(*kind), *count, i < icons.size() ? icons[i] : ""});
  }
  return items;
}

void addPackageData(int kind, std::optional<int64_t> count, const PackageConfigRow* row) {
  Record& record = Record::GetInstance();
  if (kind == PackageType::PackBig) {
    if (!row) {
      gamelog("addPackageData: a several-item package without its row");
      return;
    }
    // The totals are shared state left over from the previous package, so they start again from 0
    // before the items are added.
    for (GiftTip& tip : g_showGiftTips) tip.total = 0;
    // The nullptr row sends each amount to the totals instead of opening an overlay per item. The
    // items are single kinds, so this recursion goes one level deep.
    for (const PackageItem& item : DialogBox_Gift_Items(*row))
      addPackageData(item.kind, item.count, nullptr);
    std::string text;
    // 5 cookies and 2 honey give "小熊饼干+5蜂蜜+2". Two honey items of 3 and 4 are merged into "蜂蜜+7".
    // If no item was granted the text stays empty and no overlay opens.
    for (const GiftTip& tip : g_showGiftTips)
      if (tip.total != 0) text += tip.word + std::to_string(tip.total);
    if (!text.empty())
      Util_AddItemAction_Gift(std::nullopt, 1.6f, text, nullptr, std::string(kGiftAnimFile),
                              std::string(kGiftAnimArmature));
    return;
  }
  if (!IsSingleItem(kind)) {
    gamelog("addPackageData: kind %d grants nothing", kind);
    return;
  }
  if (!count || *count <= 0) {
    gamelog("addPackageData: kind %d without an amount above 0", kind);
    return;
  }
  const int64_t n = *count;
  if (kind == PackageType::Diamond) {
    record.AddData(ESaveNumType::Diamond, n, EDataGetType::Buy);
    if (row)
      ItemOverlay("popup1_pbinggan.png", "小熊饼干+", n);
    else
      g_showGiftTips[kCookieTip].total += n;
  } else if (kind == PackageType::RestartCard) {
    record.AddData(ESaveNumType::RestartNumber, n, EDataGetType::Buy);
    // The counter shows the stored total after the addition, not the granted amount, so it must
    // follow AddData.
    Util_UpdateUIReplayNumber(record.GetData(ESaveNumType::RestartNumber));
    if (row)
      ItemOverlay("popup1_pchongwan.png", "重玩卡+", n);
    else
      g_showGiftTips[kCardTip].total += n;
  } else {
    record.AddData(ESaveNumType::Honey, n, EDataGetType::Buy);
    Util_UpdateUIHoney();
    if (row)
      ItemOverlay("popup1_pfengmi.png", "蜂蜜+", n);
    else
      g_showGiftTips[kHoneyTip].total += n;
  }
}

void Util_AddItemAction_Gift(const std::optional<std::string>& icon, float scale,
                             const std::string& text, const engine::NodePtr& node,
                             const std::optional<std::string>& animFile,
                             const std::optional<std::string>& armature,
                             const std::optional<ItemUpgrade>& upgrade) {
  GameScene_SetPause(true);
  // The follow-up question is asked at the tap, not now. OpenBag settles Gift_Time after this call
  // has returned, and the callback must see that final value.
  Util_AddItemAction(icon, scale, text, node, animFile, armature, upgrade, [] {
    if (GiftTwiceOpen()) {
      OpenFollowUp();
      return;
    }
    Resume();
    Gift_Time = 0;
  });
}

void DialogBox_Gift_OnBattleStart() {
  // A leftover 1 would fail the Gift_Time == 0 test and deny the new battle its free package.
  Gift_Time = 0;
  isGift3 = false;
}

void DialogBox_Gift_OnLoad() {
  // If "Record" does not load, the state stays as it was. Otherwise it is cleared field by field;
  // the tips lose their totals but keep their words.
  if (!Load("Record")) return;
  Load("NoviceGiftUI");
  g_GiftpackData = nullptr;
  Gift_Time = 0;
  giftName.reset();
  isGift3 = false;
  g_giftFruitId = 0;
  for (GiftTip& tip : g_showGiftTips) tip.total = 0;
}
