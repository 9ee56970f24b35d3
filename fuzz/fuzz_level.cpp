// Feeds bytes to the level readers: the text before the first line "===" is the level data, the
// rest the map (without the line, both readers get the whole input). A level that reads is
// built into a battle scene, set up and stepped, so hostile positions, sizes and paths reach
// the object set-up too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "native/GameScene.h"
#include "native/GsMgr.h"
#include "native/Level.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The configuration trees come from the game's resources, as in play.
  static const bool searchPath = (engine::FileUtils::GetInstance().AddSearchPath("res"), true);
  (void)searchPath;
  engine::SetLogCapture(true);
  engine::ClearCapturedLog();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view json = input, tmx = input;
  const size_t cut = input.find("\n===\n");
  if (cut != std::string_view::npos) {
    json = input.substr(0, cut);
    tmx = input.substr(cut + 5);
  }
  auto level = native::ParseLevel(json, tmx, "fuzz");
  if (!level) {
    if (engine::CapturedLog().empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  for (const native::WayPath& path : level->paths) {
    const auto& tiles = path.GetTiles();
    for (size_t i = 0; i < tiles.size(); ++i) {
      const native::Tile t = tiles[i];
      if (t.x < 0 || t.y < 0 || t.x >= level->map.width || t.y >= level->map.height)
        __builtin_trap();
      if (i > 0 && std::abs(t.x - tiles[i - 1].x) + std::abs(t.y - tiles[i - 1].y) != 1)
        __builtin_trap();
    }
  }
  if (level->paths.empty() || level->paths[0].GetTileCount() == 0) __builtin_trap();

  engine::Director& director = engine::Director::GetInstance();
  director.Reset();
  if (native::GsMgr::CreateLevelWith(1, 1, std::move(*level))) {
    auto scene = native::GsMgr::GetGameScene();
    if (!scene || director.GetRunningScene() != scene) __builtin_trap();
    for (int i = 0; i < 3; ++i) director.Step(1.0f / 60);
    for (const native::GameObjectPtr& o : scene->GetObjectTable(native::EGameObjectType::Tower)) {
      auto tile = scene->GetTilePosByPoint(o->GetFixPosition());
      if (!tile || scene->GetPointByTilePos(*tile) != o->GetFixPosition()) __builtin_trap();
    }
  }
  native::GsMgr::Shutdown();
  director.Reset();
  return 0;
}
