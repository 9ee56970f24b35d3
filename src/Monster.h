// The script side of monsters: how a monster pops into view, what an ordinary monster's death
// counts and drops, and the drop roll against a monster's drop table.
#pragma once

#include <string>

#include "Native.h"
#include "native/Callbacks.h"

// Model child tag of a monster's spawn effect.
inline constexpr int kMonsterBornEffectTag = 112;

// Battle layer callback: a monster was created (scale on boss levels, pop-in, HP bar height).
void Monster_OnCreate(const native::MonsterPtr& monster);
// An ordinary monster died while the result is undecided: the kill is counted, a sound plays and
// its drop (with its once-key) is rolled at the centre of the tile under it.
void Monster_OnDead(GameObject& monster, int unused, const std::string& killerTowerType);
// The drop roll: drop table "type,share#type,share..." against one uniform number in [0, 1);
// the rolled pick-up, when its kind's rules allow it, is put down at `point`.
void Monster_CreateFruit(GameObject& monster, const std::string& drop, engine::Vec2 point);
// Cancels the pending automatic opening of the newest dropped gift bag or try-out.
void Monster_CancelAutoOpen();
// Back to the module's first state, no automatic opening pending (the game's one reset calls it,
// after the director dropped the timers).
void Monster_Reset();
