#include "GameObject.h"

#include "Enum.h"
#include "Main.h"
#include "Model.h"
#include "Monster.h"
#include "native/Callbacks.h"
#include "native/GsMgr.h"

// A dying object: an ordinary monster's death is counted and may drop while the result is open.
void GameObject_OnDead(const native::GameObjectPtr& obj, int unused,
                       const std::string& killerTowerType) {
  GameScene* scene = GsMgr::GetGameScene();
  if (!obj || !scene) return;
  // The towers' chosen target is gone: its marker goes with it.
  if (scene->GetSelectTargetId() == obj->GetObjectId()) Model_DisSelected();
  if (scene->GetResult() != 0) return;
  if (obj->GetObjectType() != native::EGameObjectType::Monster) return;
  const std::string& type = obj->GetTypeName();
  if (type == "FlyRastok" || type == "BossRastok") return;
  Monster_OnDead(*obj, unused, killerTowerType);
}

void GameObject_OnLoad() {
  if (!Load("Enum")) return;
  native::GetCallbacks().GameObject_OnDead = GameObject_OnDead;
}
