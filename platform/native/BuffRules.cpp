/*
 * Ages an object's buffs and folds them into the factors the simulation multiplies by. Nothing is
 * cached: each query reads the buff list afresh, so a removed buff stops counting at once.
 */
#include "native/BuffRules.h"

#include <algorithm>
#include <charconv>

namespace native {

void BuffRules::TickBuffs(GameObject& obj, float dt) {
  std::vector<Buff>& buffs = obj.GetBuffs();
  for (int i = 0; i < static_cast<int>(buffs.size());) {
    Buff& b = buffs[static_cast<size_t>(i)];
    if (!b.IsPermanent()) {
      b.life -= dt;
      if (b.life <= 0) {
        // The index stays put after a removal because the next buff moves into this place;
        // advancing would skip its countdown for this tick.
        obj.RemoveBuffAt(i);
        continue;
      }
    }
    ++i;
  }
}

bool BuffRules::CanMove(const GameObject& obj) {
  return obj.HasBuff(static_cast<int>(EBuffType::SpeedImmune)) ||
         !obj.HasBuff(static_cast<int>(EBuffType::CantMove));
}

float BuffRules::SpeedFactor(const GameObject& obj) {
  if (obj.HasBuff(static_cast<int>(EBuffType::SpeedImmune))) return 1;
  return Multiplier(obj, EBuffType::Speed);
}

// Reductions multiply rather than add: 0.3 and 0.5 leave 0.7 x 0.5 = 0.35 of the damage. Clamping
// keeps a value above 1 from turning damage into healing, and a negative one from raising it.
double BuffRules::DamageTakenFactor(const GameObject& obj) {
  double f = 1;
  for (const Buff& b : obj.GetBuffs())
    if (b.type == static_cast<int>(EBuffType::DamageReduce))
      f *= 1.0 - std::clamp(b.value, 0.0, 1.0);
  return f;
}

// Values of 0 or less are skipped, so they cannot zero or reverse the product: 1.5, 0 and 2 give
// 3.
float BuffRules::BuffMultiplier(const GameObject& obj, EBuffType type) {
  double f = 1;
  for (const Buff& b : obj.GetBuffs())
    if (b.type == static_cast<int>(type) && b.value > 0) f *= b.value;
  return static_cast<float>(f);
}

std::optional<int> BuffRules::TypeFromName(const std::string& name) {
  static constexpr std::pair<const char*, EBuffType> kNames[] = {
      {"Speed", EBuffType::Speed},
      {"CantMove", EBuffType::CantMove},
      {"Damage", EBuffType::Damage},
      {"Power", EBuffType::Power},
      {"Life", EBuffType::Life},
      {"AttackCD", EBuffType::AttackCD},
      {"CantMoveCD", EBuffType::CantMoveCD},
      {"AddBullet", EBuffType::AddBullet},
      {"AddRange", EBuffType::AddRange},
      {"Baoji", EBuffType::Baoji},
      {"AttackRange", EBuffType::AttackRange},
      {"DamageReduce", EBuffType::DamageReduce},
      {"SpeedImmune", EBuffType::SpeedImmune},
      {"CantBeAttack", EBuffType::CantBeAttack},
  };
  for (const auto& [text, type] : kNames)
    if (name == text) return static_cast<int>(type);
  int v = 0;
  auto [p, ec] = std::from_chars(name.data(), name.data() + name.size(), v);
  // The whole text must be a number from 1 to 14: "12" passes, "12x", "0" and "15" do not.
  if (ec == std::errc() && p == name.data() + name.size() && v >= 1 && v <= 14) return v;
  return std::nullopt;
}

}  // namespace native
