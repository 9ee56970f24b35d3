#include "automation/Strategy.h"

#include <algorithm>

#include "native/ConfigTrees.h"
#include "native/GameObject.h"
#include "native/Level.h"
#include "native/Tower.h"

namespace automation {

namespace {

constexpr float kTile = 70;

// Road in range of a point, in pixels of road.
float Covered(const native::GameScene& scene, const SpendRules& rules, int towers, engine::Vec2 at,
              float range) {
  int n = 0;
  for (int p = 0; p < scene.GetWayPathCount(); ++p)
    if (const native::WayPath* path = scene.GetWayPath(p))
      for (const native::Tile& t : path->GetTiles())
        n += scene.GetPointByTilePos(t).Distance(at) <= range;
  if (rules.fort && towers >= rules.fortAfter && rules.fort->Distance(at) <= range + kTile / 2)
    n += 3;
  return static_cast<float>(n) * kTile;
}

}  // namespace

TowerFigures TowerFiguresOf(const std::string& type, int level) {
  TowerFigures f;
  auto tree = native::ConfigTrees::GetInstance().GetTowerTree();
  auto cfg = tree ? tree->GetChildByName(type) : nullptr;
  auto l = cfg && level >= 1 ? cfg->GetChildByIndex("Levels", level - 1) : nullptr;
  if (!l) return f;
  f.money = l->GetInt("Money");
  f.range = l->GetFloat("Range");
  const float cd = l->GetFloat("AttackCD");
  f.dps = cd > 0 ? l->GetFloat("Damage") / cd : 0;
  return f;
}

std::optional<SpendChoice> ChooseSpend(const native::GameScene& scene, const SpendRules& rules) {
  std::optional<SpendChoice> best;
  const int money = scene.GetMoney();
  const auto towers = scene.GetObjectTable(native::EGameObjectType::Tower);
  int standing = 0;
  for (const auto& o : towers)
    if (const native::Tower* t = o->GetTower(); t && !t->IsAnimal()) ++standing;
  auto consider = [&](SpendChoice c) {
    if (c.value > 0 && (!best || c.value > best->value)) best = std::move(c);
  };

  const engine::Size size = scene.GetMapSize();
  for (const std::string& type : rules.offered) {
    const TowerFigures f = TowerFiguresOf(type, 1);
    if (f.dps <= 0 || f.money <= 0 || f.money > money) continue;
    for (int y = 0; y < static_cast<int>(size.height); ++y)
      for (int x = 0; x < static_cast<int>(size.width); ++x) {
        const native::Tile tile{x, y};
        if (scene.GetPhyPropAt(tile) != 0) continue;
        if (std::find(rules.avoid.begin(), rules.avoid.end(), tile) != rules.avoid.end()) continue;
        const engine::Vec2 at = scene.GetPointByTilePos(tile);
        SpendChoice c;
        c.towerType = type;
        c.at = at;
        c.cost = f.money;
        c.value =
            f.dps * Covered(scene, rules, standing, at, f.range) / static_cast<float>(f.money);
        consider(std::move(c));
      }
  }
  for (const auto& o : towers) {
    const native::Tower* t = o->GetTower();
    if (!t || t->IsAnimal() || t->GetLevel() >= rules.topLevel) continue;
    const TowerFigures now = TowerFiguresOf(t->GetTowerType(), t->GetLevel()),
                       next = TowerFiguresOf(t->GetTowerType(), t->GetLevel() + 1);
    if (next.money <= 0 || next.money > money) continue;
    SpendChoice c;
    c.kind = SpendChoice::Kind::Upgrade;
    c.towerType = t->GetTowerType();
    c.at = o->GetPosition();
    c.towerId = o->GetObjectId();
    c.cost = next.money;
    c.value = (next.dps * Covered(scene, rules, standing, c.at, next.range) -
               now.dps * Covered(scene, rules, standing, c.at, now.range)) /
              static_cast<float>(next.money);
    consider(std::move(c));
  }
  return best;
}

}  // namespace automation
