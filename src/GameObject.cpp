#include "GameObject.h"

#include "Enum.h"
#include "Main.h"
#include "Monster.h"
#include "native/Callbacks.h"
#include "native/GsMgr.h"

// A dying object: an ordinary monster's death is counted and may drop while the result is open.
void GameObject_OnDead(const native::GameObjectPtr& obj, int unused,
                       const std::string& killerTowerType) {
  GameScene* scene = GsMgr::GetGameScene();
  if (!obj || !scene || scene->GetResult() != 0) return;
  if (obj->GetObjectType() != native::EGameObjectType::Monster) return;
  const std::string& type = obj->GetTypeName();
  if (type == "FlyRastok" || type == "BossRastok") return;
  Monster_OnDead(*obj, unused, killerTowerType);
}

void GameObject_OnLoad() {
  if (!Load("Enum")) return;
  native::GetCallbacks().GameObject_OnDead = GameObject_OnDead;
}
