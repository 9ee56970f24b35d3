/*
 * Carries the game's requests to the phone host and brings the answers back as plain game values.
 * Activity calls go through CallActivity to CallHost, which compares the stored platform with
 * Android and returns an empty optional when no call was made or it failed. A present optional can
 * still hold a value of the wrong type, so the functions that use an answer check its type before
 * trusting it. LangBridge_OnLoad must run first, because until then the platform reads as Other
 * and activity calls end in their fallbacks. Traffic also runs the other way:
 * LangBridge_RegisterCallbacks fills the table through which the host reaches the game.
 */
#include "LangBridge.h"

#include <vector>

#include "GameScene.h"
#include "Hud.h"
#include "Main.h"
#include "Util.h"
#include "engine/Clock.h"
#include "host/Analytics.h"
#include "host/GameCallbacks.h"
#include "host/HostChannel.h"
#include "host/Platform.h"

namespace {

using host::HostValue;

// Other stands for "not read yet" as well as for an unknown platform, so calls made before
// LangBridge_OnLoad or after LangBridge_Reset are simply not sent.
host::Platform g_platform = host::Platform::Other;

// Uses the '^' layout that ApplyDeviceInfo splits: device id "XX", MAC address "XX", media code
// "our", and "false", which leaves g_UseSdkExitUI as it is. Fields 5 to 8 are absent, so their
// defaults stay.
const char* const kFallbackDeviceInfo = "XX^XX^our^false";
const char* const kFallbackMediaCode = "our";

// One call of a host class's static method, made only on Android. Nothing when the call was not
// made or failed (a failure is logged).
std::optional<HostValue> CallHost(const char* role, const std::string& method,
                                  std::vector<HostValue> args, const char* signature) {
  // Tested before the channel is fetched, so other platforms never reach GetChannel from here.
  if (g_platform != host::Platform::Android) return std::nullopt;
  host::CallResult r = host::GetChannel()->CallStatic(role, method, args, signature);
  if (!r.ok) {
    gamelog("LangBridge: host call %s failed", method.c_str());
    return std::nullopt;
  }
  // A successful call may still carry a "nothing" value. That is different from std::nullopt, and
  // LangBridge_GetDeviceInfor relies on the difference.
  return r.result;
}

// The signature is a JNI method descriptor and has to agree with args in number, order and type:
// "(Ljava/lang/String;I)V" takes a string, then an int, and returns nothing.
std::optional<HostValue> CallActivity(const std::string& method, std::vector<HostValue> args,
                                      const char* signature) {
  return CallHost(host::kActivityClass, method, std::move(args), signature);
}

// A media code is a short word of letters, digits, '_', '-' and '.'.
bool IsMediaCode(const std::string& s) {
  // Accepts 1 to 32 bytes; an empty answer is refused here and so leads to the fallback.
  if (s.empty() || s.size() > 32) return false;
  for (char c : s) {
    // Explicit ASCII ranges keep the result independent of the locale, and bytes of multi-byte
    // UTF-8 characters fail the test.
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

void LangBridge_OnLoad() { g_platform = host::GetPlatform(); }
void LangBridge_Reset() { g_platform = host::Platform::Other; }

bool LangBridge_IsAndroid() { return g_platform == host::Platform::Android; }

// Tells three cases apart: no call or a wrong type gives the fallback text, a host that answered
// nothing gives std::nullopt, and a text is passed on unchanged.
std::optional<std::string> LangBridge_GetDeviceInfor(int n) {
  auto r = CallActivity("GetDeviceInfor", {n}, "(I)Ljava/lang/String;");
  if (!r) return std::string(kFallbackDeviceInfo);
  // Has to come before the type test, which would otherwise turn an empty answer into the
  // fallback. ApplyDeviceInfo changes no setting when it receives std::nullopt.
  if (host::IsNothing(*r)) {
    gamelog("LangBridge_GetDeviceInfor: the host answered nothing");
    return std::nullopt;
  }
  auto text = std::get_if<std::string>(&*r);
  if (!text) {
    gamelog("LangBridge_GetDeviceInfor: not a text (%s); the fallback applies",
            host::Describe(*r).c_str());
    return std::string(kFallbackDeviceInfo);
  }
  // Goes through Main_DeviceInfoForLog so that the device id and MAC address are masked in the
  // log.
  gamelog("LangBridge_GetDeviceInfor: %s", Main_DeviceInfoForLog(*text).c_str());
  return *text;
}

std::string LangBridge_GetMediaCode() {
  auto r = CallActivity("GetMediaCode", {}, "()Ljava/lang/String;");
  if (!r) return kFallbackMediaCode;
  auto text = std::get_if<std::string>(&*r);
  // The type test comes first, so IsMediaCode is not handed a null pointer. A text such as "a b"
  // fails on its space.
  if (!text || !IsMediaCode(*text)) {
    gamelog("LangBridge_GetMediaCode: %s is no media code; the fallback applies",
            host::Describe(*r).c_str());
    return kFallbackMediaCode;
  }
  gamelog("LangBridge_GetMediaCode: %s", text->c_str());
  return *text;
}

bool LangBridge_SetSoundOpt() {
  auto r = CallActivity("isMusicEnabled", {}, "()Z");
  if (!r) return true;
  auto on = std::get_if<bool>(&*r);
  // Only a real bool counts; a number or text from the host moves neither switch.
  if (!on) {
    gamelog("LangBridge_SetSoundOpt: %s is no true or false; switches unchanged",
            host::Describe(*r).c_str());
    return true;
  }
  gamelog("LangBridge_SetSoundOpt: %s", *on ? "true" : "false");
  SetEnableMusic(*on);
  SetEnableSoundEffect(*on);
  return *on;
}

void LangBridge_OpenQuitAlert() { CallActivity("ExitGame", {}, "()V"); }

void LangBridge_Event(const std::string& category, const std::string& action,
                      const std::string& label) {
  CallActivity("Event", {category, action, label},
               "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
}

bool LangBridge_LevelInfo(int kind, int level) {
  // The order is swapped for the host: LangBridge_LevelInfo(2, 15) sends "15" first and 2 second.
  CallActivity("LevelInfo", {std::to_string(level), kind}, "(Ljava/lang/String;I)V");
  return false;
}

std::string LangBridge_GetActiveInfor(int n) {
  auto r = CallActivity("GetActiveInfor", {n}, "(I)Ljava/lang/String;");
  if (!r) return "";
  // An answer that ToText cannot turn into text becomes empty, the same result as a failed call.
  std::string text = host::ToText(*r).value_or("");
  gamelog("LangBridge_GetActiveInfor: %s", text.c_str());
  return text;
}

bool LangBridge_ServiceQQ() {
  CallActivity("OnServiceQQ", {}, "()V");
  return false;
}

bool LangBridge_ServiceTel() {
  CallActivity("OnServiceTel", {}, "()V");
  return false;
}

bool LangBridge_AnmtClick(int64_t unixSeconds) {
  CallActivity("anmtClick", {engine::FormatLocalTime(unixSeconds, "%Y-%m-%d %H:%M:%S")},
               "(Ljava/lang/String;)V");
  return false;
}

bool LangBridge_HostLog(const std::string& text) {
  CallActivity("Log", {text}, "(Ljava/lang/String;)V");
  return false;
}

void LangBridge_Vibrate(int ignored) {
  (void)ignored;
  if (g_platform == host::Platform::Android) {
    CallActivity("Vibrate", {200}, "(I)V");
  } else if (host::IsApple(g_platform)) {
    // Calls the channel directly because CallHost refuses anything but Android. The argument is
    // one table of named values, and no JNI descriptor applies here.
    host::CallResult r = host::GetChannel()->CallStatic(host::kIosClass, "Vibrate",
                                                        {host::HostTable{{"ktime", 200}}}, "");
    if (!r.ok) gamelog("LangBridge: host call Vibrate failed");
  }
}

void LangBridge_Call() {
  CallHost(host::kShareClass, "RequestWeiXinMsg",
           {std::string("aa"), std::string("bb"), std::string("cc"), std::string("dd")},
           "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
}

void Host_CallVoidInt(const std::string& method, int value) {
  CallActivity(method, {value}, "(I)V");
}

void Host_CallVoid(const std::string& method) { CallActivity(method, {}, "()V"); }

void LangBridge_CallBack(const std::string& text) {
  if (g_platform == host::Platform::Android) gamelog("LangBridge_CallBack: %s", text.c_str());
}

// Called by Main_OnLoad. The lambdas capture nothing, so filling the table again just replaces the
// entries with equal ones.
void LangBridge_RegisterCallbacks() {
  host::GameCallbacks& cb = host::GetCallbacks();
  cb.LangBridge_CallBack = [](const std::string& t) { LangBridge_CallBack(t); };
  cb.showAnmt = [](const std::string& t) { showAnmt(t); };
  cb.ActiveCallBack = [](const std::string& t) { ActiveCallBack(t); };
  cb.GameScene_GetHeroLvl = [](int n) { GameScene_GetHeroLvl("Bear" + std::to_string(n)); };
  cb.GameScene_GetEquipLvl = [](int n) { GameScene_GetEquipLvl("Equip" + std::to_string(n)); };
  cb.GameScene_GetPassCount = [] { GameScene_GetPassCount(); };
  cb.GameScene_GetTotalStar = [] { GameScene_GetTotalStar(); };
  cb.GameScene_GetChapterType = [](const std::string& id) { GameScene_GetChapterType(id); };
}

// Goes to the analytics reporter instead of the host channel, so no platform test applies.
void LangBridge_Analytics(const std::string& eventId, const std::string& label) {
  host::GetAnalytics().Report(eventId, label);
}
