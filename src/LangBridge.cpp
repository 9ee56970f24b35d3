#include "LangBridge.h"

#include "Main.h"
#include "Util.h"
#include "engine/Clock.h"

namespace {
bool g_onAndroid = false;
}  // namespace

void LangBridge_OnLoad() {
  // Without a host channel the game runs as a desktop app.
  g_onAndroid = false;
}

bool LangBridge_IsAndroid() { return g_onAndroid; }

std::optional<std::string> LangBridge_GetDeviceInfor(int n) {
  (void)n;
  return std::string("XX^XX^our^false");
}

std::string LangBridge_GetMediaCode() { return "our"; }

bool LangBridge_SetSoundOpt() { return true; }

void LangBridge_OpenQuitAlert() {}

void LangBridge_Event(const std::string& category, const std::string& action,
                      const std::string& label) {
  (void)category;
  (void)action;
  (void)label;
}

bool LangBridge_LevelInfo(int kind, int level) {
  (void)kind;
  (void)level;
  return false;
}

std::string LangBridge_GetActiveInfor(int n) {
  (void)n;
  return "";
}

bool LangBridge_ServiceQQ() { return false; }
bool LangBridge_ServiceTel() { return false; }

bool LangBridge_AnmtClick(int64_t unixSeconds) {
  (void)unixSeconds;
  return false;
}

bool LangBridge_HostLog(const std::string& text) {
  (void)text;
  return false;
}

void LangBridge_Vibrate(int ignored) { (void)ignored; }

void LangBridge_Call() {}

void Host_CallVoidInt(const std::string& method, int value) {
  (void)method;
  (void)value;
}

void Host_CallVoid(const std::string& method) { (void)method; }

void LangBridge_CallBack(const std::string& text) {
  if (g_onAndroid) gamelog("LangBridge_CallBack: %s", text.c_str());
}
