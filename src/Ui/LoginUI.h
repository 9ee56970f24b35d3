// The title screen: Start into the level choice, the service information and settings popup, the
// quit dialog, and the edition's decorations.
#pragma once

#include <optional>

#include "Hud.h"
#include "LoginUIConfig.h"
#include "engine/Node.h"

namespace LoginUI {
inline constexpr const char* kSceneFile = "scene/loginScene.json";
inline constexpr const char* kSettingLayout = "ui/Setting.json";
inline constexpr const char* kQuitLayout = "ui/QuitGame.json";
// Tags of the screen's additions.
inline constexpr int kStartEffectTag = 100;
inline constexpr int kMoreGamesTag = 1001;
inline constexpr int kHdBadgeTag = 1002;
inline constexpr int kServiceTelTag = 1003;
inline constexpr int kLoginNameTag = 1004;

}  // namespace LoginUI

// The edition row for g_MediaCode: the first entry of the list with that code (storing its label
// into g_LoginName), else the default row with g_LoginName untouched. Not cached.
LoginConfigRow GetLoginConfig();
// The settings popup: mode 0 shows the service information, mode 1 the settings panel.
void OpenSettingUI(int mode);
// The quit dialog (the host's own on Android with g_UseSdkExitUI).
void OpenQuitAlert();
// The service lines' captions in order; the second is "应用类型：" in the telecom editions.
std::vector<std::string> LoginUI_ServiceCaptions();
