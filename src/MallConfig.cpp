/*
 * Holds the shop's constant rows and joins the gift packs with the edition rows picked by name.
 * Constant tables are function-local statics handed out by reference, while the gift list is
 * rebuilt on every call. Lookup by kind searches that rebuilt list, so it finds an edition row
 * only once g_LoginExtraGiftRows names it.
 */
#include "MallConfig.h"

#include "Enum.h"
#include "LoginUIConfig.h"
#include "Main.h"

namespace MallConfig {

const std::vector<MallItemRow>& Item() {
  // Values are positional: honey, restar, diamond, goods id. The second row is thus 6 restart
  // cards under goods 1008. MallGiftRow starts with diamond instead.
  static const std::vector<MallItemRow> rows = {
      {3, std::nullopt, std::nullopt, 1003},
      {std::nullopt, 6, std::nullopt, 1008},
      {std::nullopt, std::nullopt, 10000, 1001},
  };
  return rows;
}

std::vector<MallGiftRow> Gift() {
  std::vector<MallGiftRow> rows = {
      {"新手超值礼包", EGiftType::NewPlayer, 3000, 10, 10},
      {"蜂蜜礼包", EGiftType::Honey, std::nullopt, 6, 1},
      {"钻石至尊礼包", EGiftType::XingGuang, 30000, 12, std::nullopt},
      {"掉落至尊礼包", EGiftType::DropGift, 11000, 6, 12},
  };
  for (const std::string& name : g_LoginExtraGiftRows) {
    if (const MallGiftRow* row = MallConfig_EditionRow(name)) {
      rows.push_back(*row);
    } else {
      gamelog("MallConfig: no gift row named '%s'", name.c_str());
    }
  }
  return rows;
}

std::optional<MallGiftRow> FindGift(int giftType) {
  // The list is a temporary that dies with the loop, so the match is returned by copy.
  for (const MallGiftRow& row : Gift())
    if (row.giftType == giftType) return row;
  return std::nullopt;
}

}  // namespace MallConfig

const MallGiftRow& XG10Gift() {
  static const MallGiftRow row{"星光大礼包", EGiftType::XingGuang2, 15000, 6, std::nullopt};
  return row;
}
const MallGiftRow& VORQGift() {
  static const MallGiftRow row{"荣耀至尊礼包", EGiftType::XingGuang3, 40000, 15, std::nullopt};
  return row;
}
const MallGiftRow& OnlineGift() {
  static const MallGiftRow row{"在线礼包", EGiftType::OnlineGift, 1000, std::nullopt, std::nullopt};
  return row;
}

const MallGiftRow* MallConfig_EditionRow(const std::string& name) {
  if (name == "XG10Gift") return &XG10Gift();
  if (name == "VORQGift") return &VORQGift();
  if (name == "OnlineGift") return &OnlineGift();
  return nullptr;
}

const MallMonthGift& MonthGift() {
  static const MallMonthGift gift{"包月礼包", 15000, 15, 30, 5};
  return gift;
}
