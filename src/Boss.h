// Boss levels: the time limit with its bonus seconds and the HUD countdown, and the boss
// "BossRastok" who, every "EachSkillTime" battle seconds, either throws nets over the towers near
// it or puts shields on monsters and on itself. The HUD's "Hp" bar follows the boss's hit points.
//
// Level data read here: "GameTime", "EachSkillTime", "NetMinCount", "NetMaxCount",
// "ShieldMinCount", "ShieldMaxCount", "ShowTouch", "Tutorial". The home's slot 0 holds the bonus
// seconds; a tower's slot 3 is 100 while a boss net aims at or holds it; a "Net2" net's slot 0 is
// the id of the tower it holds.
#pragma once

#include <optional>
#include <string>

#include "Native.h"
#include "engine/Node.h"

// The time limit: the level data's "GameTime" plus the home's bonus seconds (slot 0). 0 (with a
// log line) when the scene has no level data.
double Boss_GetGameTime();
// Adds bonus seconds to the time limit.
void Boss_AddTime(double seconds);
// The battle update of a boss level: the HUD countdown, then the boss's skill at every whole
// multiple of "EachSkillTime" (at most once per running second). Nothing while no battle runs or
// while it is paused.
void Boss_TimeUpdate();
// The boss died before the result was known (a log line only).
void Boss_OnDead();
// The HUD bar "Hp" shows the boss's hit points.
void Boss_OnDamage(const GameObject& boss);

// The tower a boss net goes for: one of the towers within 280 px of the boss that no boss net
// aims at or holds (slot 3 not 100) and that are neither "Random" nor "Bomb", drawn uniformly,
// when at least 4 such towers stand; else nothing. Gives the tower's object id.
std::optional<int> Boss_GetSkillTower(const GameObject& boss);
// A count from min..max (swapped when max < min) where smaller counts are likelier: value i has
// weight max + min - i. min when no weight is above 0.
int Boss_GetRandomData(int min, int max);

// ---- shared by the boss and the fort ----

// The HUD's "Hp" loading bar (under "Image_Up"), or nothing.
engine::NodePtr Boss_GetHudHpBar();
// Sets the HUD's "Hp" bar to hp x 100 / maxHp (0 when maxHp is not above 0).
void Boss_SetHudHp(double hp, double maxHp);
// Shields a monster: the buff CantBeAttack (effect "Skill_shield"), the choice and the towers'
// aims at it cleared; for other monsters than the boss the shield is scaled to 0.9 and raised by
// "BossEffectOffsetY"; with the level data's "ShowTouch" 1 the tap hint (child 1001) is added.
void Boss_ShieldMonster(GameObject& monster);

// Tags on a monster model during the shield skill.
inline constexpr int kBossShieldTag = 1000;
inline constexpr int kBossTapHintTag = 1001;
inline constexpr float kBossNetRange = 280;
inline constexpr int kBossNetMark = 100;  // a tower's slot 3 while a boss net aims at it

void Boss_OnLoad();
// Back to the module's first state (the game's one reset calls it).
void Boss_Reset();
