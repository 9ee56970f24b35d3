/*
 * Turns the JSON text and the map text of a level into one LevelData, or into a log line and
 * nothing. LoadLevel reads the two files and hands their texts to ParseLevel, which checks the
 * layer and the object group and then sorts the map objects into paths, maker points and placed
 * objects. Path corners go through WalkTo, which fills in the tiles between them and draws on one
 * tile budget shared by all paths. CheckWaves has to run last, because a wave entry names its path
 * by index and the paths must be complete by then.
 */
#include "native/Level.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace native {

// Points and boxes are replaced together, so box i belongs to points i and i + 1. N points give N
// - 1 boxes, and none or one point gives no box. The loop tests i + 1 < size because size - 1
// would wrap round for an empty list. The points (0, 5) and (10, -5) give the box x 0..10, y
// -5..5.
void WayPath::SetPoints(std::vector<engine::Vec2> points) {
  points_ = std::move(points);
  boxes_.clear();
  for (size_t i = 0; i + 1 < points_.size(); ++i) {
    const engine::Vec2 a = points_[i], b = points_[i + 1];
    boxes_.push_back(
        {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)});
  }
}

std::optional<Tile> WayPath::GetTile(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= tiles_.size()) return std::nullopt;
  return tiles_[static_cast<size_t>(index)];
}

std::string LevelDataFileName(int levelId) {
  return "Level/Level" + std::to_string(levelId) + ".json";
}

std::string LevelMapFileName(int levelId) {
  return "Level/Level" + std::to_string(levelId) + ".tmx";
}

// An object at (100, 200) that is 40 wide and 60 high gives (120, 170).
engine::Vec2 ObjectCentre(const engine::TmxObject& o) {
  return {o.x + o.width / 2, o.y - o.height / 2};
}

namespace {

// "Path" followed by 1 or 2 digits gives the path index, else -1.
int PathIndex(const std::string& name) {
  // The length limit keeps the number at two digits at most, so "Path100" is no path. "Path7" and
  // "Path07" both give index 7.
  if (name.size() < 5 || name.size() > 6 || name.compare(0, 4, "Path") != 0) return -1;
  int v = 0;
  auto [p, ec] = std::from_chars(name.data() + 4, name.data() + name.size(), v);
  // The whole rest of the name must be the number: "Path1a" stops before the end, and "Path-1"
  // parses but is negative.
  if (ec != std::errc() || p != name.data() + name.size() || v < 0) return -1;
  return v < kMaxPaths ? v : -1;
}

// The match is exact, capitals included. ParseLevel logs an object of another type and leaves it
// out, without refusing the level.
std::optional<LevelObjectKind> KindOf(const std::string& type) {
  if (type == "Home") return LevelObjectKind::Home;
  if (type == "Born") return LevelObjectKind::Born;
  if (type == "Tower") return LevelObjectKind::Tower;
  if (type == "Building") return LevelObjectKind::Building;
  if (type == "Fruit") return LevelObjectKind::Fruit;
  if (type == "Object") return LevelObjectKind::Object;
  if (type == "MakerPoint") return LevelObjectKind::MakerPoint;
  return std::nullopt;
}

// Parses "x,y;x,y;..." into tiles; broken entries are logged and skipped.
std::vector<Tile> ParseTileList(const std::string& text, const std::string& name) {
  std::vector<Tile> out;
  size_t start = 0;
  // The bound includes text.size(), so a closing ';' or an empty text leads to one last empty
  // entry, which is skipped without a log line. For "1,2;3,4;" start takes the values 0, 4 and 8,
  // and 9 ends the loop.
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::string_view entry(text.data() + start, end - start);
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
    if (!entry.empty()) {
      const size_t comma = entry.find(',');
      Tile t;
      bool ok = comma != std::string_view::npos;
      if (ok) {
        // Both numbers must fill their side of the comma completely. Since from_chars skips no
        // blanks, "3, 4" is refused although blanks around the whole entry were trimmed. Negative
        // numbers pass here; ParseLevel drops tiles off the map.
        auto a = std::from_chars(entry.data(), entry.data() + comma, t.x);
        auto b = std::from_chars(entry.data() + comma + 1, entry.data() + entry.size(), t.y);
        ok = a.ec == std::errc() && a.ptr == entry.data() + comma && b.ec == std::errc() &&
             b.ptr == entry.data() + entry.size();
      }
      if (ok)
        out.push_back(t);
      else
        engine::Log("Level %s: bad path tile \"%.*s\" skipped", name.c_str(),
                    static_cast<int>(entry.size()), entry.data());
    }
    start = end + 1;
  }
  return out;
}

// Appends the tiles from the last tile of `path` to `to`, one step at a time (never diagonal).
bool WalkTo(std::vector<Tile>& path, Tile to, size_t& budget) {
  // The first corner has nothing to be joined to and costs one tile of the budget.
  if (path.empty()) {
    if (budget == 0) return false;
    --budget;
    path.push_back(to);
    return true;
  }
  const Tile from = path.back();
  // The differences are taken in 64 bits because the distance between two int coordinates may not
  // fit an int.
  const int64_t dx = std::llabs(int64_t{to.x} - from.x), dy = std::llabs(int64_t{to.y} - from.y);
  // The cost is known beforehand, as each step covers one tile along one axis. Testing it first
  // leaves path and budget untouched on failure, and it also keeps dx and dy small enough for the
  // products in the loop.
  if (static_cast<uint64_t>(dx + dy) > budget) return false;
  budget -= static_cast<size_t>(dx + dy);
  const int sx = to.x > from.x ? 1 : -1, sy = to.y > from.y ? 1 : -1;
  Tile cur = from;
  int64_t mx = 0, my = 0;
  // A tie steps along x. From (0, 0) to (3, 1), dx is 3 and dy is 1: 1 <= 3 steps x, 3 <= 3 steps
  // x, 5 <= 3 fails and steps y, then y is used up and x follows. The tiles added are (1, 0), (2,
  // 0), (2, 1) and (3, 1); the starting tile is not repeated.
  while (mx < dx || my < dy) {
    // Step along the axis that lags behind the straight line.
    const bool stepX = my >= dy || (mx < dx && (2 * mx + 1) * dy <= (2 * my + 1) * dx);
    if (stepX) {
      cur.x += sx;
      ++mx;
    } else {
      cur.y += sy;
      ++my;
    }
    path.push_back(cur);
  }
  return true;
}

using Json = ConfigNode::Json;

// The number under `key` of `obj` lies in [lo, hi] (an absent key takes the reader's default).
// A value of another type, or outside the range, is logged against `where`.
bool NumberIn(const Json& obj, const char* key, double lo, double hi, const std::string& name,
              const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) return true;
  if (!it->is_number()) {
    engine::Log("Level %s: %s%s is not a number; the level is refused", name.c_str(), where.c_str(),
                key);
    return false;
  }
  const double v = it->get<double>();
  // Both ends of the range are allowed. The negated form also refuses a NaN, for which each
  // comparison is false.
  if (!(v >= lo && v <= hi)) {
    engine::Log("Level %s: %s%s %g is outside %g..%g; the level is refused", name.c_str(),
                where.c_str(), key, v, lo, hi);
    return false;
  }
  return true;
}

// The waves can make a battle that ends: at least one wave, every wave a list of monster
// entries, every entry a named monster type with at least one monster, and every number of the
// timing and of the monsters in its sane range.
bool CheckWaves(const Json& data, const std::string& name, const std::vector<WayPath>& paths) {
  // The && chain stops at the first bad number, so one refusal gives one log line.
  bool ok = NumberIn(data, "FirstDelay", 0, kMaxWaveSeconds, name, "") &&
            NumberIn(data, "RoundDelay", 0, kMaxWaveSeconds, name, "") &&
            NumberIn(data, "RoundTime", 0, kMaxWaveSeconds, name, "") &&
            NumberIn(data, "Type", 1, 3, name, "") && NumberIn(data, "Loop", 0, 1, name, "");
  if (!ok) return false;
  auto monsters = data.find("Monsters");
  if (monsters == data.end() || !monsters->is_array() || monsters->empty()) {
    engine::Log("Level %s: no waves (\"Monsters\" is %s); the level is refused", name.c_str(),
                monsters == data.end() ? "absent" : "no list of waves");
    return false;
  }
  if (monsters->size() > kMaxWaves) {
    engine::Log("Level %s: %zu waves, more than %zu; the level is refused", name.c_str(),
                monsters->size(), kMaxWaves);
    return false;
  }
  // Sums the "Count" of the entries over all waves. With the limits checked below it reaches at
  // most 500 * 100 * 1000 = 50,000,000 before it is compared with the level's limit after the
  // loop.
  int64_t total = 0;
  for (size_t w = 0; w < monsters->size(); ++w) {
    const Json& wave = (*monsters)[w];
    const std::string waveWhere = "wave " + std::to_string(w + 1);
    if (!wave.is_array() || wave.empty() || wave.size() > kMaxWaveEntries) {
      engine::Log("Level %s: %s is not a list of 1 to %zu monster entries; the level is refused",
                  name.c_str(), waveWhere.c_str(), kMaxWaveEntries);
      return false;
    }
    for (size_t i = 0; i < wave.size(); ++i) {
      const Json& e = wave[i];
      // Waves, entries and skill rows are numbered from 1 in log lines, as in "wave 1 entry 2:
      // Count".
      const std::string where = waveWhere + " entry " + std::to_string(i + 1) + ": ";
      // The lookup is made only on an object, and the test below asks is_object first, so type is
      // read only when it was found.
      auto type = e.is_object() ? e.find("Type") : e.end();
      if (!e.is_object() || type == e.end() || !type->is_string() ||
          type->get_ref<const std::string&>().empty()) {
        engine::Log("Level %s: %snames no monster type; the level is refused", name.c_str(),
                    where.c_str());
        return false;
      }
      ok = NumberIn(e, "Count", 1, kMaxEntryCount, name, where) &&
           NumberIn(e, "Interval", 0, kMaxWaveSeconds, name, where) &&
           NumberIn(e, "Delay", 0, kMaxWaveSeconds, name, where) &&
           NumberIn(e, "HP", 0, kMaxMonsterHP, name, where) &&
           NumberIn(e, "Path", 0, kMaxPaths - 1, name, where) &&
           NumberIn(e, "MoveCount", 0, kMaxMoveCount, name, where);
      if (!ok) return false;
      const auto path = e.find("Path");
      if (path != e.end()) {
        // NumberIn has already held the value to 0..kMaxPaths - 1, so a negative number cannot
        // turn into a huge index here.
        const size_t index = path->get<size_t>();
        // The tile count matters as well as the size: a map with only "Path0" and "Path2" has
        // three slots, and slot 1 is empty.
        if (index >= paths.size() || paths[index].GetTileCount() == 0) {
          engine::Log("Level %s: %sPath %zu is not a path of the map; the level is refused",
                      name.c_str(), where.c_str(), index);
          return false;
        }
      }
      auto count = e.find("Count");
      // An entry without "Count" stands for one monster. This must stay above the "Skill" lookup,
      // whose continue would otherwise leave entries without skills out of the total.
      total += count == e.end() ? 1 : count->get<int64_t>();
      auto skills = e.find("Skill");
      if (skills == e.end()) continue;
      if (!skills->is_array() || skills->size() > kMaxWaveEntries) {
        engine::Log("Level %s: %sSkill is not a list of skill rows; the level is refused",
                    name.c_str(), where.c_str());
        return false;
      }
      for (size_t k = 0; k < skills->size(); ++k) {
        const Json& row = (*skills)[k];
        const std::string rowWhere = where + "skill row " + std::to_string(k + 1) + ": ";
        if (!row.is_object()) {
          engine::Log("Level %s: %sis not an object; the level is refused", name.c_str(),
                      rowWhere.c_str());
          return false;
        }
        // Unlike the delays and intervals above, "MonsterTime" has a lower bound above zero, so 0
        // is refused when it is given.
        ok = NumberIn(row, "MonsterTime", kMinSpawnSeconds, kMaxWaveSeconds, name, rowWhere) &&
             NumberIn(row, "MonsterCount", 1, kMaxEntryCount, name, rowWhere) &&
             NumberIn(row, "HP", 0, kMaxMonsterHP, name, rowWhere) &&
             NumberIn(row, "Speed", 0, kMaxMonsterSpeed, name, rowWhere);
        if (!ok) return false;
      }
    }
  }
  if (total > kMaxLevelMonsters) {
    engine::Log("Level %s: %lld monsters, more than %lld; the level is refused", name.c_str(),
                static_cast<long long>(total), static_cast<long long>(kMaxLevelMonsters));
    return false;
  }
  return true;
}

}  // namespace

std::optional<LevelData> ParseLevel(std::string_view json, std::string_view tmx,
                                    const std::string& name) {
  LevelData level;
  level.data = ConfigNode::FromText(json, name + ".json");
  if (!level.data || !level.data->IsObject()) {
    engine::Log("Level %s: the level data is broken or not an object", name.c_str());
    return std::nullopt;
  }
  auto map = engine::ParseTmx(tmx, name + ".tmx");
  if (!map) {
    engine::Log("Level %s: the map cannot be read", name.c_str());
    return std::nullopt;
  }
  // The map has to be in place before the layer and the object group are looked up in it.
  level.map = std::move(*map);
  const engine::TmxLayer* phy = level.map.Layer("phy");
  if (!phy || phy->width != level.map.width || phy->height != level.map.height) {
    engine::Log("Level %s: the map has no layer \"phy\" of its own size", name.c_str());
    return std::nullopt;
  }
  const engine::TmxObjectGroup* group = level.map.ObjectGroup("Objects");
  if (!group) {
    engine::Log("Level %s: the map has no object group \"Objects\"", name.c_str());
    return std::nullopt;
  }

  // What is left for all paths together. WalkTo lowers it, so a long path leaves less for the
  // later ones.
  size_t budget = kMaxPathTiles;
  bool haveHome = false;
  for (const engine::TmxObject& o : group->objects) {
    // The name is tested before the type, so an object named like a path is taken as one whatever
    // its type says.
    const int pathIndex = PathIndex(o.name);
    if (pathIndex >= 0) {
      // Paths may come in any order. "Path3" met first makes four slots, and 0 to 2 stay empty
      // until their own objects turn up.
      if (level.paths.size() <= static_cast<size_t>(pathIndex)) level.paths.resize(pathIndex + 1);
      // Only a path that has tiles blocks a later one of the same index; one that came out empty
      // is replaced.
      if (level.paths[pathIndex].GetTileCount() > 0) {
        engine::Log("Level %s: second %s ignored", name.c_str(), o.name.c_str());
        continue;
      }
      std::vector<Tile> corners;
      auto tilesProp = o.properties.find("Tiles");
      // The "Tiles" property wins over a polyline on the same object, even when none of its
      // entries can be read.
      if (tilesProp != o.properties.end()) {
        corners = ParseTileList(tilesProp->second, name);
      } else {
        for (const engine::Vec2& p : o.polyline) {
          Tile t;
          // Polyline points are relative to their object, so its position is added before the tile
          // is looked up.
          if (engine::PointToTile(level.map, {o.x + p.x, o.y + p.y}, t.x, t.y))
            corners.push_back(t);
          else
            engine::Log("Level %s: %s has a point off the map, skipped", name.c_str(),
                        o.name.c_str());
        }
      }
      std::vector<Tile> tiles;
      for (const Tile& t : corners) {
        // Checked for corners of either source. WalkTo stays within the rectangle between two
        // corners, so the tiles it fills in are on the map too.
        if (t.x < 0 || t.y < 0 || t.x >= level.map.width || t.y >= level.map.height) {
          engine::Log("Level %s: %s has tile (%d, %d) off the map, skipped", name.c_str(),
                      o.name.c_str(), t.x, t.y);
          continue;
        }
        if (!tiles.empty() && tiles.back() == t) continue;
        // Running out of budget refuses the whole level, as a path cut short would end before its
        // last corner.
        if (!WalkTo(tiles, t, budget)) {
          engine::Log("Level %s: the paths are longer than %zu tiles", name.c_str(), kMaxPathTiles);
          return std::nullopt;
        }
      }
      level.paths[pathIndex] = WayPath(std::move(tiles));
      continue;
    }
    auto kind = KindOf(o.type);
    if (!kind) {
      engine::Log("Level %s: object \"%s\" of unknown type \"%s\" ignored", name.c_str(),
                  o.name.c_str(), o.type.c_str());
      continue;
    }
    // Maker points are kept as bare centres and do not enter level.objects.
    if (*kind == LevelObjectKind::MakerPoint) {
      level.makerPoints.push_back(ObjectCentre(o));
      continue;
    }
    if (*kind == LevelObjectKind::Home) {
      if (haveHome) {
        engine::Log("Level %s: second home ignored", name.c_str());
        continue;
      }
      haveHome = true;
    }
    // The object is copied, so the shared pointer stays good however long the LevelData and its
    // map live.
    level.objects.push_back({*kind, std::make_shared<const engine::TmxObject>(o)});
  }
  if (!haveHome) {
    engine::Log("Level %s: the map has no home", name.c_str());
    return std::nullopt;
  }
  if (level.paths.empty() || level.paths[0].GetTileCount() == 0) {
    engine::Log("Level %s: the map has no tile in \"Path0\"", name.c_str());
    return std::nullopt;
  }
  if (!CheckWaves(level.data->GetJson(), name, level.paths)) return std::nullopt;
  return level;
}

std::optional<LevelData> LoadLevel(int levelId) {
  const std::string jsonName = LevelDataFileName(levelId), mapName = LevelMapFileName(levelId);
  auto& files = engine::FileUtils::GetInstance();
  auto json = files.ReadText(jsonName);
  auto tmx = files.ReadText(mapName);
  const std::string name = "Level" + std::to_string(levelId);
  if (!json || !tmx) {
    // When both files are missing, only the level data file is named.
    engine::Log("Level %s: missing %s", name.c_str(), !json ? jsonName.c_str() : mapName.c_str());
    return std::nullopt;
  }
  auto level = ParseLevel(*json, *tmx, name);
  if (!level) return std::nullopt;
  // ParseLevel knows only texts, so the id and the folder are filled in here. The folder must
  // agree with the one in LevelMapFileName.
  level->levelId = levelId;
  level->mapFolder = "Level";
  return level;
}

}  // namespace native
