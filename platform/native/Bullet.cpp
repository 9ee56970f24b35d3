#include "native/Bullet.h"

#include "native/GameScene.h"
#include "native/GsMgr.h"
#include "native/Model.h"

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
  }
  if (propertyConfig_) {
    damage_ = propertyConfig_->GetFloat("Damage");
    if (propertyConfig_->HasKey("Splash")) splash_ = propertyConfig_->GetFloat("Splash");
  }
}

BulletObject::BulletObject(const std::string& towerType, int level, ConfigNodePtr towerConfig,
                           ConfigNodePtr bulletConfig, ConfigNodePtr bulletPropertyConfig)
    : GameObject(EGameObjectType::Bullet, towerType),
      bullet_(*this, towerType, level, std::move(towerConfig), std::move(bulletConfig),
              std::move(bulletPropertyConfig)) {}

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

void Bullet::Remove() {
  if (std::shared_ptr<GameScene> scene = GsMgr::GetGameScene())
    scene->RemoveObject(owner_.shared_from_this());
}

}  // namespace native
