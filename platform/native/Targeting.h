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

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Geometry.h"
#include "native/GameObject.h"

namespace native {

class GameScene;
class Tower;

// The monsters of a scene sorted into square cells by where they stand, so that a tower looks
// only at the monsters of the cells its reach touches. Built on the first query after the
// monsters moved, came or went (GameObject::GetMonstersEpoch); each entry keeps the monster's
// place in the scene's monster table, so that ties go to the first in the table as before, and
// its position (GameObject::GetPosition) as it was at the build, which holds while the count
// stays. A few monsters are not sorted at all: walking them all is cheaper.
class MonsterGrid {
 public:
  static constexpr float kCell = 96;
  static constexpr size_t kUnsortedUpTo = 12;
  struct Entry {
    GameObject* monster;
    int order;
    engine::Vec2 position;
  };
  // Calls `fn(entry)` for each monster of the cells that lie within `reach` of `centre`, cell by
  // cell (a superset: the caller measures). `fn` must not change the monsters.
  template <typename Fn>
  void ForEachNear(const GameScene& scene, engine::Vec2 centre, float reach, Fn&& fn) {
    if (scene_ != &scene || epoch_ != GameObject::GetMonstersEpoch()) Build(scene);
    if (unsorted_) {
      if (!(reach >= 0)) return;
      for (const Entry& e : entries_) fn(e);
      return;
    }
    Cells cells;
    if (!CellsNear(centre, reach, cells)) return;
    for (int cy = cells.y0; cy <= cells.y1; ++cy) {
      const size_t row = static_cast<size_t>(cy) * static_cast<size_t>(columns_);
      const Entry* from = entries_.data() + cellStart_[row + static_cast<size_t>(cells.x0)];
      const Entry* to = entries_.data() + cellStart_[row + static_cast<size_t>(cells.x1) + 1];
      for (const Entry* e = from; e != to; ++e) fn(*e);
    }
  }

 private:
  struct Cells {
    int x0, x1, y0, y1;
  };
  // The cells within `reach` of `centre`; false when there are none.
  bool CellsNear(engine::Vec2 centre, float reach, Cells& out) const;
  void Build(const GameScene& scene);
  uint64_t epoch_ = 0;
  const GameScene* scene_ = nullptr;
  bool unsorted_ = false;  // entries_ holds every monster in table order, in no cells
  float x0_ = 0, y0_ = 0, cell_ = kCell;
  int columns_ = 0, rows_ = 0;
  std::vector<int> cellStart_;             // columns_ * rows_ + 1 offsets into entries_
  std::vector<Entry> entries_;             // grouped by cell, each cell in table order
  std::vector<int> cellOfMonster_, fill_;  // Build's scratch, kept for the next build
};

class Targeting {
 public:
  static constexpr float kWholeMap = 10000;

  // One battle step of the tower `towerObj`.
  static void StepTower(GameScene& scene, const GameObjectPtr& towerObj, float bdt);
  static void StepTower(GameScene& scene, GameObject& towerObj, float bdt);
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
  static bool IsFort(const GameObject& obj) { return obj.IsFortBuilding(); }

 private:
  // ChooseTarget without taking a reference; null also when the scene shut down meanwhile.
  static GameObject* Choose(GameScene& scene, Tower& tower);
};

}  // namespace native
