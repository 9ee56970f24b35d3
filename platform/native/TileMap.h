// The battle map node: a tile map read from a .tmx file (engine::TmxMapData), drawn from its
// visible tile layers, holding the game objects' models as children.
//
// Map space is the node's own space: y-up, origin at the map's bottom-left corner, one unit per
// pixel. Tiles keep the .tmx rows (tile (0, 0) is the top-left one). Every conversion between
// tiles and points of the battle goes through this class, which in turn uses the engine's
// TileOrigin / TileToPoint / PointToTile:
//   GetPointByTilePos(tile) = ((tx + 0.5) * tw, (H - ty - 0.5) * th)   the tile's centre
//   GetTilePosByPoint(p)    = (floor(x / tw), H - 1 - floor(y / th))    nothing off the map
//
// The hidden layer "phy" holds the tile kinds (EPhy) as gids: its tileset starts at gid 1, so a
// gid is the kind itself.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/TmxData.h"
#include "native/Types.h"

namespace native {

class TileMap : public engine::Node {
 public:
  // `folder` is the resource folder of the .tmx file; tileset images are relative to it.
  TileMap(engine::TmxMapData data, std::string folder);
  static std::shared_ptr<TileMap> Create(engine::TmxMapData data, const std::string& folder);
  const char* TypeName() const override { return "TileMap"; }

  const engine::TmxMapData& GetData() const { return data_; }
  // A tile layer by name ("phy" included), or null.
  engine::TmxLayer* GetLayer(const std::string& name) { return data_.Layer(name); }
  const engine::TmxLayer* GetLayer(const std::string& name) const { return data_.Layer(name); }

  // Map size in tiles, tile size in pixels, map size in pixels.
  engine::Size GetMapSize() const;
  engine::Size GetTileSize() const;
  engine::Size GetSizePix() const { return data_.PixelSize(); }

  bool IsOnMap(Tile t) const;
  // The centre of the tile in map space (also for tiles off the map: the grid goes on).
  engine::Vec2 GetPointByTilePos(Tile t) const;
  // The bottom-left corner of the tile in map space.
  engine::Vec2 GetTileOrigin(Tile t) const;
  // The tile that holds the point; nothing when the point lies off the map.
  std::optional<Tile> GetTilePosByPoint(engine::Vec2 p) const;

  // The kind of the tile in layer "phy"; Empty off the map or without that layer.
  int GetPhyProp(Tile t) const;
  // Sets the kind of the tile under `p`; false (nothing changed) for points off the map or a map
  // without layer "phy".
  bool SetPhyProp(int kind, engine::Vec2 p);
  bool SetPhyPropAt(int kind, Tile t);

  void Draw(engine::Canvas& canvas, const engine::Transform& world, uint8_t opacity,
            engine::Color3B color) const override;

 private:
  engine::TmxMapData data_;
  std::vector<std::string> tilesetPaths_;  // full paths, "" where the image is missing
};

}  // namespace native
