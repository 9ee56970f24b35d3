// The bullet component of a bullet object (GameObject::GetBullet): which tower shot it, the
// configuration nodes it flies by, its target and its hit values.
#pragma once

#include <string>

#include "native/ConfigNode.h"
#include "native/GameObject.h"

namespace native {

class GameScene;

class Bullet {
 public:
  Bullet(GameObject& owner, std::string towerType, int level, ConfigNodePtr towerConfig,
         ConfigNodePtr bulletConfig, ConfigNodePtr bulletPropertyConfig);

  // A bullet object of that tower type and level, not yet on the map. The bullet config is the
  // tower level's "Bullet" node (its "Anim"/"AnimName" give the model); the property config holds
  // the values of this shot (damage, splash) and may be null.
  static GameObjectPtr ScriptCreate(const std::string& towerType, int level,
                                    ConfigNodePtr towerConfig, ConfigNodePtr bulletConfig,
                                    ConfigNodePtr bulletPropertyConfig);

  GameObject& GetGameObject() const { return owner_; }
  const std::string& GetTowerType() const { return towerType_; }
  int GetLevel() const { return level_; }
  ConfigNodePtr GetTowerConfig() const { return towerConfig_; }
  ConfigNodePtr GetBulletConfig() const { return bulletConfig_; }
  ConfigNodePtr GetBulletPropertyConfig() const { return propertyConfig_; }
  // Takes the bullet off the map (through the running battle scene).
  void Remove();

  int GetTargetId() const { return targetId_; }
  void SetTargetId(int id) { targetId_ = id; }
  // The object id of the tower that shot it (0 for bullets made by the game).
  int GetOwnerTowerId() const { return ownerTowerId_; }
  void SetOwnerTowerId(int id) { ownerTowerId_ = id; }
  float GetSpeed() const { return speed_; }
  void SetSpeed(float v) { speed_ = v; }
  float GetDamage() const { return damage_; }
  void SetDamage(float v) { damage_ = v; }
  float GetSplash() const { return splash_; }
  void SetSplash(float r) { splash_ = r; }
  const std::string& GetSplashEffect() const { return splashEffect_; }
  float GetSplashScale() const { return splashScale_; }
  // Seconds a monster it hits is knocked back (GameObject_AttackBackAction, and the monster
  // halts that long); 0 for none.
  float GetKnockBack() const { return knockBack_; }
  void SetKnockBack(float s) { knockBack_ = s; }
  // The sound played when it hits ("HitSound" of the bullet configuration), "" for none.
  const std::string& GetHitSound() const { return hitSound_; }

  // One battle step: the bullet flies towards its target's position (towards where the target
  // was, once it is gone) and hits on arrival; a "Speed" of 0 or less arrives at once. The hit:
  // damage to the target, Bullet_PlaySound(hit sound) when it has one, and with a splash radius
  // Bullet_OnAttackJianshe(bullet, target, splash effect, splash scale) and the same damage to
  // every other monster within the radius of the target. A bullet whose target is gone hits
  // nothing. Either way the bullet then leaves the map; true when it did.
  bool Step(GameScene& scene, float dt);

 private:
  void Hit(GameScene& scene, const GameObjectPtr& self, const GameObjectPtr& target);

  GameObject& owner_;
  std::string towerType_;
  int level_;
  ConfigNodePtr towerConfig_, bulletConfig_, propertyConfig_;
  int targetId_ = 0;
  int ownerTowerId_ = 0;
  bool aimed_ = false;
  float knockBack_ = 0;
  engine::Vec2 aim_;
  std::string hitSound_;
  float speed_ = 0, damage_ = 0, splash_ = 0;
  std::string splashEffect_;
  float splashScale_ = 0;
};

class BulletObject : public GameObject {
 public:
  BulletObject(const std::string& towerType, int level, ConfigNodePtr towerConfig,
               ConfigNodePtr bulletConfig, ConfigNodePtr bulletPropertyConfig);

 private:
  Bullet bullet_;
};

}  // namespace native
