/*
 * Takes hit points off a target and carries out its death when they run out. ApplyDamage scales
 * the damage by the target's buffs, reports it to the game and then hands over to Kill, which
 * removes the target before it pays and reports the death.
 */
#include "native/Combat.h"

#include "native/BuffRules.h"
#include "native/Callbacks.h"
#include "native/GameScene.h"
#include "native/Monster.h"

namespace native {

bool Combat::ApplyDamage(GameScene& scene, const GameObjectPtr& target,
                         const std::string& towerType, double damage) {
  if (!target || target->IsRemoved() || !target->IsOnMap()) return false;
  if (!BuffRules::CanBeAttacked(*target)) return false;
  const double dealt = damage * BuffRules::DamageTakenFactor(*target);
  const double before = target->GetHP();
  target->SetHP(before - dealt);
  target->UpdateStatus();
  NATIVE_CALLBACK(GameObject_OnDamage, target, towerType, dealt, target->GetMaxHP(), before);
  // The callback may have healed or removed the target or ended the battle, so its state is read
  // again. Without the IsRemoved test, a target killed inside the callback would die and pay
  // twice.
  if (scene.IsShutDown() || target->IsRemoved() || target->GetHP() > 0) return false;
  Kill(scene, target, towerType);
  return true;
}

void Combat::Kill(GameScene& scene, const GameObjectPtr& target, const std::string& towerType) {
  // Held here: the tables let go of the object when it leaves them.
  GameObjectPtr dying = target;
  // Comes before the money and the callbacks, so that further damage they cause to this target
  // stops at the IsRemoved test.
  scene.RemoveObject(dying);
  const bool monster = dying->GetObjectType() == EGameObjectType::Monster;
  if (const auto* m = dynamic_cast<const Monster*>(dying.get())) {
    if (m->GetKillMoney() > 0) scene.AddMoney(m->GetKillMoney(), false, dying->GetPosition());
    if (scene.IsShutDown()) return;
  }
  NATIVE_CALLBACK(GameObject_OnDead, dying, 0, towerType);
  if (scene.IsShutDown()) return;
  if (monster && dying->GetTypeName() == "BossRastok") NATIVE_CALLBACK(GameScene_BossDead);
}

}  // namespace native
