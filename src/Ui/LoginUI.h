// The title screen: Start into the level choice, the service information and settings popup, the
// quit dialog, and the edition's decorations.
#pragma once

#include <optional>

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

// Builds the title screen and returns its root node, never nothing (an empty, screen-sized root
// while the scene file is missing or broken). In order: the save record is reset and read back
// from its file, the edition is applied (label, the host's sound option in some editions), an owed
// stamina point is charged, the scene is built and wired, the edition's decorations are added,
// the back key opens the quit dialog, and the menu music plays. With `firstCall` (start-up) the
// buttons pop in as the screen enters the stage and the extra gift rows are appended.
engine::NodePtr Create(std::optional<bool> firstCall = std::nullopt);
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

// The module's top level: loads the popup manager and the level-choice screens first.
void LoginUI_OnLoad();
