/*
 * Flies a shot towards its target and deals the hit on arrival. ScriptCreate builds the object
 * from configuration; each Step then refreshes the aim point from the target id, moves the owner
 * by speed times dt, and on arrival calls Hit. Hit sends the damage through Combat and the sound
 * and effects through callbacks. These may shut the scene down, so the scene is asked again before
 * further work is done on it.
 */
#include "native/Bullet.h"

#include <algorithm>

#include "native/Callbacks.h"
#include "native/Combat.h"
#include "native/GameScene.h"
#include "native/GsMgr.h"
#include "native/Model.h"
#include "native/ObjMgr.h"

namespace native {

Bullet::Bullet(GameObject& owner, std::string towerType, int level, ConfigNodePtr towerConfig,
               ConfigNodePtr bulletConfig, ConfigNodePtr bulletPropertyConfig)
    : owner_(owner),
      towerType_(std::move(towerType)),
      level_(level),
      towerConfig_(std::move(towerConfig)),
      bulletConfig_(std::move(bulletConfig)),
      propertyConfig_(std::move(bulletPropertyConfig)) {
  if (bulletConfig_) {
    speed_ = bulletConfig_->GetFloat("Speed");
    splash_ = bulletConfig_->GetFloat("Splash");
    splashEffect_ = bulletConfig_->GetString("SplashEffect");
    splashScale_ = bulletConfig_->GetFloat("SplashScale");
    hitSound_ = bulletConfig_->GetString("HitSound");
  }
  // Read after the bullet node so that a "Splash" of this shot wins. GetFloat gives 0 for an
  // absent key, so without the HasKey test a bullet splash of 60 would be lost to a property node
  // that doesn't mention it.
  if (propertyConfig_) {
    damage_ = propertyConfig_->GetFloat("Damage");
    if (propertyConfig_->HasKey("Splash")) splash_ = propertyConfig_->GetFloat("Splash");
  }
}

BulletObject::BulletObject(const std::string& towerType, int level, ConfigNodePtr towerConfig,
                           ConfigNodePtr bulletConfig, ConfigNodePtr bulletPropertyConfig)
    : GameObject(EGameObjectType::Bullet, towerType),
      bullet_(*this, towerType, level, std::move(towerConfig), std::move(bulletConfig),
              std::move(bulletPropertyConfig)) {
  // The base receives a plain pointer to a member of this object, so the two share one lifetime.
  SetParts(nullptr, &bullet_, nullptr, nullptr);
}

GameObjectPtr Bullet::ScriptCreate(const std::string& towerType, int level,
                                   ConfigNodePtr towerConfig, ConfigNodePtr bulletConfig,
                                   ConfigNodePtr bulletPropertyConfig) {
  auto obj = std::make_shared<BulletObject>(towerType, level, towerConfig, bulletConfig,
                                            bulletPropertyConfig);
  std::string file, armature;
  if (bulletConfig) {
    file = bulletConfig->GetString("Anim");
    armature = bulletConfig->GetString("AnimName");
  }
  obj->SetModel(MakeObjectModel(file, armature, true));
  return obj;
}

bool Bullet::Step(GameScene& scene, float dt) {
  // The target is kept as an id and looked up anew in each step, so no pointer to it is held
  // between steps.
  GameObject* target = ObjMgr::GetInstance().FindObject(targetId_);
  if (target && target->IsOnMap()) {
    aim_ = target->GetPosition();
    aimed_ = true;
  } else {
    target = nullptr;
    // A bullet that never saw its target aims at its own place: the distance is 0, so it arrives
    // in this step and hits nothing.
    if (!aimed_) {
      aim_ = owner_.GetFixPosition();
      aimed_ = true;
    }
  }
  const engine::Vec2 pos = owner_.GetFixPosition();
  const float d = pos.Distance(aim_);
  const float reach = speed_ * dt;
  // With speed 300 and dt 0.1 the reach is 30; at distance 120 the bullet covers 30 / 120, a
  // quarter of the remaining way. A distance within reach falls through to the arrival, so the
  // bullet doesn't overshoot.
  if (speed_ > 0 && d > reach) {
    owner_.SetFixPosition(pos + (aim_ - pos) * (reach / d));
    return false;
  }
  owner_.SetFixPosition(aim_);
  // Taken before Hit: it keeps the bullet and this component alive while callbacks run and the
  // scene lets go of the object.
  GameObjectPtr self = owner_.shared_from_this();
  if (target) Hit(scene, self, target->shared_from_this());
  if (!scene.IsShutDown()) scene.RemoveObject(self);
  return true;
}

void Bullet::Hit(GameScene& scene, const GameObjectPtr& self, const GameObjectPtr& target) {
  // Read before the damage, so the splash is measured from where the target stood at the hit,
  // whatever the callbacks do to it.
  const engine::Vec2 centre = target->GetPosition();
  Combat::ApplyDamage(scene, target, towerType_, damage_);
  if (scene.IsShutDown()) return;
  if (!hitSound_.empty()) NATIVE_CALLBACK(Bullet_PlaySound, hitSound_);
  if (knockBack_ > 0 && target->IsOnMap() && target->GetObjectType() == EGameObjectType::Monster) {
    // A longer halt that is already running is kept: 0.8 seconds left against a knock-back of 0.5
    // stays 0.8.
    if (MonsterMove* move = target->GetMove())
      move->SetDelayTime(std::max(move->GetDelayTime(), knockBack_));
    NATIVE_CALLBACK(GameObject_AttackBackAction, target);
    if (scene.IsShutDown()) return;
  }
  if (splash_ <= 0) return;
  NATIVE_CALLBACK(Bullet_OnAttackJianshe, self, target, splashEffect_, splashScale_);
  if (scene.IsShutDown()) return;
  const float r2 = splash_ * splash_;
  // A copy, because kills and callbacks can change the scene's table during the loop. Its shared
  // pointers keep the monsters alive, and IsRemoved skips those that have gone meanwhile.
  const std::vector<GameObjectPtr> monsters = scene.TableRef(EGameObjectType::Monster);
  for (const GameObjectPtr& m : monsters) {
    if (m == target || m->IsRemoved()) continue;
    const engine::Vec2 dv = m->GetPosition() - centre;
    // Compares squares to avoid a root. The edge counts as inside: with radius 50, an offset of
    // (30, 40) gives 2500 against 2500 and is hit.
    if (dv.x * dv.x + dv.y * dv.y > r2) continue;
    Combat::ApplyDamage(scene, m, towerType_, damage_);
    if (scene.IsShutDown()) return;
  }
}

void Bullet::Remove() {
  if (std::shared_ptr<GameScene> scene = GsMgr::GetGameScene())
    scene->RemoveObject(owner_.shared_from_this());
}

}  // namespace native
