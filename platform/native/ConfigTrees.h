// The configuration trees of the battle, read once from "Data/" (formats in res/NATIVE.md):
//   Data/Tower.json     one child per tower type (heroes and equipment types included)
//   Data/Monster.json   one child per monster type
//   Data/Building.json  one child per building type name
//   Data/Home.json      one child per home name
//   Data/Fruit.json     one child per pick-up type
//   Data/Effect.json    one child per effect name
// A tree that is missing or broken logs a line and reads as an empty object, so every lookup in
// it gives nothing.
#pragma once

#include "native/ConfigNode.h"

namespace native {

class ConfigTrees {
 public:
  static ConfigTrees& GetInstance();

  // Reads every tree that is not loaded yet (the getters call it once when nothing was read). False
  // (after a log line per tree) when one of them is missing or broken; the others stay loaded.
  bool Load();
  bool IsLoaded() const { return loaded_; }
  // Forgets every tree; the next Load reads the files again.
  void Reset();

  // Never null: an empty object when the tree could not be read.
  ConfigNodePtr GetTowerTree();
  ConfigNodePtr GetMonsterTree();
  ConfigNodePtr GetBuildingTree();
  ConfigNodePtr GetHomeTree();
  ConfigNodePtr GetFruitTree();
  ConfigNodePtr GetEffectTree();

 private:
  ConfigTrees() = default;
  enum Tree { kTower, kMonster, kBuilding, kHome, kFruit, kEffect, kCount };
  ConfigNodePtr Get(Tree t);

  ConfigNodePtr trees_[kCount];
  bool loaded_ = false;
  bool tried_ = false;
};

}  // namespace native
