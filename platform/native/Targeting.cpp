/*
 * Runs a tower's reload, picks its target and fires its bullet, with a grid of monsters to keep
 * the pick cheap. StepTower counts down and then asks Choose, which tests candidates with InReach
 * or InReachAt and with IsAttackable. MonsterGrid is rebuilt when the scene or the monsters' epoch
 * differs from its last build; it only narrows the search, and Choose measures the distance
 * itself. Testing a fort calls into the game, so the scene must be checked for a shutdown before
 * the chosen object is used.
 */
#include "native/Targeting.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "native/BuffRules.h"
#include "native/Bullet.h"
#include "native/Callbacks.h"
#include "native/GameScene.h"
#include "native/Model.h"
#include "native/Monster.h"
#include "native/ObjMgr.h"
#include "native/Simulation.h"
#include "native/Tower.h"

namespace native {

namespace {

// A reload counter this close to 0 counts as run out (fixed steps add up to round times).
constexpr float kTimeEps = 1e-4f;
// The counter of a tower that never shoots again.
constexpr float kNever = 1e9f;

}  // namespace

float Targeting::Reach(const Tower& tower) {
  const float range = tower.GetCombatStats().range;
  // Tested before the buffs: a range of 9000 with a multiplier of 1.2 gives 10800, which is still
  // measured as a circle and does not become the whole map.
  if (range >= kWholeMap) return std::numeric_limits<float>::infinity();
  return range * BuffRules::Multiplier(tower.GetGameObject(), EBuffType::AttackRange);
}

namespace {

bool InReachAt(engine::Vec2 from, float reach, engine::Vec2 to) {
  const engine::Vec2 d = to - from;
  // Compares squares to avoid a root, and the edge counts as inside: an offset of (3, 4) with
  // reach 5 gives 25 <= 25.
  return d.x * d.x + d.y * d.y <= reach * reach;
}

}  // namespace

bool Targeting::InReach(const GameObject& from, float reach, const GameObject& target) {
  if (std::isinf(reach)) return true;
  return InReachAt(from.GetPosition(), reach, target.GetPosition());
}

// A monster's HP is not looked at here, only a building's, and a monster without a model counts as
// shown. The fort's callback comes last, so the game is asked only about a fort that passed the
// other tests.
bool Targeting::IsAttackable(GameScene& scene, const GameObject& obj) {
  (void)scene;
  if (obj.IsRemoved() || !obj.IsOnMap() || !BuffRules::CanBeAttacked(obj)) return false;
  const EGameObjectType kind = obj.GetObjectType();
  if (kind == EGameObjectType::Monster) {
    const Model* model = obj.GetModelPtr();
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
  // Progress is counted in tiles from 0, so the last tile is the count less one: 10 tiles at
  // progress 3.5 leave 5.5. The maximum returned above ranks a monster without a usable path
  // behind those on one.
  return static_cast<float>(path->GetTileCount() - 1) - move->GetPathProgress();
}

GameObjectPtr Targeting::NearestToHome(GameScene& scene,
                                       const std::function<bool(GameObject&)>& accept) {
  GameObjectPtr best;
  float bestLeft = 0;
  for (const GameObjectPtr& m : scene.TableRef(EGameObjectType::Monster)) {
    if (m->IsRemoved() || !accept(*m)) continue;
    const float left = PathLeft(scene, *m);
    // The strict comparison keeps the earlier monster of the table on a tie.
    if (!best || left < bestLeft) {
      best = m;
      bestLeft = left;
    }
  }
  return best;
}

bool MonsterGrid::CellsNear(engine::Vec2 centre, float reach, Cells& out) const {
  // Written as a negated test so that a reach that is not a number is refused too.
  if (columns_ == 0 || !(reach >= 0)) return false;
  // The cell of `v`, clamped to -1 .. count (the floor, without a call: below 0 is -1 anyway).
  const auto cellOf = [this](float v, float origin, int count) {
    const float c = (v - origin) / cell_;
    if (!(c >= 0)) return -1;
    return c >= static_cast<float>(count) ? count : static_cast<int>(c);
  };
  // With origin 0, cells of 96 and 5 columns, a centre at 300 with reach 100 spans 200 to 400,
  // which is columns 2 to 4.
  out.x0 = std::max(0, cellOf(centre.x - reach, x0_, columns_));
  out.x1 = std::min(columns_ - 1, cellOf(centre.x + reach, x0_, columns_));
  out.y0 = std::max(0, cellOf(centre.y - reach, y0_, rows_));
  out.y1 = std::min(rows_ - 1, cellOf(centre.y + reach, y0_, rows_));
  // A circle wholly left of the grid ends with x1 = -1, and one wholly right of it with x0 =
  // columns_, so both give an empty range; rows work alike.
  return out.x0 <= out.x1 && out.y0 <= out.y1;
}

void MonsterGrid::Build(const GameScene& scene) {
  scene_ = &scene;
  epoch_ = GameObject::GetMonstersEpoch();
  entries_.clear();
  cellStart_.clear();
  columns_ = rows_ = 0;
  const std::vector<GameObjectPtr>& table = scene.TableRef(EGameObjectType::Monster);
  unsorted_ = table.size() <= kUnsortedUpTo;
  if (unsorted_) {
    // Monsters off every number line (not finite) are never in reach: the caller measures.
    for (size_t i = 0; i < table.size(); ++i)
      entries_.push_back({table[i].get(), static_cast<int>(i), table[i]->GetPosition()});
    return;
  }
  float x1 = 0, y1 = 0;
  bool first = true;
  for (const GameObjectPtr& m : table) {
    const engine::Vec2 p = m->GetPosition();
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    if (first) {
      x0_ = x1 = p.x;
      y0_ = y1 = p.y;
      first = false;
    }
    x0_ = std::min(x0_, p.x);
    x1 = std::max(x1, p.x);
    y0_ = std::min(y0_, p.y);
    y1 = std::max(y1, p.y);
  }
  // Cells grow where monsters stand far apart, so that the grid stays small.
  cell_ = std::max({kCell, (x1 - x0_) / 64, (y1 - y0_) / 64});
  columns_ = static_cast<int>((x1 - x0_) / cell_) + 1;
  rows_ = static_cast<int>((y1 - y0_) / cell_) + 1;
  const size_t cells = static_cast<size_t>(columns_) * static_cast<size_t>(rows_);
  std::vector<int>& cellOfMonster = cellOfMonster_;
  cellOfMonster.assign(table.size(), -1);
  cellStart_.assign(cells + 1, 0);
  for (size_t i = 0; i < table.size(); ++i) {
    const engine::Vec2 p = table[i]->GetPosition();
    int c = -1;
    if (std::isfinite(p.x) && std::isfinite(p.y)) {
      // The clamp keeps a monster on the far edge in the last column should the division round up.
      const int cx = std::min(columns_ - 1, static_cast<int>((p.x - x0_) / cell_));
      const int cy = std::min(rows_ - 1, static_cast<int>((p.y - y0_) / cell_));
      c = cy * columns_ + cx;
    } else {
      c = 0;  // never in reach; kept only so that nothing is lost
    }
    cellOfMonster[i] = c;
    // Counted one place further on, so that the running sum below turns counts into start offsets.
    // Cells with 2, 0 and 1 monsters give 0, 2, 0, 1 and then 0, 2, 2, 3: the third cell holds
    // entry 2 alone.
    ++cellStart_[static_cast<size_t>(c) + 1];
  }
  for (size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
  entries_.resize(table.size());
  std::vector<int>& fill = fill_;
  // A copy of the starts serves as each cell's next free place, leaving cellStart_ intact for the
  // queries. Filling in table order keeps that order within a cell.
  fill.assign(cellStart_.begin(), cellStart_.end() - 1);
  for (size_t i = 0; i < table.size(); ++i)
    entries_[static_cast<size_t>(fill[static_cast<size_t>(cellOfMonster[i])]++)] = {
        table[i].get(), static_cast<int>(i), table[i]->GetPosition()};
}

GameObject* Targeting::Choose(GameScene& scene, Tower& tower) {
  GameObject& self = tower.GetGameObject();
  const float reach = Reach(tower);
  const ObjMgr& mgr = ObjMgr::GetInstance();
  // Only a fort's check calls the game; the scene may shut down in it, and then nothing holds.
  if (GameObject* forced = mgr.FindObject(scene.GetSelectTargetId())) {
    if (forced != &self && InReach(self, reach, *forced) && IsAttackable(scene, *forced))
      return scene.IsShutDown() ? nullptr : forced;
    if (scene.IsShutDown()) return nullptr;
  }
  if (GameObject* current = mgr.FindObject(tower.GetAttackTargetId())) {
    // A building other than the fort is not held as the current target: once the player's choice
    // moves off it, the tower goes back to monsters.
    const bool kind = current->GetObjectType() == EGameObjectType::Monster || IsFort(*current);
    if (kind && InReach(self, reach, *current) && IsAttackable(scene, *current))
      return scene.IsShutDown() ? nullptr : current;
    if (scene.IsShutDown()) return nullptr;
  }
  GameObject* best = nullptr;
  // With unlimited reach the grid could rule nothing out, so the table is walked directly and no
  // distance is measured.
  if (std::isinf(reach)) {
    float bestLeft = 0;
    for (const GameObjectPtr& m : scene.TableRef(EGameObjectType::Monster)) {
      if (m->IsRemoved() || !IsAttackable(scene, *m)) continue;
      const float left = PathLeft(scene, *m);
      if (!best || left < bestLeft) {
        best = m.get();
        bestLeft = left;
      }
    }
  } else {
    // Only the monsters of the cells in reach; the least path left wins, ties the first in the
    // monster table, as the whole table's walk gives.
    const engine::Vec2 at = self.GetPosition();
    float bestLeft = 0;
    int bestOrder = 0;
    scene.GetSimulation().GetMonsterGrid().ForEachNear(
        scene, at, reach, [&](const MonsterGrid::Entry& e) {
          if (!InReachAt(at, reach, e.position)) return;
          GameObject& m = *e.monster;
          if (m.IsRemoved() || !IsAttackable(scene, m)) return;
          const float left = PathLeft(scene, m);
          // Cells are not visited in table order, so ties need the stored place: of two monsters
          // with 5.5 tiles left, at places 7 and 3, the one at 3 wins whichever comes first.
          if (!best || left < bestLeft || (left == bestLeft && e.order < bestOrder)) {
            best = &m;
            bestLeft = left;
            bestOrder = e.order;
          }
        });
  }
  if (best) return best;
  if (scene.GetLevelType() == static_cast<int>(ELevelType::Fort)) {
    GameObject* fort = mgr.FindObject(scene.GetFortId());
    // When the stored id leads to no fort, the first fort in the building table stands in.
    if (!fort || !IsFort(*fort)) {
      fort = nullptr;
      for (const GameObjectPtr& b : scene.TableRef(EGameObjectType::Building))
        if (IsFort(*b)) {
          fort = b.get();
          break;
        }
    }
    if (fort && InReach(self, reach, *fort) && IsAttackable(scene, *fort))
      return scene.IsShutDown() ? nullptr : fort;
  }
  return nullptr;
}

GameObjectPtr Targeting::ChooseTarget(GameScene& scene, Tower& tower) {
  GameObject* target = Choose(scene, tower);
  return target ? target->shared_from_this() : nullptr;
}

void Targeting::StepTower(GameScene& scene, const GameObjectPtr& towerObj, float bdt) {
  if (towerObj) StepTower(scene, *towerObj, bdt);
}

void Targeting::StepTower(GameScene& scene, GameObject& towerObj, float bdt) {
  Tower* tower = towerObj.GetTower();
  if (!tower) return;
  // Comes before the early returns, so buffs also run down on towers that are disabled or have no
  // bullet.
  BuffRules::Tick(towerObj, bdt);
  if (!tower->IsEnable() || tower->IsMoneyBox()) return;
  const Tower::CombatStats& stats = tower->GetCombatStats();
  if (!stats.bullet) return;
  float counter = tower->GetAttackCounter() - bdt;
  if (counter > kTimeEps) {
    tower->SetAttackCounter(counter);
    return;
  }
  GameObject* found = Choose(scene, *tower);
  if (scene.IsShutDown()) return;
  if (!found) {
    // Kept at 0 and not below, so waiting saves up no extra shots and the tower fires in the first
    // step that offers a target.
    tower->SetAttackCounter(0);
    return;
  }
  // The reference keeps the target alive through Tower_OnAttack, as its id and position are needed
  // around that call.
  const GameObjectPtr target = found->shared_from_this();
  tower->SetAttackTargetId(target->GetObjectId());
  const engine::Vec2 d = target->GetPosition() - towerObj.GetPosition();
  // In degrees: a target straight along positive y gives 90.
  tower->SetAngle(std::atan2(d.y, d.x) * 180.0f / 3.14159265358979f);
  NATIVE_CALLBACK(Tower_OnAttack, *tower);
  // The callback may have removed or disabled the tower; then no bullet leaves and the reload is
  // not restarted.
  if (scene.IsShutDown() || towerObj.IsRemoved() || !tower->IsEnable()) return;

  GameObjectPtr bulletObj = Bullet::ScriptCreate(tower->GetTowerType(), tower->GetLevel(),
                                                 tower->GetConfig(), stats.bullet, nullptr);
  Bullet* bullet = bulletObj->GetBullet();
  bullet->SetTargetId(target->GetObjectId());
  bullet->SetOwnerTowerId(towerObj.GetObjectId());
  bullet->SetDamage(tower->GetShotDamage());
  bullet->SetKnockBack(tower->GetKnockBack());
  bulletObj->SetFixPosition(towerObj.GetPosition());
  scene.AddObject(bulletObj);

  const float cd = stats.attackCd * BuffRules::Multiplier(towerObj, EBuffType::AttackCD);
  // A positive remainder within kTimeEps is added to the new reload, while an overshoot below 0 is
  // dropped: -0.005 with a cd of 1 starts at 1. kNever is so large that taking a step's time off a
  // float of that size changes nothing.
  tower->SetAttackCounter(cd > 0 ? std::max(0.0f, counter) + cd : kNever);
}

}  // namespace native
