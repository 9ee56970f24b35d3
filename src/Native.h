// The battle layer as the game's code sees it. The battle layer itself (scene, map, objects,
// simulation, effects, the script-callback registry) is the platform library platform/native
// (namespace native); the game calls its classes directly, and this header names the ones the
// game's code uses under the names it reads them by.
//
// Conventions:
// - Game objects are known by int ids above 0. ObjMgr::GetObject gives nothing once an object is
//   gone, so anything that outlives one gesture or action keeps the id and fetches again; a raw
//   pointer (`.get()`) is held for the call only.
// - GsMgr::GetGameScene is the battle scene from CreateLevel until it is shut down or leaves the
//   screen, or nothing; hold it for the call only.
// - Index arguments are 0-based. Returned lists are vectors whose element 0 is the first entry.
// - Points are pixels in the tile-map node's space; tiles are tile coordinates.
// - Config nodes are read-only; an absent key reads "", 0 or nothing.
// - Shared numbers are those of Enum.h.
// - A scheduler entry registered as a battle timer is held by SchedulerSetPause(true); node
//   actions keep running while timers are held.
// - Callbacks the battle layer runs later (an effect's end) are registered with
//   native::GetScriptFuncId (native/ScriptFunc.h), the one registry of script callbacks.
//
// The battle manager keeps its native name GsMgr (the class native::GsMgr); the popup manager
// module of the same name is the set of free functions GsMgr_... in GsMgr.h.
#pragma once

#include "native/GameObject.h"
#include "native/GameScene.h"
#include "native/GsMgr.h"
#include "native/ObjMgr.h"
#include "native/ResPool.h"

using GameScene = native::GameScene;    // the battle scene
using GameObject = native::GameObject;  // a game object of the battle
using native::GsMgr;                    // the battle manager
using native::ObjMgr;                   // the battle layer's object manager
using native::ResPool;                  // the battle layer's pool of reusable models

// True in debug builds.
bool IsDebug();

// Holds (true) or releases (false) every battle timer of the engine scheduler.
void SchedulerSetPause(bool pause);
