// Any text as one of the configuration trees under Data/ (the input's first byte picks which),
// read the way the game reads them: the trees load, a battle of level 1 starts on them with the
// game's callbacks, the HUD lists its towers, each tower type of the tree is built once, and the
// battle runs for a few seconds. A broken tree makes no battle, with a log line.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ChapterConfig.h"
#include "ChooseLevelUI.h"
#include "GameHarness.h"
#include "GsMgr.h"
#include "Tower.h"
#include "native/ConfigTrees.h"
#include "native/Tower.h"

namespace {

const char* const kTrees[] = {"Tower", "Monster", "Building", "Home", "Fruit", "Effect"};

// A folder of this process looked in before res/, holding the fuzzed tree.
const std::string& Folder() {
  static const std::string dir = [] {
    std::string d =
        (std::filesystem::temp_directory_path() / ("pw_fuzz_trees_" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(d + "/Data");
    return d;
  }();
  return dir;
}

void Put(const std::string& tree, const std::string& text) {
  std::ofstream(Folder() + "/Data/" + tree + ".json", std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzgame::Boot(Folder());
  if (size == 0) return 0;
  const std::string tree = kTrees[data[0] % 6];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (const char* t : kTrees) std::filesystem::remove(Folder() + "/Data/" + t + ".json");
  Put(tree, text);
  engine::FileUtils::GetInstance().PurgeCache();
  native::ConfigTrees::GetInstance().Reset();

  const ChapterRow* chapter = g_Chapters.Get(1);
  auto level = native::LoadLevel(1);
  if (chapter && !chapter->Levels.empty() && level) {
    g_Progress = {chapter, &chapter->Levels.front(), 1};
    if (native::GsMgr::CreateLevelWith(chapter->Id, 1, std::move(*level))) {
      auto scene = native::GsMgr::GetGameScene();
      fuzzgame::Step(2);
      GsMgr_OnSceneStart();
      std::vector<std::string> types = native::Tower::GetTowerConfig()->GetKeys();
      if (types.size() > 6) types.resize(6);
      const engine::Size ms = scene->GetMapSize();
      size_t next = 0;
      for (int y = 0; y < static_cast<int>(ms.height) && next < types.size(); ++y)
        for (int x = 0; x < static_cast<int>(ms.width) && next < types.size(); ++x)
          if (scene->GetPhyPropAt({x, y}) == 0)
            Tower_Create(types[next++], 1, scene->GetPointByTilePos({x, y}));
      fuzzgame::Step(240);
    }
    g_Progress = {};
  }
  native::ConfigTrees::GetInstance().Reset();
  for (const char* t : kTrees) std::filesystem::remove(Folder() + "/Data/" + t + ".json");
  engine::FileUtils::GetInstance().PurgeCache();
  fuzzgame::EndInput();
  return 0;
}
