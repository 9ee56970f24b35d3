// The script side of the battle's bullets: the battle layer's callbacks for a splash bullet's hit
// effect and for a bullet's sound.
#pragma once

#include <string>

#include "native/Callbacks.h"

// A splash bullet hit `target`: the effect `effectName` plays at the target's position on the
// map, scaled by `scale` when it is above 0.
void Bullet_OnAttackJianshe(const native::GameObjectPtr& bullet,
                            const native::GameObjectPtr& target, const std::string& effectName,
                            float scale);
// Plays a bullet's sound effect; an empty name, or one that reaches outside the sound folder, plays
// nothing.
void Bullet_PlaySound(const std::string& fileName);

void Bullet_OnLoad();
