// Markers over the battle map: the level-up tip above every object that can be improved now, and
// the one selection marker over the towers' common target, which follows that target as it
// moves. Also the table of child tags of a game object's model and the callback the battle layer
// calls to place a building's HP bar.
//
// Both markers are children of the running scene: the tips inside one container (tag and draw
// order ESceneTag::LvUpTip), each tagged with the id of the object it marks, so an object has at
// most one; the selection marker at tag and draw order ESceneTag::SelTip. Positions are world
// points of map points (the map layer's space) or of a model's local point.
#pragma once

#include "Native.h"
#include "engine/Node.h"
#include "engine/Scheduler.h"

// Child tags of a game object's model node. Only the HP bar is placed by tag here.
namespace EModelTag {
inline constexpr int model = 0;
inline constexpr int hp = 1;
inline constexpr int sel = 2;
inline constexpr int lvupTip = 3;
inline constexpr int feedTip = 4;
inline constexpr int EftStart = 10;
inline constexpr int EftEnd = 200;
inline constexpr int Bg = 211;
}  // namespace EModelTag

// The follow timer of the selection marker (0: none). Module reloads keep it.
extern engine::ScheduleId& g_SelTipUpdatePosScheduler;

// Puts the "lvupTip" effect `offset` px above `obj` (in map space) unless the object has a tip
// already. The tip stays where it was placed.
void Model_OnLvUpTip(GameObject* obj, float offset = 50);
// Removes the tip of the object (or of the object id); nothing when it has none.
void Model_ClearLvUpTip(GameObject* obj);
void Model_ClearLvUpTip(int objectId);
// The tip container's child for the object id, or null (tests and callers that ask).
engine::NodePtr Model_GetLvUpTip(int objectId);

// Replaces any selection marker by a new "select" effect 60 px above the model's origin and
// starts the timer that keeps it on the scene's selected target (GetSelectTargetId). Callers set
// the target first. A null model only removes the old marker.
void Model_OnSelected(engine::Node* model);
// Stops the follow timer and removes the marker. The argument is not used.
void Model_DisSelected(engine::Node* model = nullptr);
// One step of the follow timer: the marker moves to 60 px above the selected target's model;
// with no marker or no such object it stays where it is.
void Model_UpdateSelTipPos();
// The selection marker on the running scene, or null.
engine::NodePtr Model_GetSelTip();

// Battle layer callback after an HP bar was made: a building whose configuration has a non-zero
// "HPBarY" gets its bar at that height; other objects keep theirs.
void Model_FixHpBarPos(engine::Node& hpBar, const GameObject& obj);

// Installs the HP-bar callback of the battle layer. (The battle scene's seams for the markers
// call this module by default.)
void Model_OnLoad();
// Back to the module's first state (the game's one reset calls it).
void Model_Reset();
