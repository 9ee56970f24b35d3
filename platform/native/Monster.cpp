/*
 * Builds monsters from their configuration and moves them along a level path. Make looks up the
 * type, sets model, HP, speed and path index, and puts the monster on the path's first tile;
 * ScriptCreate adds the creation callback. The mover keeps its place as a step and a share of the
 * segment that follows. Walk carries both forward, while TakeUpPath works them out afresh from a
 * point. A monster put down elsewhere needs the latter first, since Walk heads for the tile after
 * the stored step wherever the monster stands.
 */
#include "native/Monster.h"

#include <algorithm>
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
    flyBoss_ = std::make_unique<FlyBossMove>(*this);
    flyBoss_->SetTotalMoveCount(extra_->GetInt("MoveCount"));
  }
  // Comes after the flying boss mover is made, so that the pointer handed over is the final one;
  // it is null for a monster without "MoveCount".
  SetParts(nullptr, nullptr, &move_, flyBoss_.get());
  if (config_) {
    // A "Damage" of 0 or less still costs one life, and negative "Money" pays nothing.
    homeDamage_ = std::max(1, config_->GetInt("Damage"));
    killMoney_ = std::max(0, config_->GetInt("Money"));
  }
}

ConfigNodePtr Monster::GetMonsterConfigTree() {
  return ConfigTrees::GetInstance().GetMonsterTree();
}

std::shared_ptr<Monster> Monster::Make(ConfigNodePtr extraConfig, const std::string& typeName,
                                       int pathIndex) {
  ConfigNodePtr cfg = GetMonsterConfigTree()->GetChildByName(typeName);
  if (!cfg) {
    engine::Log("Monster::ScriptCreate: no monster type \"%s\"", typeName.c_str());
    return nullptr;
  }
  // extraConfig is moved from here and must not be read further down; cfg is copied because the
  // lines below still use it.
  auto monster = std::make_shared<Monster>(typeName, cfg, std::move(extraConfig));
  monster->SetModel(MakeObjectModel(cfg->GetString("Anim"), cfg->GetString("AnimName"), true));
  monster->SetHP(cfg->GetDouble("HP"));
  monster->SetMaxHP(cfg->GetDouble("HP"));
  monster->SetSpeed(cfg->GetFloat("Speed"));
  if (cfg->GetArrayCount("Collide") >= 2)
    monster->SetCollideSize(
        {cfg->GetFloatFromArray("Collide", 0), cfg->GetFloatFromArray("Collide", 1)});
  monster->GetMove()->SetWayPathIndex(pathIndex);
  // Without a scene or a usable path the monster is still returned, with its position left unset
  // here.
  if (std::shared_ptr<GameScene> scene = GsMgr::GetGameScene()) {
    const WayPath* path = scene->GetWayPath(pathIndex);
    if (path && path->GetTileCount() > 0)
      monster->SetFixPosition(scene->GetPointByTilePos(*path->GetTile(0)));
    else
      engine::Log("Monster::ScriptCreate: the level has no path %d", pathIndex);
  }
  return monster;
}

std::shared_ptr<Monster> Monster::ScriptCreate(ConfigNodePtr extraConfig,
                                               const std::string& typeName, int pathIndex) {
  std::shared_ptr<Monster> monster = Make(std::move(extraConfig), typeName, pathIndex);
  // Runs on a finished monster: model, HP, speed and any start position are already set.
  if (monster) NATIVE_CALLBACK(Monster_OnCreate, monster);
  return monster;
}

void Monster::UpdateCurrentStep() {
  std::shared_ptr<GameScene> scene = GsMgr::GetGameScene();
  const WayPath* path = scene ? scene->GetWayPath(move_.GetWayPathIndex()) : nullptr;
  // With no scene or path to measure against, the old step and progress stay.
  if (!path || path->GetTileCount() == 0) return;
  move_.TakeUpPath(*scene, *path, GetFixPosition());
}

// ---------------------------------------------------------------------------------------------
// Walking

bool MonsterMove::Walk(GameObject& monster, const GameScene& scene, const WayPath& path,
                       float distance) {
  const std::vector<Tile>& tiles = path.GetTiles();
  const int count = static_cast<int>(tiles.size());
  if (count == 0) return false;
  // SetCurrentStep takes any number, and the path may be shorter than the one walked before, so
  // the step is brought into range before it is used as an index.
  step_ = std::clamp(step_, 0, count - 1);
  if (step_ >= count - 1) {
    progress_ = 0;
    return true;
  }
  const std::vector<engine::Vec2>& points = path.GetPoints();
  // The path's own points are used only when there is one per tile; otherwise each centre is asked
  // of the scene.
  const bool known = points.size() == tiles.size();
  auto pointAt = [&](int i) {
    return known ? points[static_cast<size_t>(i)]
                 : scene.GetPointByTilePos(tiles[static_cast<size_t>(i)]);
  };
  engine::Vec2 pos = monster.GetFixPosition();
  engine::Vec2 next = pointAt(step_ + 1);
  while (distance > 0) {
    const float d = pos.Distance(next);
    // One call can pass several tiles. With 50 pixels to go and the next tile 30 away, the step
    // rises and 20 pixels are spent on the following segment. In the else branch d is above a
    // positive distance, so the division never meets 0.
    if (d <= distance) {
      pos = next;
      distance -= d;
      ++step_;
      progress_ = 0;
      if (step_ >= count - 1) {
        monster.SetFixPosition(pos);
        return true;
      }
      next = pointAt(step_ + 1);
    } else {
      pos = pos + (next - pos) * (distance / d);
      distance = 0;
    }
  }
  const engine::Vec2 from = pointAt(step_);
  const float seg = from.Distance(next);
  // Measured by what is left to the next tile: 16 of 64 pixels left gives 0.75. A monster standing
  // off the path, farther from the next tile than the segment is long, gets 0.
  progress_ = seg > 0 ? std::clamp(1.0f - pos.Distance(next) / seg, 0.0f, 1.0f) : 0.0f;
  monster.SetFixPosition(pos);
  return false;
}

void MonsterMove::TakeUpPath(const GameScene& scene, const WayPath& path, engine::Vec2 at) {
  const std::vector<Tile>& tiles = path.GetTiles();
  const int count = static_cast<int>(tiles.size());
  if (count == 0) return;
  // A single tile makes no segment to measure.
  if (count == 1) {
    step_ = 0;
    progress_ = 0;
    return;
  }
  const std::vector<engine::Vec2>& points = path.GetPoints();
  const bool known = points.size() == tiles.size();
  auto pointAt = [&](int i) {
    return known ? points[static_cast<size_t>(i)]
                 : scene.GetPointByTilePos(tiles[static_cast<size_t>(i)]);
  };
  // The squared distance to segment i and the point's place along it.
  auto toSegment = [&](int i, float& t) {
    const engine::Vec2 a = pointAt(i);
    const engine::Vec2 ab = pointAt(i + 1) - a;
    const float len2 = ab.x * ab.x + ab.y * ab.y;
    t = 0;
    // Projects the point on the segment and keeps it between the ends. From (0,0) to (10,0), the
    // point (4,3) gives t = 40 / 100 = 0.4 and a squared distance of 9. A segment of no length
    // keeps t at 0.
    if (len2 > 0) t = std::clamp(((at.x - a.x) * ab.x + (at.y - a.y) * ab.y) / len2, 0.0f, 1.0f);
    const engine::Vec2 off = at - (a + ab * t);
    return off.x * off.x + off.y * off.y;
  };
  // A first bound from the segments around the one the monster walks: the nearest segment is
  // no farther. Segments whose box lies well beyond it (the margin covers rounding) are passed
  // by, since no point of a segment is nearer than its box; the rest are weighed in path order,
  // so the first of the nearest still wins.
  float bound = std::numeric_limits<float>::infinity();
  // If the stored step lies outside this path the loop may not run; the bound then stays infinite
  // and no box is passed by.
  for (int i = std::max(0, step_ - 1); i <= std::min(count - 2, step_ + 1); ++i) {
    float t = 0;
    bound = std::min(bound, toSegment(i, t));
  }
  int best = 0;
  float bestT = 0;
  float bestDist = std::numeric_limits<float>::max();
  float bestSquare = std::numeric_limits<float>::infinity();
  const float reach = std::sqrt(bound * 1.001f + 1e-3f);
  const std::vector<WayPath::Box>& boxes = path.GetSegmentBoxes();
  // There is one box fewer than tiles. When the counts disagree, every segment is weighed.
  const bool boxed = known && boxes.size() + 1 == tiles.size();
  const float x0 = at.x - reach, x1 = at.x + reach, y0 = at.y - reach, y1 = at.y + reach;
  for (int i = 0; i + 1 < count; ++i) {
    if (boxed) {
      const WayPath::Box& box = boxes[static_cast<size_t>(i)];
      if (x1 < box.minX || x0 > box.maxX || y1 < box.minY || y0 > box.maxY) continue;
    }
    float t = 0;
    const float square = toSegment(i, t);
    // The square root rises with its argument: a larger square is never a shorter distance.
    if (!(square < bestSquare)) continue;
    const float d = std::sqrt(square);
    // Two different squares can round to the same root; the earlier segment then stays the choice.
    if (d < bestDist) {
      bestDist = d;
      bestSquare = square;
      best = i;
      bestT = t;
    }
  }
  // Standing at a segment's end is standing at the start of the next one.
  if (bestT >= 1.0f) {
    // On the last segment this gives the last tile's index, which Walk reports as arrived.
    best = std::min(best + 1, count - 1);
    bestT = 0;
  }
  step_ = best;
  progress_ = bestT;
}

}  // namespace native
