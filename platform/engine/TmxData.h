// Tiled maps (TMX, orthogonal, finite) read into plain data, without any nodes or textures.
//
// Axes. Map space is y-up with its origin at the map's bottom-left corner, like the engine's
// nodes, and spans PixelSize(). The file itself is y-down from its top-left corner, so objects
// are converted when read:
//   - an object's x is kept and its y becomes mapPixelHeight - fileY, so (x, y) is the file's
//     reference point of the object (its top-left corner for rectangles; Tiled puts tile objects'
//     reference at their bottom-left) expressed y-up;
//   - width and height are unchanged, so a rectangle object covers x..x+width and
//     y-height..y in map space;
//   - polyline and polygon points stay relative to the object's (x, y), with their y negated.
// Tile coordinates stay as in the file: (0, 0) is the top-left tile and ty grows downwards; the
// gids of a layer are stored row by row from the file's top row. TileOrigin, TileToPoint and
// PointToTile are the one place where tile coordinates and map space meet.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Geometry.h"

namespace engine {

using TmxProperties = std::map<std::string, std::string>;

// Bits of a gid in the file that say how the tile is flipped or rotated; they are stripped.
inline constexpr uint32_t kTmxFlipBits = 0xF0000000u;

// Limits against hostile files.
inline constexpr int64_t kTmxMaxMapTiles = 4 * 1024 * 1024;     // width * height of the map
inline constexpr int64_t kTmxMaxTotalTiles = 16 * 1024 * 1024;  // tiles over all layers
inline constexpr int kTmxMaxSide = 65536;                       // tiles along one side
inline constexpr int kTmxMaxTileSide = 4096;                    // pixels of one tile
inline constexpr int kTmxMaxLayers = 256;                       // tile layers + object groups
inline constexpr int kTmxMaxTilesets = 256;
inline constexpr int kTmxMaxObjects = 100000;
inline constexpr int kTmxMaxPoints = 1000000;  // polyline and polygon points over all objects
inline constexpr int kTmxMaxGroupDepth = 16;

struct TmxTileset {
  int firstGid = 1;
  std::string name;
  int tileWidth = 0, tileHeight = 0;
  int spacing = 0, margin = 0;
  int columns = 0;    // computed from the image when the file does not say
  int tileCount = 0;  // computed from the image when the file does not say
  std::string image;  // as written in the file (relative to the map's folder)
  int imageWidth = 0, imageHeight = 0;
};

struct TmxLayer {
  std::string name;
  int width = 0, height = 0;
  std::vector<uint32_t> gids;  // row-major, row 0 = top row of the file; flip bits stripped
  bool visible = true;
  float opacity = 1;
  TmxProperties properties;

  // The gid at tile (tx, ty); 0 (no tile) outside the layer.
  uint32_t GidAt(int tx, int ty) const;
  // Sets the gid at (tx, ty), flip bits stripped; does nothing outside the layer.
  void SetGid(int tx, int ty, uint32_t gid);
};

struct TmxObject {
  int id = 0;
  std::string name, type;  // type is the file's "type" (or "class") attribute
  float x = 0, y = 0;      // map space, y-up (see the top of this file)
  float width = 0, height = 0;
  std::vector<Vec2> polyline, polygon;  // relative to (x, y), y-up
  TmxProperties properties;
};

struct TmxObjectGroup {
  std::string name;
  std::vector<TmxObject> objects;
  TmxProperties properties;

  // The first object named `name`, or null.
  const TmxObject* Find(std::string_view name) const;
};

struct TmxMapData {
  int width = 0, height = 0;  // tiles
  int tileWidth = 0, tileHeight = 0;
  std::vector<TmxTileset> tilesets;  // sorted by firstGid
  std::vector<TmxLayer> layers;      // in file order (bottom first); group layers flattened
  std::vector<TmxObjectGroup> objectGroups;
  TmxProperties properties;

  // The first tile layer / object group of that name, or null.
  const TmxLayer* Layer(std::string_view name) const;
  TmxLayer* Layer(std::string_view name);
  const TmxObjectGroup* ObjectGroup(std::string_view name) const;
  // The tileset a (flip-stripped) gid belongs to, or null for 0 and gids no tileset covers.
  const TmxTileset* TilesetFor(uint32_t gid) const;
  // width * tileWidth by height * tileHeight.
  Size PixelSize() const;
};

// Parses the text of a .tmx file. Layer data may be csv, base64, base64 + zlib or base64 + gzip
// (or the old one-element-per-tile form). Logged with `name` and giving nothing: broken XML, an
// orientation other than orthogonal, infinite maps, external (.tsx) tilesets, missing or bad
// sizes, a layer whose tile count is not its width * height, undecodable data, and files beyond
// the limits above. Unknown elements and attributes are ignored.
std::optional<TmxMapData> ParseTmx(std::string_view xml, const std::string& name);

// Bottom-left corner of tile (tx, ty) in map space.
Vec2 TileOrigin(const TmxMapData& map, int tx, int ty);
// Centre of tile (tx, ty) in map space.
Vec2 TileToPoint(const TmxMapData& map, int tx, int ty);
// The tile under map-space point `p`; false (tx, ty untouched) when p lies outside the map.
// Each tile owns its bottom and left edges, so the map's top and right edges are outside.
bool PointToTile(const TmxMapData& map, Vec2 p, int& tx, int& ty);

}  // namespace engine
