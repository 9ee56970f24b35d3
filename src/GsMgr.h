// The screen and popup manager (the parts the start-up and the utilities need so far): full-screen
// UIs replace the running scene; a popup is the running scene's one child tagged ESceneTag::TipUI,
// over its mask (ESceneTag::Mask).
#pragma once

#include "engine/Node.h"
#include "engine/Scene.h"

// A new empty scene with `node` at tag and draw order ESceneTag::UI, replacing the running scene
// (or run at once when none runs). Nothing for a missing node (with a log line).
void GsMgr_CreateFullscreenUI(const engine::NodePtr& node);
// Replaces the running scene; a missing scene is ignored.
void GsMgr_RunScene(const engine::ScenePtr& scene);
// The open popup of the running scene, or nothing.
engine::NodePtr GsMgr_GetTipUI();
// Removes the popup and its mask from the running scene. Never resumes a battle.
void GsMgr_CloseTipUI();

void GsMgr_OnLoad();
