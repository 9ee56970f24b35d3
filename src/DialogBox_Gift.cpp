#include "DialogBox_Gift.h"

#include <algorithm>

#include "Enum.h"
#include "Main.h"
#include "Record.h"
#include "engine/LabelBMFont.h"
#include "engine/Random.h"
#include "engine/Sprite.h"

namespace {
struct DialogBoxGiftState {
  const PackageConfigRow* g_GiftpackData = nullptr;
  int Gift_Time = 0;
  std::optional<std::string> giftName;
  bool isGift3 = false;
};
DialogBoxGiftState g_State;
}  // namespace

const PackageConfigRow*& g_GiftpackData = g_State.g_GiftpackData;
int& Gift_Time = g_State.Gift_Time;
std::optional<std::string>& giftName = g_State.giftName;
bool& isGift3 = g_State.isGift3;
void DialogBox_Gift_Reset() { g_State = {}; }

bool GiftTwiceOpen() { return Gift_Time == 1 && giftName == "Gift2"; }

void createQueueUI(const engine::NodePtr& parent, const std::string& icon, int count) {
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
  std::string text = "X";
  text += std::to_string(count);
  if (auto number = engine::LabelBMFont::Create(text, "ui/font/num3.fnt")) {
    number->SetPosition(0, -40);
    number->SetScale(0.9f);
    parent->AddChild(number);
  }
}

const PackageConfigRow* DialogBox_Gift_RandomReturnsPackageTypeTable(
    int total, const std::vector<PackageConfigRow>& rows) {
  const bool anyCard = std::any_of(rows.begin(), rows.end(), [](const PackageConfigRow& r) {
    return r.packageType == PackageType::RestartCard;
  });
  const bool skipCards = anyCard && Record::GetInstance().GetAuthorityRestart().isBuyRestart != 0;
  auto skipped = [&](const PackageConfigRow& r) {
    return skipCards && r.packageType == PackageType::RestartCard;
  };
  int drawTotal = total;
  for (const auto& row : rows)
    if (skipped(row)) drawTotal -= std::max(row.chance, 0);
  if (drawTotal < 1) {
    gamelog("DialogBox_Gift: nothing to draw from (total %d)", total);
    return nullptr;
  }
  const int r = engine::GetRandom().Int(1, drawTotal);
  gamelog("DialogBox_Gift: drew %d of %d", r, drawTotal);
  int sum = 0;
  for (const auto& row : rows) {
    if (skipped(row)) continue;
    sum += std::max(row.chance, 0);
    if (r <= sum) return &row;
  }
  return nullptr;
}

void DialogBox_Gift(const GameObject* fruit, const std::optional<std::string>& kind, bool noFree) {
  gamelog("DialogBox_Gift(#%d %s, %s, %d): the drop-gift popup is not built yet",
          fruit ? fruit->GetObjectId() : 0, fruit ? fruit->GetTypeName().c_str() : "nil",
          kind.value_or("nil").c_str(), noFree ? 1 : 0);
}

void addPackageData(int packageType, std::optional<int> count, const PackageConfigRow* row) {
  (void)row;
  gamelog("addPackageData(%d, %s): the package grant is not built yet", packageType,
          count ? std::to_string(*count).c_str() : "nil");
}

void DialogBox_Gift_OnLoad() {
  if (!Load("Record")) return;
  g_GiftpackData = nullptr;
  Gift_Time = 0;
  giftName.reset();
  isGift3 = false;
}
