// A tile map node over a TMX file (read by engine/TmxData.h). The map node's space is the map's
// space: y-up, origin at the map's bottom-left corner, as large as the map in pixels, anchored at
// (0, 0). Each tile layer is a child TMXLayer node named after the layer, in file order (the
// first layer lowest, local z 0, 1, ...). Object groups stay plain data: their objects are
// already in map space (see TmxData.h for the axes).
//
// Tile coordinates are the file's: (0, 0) is the top-left tile and ty grows downwards. Tiles and
// points meet only through TmxData's TileOrigin / TileToPoint / PointToTile.
//
// The layer nodes and the map share one copy of the map data, so a gid set on a layer is what
// GetData() reads. Tileset images are looked up beside the .tmx first, then through the search
// paths; the tiles of a tileset whose image is missing are not drawn (logged once, on load).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Canvas.h"
#include "engine/Node.h"
#include "engine/TextureCache.h"
#include "engine/TmxData.h"

namespace engine {

class TMXLayer;
class TMXTiledMap;
using TMXLayerPtr = std::shared_ptr<TMXLayer>;
using TMXTiledMapPtr = std::shared_ptr<TMXTiledMap>;

// What the map and its layers share.
struct TmxMapShared {
  TmxMapData data;
  std::vector<TexturePtr> textures;  // per tileset; null when its image is missing
};

class TMXLayer : public Node {
 public:
  const char* TypeName() const override { return "TMXLayer"; }

  const std::string& GetLayerName() const;
  // The gid at tile (tx, ty); 0 (no tile) outside the layer.
  uint32_t GetTileGIDAt(int tx, int ty) const;
  // Puts `gid` (flip bits stripped; 0 clears the tile) at (tx, ty). A tile outside the layer or
  // a gid no tileset covers is logged and leaves the layer as it was (false).
  bool SetTileGID(uint32_t gid, int tx, int ty);
  // In tiles.
  Size GetLayerSize() const;
  const TmxProperties& GetProperties() const;
  // Bottom-left corner of tile (tx, ty) in the layer's (the map's) space.
  Vec2 GetPositionAt(int tx, int ty) const;

  // How the layer's tiles blend with what is below; recorded on every tile drawn.
  void SetBlendFunc(BlendFactor src, BlendFactor dst) { blend_ = BlendFunc{src, dst}; }
  void SetBlendFunc(BlendFunc blend) { blend_ = blend; }
  BlendFunc GetBlendFunc() const { return blend_; }
  // Additive (SrcAlpha, One) or back to normal alpha blending.
  void SetBlendAdditive(bool additive);
  bool IsBlendAdditive() const { return blend_ == BlendFunc::Additive(); }

  // An image per non-empty tile, row by row from the top row, each cut from its tileset.
  void Draw(Canvas& canvas, const Transform& world, uint8_t opacity, Color3B color) const override;

  // Used by TMXTiledMap; `index` is the layer's place in the shared data.
  TMXLayer(std::shared_ptr<TmxMapShared> map, size_t index);

 private:
  const TmxLayer& Data() const { return map_->data.layers[index_]; }

  std::shared_ptr<TmxMapShared> map_;
  size_t index_;
  BlendFunc blend_;
};

class TMXTiledMap : public Node {
 public:
  const char* TypeName() const override { return "TMXTiledMap"; }

  // Reads `tmxPath` through the search paths; nullptr and a log line when it is missing or
  // does not parse.
  static TMXTiledMapPtr Create(const std::string& tmxPath);

  // The first tile layer of that name, or null.
  TMXLayerPtr GetLayer(const std::string& name) const;
  // Every tile layer, in file order.
  const std::vector<TMXLayerPtr>& GetLayers() const { return layers_; }
  // The first object group of that name, or null. Valid while the map lives.
  const TmxObjectGroup* GetObjectGroup(const std::string& name) const;
  const std::vector<TmxObjectGroup>& GetObjectGroups() const { return map_->data.objectGroups; }
  const TmxProperties& GetProperties() const { return map_->data.properties; }

  // In tiles, and the size of one tile in pixels.
  Size GetMapSize() const;
  Size GetTileSize() const;
  const TmxMapData& GetData() const { return map_->data; }
  const std::string& GetFullPath() const { return fullPath_; }

  // Map space (this node's space) and tiles.
  Vec2 TileOrigin(int tx, int ty) const;
  Vec2 TileToPoint(int tx, int ty) const;
  bool PointToTile(Vec2 mapPoint, int& tx, int& ty) const;
  // The same through the node's world transform (screen points, e.g. touches).
  Vec2 TileToWorld(int tx, int ty) const;
  bool WorldToTile(Vec2 world, int& tx, int& ty) const;

  explicit TMXTiledMap(std::shared_ptr<TmxMapShared> map);

 private:
  std::shared_ptr<TmxMapShared> map_;
  std::vector<TMXLayerPtr> layers_;
  std::string fullPath_;
};

}  // namespace engine
