// What buffs do in the simulation. A buff keeps the thirteen values it was given; the simulation
// reads its type and value and counts its life down with battle time (10000 s or more: for
// ever). Kinds that act:
//   CantBeAttack   never chosen as a target and never damaged
//   DamageReduce v damage taken x (1 - v)
//   SpeedImmune    Speed and CantMove buffs are ignored
//   Speed v        walking speed x v
//   CantMove       no walking
//   Damage v, AttackCD v, AttackRange v   a tower's damage, reload time and range x v
// Several buffs of one kind multiply. Every other kind is kept but does nothing here.
#pragma once

#include <optional>
#include <string>

#include "native/GameObject.h"

namespace native {

class BuffRules {
 public:
  // Counts the lives of the object's buffs down by `dt` and removes (with their effects) those
  // that ran out.
  static void Tick(GameObject& obj, float dt) {
    if (obj.GetBuffCount() > 0) TickBuffs(obj, dt);
  }

  static bool CanBeAttacked(const GameObject& obj) {
    return !obj.HasBuff(static_cast<int>(EBuffType::CantBeAttack));
  }
  static bool CanMove(const GameObject& obj);
  // The walking speed factor (1 without Speed buffs or with SpeedImmune).
  static float SpeedFactor(const GameObject& obj);
  // The share of damage that reaches the object, 0..1.
  static double DamageTakenFactor(const GameObject& obj);
  // The product of the values (above 0) of the buffs of that kind; 1 without any.
  static float Multiplier(const GameObject& obj, EBuffType type) {
    return obj.GetBuffs().empty() ? 1.0f : BuffMultiplier(obj, type);
  }

  // A buff kind from its name ("Damage", "AttackCD", ...) or its number as text; nothing for
  // anything else.
  static std::optional<int> TypeFromName(const std::string& name);

 private:
  static void TickBuffs(GameObject& obj, float dt);
  static float BuffMultiplier(const GameObject& obj, EBuffType type);
};

}  // namespace native
