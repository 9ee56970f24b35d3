#include "native/Monster.h"

#include <limits>

#include "engine/Log.h"
#include "native/Callbacks.h"
#include "native/ConfigTrees.h"
#include "native/GameScene.h"
#include "native/GsMgr.h"
#include "native/Model.h"

namespace native {

Monster::Monster(const std::string& type, ConfigNodePtr config, ConfigNodePtr extraConfig)
    : GameObject(EGameObjectType::Monster, type),
      config_(std::move(config)),
      extra_(std::move(extraConfig)) {
  if (extra_ && extra_->GetInt("MoveCount") > 0) {
    flyBoss_ = std::make_unique<FlyBossMove>();
    flyBoss_->SetTotalMoveCount(extra_->GetInt("MoveCount"));
  }
}

ConfigNodePtr Monster::GetMonsterConfigTree() {
  return ConfigTrees::GetInstance().GetMonsterTree();
}

std::shared_ptr<Monster> Monster::ScriptCreate(ConfigNodePtr extraConfig,
                                               const std::string& typeName, int pathIndex) {
  ConfigNodePtr cfg = GetMonsterConfigTree()->GetChildByName(typeName);
  if (!cfg) {
    engine::Log("Monster::ScriptCreate: no monster type \"%s\"", typeName.c_str());
    return nullptr;
  }
  auto monster = std::make_shared<Monster>(typeName, cfg, std::move(extraConfig));
  monster->SetModel(MakeObjectModel(cfg->GetString("Anim"), cfg->GetString("AnimName"), true));
  monster->SetHP(cfg->GetDouble("HP"));
  monster->SetMaxHP(cfg->GetDouble("HP"));
  monster->SetSpeed(cfg->GetFloat("Speed"));
  if (cfg->GetArrayCount("Collide") >= 2)
    monster->SetCollideSize(
        {cfg->GetFloatFromArray("Collide", 0), cfg->GetFloatFromArray("Collide", 1)});
  monster->GetMove()->SetWayPathIndex(pathIndex);
  if (std::shared_ptr<GameScene> scene = GsMgr::GetGameScene()) {
    const WayPath* path = scene->GetWayPath(pathIndex);
    if (path && path->GetTileCount() > 0)
      monster->SetFixPosition(scene->GetPointByTilePos(*path->GetTile(0)));
    else
      engine::Log("Monster::ScriptCreate: the level has no path %d", pathIndex);
  }
  NATIVE_CALLBACK(Monster_OnCreate, monster);
  return monster;
}

void Monster::UpdateCurrentStep() {
  std::shared_ptr<GameScene> scene = GsMgr::GetGameScene();
  const WayPath* path = scene ? scene->GetWayPath(move_.GetWayPathIndex()) : nullptr;
  if (!path || path->GetTileCount() == 0) return;
  const engine::Vec2 at = GetFixPosition();
  int best = 0;
  float bestDist = std::numeric_limits<float>::max();
  for (int i = 0; i < path->GetTileCount(); ++i) {
    const float d = scene->GetPointByTilePos(*path->GetTile(i)).Distance(at);
    if (d < bestDist) {
      bestDist = d;
      best = i;
    }
  }
  move_.SetCurrentStep(best);
  move_.SetProgress(0);
}

}  // namespace native
