// The level loader. A level is two resource files (formats in res/NATIVE.md):
//   "Level/Level<id>.json"  the level data, read by key through a ConfigNode;
//   "Level/Level<id>.tmx"   the map: a hidden tile layer "phy" of tile kinds and an object group
//                           "Objects" holding the home, the monster entrance, pre-placed towers,
//                           buildings, pick-ups, plain objects, monster-maker points and the
//                           monster paths "Path0", "Path1", ...
// A path is a polyline object, or any object with the property "Tiles" = "x,y;x,y;..." (tile
// coordinates, .tmx rows). Its corners are joined tile by tile, so a path lists every tile a
// monster walks over, in order.
//
// A level that cannot be read (broken JSON or map, no "phy" layer of the map's size, no object
// group "Objects", no home, no tile in "Path0") gives a log line and nothing. So does a level
// whose waves could not make a battle that ends: no waves, a wave without monster entries, an
// entry without a monster type, a "Path" the map lacks, or a number of the wave timing or of the
// monsters (delays, counts, intervals, hit points, speeds) outside the sane ranges below or of
// another type than a number.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/TmxData.h"
#include "native/ConfigNode.h"
#include "native/Types.h"

namespace native {

// One monster path: the tiles in walking order.
class WayPath {
 public:
  WayPath() = default;
  explicit WayPath(std::vector<Tile> tiles) : tiles_(std::move(tiles)) {}
  int GetTileCount() const { return static_cast<int>(tiles_.size()); }
  // The tile at a 0-based index; nothing outside the path.
  std::optional<Tile> GetTile(int index) const;
  const std::vector<Tile>& GetTiles() const { return tiles_; }
  // The map points of the tiles (GameScene::GetPointByTilePos), worked out once by the scene
  // that owns the path; empty before.
  const std::vector<engine::Vec2>& GetPoints() const { return points_; }
  // Sets the points, and the box of each segment between two of them.
  void SetPoints(std::vector<engine::Vec2> points);
  // The box of the segment from point i to point i + 1.
  struct Box {
    float minX, maxX, minY, maxY;
  };
  const std::vector<Box>& GetSegmentBoxes() const { return boxes_; }

 private:
  std::vector<Tile> tiles_;
  std::vector<engine::Vec2> points_;
  std::vector<Box> boxes_;
};

enum class LevelObjectKind { Home, Born, Tower, Building, Fruit, Object, MakerPoint };

struct LevelObject {
  LevelObjectKind kind = LevelObjectKind::Object;
  // The map object it came from; buildings hand it on as their tile object.
  std::shared_ptr<const engine::TmxObject> source;
};

struct LevelData {
  int levelId = 0;
  ConfigNodePtr data;  // the level data; never null in a loaded level
  engine::TmxMapData map;
  std::string mapFolder;       // resource folder of the .tmx (tileset images are relative to it)
  std::vector<WayPath> paths;  // index N holds "PathN" (empty where the map has none)
  std::vector<engine::Vec2> makerPoints;  // centres of the "MakerPoint" objects, in file order
  std::vector<LevelObject> objects;       // every placed object, in file order
};

// Limits against hostile files.
inline constexpr int kMaxPaths = 100;
inline constexpr size_t kMaxPathTiles = 1 << 20;  // over all paths
// Sane ranges of the waves: seconds of a delay, an interval or a round; waves, entries per wave
// and monsters per entry and per level; a monster's hit points and speed (px/s); the flying
// boss's moves; the shortest spawn interval of a boss skill.
inline constexpr double kMaxWaveSeconds = 3600;
inline constexpr size_t kMaxWaves = 500;
inline constexpr size_t kMaxWaveEntries = 100;
inline constexpr double kMaxEntryCount = 1000;
inline constexpr int64_t kMaxLevelMonsters = 20000;
inline constexpr double kMaxMonsterHP = 1e9;
inline constexpr double kMaxMonsterSpeed = 10000;
inline constexpr double kMaxMoveCount = 100;
inline constexpr double kMinSpawnSeconds = 0.05;

std::string LevelDataFileName(int levelId);  // "Level/Level<id>.json"
std::string LevelMapFileName(int levelId);   // "Level/Level<id>.tmx"

// Reads both files of a level through engine::FileUtils.
std::optional<LevelData> LoadLevel(int levelId);
// The same from the texts of the two files; `name` names the level in log lines.
std::optional<LevelData> ParseLevel(std::string_view json, std::string_view tmx,
                                    const std::string& name);

// The centre of a map object in map space: (x + w/2, y - h/2); a point object's own point.
engine::Vec2 ObjectCentre(const engine::TmxObject& o);

}  // namespace native
