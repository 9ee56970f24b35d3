// The shop tables: the shop's item cards, the gift packs (with the edition rows the title screen
// adds at start-up) and the month pack.
#pragma once

#include <optional>
#include <string>
#include <vector>

// One shop item card: exactly one amount is present, and it says what the item is.
struct MallItemRow {
  std::optional<int> honey;
  std::optional<int> restar;   // restart cards
  std::optional<int> diamond;  // cookies
  int goodsId = 0;             // the goods the card requests
};

// A gift pack: its shown title, its kind (EGiftType) and the amounts it pays (absent: none).
struct MallGiftRow {
  std::string name;
  int giftType = 0;
  std::optional<int> diamond;
  std::optional<int> honey;
  std::optional<int> restar;
};

struct MallMonthGift {
  std::string name;
  int diamond = 0;
  int honey = 0;
  int restar = 0;
  int wuxianTili = 0;  // days of unlimited stamina
};

namespace MallConfig {
// Cookies that one stamina point costs in the stamina popup.
inline constexpr int OneTili = 200;
// The shop's item cards, in card order.
const std::vector<MallItemRow>& Item();
// The gift packs in list order: the four rows of the build, then the edition rows named in
// g_LoginExtraGiftRows (filled once by the title screen at start-up); unknown names are skipped.
std::vector<MallGiftRow> Gift();
// The first gift row of `giftType` in list order, or nothing.
std::optional<MallGiftRow> FindGift(int giftType);
}  // namespace MallConfig

// The edition rows, by the names the title screen appends.
const MallGiftRow& XG10Gift();
const MallGiftRow& VORQGift();
const MallGiftRow& OnlineGift();
// The edition row of a name ("XG10Gift", "VORQGift", "OnlineGift"), or nothing.
const MallGiftRow* MallConfig_EditionRow(const std::string& name);
const MallMonthGift& MonthGift();
