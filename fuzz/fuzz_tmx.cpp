// Feeds bytes to the TMX reader and walks whatever it returns through the map accessors.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/Log.h"
#include "engine/TmxData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::SetLogCapture(true);
  engine::ClearCapturedLog();
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  auto map = engine::ParseTmx(xml, "fuzz.tmx");
  if (!map) return 0;
  // The volatile sum keeps the compiler from dropping reads whose results nothing else uses.
  volatile uint64_t sink = 0;
  const engine::Size px = map->PixelSize();
  for (engine::TmxLayer& layer : map->layers) {
    // Only a null result traps, since two layers may share a name and the lookup may then give the
    // other one.
    if (map->Layer(layer.name) == nullptr) __builtin_trap();
    if (layer.gids.size() != static_cast<size_t>(layer.width) * layer.height) __builtin_trap();
    // Starts one tile outside the layer and takes a few strides across it: height 10 gives rows
    // -1, 4 and 9, height 2 gives -1, 0, 1 and 2. GidAt and SetGid must therefore cope with tiles
    // off the layer.
    for (int ty = -1; ty <= layer.height; ty += layer.height > 2 ? layer.height / 2 : 1)
      for (int tx = -1; tx <= layer.width; tx += layer.width > 2 ? layer.width / 2 : 1) {
        const uint32_t gid = layer.GidAt(tx, ty);
        if (gid & engine::kTmxFlipBits) __builtin_trap();
        sink = sink + gid + (map->TilesetFor(gid) ? 1 : 0);
        layer.SetGid(tx, ty, gid | 0x80000000u);
      }
  }
  for (const engine::TmxObjectGroup& group : map->objectGroups) {
    if (map->ObjectGroup(group.name) == nullptr) __builtin_trap();
    for (const engine::TmxObject& o : group.objects) {
      if (group.Find(o.name) == nullptr) __builtin_trap();
      int tx = 0, ty = 0;
      if (engine::PointToTile(*map, {o.x, o.y}, tx, ty)) {
        if (tx < 0 || ty < 0 || tx >= map->width || ty >= map->height) __builtin_trap();
        const engine::Vec2 c = engine::TileToPoint(*map, tx, ty);
        int rx = -1, ry = -1;
        // A tile found for a point must survive the round trip: the point TileToPoint gives for it
        // has to map back to the same tile.
        if (!engine::PointToTile(*map, c, rx, ry) || rx != tx || ry != ty) __builtin_trap();
      }
      sink = sink + o.polyline.size() + o.polygon.size() + o.properties.size();
    }
  }
  int tx = 0, ty = 0;
  sink = sink + engine::PointToTile(*map, {px.width / 2, px.height / 2}, tx, ty);
  (void)sink;
  return 0;
}
