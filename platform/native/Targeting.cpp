#include "native/Targeting.h"

#include <cmath>
#include <limits>

#include "native/BuffRules.h"
#include "native/Bullet.h"
#include "native/Callbacks.h"
#include "native/GameScene.h"
#include "native/Model.h"
#include "native/Monster.h"
#include "native/ObjMgr.h"
#include "native/Tower.h"

namespace native {

namespace {

// A reload counter this close to 0 counts as run out (fixed steps add up to round times).
constexpr float kTimeEps = 1e-4f;
// The counter of a tower that never shoots again.
constexpr float kNever = 1e9f;

}  // namespace

bool Targeting::IsFort(const GameObject& obj) {
  return obj.GetObjectType() == EGameObjectType::Building && obj.GetTypeName() == "Fort";
}

float Targeting::Reach(const Tower& tower) {
  const float range = tower.GetCombatStats().range;
  if (range >= kWholeMap) return std::numeric_limits<float>::infinity();
  return range * BuffRules::Multiplier(tower.GetGameObject(), EBuffType::AttackRange);
}

bool Targeting::InReach(const GameObject& from, float reach, const GameObject& target) {
  if (std::isinf(reach)) return true;
  const engine::Vec2 d = target.GetPosition() - from.GetPosition();
  return d.x * d.x + d.y * d.y <= reach * reach;
}

bool Targeting::IsAttackable(GameScene& scene, const GameObject& obj) {
  (void)scene;
  if (obj.IsRemoved() || !obj.IsOnMap() || !BuffRules::CanBeAttacked(obj)) return false;
  const EGameObjectType kind = obj.GetObjectType();
  if (kind == EGameObjectType::Monster) {
    const ModelPtr model = obj.GetModel();
    return !model || model->IsVisible();
  }
  if (kind != EGameObjectType::Building || obj.GetHP() <= 0) return false;
  if (IsFort(obj)) return NATIVE_CALLBACK(Fort_IsCanSelect);
  return true;
}

float Targeting::PathLeft(const GameScene& scene, GameObject& monster) {
  MonsterMove* move = monster.GetMove();
  if (!move || monster.GetMoveFlyBoss()) return std::numeric_limits<float>::max();
  const WayPath* path = scene.GetWayPath(move->GetWayPathIndex());
  if (!path) return std::numeric_limits<float>::max();
  return static_cast<float>(path->GetTileCount() - 1) - move->GetPathProgress();
}

GameObjectPtr Targeting::NearestToHome(GameScene& scene,
                                       const std::function<bool(GameObject&)>& accept) {
  GameObjectPtr best;
  float bestLeft = 0;
  for (const GameObjectPtr& m : scene.TableRef(EGameObjectType::Monster)) {
    if (m->IsRemoved() || !accept(*m)) continue;
    const float left = PathLeft(scene, *m);
    if (!best || left < bestLeft) {
      best = m;
      bestLeft = left;
    }
  }
  return best;
}

GameObjectPtr Targeting::ChooseTarget(GameScene& scene, Tower& tower) {
  GameObject& self = tower.GetGameObject();
  const float reach = Reach(tower);
  ObjMgr& mgr = ObjMgr::GetInstance();
  if (GameObjectPtr forced = mgr.GetObject(scene.GetSelectTargetId())) {
    if (forced.get() != &self && InReach(self, reach, *forced) && IsAttackable(scene, *forced))
      return forced;
  }
  if (GameObjectPtr current = mgr.GetObject(tower.GetAttackTargetId())) {
    const bool kind = current->GetObjectType() == EGameObjectType::Monster || IsFort(*current);
    if (kind && InReach(self, reach, *current) && IsAttackable(scene, *current)) return current;
  }
  GameObjectPtr monster = NearestToHome(
      scene, [&](GameObject& m) { return InReach(self, reach, m) && IsAttackable(scene, m); });
  if (monster) return monster;
  if (scene.GetLevelType() == static_cast<int>(ELevelType::Fort)) {
    GameObjectPtr fort = mgr.GetObject(scene.GetFortId());
    if (!fort || !IsFort(*fort)) {
      fort = nullptr;
      for (const GameObjectPtr& b : scene.TableRef(EGameObjectType::Building))
        if (IsFort(*b)) {
          fort = b;
          break;
        }
    }
    if (fort && InReach(self, reach, *fort) && IsAttackable(scene, *fort)) return fort;
  }
  return nullptr;
}

void Targeting::StepTower(GameScene& scene, const GameObjectPtr& towerObj, float bdt) {
  Tower* tower = towerObj->GetTower();
  if (!tower) return;
  BuffRules::Tick(*towerObj, bdt);
  if (!tower->IsEnable() || tower->GetTowerType() == "MoneyBox") return;
  const Tower::CombatStats& stats = tower->GetCombatStats();
  if (!stats.bullet) return;
  float counter = tower->GetAttackCounter() - bdt;
  if (counter > kTimeEps) {
    tower->SetAttackCounter(counter);
    return;
  }
  GameObjectPtr target = ChooseTarget(scene, *tower);
  if (!target) {
    tower->SetAttackCounter(0);
    return;
  }
  tower->SetAttackTargetId(target->GetObjectId());
  const engine::Vec2 d = target->GetPosition() - towerObj->GetPosition();
  tower->SetAngle(std::atan2(d.y, d.x) * 180.0f / 3.14159265358979f);
  NATIVE_CALLBACK(Tower_OnAttack, *tower);
  if (scene.IsShutDown() || towerObj->IsRemoved() || !tower->IsEnable()) return;

  GameObjectPtr bulletObj = Bullet::ScriptCreate(tower->GetTowerType(), tower->GetLevel(),
                                                 tower->GetConfig(), stats.bullet, nullptr);
  Bullet* bullet = bulletObj->GetBullet();
  bullet->SetTargetId(target->GetObjectId());
  bullet->SetOwnerTowerId(towerObj->GetObjectId());
  bullet->SetDamage(tower->GetShotDamage());
  bullet->SetKnockBack(tower->GetKnockBack());
  bulletObj->SetFixPosition(towerObj->GetPosition());
  scene.AddObject(bulletObj);

  const float cd = stats.attackCd * BuffRules::Multiplier(*towerObj, EBuffType::AttackCD);
  tower->SetAttackCounter(cd > 0 ? std::max(0.0f, counter) + cd : kNever);
}

}  // namespace native
