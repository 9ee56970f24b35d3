// The entry into a battle. The loading screen of the scene type is switched off
// (g_NoLoadingUi), so Create builds no scene: it frees memory and asks the battle layer for the
// level that g_Progress names.
#pragma once

#include "engine/Scene.h"

inline constexpr bool g_NoLoadingUi = true;

namespace LoadingScene {
// Stops the music, empties the battle layer's resource pool and the texture cache, then asks for
// the level (g_Progress's chapter id, level id and goal), which becomes the running scene.
// Returns nothing, so callers that hand the result to GsMgr_RunScene change nothing. A level the
// battle layer refuses (unreadable, or waves that could not end) gives the level-choice screen
// instead, with a log line. With no chapter, level or goal chosen it logs and asks for nothing.
engine::ScenePtr Create();
}  // namespace LoadingScene
