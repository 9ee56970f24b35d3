#include "GameObject.h"

#include "Boss.h"
#include "Enum.h"
#include "Fort.h"
#include "Main.h"
#include "Model.h"
#include "Monster.h"
#include "native/Building.h"
#include "native/Callbacks.h"
#include "native/GsMgr.h"

namespace {

bool IsNet(const std::string& name) { return name == "Net" || name == "Net2"; }

}  // namespace

// A dying object: an ordinary monster's death is counted and may drop while the result is open.
void GameObject_OnDead(const native::GameObjectPtr& obj, int unused,
                       const std::string& killerTowerType) {
  GameScene* scene = GsMgr::GetGameScene();
  if (!obj || !scene) return;
  // The towers' chosen target is gone: its marker goes with it.
  if (scene->GetSelectTargetId() == obj->GetObjectId()) Model_DisSelected();
  if (scene->GetResult() != 0) return;
  const std::string& type = obj->GetTypeName();
  if (obj->GetObjectType() == native::EGameObjectType::Building) {
    if (type == "Fort") {
      Fort_OnDestroy(*obj);
    } else if (IsNet(type)) {
      if (auto* net = dynamic_cast<const native::Building*>(obj.get()))
        Fort_SetBuildingPhy(*net, EPhy::Empty);
      Fort_OnDestroyNet(*obj);
    }
    return;
  }
  if (obj->GetObjectType() != native::EGameObjectType::Monster) return;
  if (type == "FlyRastok") {
    Fort_OnDestroy(*obj);
    return;
  }
  if (type == "BossRastok") {
    Boss_OnDead();
    return;
  }
  Monster_OnDead(*obj, unused, killerTowerType);
}

// The HUD bar follows the boss of a boss level, and the fort or the flying boss of a fort level.
void GameObject_OnDamage(const native::GameObjectPtr& obj, const std::string& attackerTowerType,
                         double damage, double maxHp, double hpBefore) {
  (void)attackerTowerType, (void)damage, (void)maxHp, (void)hpBefore;
  GameScene* scene = GsMgr::GetGameScene();
  if (!obj || !scene) return;
  const std::string& type = obj->GetTypeName();
  if (scene->GetLevelType() == ELevelType::Boss && type == "BossRastok") Boss_OnDamage(*obj);
  if (scene->GetLevelType() == ELevelType::Fort && (type == "Fort" || type == "FlyRastok"))
    Fort_OnDamage(*obj);
}

void Building_OnCreate(const native::BuildingPtr& building) {
  if (building && building->GetTypeName() == "Fort") Fort_OnCreateFort(*building);
}

void GameObject_OnLoad() {
  if (!Load("Enum")) return;
  native::Callbacks& cb = native::GetCallbacks();
  cb.GameObject_OnDead = GameObject_OnDead;
  cb.GameObject_OnDamage = GameObject_OnDamage;
  cb.Building_OnCreate = Building_OnCreate;
}
