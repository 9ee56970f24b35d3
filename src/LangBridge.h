// The host bridge: the game's only door to the phone host. Each operation is one synchronous call
// of a static method of a host class; off Android, or when a call fails, it answers a fixed
// fallback. The platform is read once, when the module loads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// ---- operations (host activity) ----

// GetDeviceInfor(n) -> text; fallback "XX^XX^our^false". Nothing when the host answered nothing.
std::optional<std::string> LangBridge_GetDeviceInfor(int n);
// GetMediaCode() -> text; fallback "our".
std::string LangBridge_GetMediaCode();
// isMusicEnabled() -> bool: true turns music and sound effects on, false both off; answers the
// host's value. Fallback true with the switches unchanged.
bool LangBridge_SetSoundOpt();
// ExitGame(): the host's own exit dialog.
void LangBridge_OpenQuitAlert();
// Event(category, action, label).
void LangBridge_Event(const std::string& category, const std::string& action,
                      const std::string& label);
// LevelInfo(level id as decimal text, kind). Answers false in every case.
bool LangBridge_LevelInfo(int kind, int level);
// GetActiveInfor(n) -> text; fallback "".
std::string LangBridge_GetActiveInfor(int n);
// OnServiceQQ(), OnServiceTel(): false in every case.
bool LangBridge_ServiceQQ();
bool LangBridge_ServiceTel();
// anmtClick(local time of `unixSeconds` as "%Y-%m-%d %H:%M:%S"); false in every case.
bool LangBridge_AnmtClick(int64_t unixSeconds);
// The host activity's log method; false in every case.
bool LangBridge_HostLog(const std::string& text);
// Vibrates 200 ms whatever the argument: Android's Vibrate(200), the iOS class's
// Vibrate({ktime: 200}) on iPhone, iPad and Mac, nothing elsewhere.
void LangBridge_Vibrate(int ignored = 0);
// The share class's RequestWeiXinMsg("aa", "bb", "cc", "dd") on Android.
void LangBridge_Call();

// Host calls of other modules whose answer is not used: SetHeroLvl, SetEquipLvl, SetPassCount,
// SetTotalStar, SetChapterType (int -> nothing) and OnMoerGame (nothing -> nothing).
void Host_CallVoidInt(const std::string& method, int value);
void Host_CallVoid(const std::string& method);

// ---- host-callable ----

// On Android writes the text to the log; nothing else.
void LangBridge_CallBack(const std::string& text);

// Fills the host's table of game globals (host::GetCallbacks) with the host-callable globals:
// LangBridge_CallBack, showAnmt, ActiveCallBack and the five GameScene_Get... queries. The host
// passes hero and equipment types as numbers n, which name "Bear<n>" and "Equip<n>".
void LangBridge_RegisterCallbacks();

// An event of the analytics reporter (an event id and a label; no visible effect).
void LangBridge_Analytics(const std::string& eventId, const std::string& label);

// True on Android, where the bridge calls the host.
bool LangBridge_IsAndroid();

// The module's top level: reads the platform (host::GetPlatform) once.
void LangBridge_OnLoad();
// Back to the module's first state (the game's one reset calls it).
void LangBridge_Reset();
