/*
 * Turns parsed .tmx data into a drawable node and answers questions about its tiles. The
 * constructor resolves one image path per tileset, and Draw later looks that path up by the
 * tileset's index, so the two lists must stay parallel. Conversions between tiles and points are
 * left to the engine, with data_ as the grid. The kind functions read and write gids straight in
 * the "phy" layer of data_, so a change is there for the next read.
 */
#include "native/TileMap.h"

#include <algorithm>

#include "engine/Canvas.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace native {

TileMap::TileMap(engine::TmxMapData data, std::string folder) : data_(std::move(data)) {
  SetContentSize(data_.PixelSize());
  tilesetPaths_.reserve(data_.tilesets.size());
  for (const engine::TmxTileset& ts : data_.tilesets) {
    std::string path;
    if (!ts.image.empty()) {
      const std::string name = folder.empty() ? ts.image : folder + "/" + ts.image;
      path = engine::FileUtils::GetInstance().FullPathForFilename(name);
      if (path.empty()) engine::Log("TileMap: tileset image %s is missing", name.c_str());
    }
    // An empty path is stored too: skipping it would shift the later entries and give their
    // tilesets the wrong image.
    tilesetPaths_.push_back(path);
  }
}

std::shared_ptr<TileMap> TileMap::Create(engine::TmxMapData data, const std::string& folder) {
  return engine::Make<TileMap>(std::move(data), folder);
}

engine::Size TileMap::GetMapSize() const {
  return {static_cast<float>(data_.width), static_cast<float>(data_.height)};
}

engine::Size TileMap::GetTileSize() const {
  return {static_cast<float>(data_.tileWidth), static_cast<float>(data_.tileHeight)};
}

bool TileMap::IsOnMap(Tile t) const {
  return t.x >= 0 && t.y >= 0 && t.x < data_.width && t.y < data_.height;
}

engine::Vec2 TileMap::GetPointByTilePos(Tile t) const {
  return engine::TileToPoint(data_, t.x, t.y);
}

engine::Vec2 TileMap::GetTileOrigin(Tile t) const { return engine::TileOrigin(data_, t.x, t.y); }

std::optional<Tile> TileMap::GetTilePosByPoint(engine::Vec2 p) const {
  Tile t;
  if (!engine::PointToTile(data_, p, t.x, t.y)) return std::nullopt;
  return t;
}

int TileMap::GetPhyProp(Tile t) const {
  const engine::TmxLayer* phy = data_.Layer("phy");
  return phy ? static_cast<int>(phy->GidAt(t.x, t.y)) : 0;
}

bool TileMap::SetPhyProp(int kind, engine::Vec2 p) {
  auto t = GetTilePosByPoint(p);
  // The test of t comes first, so an empty optional is not dereferenced.
  return t && SetPhyPropAt(kind, *t);
}

bool TileMap::SetPhyPropAt(int kind, Tile t) {
  engine::TmxLayer* phy = data_.Layer("phy");
  // A negative kind would wrap in the unsigned cast below: -1 would become gid 4294967295.
  if (!phy || !IsOnMap(t) || kind < 0) return false;
  phy->SetGid(t.x, t.y, static_cast<uint32_t>(kind));
  return true;
}

void TileMap::Draw(engine::Canvas& canvas, const engine::Transform& world, uint8_t opacity,
                   engine::Color3B color) const {
  for (const engine::TmxLayer& layer : data_.layers) {
    if (!layer.visible || layer.opacity <= 0) continue;
    // The cap at 1 keeps the product within a byte: opacity 200 in a layer of 0.5 gives 100.
    const auto alpha =
        static_cast<uint8_t>(static_cast<float>(opacity) * std::min(layer.opacity, 1.0f));
    for (int ty = 0; ty < layer.height; ++ty) {
      for (int tx = 0; tx < layer.width; ++tx) {
        const uint32_t gid = layer.GidAt(tx, ty);
        const engine::TmxTileset* ts = data_.TilesetFor(gid);
        // Besides cells without a tileset, this drops tilesets with 0 columns, which would divide
        // by zero below.
        if (!ts || ts->columns <= 0 || ts->tileWidth <= 0 || ts->tileHeight <= 0) continue;
        const size_t index = static_cast<size_t>(ts - data_.tilesets.data());
        if (index >= tilesetPaths_.size() || tilesetPaths_[index].empty()) continue;
        // With firstGid 1 and 10 columns, gid 12 is local 11, so column 1, row 1. For 32-pixel
        // tiles with margin 0 and spacing 2 the source corner is then (34, 34).
        const int64_t local = static_cast<int64_t>(gid) - ts->firstGid;
        const int64_t col = local % ts->columns, row = local / ts->columns;
        engine::ImageDraw d;
        d.path = tilesetPaths_[index];
        d.source = engine::Rect(
            static_cast<float>(ts->margin + col * (int64_t{ts->tileWidth} + ts->spacing)),
            static_cast<float>(ts->margin + row * (int64_t{ts->tileHeight} + ts->spacing)),
            static_cast<float>(ts->tileWidth), static_cast<float>(ts->tileHeight));
        // The size is the tileset's, not the map's, so a larger tile reaches beyond its own cell.
        d.size =
            engine::Size(static_cast<float>(ts->tileWidth), static_cast<float>(ts->tileHeight));
        d.offset = engine::TileOrigin(data_, tx, ty);
        d.world = world;
        d.color = color;
        d.opacity = alpha;
        canvas.DrawImage(d);
      }
    }
  }
}

}  // namespace native
