#include "Util.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "Enum.h"
#include "GsMgr.h"
#include "LangBridge.h"
#include "Main.h"
#include "Tutorial.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Random.h"

namespace Util {

int64_t ToInt(double x) {
  if (!std::isfinite(x)) return 0;
  double t = std::trunc(x);
  if (t >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (t <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(t);
}

double GetRandomInt(double lo, double hi) {
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo)) return lo;
  double r = engine::GetRandom().Uniform01();
  double k = static_cast<double>(ToInt(r * 10000));
  double span = hi - lo;
  double m = std::fmod(k, span);
  if (m < 0) m += span;
  return lo + m;
}

double GetAngle(engine::Vec2 p1, engine::Vec2 p2) {
  double dx = static_cast<double>(p2.x) - p1.x;
  double dy = static_cast<double>(p2.y) - p1.y;
  double d = std::sqrt(dx * dx + dy * dy);
  if (d == 0 || !std::isfinite(d)) return 0;
  double a = std::asin(std::clamp(dy / d, -1.0, 1.0));
  if (dy >= 0) return dx >= 0 ? a : PI - a;
  return dx >= 0 ? 2 * PI + a : PI - a;
}

std::vector<std::string> SplitString(std::string_view text, std::string_view sep) {
  const char s = sep.empty() ? ' ' : sep.front();
  std::vector<std::string> out;
  std::string piece;
  for (char c : text) {
    if (c == s) {
      if (!piece.empty()) out.push_back(std::move(piece));
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) out.push_back(std::move(piece));
  return out;
}

namespace {
void PrintValue(const std::string& key, const nlohmann::json& v, const std::string& indent) {
  std::string prefix = indent;
  if (!key.empty()) {
    prefix.append(key);
    prefix.append(" = ");
  }
  if (v.is_object() || v.is_array()) {
    gamelog("%s%s", prefix.c_str(), v.is_object() ? "{" : "[");
    PrintTable(v, indent + "  ");
    gamelog("%s%s", indent.c_str(), v.is_object() ? "}" : "]");
  } else {
    gamelog("%s%s", prefix.c_str(),
            v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  }
}
}  // namespace

void PrintTable(const nlohmann::json& table, const std::string& indent) {
  if (table.is_object()) {
    for (auto it = table.begin(); it != table.end(); ++it) PrintValue(it.key(), it.value(), indent);
  } else if (table.is_array()) {
    for (size_t i = 0; i < table.size(); ++i) PrintValue(std::to_string(i), table[i], indent);
  } else {
    PrintValue("", table, indent);
  }
}

std::string KeyDigest(std::string_view text) {
  if (text.empty()) return "";
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(text.data(), text.size(), md, &len, EVP_sha256(), nullptr) != 1 || len < 4) {
    gamelog("KeyDigest: the digest failed");
    return "????????";
  }
  char hex[9];
  std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x", md[0], md[1], md[2], md[3]);
  return hex;
}

nlohmann::ordered_json DumpNodeTree(const engine::Node* node) {
  nlohmann::ordered_json j;
  if (!node) return j;
  j["kind"] = node->TypeName();
  if (node->GetTag() == engine::kNoTag)
    j["tag"] = nullptr;
  else
    j["tag"] = node->GetTag();
  j["name"] = node->GetName();
  j["z"] = node->GetLocalZOrder();
  j["position"] = {node->GetPositionX(), node->GetPositionY()};
  j["visible"] = node->IsVisible();
  j["opacity"] = node->GetOpacity();
  nlohmann::ordered_json children = nlohmann::ordered_json::array();
  for (const auto& c : node->GetChildren()) children.push_back(DumpNodeTree(c.get()));
  j["children"] = std::move(children);
  return j;
}

}  // namespace Util

int Util_GetNumberBit(double n) {
  if (!std::isfinite(n) || n <= 0) return 0;
  if (n < 1) return 1;
  char buf[400];
  int len = std::snprintf(buf, sizeof buf, "%.0f", std::floor(n));
  return len > 0 ? len : 0;
}

int Util_GetNumberBit(std::string_view text) {
  std::string s(text);
  size_t b = s.find_first_not_of(" \t\r\n");
  size_t e = s.find_last_not_of(" \t\r\n");
  if (b == std::string::npos) return 0;
  s = s.substr(b, e - b + 1);
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size()) return 0;
  return Util_GetNumberBit(v);
}

engine::Vec2 CenterPos(const engine::Node* node, float dx, float dy) {
  if (!node) return {dx, dy};
  engine::Size s = node->GetContentSize();
  return {s.width / 2 + dx, s.height / 2 + dy};
}

std::string Util_GetDateStamp(int64_t unixSeconds) {
  return engine::FormatLocalTime(unixSeconds, "%m/%d/%y");
}

int Util_ComperDate(const std::optional<std::string>& date1,
                    const std::optional<std::string>& date2) {
  if (!date1 || !date2) return -1;
  if (*date1 == *date2) return 0;
  std::vector<std::string> a = Util::SplitString(*date1, "/");
  std::vector<std::string> b = Util::SplitString(*date2, "/");
  auto part = [](const std::vector<std::string>& v, size_t i) {
    return i < v.size() ? v[i] : std::string();
  };
  // Year, month, day: pieces 2, 0 and 1 of month/day/year.
  for (size_t i : {size_t{2}, size_t{0}, size_t{1}}) {
    std::string x = part(a, i), y = part(b, i);
    if (x != y || i == 1) return x < y ? 1 : 2;
  }
  return 2;
}

int64_t Util_CurrDateLaterDate(int64_t days) {
  constexpr int64_t kDay = 86400;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max() / kDay;
  if (days > kMax) return kMax * kDay;
  if (days < -kMax) return -kMax * kDay;
  return days * kDay;
}

const std::vector<std::string>& Util_KorvelCodes() {
  static const std::vector<std::string> codes = {"ctstore01", "ctstore02", "ctstore03", "ctstore04",
                                                 "ctstore05", "ctstore06", "ctstore07"};
  return codes;
}

bool Util_IsKorvel() {
  for (const auto& c : Util_KorvelCodes())
    if (g_MediaCode == c) return true;
  return false;
}

void Util_RegBackAction(const engine::NodePtr& node, std::function<void()> onBack, bool inBattle) {
  if (!node) return;
  auto listener = std::make_shared<engine::KeyListener>();
  listener->onKeyReleased = [onBack = std::move(onBack), inBattle](engine::KeyCode key) {
    int code = static_cast<int>(key);
    gamelog("key released: %d (%s)", code, engine::KeyCodeName(key));
    LangBridge_Event("useract", "keyboard", std::to_string(code));
    if (key != engine::KeyCode::Escape) return;
    if (g_CurTutorial) return;
    bool popup = GsMgr_GetTipUI() != nullptr;
    if (inBattle) {
      if (!popup && onBack) onBack();
      return;
    }
    if (popup) {
      if (auto scene = engine::Director::GetInstance().GetRunningScene()) {
        scene->RemoveChildByTag(kLevelPreviewBackdropTag);
        scene->RemoveChildByTag(ESceneTag::AddItem);
      }
      GsMgr_CloseTipUI();
      return;
    }
    if (onBack) onBack();
  };
  engine::Director::GetInstance().GetEventDispatcher().AddKeyListener(listener, node);
}

void SetEnableMusic(bool on) { gamelog("SetEnableMusic(%d)", on ? 1 : 0); }
void SetEnableSoundEffect(bool on) { gamelog("SetEnableSoundEffect(%d)", on ? 1 : 0); }

void Util_UpdateUIReplayNumber(int64_t count) { (void)count; }

void Util_OnLoad() { Load("Enum"); }
