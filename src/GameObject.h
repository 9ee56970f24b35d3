// The script side of the battle's GameObject objects: the battle layer's callbacks for them.
#pragma once

#include <string>

#include "native/Building.h"
#include "native/GameObject.h"

void GameObject_OnDead(const native::GameObjectPtr& obj, int unused,
                       const std::string& killerTowerType);
void GameObject_OnDamage(const native::GameObjectPtr& obj, const std::string& attackerTowerType,
                         double damage, double maxHp, double hpBefore);
void Building_OnCreate(const native::BuildingPtr& building);

void GameObject_OnLoad();
