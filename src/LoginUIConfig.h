// The edition table: the service information of each distribution edition, chosen by the
// edition's media code (g_MediaCode), with an optional edition label. The rows here are
// placeholders for the partner editions; the default row serves "our" and every unknown code.
#pragma once

#include <optional>
#include <string>
#include <vector>

// One edition's service information. Every field may be absent.
struct LoginConfigRow {
  std::optional<std::string> GameName;
  std::optional<std::string> DevelopName;
  std::optional<std::string> AgentName;
  std::optional<std::string> ServiceTele;
  std::optional<std::string> PathNum;
  std::optional<std::string> Descp;
};

// An entry of the ordered edition list: its media codes, the row it selects and its label.
struct LoginConfigEntry {
  std::vector<std::string> codes;
  LoginConfigRow row;
  std::optional<std::string> label;
  bool labelOnlyWithQz = false;  // the label is stored only while g_IsQz is set
};

// The media code of the edition that draws its own exit and sound options.
inline constexpr const char* kVorqMediaCode = "VORQ";

const LoginConfigRow& LoginUI_DefaultRow();
const std::vector<LoginConfigEntry>& LoginUI_Editions();

// Edition groups that the title screen tests by code.
bool LoginUI_IsGameBaseEdition(const std::string& code);
bool LoginUI_IsHdEdition(const std::string& code);

// The extra gift rows the title screen's first build appends to the shop's gift list, in order.
std::vector<std::string> LoginUI_ExtraGiftRows();
// The gift rows appended so far (the shop's gift list reads them).
extern std::vector<std::string>& g_LoginExtraGiftRows;
// Back to the module's first state: no gift rows appended (the game's one reset calls it).
void LoginUIConfig_Reset();
