/*
 * Builds a node tree from a parsed tile map and draws its layers. Create resolves and reads the
 * file, parses it, loads one texture per tileset and then adds one child node per tile layer, all
 * holding the same shared data block. Drawing walks a layer's gids, finds the tileset of each and
 * cuts the tile from the texture at the same index, so the tilesets and textures vectors must stay
 * parallel. Coordinate queries go to the free functions on the map data.
 */
#include "engine/TMXTiledMap.h"

#include <cmath>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {
namespace {

// The slash stays on the result so that a file name can be appended directly: "maps/a.tmx" gives
// "maps/", and a path without a slash gives an empty string.
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

TexturePtr FindTilesetImage(const TmxTileset& ts, const std::string& folder,
                            const std::string& mapName) {
  if (ts.image.empty()) {
    Log("TMXTiledMap '%s': tileset '%s' has no image; its tiles are not drawn", mapName.c_str(),
        ts.name.c_str());
    return nullptr;
  }
  FileUtils& files = FileUtils::GetInstance();
  TexturePtr tex;
  if (!folder.empty() && files.IsFileExist(folder + ts.image))
    tex = TextureCache::GetInstance().AddImage(folder + ts.image);
  else if (files.IsFileExist(ts.image))
    tex = TextureCache::GetInstance().AddImage(ts.image);
  // Reached both when no file exists and when AddImage could not read the one it was given.
  if (!tex)
    Log("TMXTiledMap '%s': image '%s' of tileset '%s' not found; its tiles are not drawn",
        mapName.c_str(), ts.image.c_str(), ts.name.c_str());
  return tex;
}

}  // namespace

// ---- TMXLayer ----

TMXLayer::TMXLayer(std::shared_ptr<TmxMapShared> map, size_t index)
    : map_(std::move(map)), index_(index) {
  const TmxLayer& l = Data();
  SetName(l.name);
  SetContentSize(map_->data.PixelSize());
  SetVisible(l.visible);
  // A non-finite opacity counts as opaque. Others are clamped to 0..1 before scaling to a byte, so
  // 0.5 becomes lround(127.5) = 128.
  float op = std::isfinite(l.opacity) ? std::fmin(std::fmax(l.opacity, 0.0f), 1.0f) : 1.0f;
  SetOpacity(static_cast<uint8_t>(std::lround(op * 255)));
}

const std::string& TMXLayer::GetLayerName() const { return Data().name; }

uint32_t TMXLayer::GetTileGIDAt(int tx, int ty) const { return Data().GidAt(tx, ty); }

bool TMXLayer::SetTileGID(uint32_t gid, int tx, int ty) {
  // Data() is const, so the edit goes through map_ and is seen by every holder of the shared data.
  TmxLayer& l = map_->data.layers[index_];
  if (tx < 0 || ty < 0 || tx >= l.width || ty >= l.height) {
    Log("TMXLayer '%s': tile (%d, %d) is outside the %dx%d layer", l.name.c_str(), tx, ty, l.width,
        l.height);
    return false;
  }
  gid &= ~kTmxFlipBits;
  if (gid != 0 && !map_->data.TilesetFor(gid)) {
    Log("TMXLayer '%s': no tileset has gid %u", l.name.c_str(), gid);
    return false;
  }
  l.SetGid(tx, ty, gid);
  return true;
}

Size TMXLayer::GetLayerSize() const {
  return Size(static_cast<float>(Data().width), static_cast<float>(Data().height));
}

const TmxProperties& TMXLayer::GetProperties() const { return Data().properties; }

Vec2 TMXLayer::GetPositionAt(int tx, int ty) const {
  return engine::TileOrigin(map_->data, tx, ty);
}

void TMXLayer::SetBlendAdditive(bool additive) {
  blend_ = additive ? BlendFunc::Additive() : BlendFunc::Normal();
}

void TMXLayer::Draw(Canvas& canvas, const Transform& world, uint8_t opacity, Color3B color) const {
  const TmxMapData& map = map_->data;
  const TmxLayer& l = Data();
  ImageDraw d;
  // These fields are the same for every tile; the loop rewrites only the path, source, size and
  // offset.
  d.world = world;
  d.color = color;
  d.opacity = opacity;
  d.blend = blend_;
  for (int ty = 0; ty < l.height; ++ty) {
    for (int tx = 0; tx < l.width; ++tx) {
      uint32_t gid =
          l.gids[static_cast<size_t>(ty) * static_cast<size_t>(l.width) + static_cast<size_t>(tx)];
      if (gid == 0) continue;
      const TmxTileset* ts = map.TilesetFor(gid);
      // The column count stays 0 when the file gives neither columns nor an image width. Skipping
      // such tilesets also keeps the division below valid.
      if (!ts || ts->columns <= 0) continue;
      // TilesetFor returns a pointer into map.tilesets, so the pointer difference is the tileset's
      // index.
      const TexturePtr& tex = map_->textures[static_cast<size_t>(ts - map.tilesets.data())];
      if (!tex) continue;
      // With firstGid 1 and 8 columns, gid 11 has local index 10, which is column 2, row 1. For 32
      // pixel tiles with margin 1 and spacing 2 the source starts at x = 1 + 2 * 34 = 69, y = 1 +
      // 34 = 35.
      const uint32_t local = gid - static_cast<uint32_t>(ts->firstGid);
      const uint32_t cols = static_cast<uint32_t>(ts->columns);
      const float col = static_cast<float>(local % cols), row = static_cast<float>(local / cols);
      const float tw = static_cast<float>(ts->tileWidth), th = static_cast<float>(ts->tileHeight);
      d.path = tex->fullPath;
      d.source = Rect(static_cast<float>(ts->margin) + col * (tw + static_cast<float>(ts->spacing)),
                      static_cast<float>(ts->margin) + row * (th + static_cast<float>(ts->spacing)),
                      tw, th);
      // The size is the tileset's while the offset follows the map's grid, so tiles may be larger
      // or smaller than a cell.
      d.size = Size(tw, th);
      d.offset = engine::TileOrigin(map, tx, ty);
      canvas.DrawImage(d);
    }
  }
}

// ---- TMXTiledMap ----

TMXTiledMap::TMXTiledMap(std::shared_ptr<TmxMapShared> map) : map_(std::move(map)) {
  SetAnchorPoint({0, 0});
  SetContentSize(map_->data.PixelSize());
}

TMXTiledMapPtr TMXTiledMap::Create(const std::string& tmxPath) {
  FileUtils& files = FileUtils::GetInstance();
  std::string full = files.FullPathForFilename(tmxPath);
  if (full.empty()) {
    Log("TMXTiledMap: map '%s' not found", tmxPath.c_str());
    return nullptr;
  }
  auto text = files.ReadText(full);
  if (!text) return nullptr;
  auto data = ParseTmx(*text, tmxPath);
  if (!data) {
    Log("TMXTiledMap: map '%s' could not be read", tmxPath.c_str());
    return nullptr;
  }
  auto shared = std::make_shared<TmxMapShared>();
  shared->data = std::move(*data);
  const std::string folder = FolderOf(full);
  // One entry is pushed per tileset, null included, to keep the indexes aligned. The tilesets were
  // already sorted while parsing and must not be reordered after this.
  for (const TmxTileset& ts : shared->data.tilesets)
    shared->textures.push_back(FindTilesetImage(ts, folder, tmxPath));

  auto map = Make<TMXTiledMap>(shared);
  map->fullPath_ = full;
  // Each layer node finds its data by this index, so data.layers must keep its order and length
  // while the nodes live.
  for (size_t i = 0; i < shared->data.layers.size(); ++i) {
    auto layer = Make<TMXLayer>(shared, i);
    map->AddChild(layer, static_cast<int>(i));
    map->layers_.push_back(std::move(layer));
  }
  return map;
}

TMXLayerPtr TMXTiledMap::GetLayer(const std::string& name) const {
  for (const auto& l : layers_)
    if (l->GetLayerName() == name) return l;
  return nullptr;
}

const TmxObjectGroup* TMXTiledMap::GetObjectGroup(const std::string& name) const {
  return map_->data.ObjectGroup(name);
}

Size TMXTiledMap::GetMapSize() const {
  return Size(static_cast<float>(map_->data.width), static_cast<float>(map_->data.height));
}

Size TMXTiledMap::GetTileSize() const {
  return Size(static_cast<float>(map_->data.tileWidth), static_cast<float>(map_->data.tileHeight));
}

Vec2 TMXTiledMap::TileOrigin(int tx, int ty) const {
  // The engine:: qualifier is needed because this member hides the free function of the same name.
  return engine::TileOrigin(map_->data, tx, ty);
}

Vec2 TMXTiledMap::TileToPoint(int tx, int ty) const {
  return engine::TileToPoint(map_->data, tx, ty);
}

bool TMXTiledMap::PointToTile(Vec2 mapPoint, int& tx, int& ty) const {
  return engine::PointToTile(map_->data, mapPoint, tx, ty);
}

// The result is the tile's centre, because TileToPoint adds half a tile to the corner.
Vec2 TMXTiledMap::TileToWorld(int tx, int ty) const {
  return ConvertToWorldSpace(TileToPoint(tx, ty));
}

// Outside the map this returns false and leaves tx and ty unchanged.
bool TMXTiledMap::WorldToTile(Vec2 world, int& tx, int& ty) const {
  return PointToTile(ConvertToNodeSpace(world), tx, ty);
}

}  // namespace engine
