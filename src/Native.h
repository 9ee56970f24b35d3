// The battle layer as the game's code sees it: the entry points it calls and the conventions they
// keep. The battle layer itself (scene, map, objects, simulation) is a platform library; until it
// is linked, these entry points stand alone and a battle scene is simply absent.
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
#include <unordered_map>

#include "engine/Scene.h"

namespace engine {
class Node;
}

class GameScene;   // the battle scene
class GameObject;  // a game object of the battle

class GsMgr {
 public:
  // The running battle scene, or nothing.
  static GameScene* GetGameScene();
  // Asks the battle layer to build the level (chapter id, level id, goal 1..3). False (with a log
  // line) when no battle layer can build it.
  static bool CreateLevel(int chapterId, int levelId, int goal);
};

class ObjMgr {
 public:
  static ObjMgr& GetInstance();
  // The object of `id`, or nothing once it is gone (or for ids <= 0).
  GameObject* GetObject(int id) const;
  // The id the next created object gets (ids are above 0).
  int GetNextObjectId() const { return nextId_; }
  // Holds or releases every game object.
  void OnPause(bool pause) { paused_ = pause; }
  bool IsPaused() const { return paused_; }
  // Double speed on or off.
  void OnSpeedUp(bool on) { speedUp_ = on; }
  bool IsSpeedUp() const { return speedUp_; }
  void Reset();

 private:
  int nextId_ = 1;
  bool paused_ = false;
  bool speedUp_ = false;
};

class ResPool {
 public:
  static ResPool& GetInstance();
  // Drops every pooled battle resource (models, effects).
  void ClearAll();
  int GetClearCount() const { return clears_; }

 private:
  int clears_ = 0;
};

namespace Util {
// Grays every sprite of the node's subtree (the node included), or restores their colours.
void SetSpriteGray(engine::Node* node, bool gray);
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
