// The script side of the battle's game objects: the battle layer's callbacks for an object that
// is set up, damaged or dies and for a monster knocked back, the fort lookup and the fort's
// "HitMe" hint.
//
// Deaths: the towers' chosen target loses its marker; while the result is open the fort (and the
// fort level's flying boss) goes to the fort's handler, the boss to the boss's, another obstacle
// is destroyed (Building_OnDestroy) and counted, another monster goes to Monster_OnDead. The
// death effect ("Project_die" for buildings, "monster_disappear" for monsters) plays whatever the
// result.
#pragma once

#include <functional>
#include <string>

#include "Native.h"
#include "native/Callbacks.h"

// Wall-clock seconds of the last hit on the fort or of the flying boss's arrival; 0 when the
// module loads, not reset per battle.
extern double& g_LastAttTime;

// Seconds without a hit on the fort after which its "HitMe" hint shows.
inline constexpr double kHitMeIdleSeconds = 30;
// Draw order of the hint on the map layer.
inline constexpr int kHitMeZOrder = 10001;
// Action tags on a knocked-back monster's body: the spin and the rise.
inline constexpr int kKnockBackSpinTag = 7301;
inline constexpr int kKnockBackRiseTag = 7302;

// ---- battle layer callbacks ----

void GameObject_OnInit(const native::GameObjectPtr& obj);
void GameObject_OnDead(const native::GameObjectPtr& obj, int unused,
                       const std::string& killerTowerType);
// `obj`'s HP is already lowered by `damage`; `hpBefore` is its HP before the hit.
void GameObject_OnDamage(const native::GameObjectPtr& obj, const std::string& attackerTowerType,
                         double damage, double maxHp, double hpBefore);
// A knock-back bullet hit `monster`: its body spins once over the equipment level's buff life
// (halved at double speed) and, with a "BackOffsetY" above 0, rises by it and comes down again.
void GameObject_AttackBackAction(const native::GameObjectPtr& monster);

// ---- the fort ----

// The first building whose type name is "Fort", or null. Hold it for the call only.
GameObject* GameObject_GetFort();
// The fort hint: on a level whose data has "HitMe" 1, once more than kHitMeIdleSeconds of wall
// clock passed since g_LastAttTime, the effect "HitMe" is put over the fort (level data
// "HitMeOffY" higher) on the map layer under the tag EGameLayerTag::HitMe, unless it is there.
void GameObject_AttStatusUpdate(float dt);
// Stamps g_LastAttTime with the wall clock and removes the hint.
void GameObject_ClearFortHitMeTip();

void GameObject_OnLoad();
// Back to the module's first state (the game's one reset calls it).
void GameObject_Reset();
