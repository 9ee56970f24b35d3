/*
 * Estimates, without running a battle, how much damage a level's towers could deal against the hit
 * points its waves bring. EstimateLevel fills an Estimator with the path points, the spots and the
 * level's own towers. Before each wave Spend then buys from the running money, and the placed
 * towers are weighed against the wave's entries. Money and towers carry over, so the kills of one
 * wave pay for purchases before the next. The fort's figures come last because they use the towers
 * standing after the final wave.
 */
#include "Balance.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/TmxData.h"

namespace contenttest {
namespace {

struct Spot {
  engine::Vec2 centre;
  bool free = true;
};

// spot is an index into Estimator::spots, so that vector may grow but must not be reordered or
// shortened once towers are placed.
struct Placed {
  size_t spot = 0;
  std::string type;
  int level = 1;
  bool fixed = false;  // the hero and the level's own towers are not upgraded
};

struct TowerLevel {
  int money = 0;
  double range = 0, dps = 0;
};

// An aggregate filled by position in EstimateLevel, so a field added or moved here changes that
// initialiser too. It keeps a reference to the level, which must outlive it.
struct Estimator {
  const native::LevelData& level;
  native::ConfigNodePtr towers, monsters, buildings;
  std::vector<engine::Vec2> path;
  std::vector<Spot> spots;
  std::vector<Placed> placed;
  double tile = 70;

  // The stats of `type` at `lv` (1-based); money 0 and dps 0 when unknown.
  TowerLevel Stats(const std::string& type, int lv) const {
    TowerLevel t;
    native::ConfigNodePtr cfg = towers->GetChildByName(type);
    if (!cfg) return t;
    native::ConfigNodePtr l = cfg->GetChildByIndex("Levels", lv - 1);
    if (!l) return t;
    t.money = l->GetInt("Money");
    t.range = l->GetFloat("Range");
    const double cd = l->GetFloat("AttackCD");
    // A cooldown of zero or less gives no damage instead of a division by zero. Damage 30 every
    // 0.6 s gives 50, and a bullet with splash raises that to 75.
    t.dps = cd > 0 ? l->GetFloat("Damage") / cd : 0;
    native::ConfigNodePtr bullet = l->GetChildByName("Bullet");
    if (bullet && bullet->GetFloat("Splash") > 0) t.dps *= 1.5;
    return t;
  }
  int Levels(const std::string& type) const {
    native::ConfigNodePtr cfg = towers->GetChildByName(type);
    return cfg ? cfg->GetArrayCount("Levels") : 0;
  }
  // Length of path in range of a point, in pixels.
  double Covered(engine::Vec2 at, double range) const {
    // Counts path tiles whose centre is in range, each as a whole tile: five tiles of 70 pixels
    // give 350, with no measuring of partly covered tiles.
    int n = 0;
    for (const engine::Vec2& p : path) n += at.Distance(p) <= range;
    return n * tile;
  }
  double Value(const Placed& p) const {
    const TowerLevel s = Stats(p.type, p.level);
    return s.dps * Covered(spots[p.spot].centre, s.range);
  }

  // Buys one thing per round, the one with the most gain per coin, and searches again because the
  // purchase changes what is free and affordable. Offers costing nothing are skipped, so money
  // falls each round and the loop ends.
  void Spend(int& money, const std::vector<std::string>& offered) {
    while (true) {
      double best = 0;
      int bestCost = 0;
      Placed bestBuild;
      int bestUpgrade = -1;
      for (const std::string& type : offered) {
        const TowerLevel s = Stats(type, 1);
        if (s.dps <= 0 || s.money <= 0 || s.money > money) continue;
        for (size_t i = 0; i < spots.size(); ++i) {
          if (!spots[i].free) continue;
          // 50 damage per second over 350 pixels for 100 coins scores 175. Ties keep the earlier
          // find, so a build wins over an equally good upgrade.
          const double v = s.dps * Covered(spots[i].centre, s.range) / s.money;
          if (v > best) {
            best = v;
            bestCost = s.money;
            bestBuild = {i, type, 1, false};
            bestUpgrade = -1;
          }
        }
      }
      for (size_t i = 0; i < placed.size(); ++i) {
        const Placed& p = placed[i];
        if (p.fixed || p.level >= std::min(3, Levels(p.type))) continue;
        const TowerLevel next = Stats(p.type, p.level + 1);
        if (next.money <= 0 || next.money > money) continue;
        Placed up = p;
        up.level++;
        // Only the added value counts: going from 14000 to 21000 for 140 coins scores 50.
        const double v = (Value(up) - Value(p)) / next.money;
        if (v > best) {
          best = v;
          bestCost = next.money;
          bestUpgrade = static_cast<int>(i);
        }
      }
      if (best <= 0) return;
      money -= bestCost;
      if (bestUpgrade >= 0) {
        placed[static_cast<size_t>(bestUpgrade)].level++;
      } else {
        spots[bestBuild.spot].free = false;
        placed.push_back(bestBuild);
      }
    }
  }
};

}  // namespace

LevelEstimate EstimateLevel(const native::LevelData& level, const native::ConfigNodePtr& towers,
                            const native::ConfigNodePtr& monsters,
                            const native::ConfigNodePtr& buildings) {
  LevelEstimate out;
  out.levelId = level.levelId;
  const native::ConfigNodePtr data = level.data;
  out.type = data->HasKey("Type") ? data->GetInt("Type") : 1;
  out.startMoney = data->GetInt("Money");
  Estimator e{level, towers, monsters, buildings,
              {},    {},     {},       static_cast<double>(level.map.tileWidth)};
  // Without a path the caller gets the id, type and starting money, but no waves.
  if (level.paths.empty()) return out;
  for (const native::Tile& t : level.paths[0].GetTiles())
    e.path.push_back(engine::TileToPoint(level.map, t.x, t.y));
  const engine::TmxLayer* phy = level.map.Layer("phy");
  for (int y = 0; y < level.map.height; ++y)
    for (int x = 0; x < level.map.width; ++x)
      if (phy && phy->GidAt(x, y) == 0)
        e.spots.push_back({engine::TileToPoint(level.map, x, y), true});

  // The level's own towers and the hero (the first hero type stands in for the one in use).
  for (const native::LevelObject& o : level.objects) {
    if (o.kind != native::LevelObjectKind::Tower) continue;
    auto type = o.source->properties.find("Type");
    std::string t = type == o.source->properties.end() ? "" : type->second;
    if (t == "Hero") t = "Bear1";
    // The spot goes in first, already taken, because the tower's index is the last position of the
    // grown list.
    e.spots.push_back({native::ObjectCentre(*o.source), false});
    e.placed.push_back({e.spots.size() - 1, t, 1, true});
  }
  std::vector<std::string> offered;
  for (int i = 0; i < data->GetArrayCount("Towers"); ++i) {
    const std::string t = data->GetStringFromArray("Towers", i);
    if (t != "Random" && t != "MoneyBox") offered.push_back(t);
  }

  const double pathPixels = std::max<double>(1, e.path.size() - 1) * e.tile;
  int money = out.startMoney, life = 5;
  const double firstDelay = data->GetFloat("FirstDelay"), roundDelay = data->GetFloat("RoundDelay");
  out.worstCaseTime = out.expectedTime = firstDelay;
  native::ConfigNodePtr waves = data->GetChildByName("Monsters");
  const int waveCount = waves ? waves->GetChildCount() : 0;
  for (int w = 0; w < waveCount; ++w) {
    e.Spend(money, offered);
    WaveEstimate we;
    we.wave = w + 1;
    we.moneyBefore = money;
    we.towers = static_cast<int>(e.placed.size());
    native::ConfigNodePtr wave = waves->GetChildByIndex(w);
    // 1e9 stands for no walker yet; a wave that keeps it adds no walking time below.
    double spawn = 0, slowest = 1e9;
    for (int i = 0; wave && i < wave->GetChildCount(); ++i) {
      native::ConfigNodePtr entry = wave->GetChildByIndex(i);
      const std::string type = entry->GetString("Type");
      native::ConfigNodePtr m = monsters->GetChildByName(type);
      if (!m || entry->GetInt("MoveCount") > 0) continue;  // a flying boss does not walk the path
      const int n = std::max(1, entry->GetInt("Count"));
      const double interval = std::max(0.1, static_cast<double>(entry->GetFloat("Interval")));
      const double hp = entry->GetFloat("HP") > 0 ? entry->GetFloat("HP") : m->GetFloat("HP");
      const double speed = std::max(1.0f, m->GetFloat("Speed"));
      spawn += (n - 1) * interval;
      slowest = std::min(slowest, speed);
      double capacity = 0, perMonster = 0;
      for (const Placed& p : e.placed) {
        const TowerLevel s = e.Stats(p.type, p.level);
        const double inRange = e.Covered(e.spots[p.spot].centre, s.range) / speed;
        // A tower fires no longer than from the first monster's arrival to the last one's exit,
        // nor longer than their separate stays together. Ten monsters in range for 5 s each give
        // 12.2 s at 0.8 s apart, but 50 s, not 95, at 10 s apart.
        const double busy = std::min((n - 1) * interval + inRange, n * inRange);
        capacity += s.dps * busy;
        perMonster += s.dps * inRange;
      }
      capacity *= kEfficiency;
      perMonster *= kEfficiency;
      double share = std::min(1.0, capacity / (n * hp));
      // If the towers together cannot bring down one monster during its walk, none falls, however
      // large the damage spread over the group is.
      if (perMonster < hp) share = 0;
      // With capacity 6000 against ten monsters of 800 HP the share is 0.75, and the 2.5 survivors
      // round to 3.
      const int leaked = static_cast<int>(std::lround(n * (1 - share)));
      we.needed += n * hp;
      if (type == "BossRastok") we.boss += n * hp;
      we.capacity += capacity;
      we.leaks += leaked * std::max(1, m->GetInt("Damage"));
      money += static_cast<int>(share * n * m->GetInt("Money"));
      out.totalHp += n * hp;
    }
    out.pressure = std::max(out.pressure, we.capacity > 0 ? we.needed / we.capacity : 1e9);
    out.leaks += we.leaks;
    life -= we.leaks;
    const double walk = slowest < 1e9 ? pathPixels / slowest : 0;
    out.worstCaseTime += spawn + walk;
    out.expectedTime += spawn + 0.6 * walk;
    if (w + 1 < waveCount) {
      out.worstCaseTime += roundDelay;
      out.expectedTime += roundDelay;
    }
    out.waves.push_back(we);
  }

  if (out.type == 3) {
    // The fort: the towers in range of it fire at it while no monster is near, about half the
    // time; one loop lasts the spawning, half a walk of the path and the pause of every wave.
    for (const native::LevelObject& o : level.objects) {
      if (o.kind != native::LevelObjectKind::Building) continue;
      auto type = o.source->properties.find("Type");
      if (type == o.source->properties.end() || type->second != "Fort") continue;
      const engine::Vec2 c = native::ObjectCentre(*o.source);
      double dps = 0;
      for (const Placed& p : e.placed) {
        const TowerLevel s = e.Stats(p.type, p.level);
        // The distance is taken to the fort's centre, so the reach is stretched by 0.7 of a tile:
        // range 150 reaches 199 pixels on 70-pixel tiles.
        if (e.spots[p.spot].centre.Distance(c) <= s.range + e.tile * 0.7) dps += s.dps;
      }
      const double hp = data->GetInt("FortHP") > 0
                            ? data->GetInt("FortHP")
                            : buildings->GetChildByName("Fort")->GetInt("HP");
      // 7000 HP against 100 damage per second takes 200 s, as 0.7 and 0.5 leave 35 of it.
      out.fortSeconds = dps > 0 ? hp / (dps * kEfficiency * 0.5) : 1e9;
    }
    out.loopSeconds = out.worstCaseTime - firstDelay;
  }
  return out;
}

}  // namespace contenttest
