/*
 * Answers two bullet callbacks of the battle layer, one showing a hit effect on the map and one
 * playing a sound; both drop unusable input without an error to the caller.
 */
#include "Bullet.h"

#include "GameInterface.h"
#include "Main.h"
#include "Util.h"
#include "native/GameObject.h"

void Bullet_OnAttackJianshe(const native::GameObjectPtr& bullet,
                            const native::GameObjectPtr& target, const std::string& effectName,
                            float scale) {
  (void)bullet;
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene || !target || effectName.empty()) return;
  // Left empty for a scale of 0 or below, so no explicit scale is passed on.
  std::optional<float> s;
  if (scale > 0) s = scale;
  GameInterface::AddSceneEffect(scene, effectName, target->GetPosition(), nullptr, s);
}

void Bullet_PlaySound(const std::string& fileName) {
  if (fileName.empty()) return;
  // Any ".." is refused, even inside a plain name such as "a..b.wav".
  if (fileName.find('/') != std::string::npos || fileName.find('\\') != std::string::npos ||
      fileName.find("..") != std::string::npos) {
    gamelog("Bullet_PlaySound: sound name %s refused", fileName.c_str());
    return;
  }
  Util_PlaySoundEffect(fileName);
}

void Bullet_OnLoad() {
  if (!Load("Enum")) return;
  native::Callbacks& cb = native::GetCallbacks();
  cb.Bullet_OnAttackJianshe = Bullet_OnAttackJianshe;
  cb.Bullet_PlaySound = Bullet_PlaySound;
}
