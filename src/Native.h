// The battle layer as the game's code sees it: the entry points it calls and the conventions they
// keep. The battle layer itself (scene, map, objects, simulation) is the platform library
// platform/native (namespace native); the classes here are the game's door to it, and the battle
// scene and its objects are the battle layer's own types.
//
// Conventions:
// - Game objects are known by int ids above 0. ObjMgr::GetObject gives nothing once an object is
//   gone, so anything that outlives one gesture or action keeps the id and fetches again.
// - Index arguments are 0-based. Returned lists are vectors whose element 0 is the first entry.
// - Points are pixels in the tile-map node's space; tiles are tile coordinates.
// - Config nodes are read-only; an absent key reads "", 0 or nothing.
// - Shared numbers are those of Enum.h.
// - A scheduler entry registered as a battle timer is held by SchedulerSetPause(true); node
//   actions keep running while timers are held.
//
// The battle manager keeps its native name GsMgr (a class); the popup manager module of the same
// name is the set of free functions GsMgr_... in GsMgr.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/Geometry.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "native/GameObject.h"
#include "native/GameScene.h"

namespace engine {
class Node;
}
namespace ui {
class Button;
}

using GameScene = native::GameScene;    // the battle scene
using GameObject = native::GameObject;  // a game object of the battle

class GsMgr {
 public:
  // The battle scene from CreateLevel until it is shut down or leaves the screen, or nothing.
  // Hold it for the call only.
  static GameScene* GetGameScene();
  // Asks the battle layer to build the level (chapter id, level id, goal 1..3) and make it the
  // running scene. False (with a log line) when the level cannot be built.
  static bool CreateLevel(int chapterId, int levelId, int goal);
};

// The battle layer's object manager.
class ObjMgr {
 public:
  static ObjMgr& GetInstance();
  // The object of `id`, or nothing once it is gone (or for ids <= 0). Hold it for the call only.
  GameObject* GetObject(int id) const;
  // A number no object uses yet (ids are above 0).
  int GetNextObjectId() const;
  // Holds or releases every game object.
  void OnPause(bool pause);
  bool IsPaused() const;
  // Double speed on or off.
  void OnSpeedUp(bool on);
  bool IsSpeedUp() const;
  // Forgets every object (a new battle, tests).
  void Reset();
};

// The battle layer's pool of reusable models.
class ResPool {
 public:
  static ResPool& GetInstance();
  // Drops every pooled battle resource (models, effects).
  void ClearAll();
  // How often ClearAll ran (tests).
  int GetClearCount() const { return clears_; }

 private:
  int clears_ = 0;
};

namespace Util {
// Grays every sprite of the node's subtree (the node included), or restores their colours.
void SetSpriteGray(engine::Node* node, bool gray);
// Shows the button greyed (its disabled look, a grey tint) and disabled, so it takes no touches.
// Making it enabled and bright again (and its tint white) leaves it usable.
void SetUIButtonDiableWithGray(ui::Button* button);
// A label of `text` in the default font at `size` and `colour`; with `outline` it is drawn with
// an outline of `outlineSize` points in `outlineColour`.
engine::LabelPtr createWithFontDefinition(const std::string& text, float size,
                                          engine::Color3B colour, bool outline, float outlineSize,
                                          engine::Color3B outlineColour);
// The system font of plain labels.
inline constexpr const char* kDefaultFont = "Arial";
}  // namespace Util

// True in debug builds.
bool IsDebug();

// Holds (true) or releases (false) every battle timer of the engine scheduler.
void SchedulerSetPause(bool pause);

// Callback ids: the battle layer calls game functions back by these ints (0 is "none").
int GetScriptFuncId(std::function<void()> fn);
// Runs the callback of `id` (nothing for 0 or an unknown id). False when there was none.
bool CallScriptFunc(int id);
void ReleaseScriptFunc(int id);
// Drops every callback id (tests).
void ClearScriptFuncs();
