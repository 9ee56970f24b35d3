// How towers choose a target and shoot, once per battle step (towers that are enabled; the
// "MoneyBox" never shoots, nor a tower whose level has no "Bullet").
//
// The tower's reload counter runs down with battle time. At 0 it chooses, in this order:
//   1. the player's chosen target (GameScene::GetSelectTargetId) when it is in reach and can be
//      attacked;
//   2. its own current target when that is a monster (or the fort) still in reach and attackable;
//   3. the monster in reach with the least of its path left (ties: the first in the table);
//   4. on fort levels, the fort when it is in reach and attackable.
// Attackable: on the map, no CantBeAttack, shown, and a monster or a building with HP; the fort
// (the building "Fort") only while Fort_IsCanSelect() answers true. Reach: the level's "Range"
// times the AttackRange buffs, measured between positions; a "Range" of 10000 or more reaches
// the whole map.
// With a target: Tower_OnAttack(tower), a bullet of the level's "Bullet" leaves the tower for it
// with the level's "Damage" times the Damage buffs (a hero adds its equipment level's "Power"),
// and the counter is set to "AttackCD" times the AttackCD buffs. A tower whose "AttackCD" is 0
// or less shoots once and never again. Without a target the counter waits at 0.
#pragma once

#include <functional>

#include "native/GameObject.h"

namespace native {

class GameScene;
class Tower;

class Targeting {
 public:
  static constexpr float kWholeMap = 10000;

  // One battle step of the tower `towerObj`.
  static void StepTower(GameScene& scene, const GameObjectPtr& towerObj, float bdt);
  // The target the tower would choose now, or nothing.
  static GameObjectPtr ChooseTarget(GameScene& scene, Tower& tower);
  // The tower's reach in pixels (kWholeMap or more: everywhere).
  static float Reach(const Tower& tower);
  static bool InReach(const GameObject& from, float reach, const GameObject& target);
  static bool IsAttackable(GameScene& scene, const GameObject& obj);
  // Tiles left to the end of the monster's path (a flying boss: as far as possible).
  static float PathLeft(const GameScene& scene, GameObject& monster);
  // The monster with the least of its path left that passes `accept`, or nothing.
  static GameObjectPtr NearestToHome(GameScene& scene,
                                     const std::function<bool(GameObject&)>& accept);
  static bool IsFort(const GameObject& obj);
};

}  // namespace native
