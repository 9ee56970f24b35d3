// Damage and death in the battle.
//
// ApplyDamage(scene, target, towerType, damage):
//   1. nothing for a target that is gone or carries CantBeAttack;
//   2. the target loses damage x (1 - DamageReduce) hit points and its HP bar follows;
//   3. GameObject_OnDamage(target, towerType, damage dealt, max HP, HP before);
//   4. at 0 HP or less: the target leaves its table and the map at once (it stays readable until
//      the end of the step), a monster pays its "Money" (AddMoney(money, false, its position));
//      then GameObject_OnDead(target, 0, towerType), and for a "BossRastok" GameScene_BossDead().
// Buildings pay nothing here: the game pays an obstacle's "Money" when it is destroyed.
#pragma once

#include <string>

#include "native/GameObject.h"

namespace native {

class GameScene;

class Combat {
 public:
  // True when the hit killed the target.
  static bool ApplyDamage(GameScene& scene, const GameObjectPtr& target,
                          const std::string& towerType, double damage);
  // Steps 4 of ApplyDamage for a target whose HP ran out.
  static void Kill(GameScene& scene, const GameObjectPtr& target, const std::string& towerType);
};

}  // namespace native
