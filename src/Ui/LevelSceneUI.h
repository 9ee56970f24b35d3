// The battle HUD.
#pragma once

#include <optional>

#include "engine/Node.h"

namespace LevelSceneUI {
inline constexpr const char* kLayoutFile = "ui/LevelScene.json";
// The HUD's root (from the layout "ui/LevelScene.json").
engine::NodePtr Create();
// Rewrites the HUD's honey count (with the gain effect when asked) on `hud`, or on the running
// scene's HUD when nothing is given.
void SetHoney(std::optional<bool> effect = std::nullopt, engine::Node* hud = nullptr);
}  // namespace LevelSceneUI

// Called when honey was bought; the count is not used.
void LevelSceneUI_OnHoneyBuy(int count);

void LevelSceneUI_OnLoad();
