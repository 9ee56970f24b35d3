/*
 * Supplies the service rows of the distribution editions and works out which extra gift rows the
 * current edition gets. The row tables are built on first use and stay constant, while the list of
 * appended gift rows is the one piece of state that changes. LoginUI_ExtraGiftRows reads
 * g_MediaCode and g_IsQz at the time of the call, so both must be settled before it is asked.
 */
#include "LoginUIConfig.h"

#include "Main.h"

namespace {
struct LoginUIConfigState {
  std::vector<std::string> g_LoginExtraGiftRows;
};
LoginUIConfigState g_State;
}  // namespace

// Refers to the member inside g_State. LoginUIConfig_Reset assigns into that same object, so the
// reference stays valid.
std::vector<std::string>& g_LoginExtraGiftRows = g_State.g_LoginExtraGiftRows;
void LoginUIConfig_Reset() { g_State = {}; }

const LoginConfigRow& LoginUI_DefaultRow() {
  static const LoginConfigRow row{"Thornhaven", "", "", "", "1.1", " "};
  return row;
}

namespace {
// Starts from a copy of the default row, so GameName and Descp carry over.
LoginConfigRow PartnerRow(const std::string& agent, const std::string& version) {
  LoginConfigRow row = LoginUI_DefaultRow();
  row.AgentName = agent;
  row.DevelopName = "Pinewold Studio";
  row.ServiceTele = "000-0000";
  row.PathNum = version;
  return row;
}
}  // namespace

const std::vector<LoginConfigEntry>& LoginUI_Editions() {
  static const std::vector<LoginConfigEntry> list = [] {
    std::vector<LoginConfigEntry> l;
    // The true ties the label "2016" to g_IsQz; the other entries pass false.
    l.push_back({{kVorqMediaCode}, PartnerRow("Partner V", "1.1"), "2016", true});
    l.push_back({{"gamebase01"}, PartnerRow("Partner G", "1.1"), std::nullopt, false});
    l.push_back({{"gamebase02"}, PartnerRow("Partner G", "1.1"), std::nullopt, false});
    // One row shared by the entries for ctstore01 to ctstore07.
    LoginConfigRow telecom = PartnerRow("Partner T", "1.1");
    telecom.DevelopName = "休闲益智";
    l.push_back({{"ctstore01", "ctstore02"}, telecom, std::nullopt, false});
    for (const char* code : {"ctstore03", "ctstore04", "ctstore05", "ctstore06", "ctstore07"})
      l.push_back({{code}, telecom, std::string(), false});
    l.push_back({{"hdstore01"}, PartnerRow("Partner H", "1.1"), "HD", false});
    return l;
  }();
  return list;
}

bool LoginUI_IsGameBaseEdition(const std::string& code) {
  return code == "gamebase01" || code == "gamebase02";
}

bool LoginUI_IsHdEdition(const std::string& code) { return code == "hdstore01"; }

// Builds a new list and leaves g_LoginExtraGiftRows alone. For "gamebase01" the result is
// XG10Gift, VORQGift, OnlineGift; for kVorqMediaCode without g_IsQz it is VORQGift alone.
std::vector<std::string> LoginUI_ExtraGiftRows() {
  std::vector<std::string> rows;
  if (g_MediaCode != kVorqMediaCode) {
    rows = {"XG10Gift", "VORQGift"};
  } else {
    rows = {"VORQGift"};
    if (g_IsQz.value_or(false)) rows.push_back("XG10Gift");
  }
  if (LoginUI_IsGameBaseEdition(g_MediaCode)) rows.push_back("OnlineGift");
  return rows;
}
