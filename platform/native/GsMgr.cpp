/*
 * Holds one shared pointer to the battle scene and replaces that scene when a new level starts.
 * Both ways to create a level must first load the configuration trees; only then is the old battle
 * shut down, so a failed read leaves it running.
 */
#include "native/GsMgr.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "native/ConfigTrees.h"
#include "native/GameScene.h"
#include "native/Level.h"
#include "native/ObjMgr.h"

namespace native {

namespace {

std::shared_ptr<GameScene>& Current() {
  // Never destroyed: a scene freed during static destruction may still forget itself.
  static auto* current = new std::shared_ptr<GameScene>();
  return *current;
}

}  // namespace

std::shared_ptr<GameScene> GsMgr::GetGameScene() { return Current(); }

bool GsMgr::CreateLevel(int chapterId, int levelId, int star) {
  if (!ConfigTrees::GetInstance().Load()) {
    engine::Log("GsMgr::CreateLevel: the configuration trees cannot be read; no battle");
    return false;
  }
  std::optional<LevelData> level = LoadLevel(levelId);
  if (!level) {
    engine::Log("GsMgr::CreateLevel: level %d cannot be read; no battle", levelId);
    return false;
  }
  return CreateLevelWith(chapterId, star, std::move(*level));
}

bool GsMgr::CreateLevelWith(int chapterId, int star, LevelData level) {
  if (!ConfigTrees::GetInstance().Load()) {
    engine::Log("GsMgr::CreateLevel: the configuration trees cannot be read; no battle");
    return false;
  }
  Shutdown();
  ObjMgr::GetInstance().Clear();
  // Copied out first: `level` is moved in the call below, and arguments have no fixed order of
  // evaluation.
  const int levelId = level.levelId;
  auto scene = engine::Make<GameScene>(chapterId, levelId, star, std::move(level));
  Current() = scene;
  engine::Director::GetInstance().RunWithScene(scene);
  return true;
}

void GsMgr::Shutdown() {
  // The local copy keeps the scene alive if its Shutdown calls Forget, which drops the shared
  // pointer.
  if (std::shared_ptr<GameScene> scene = Current()) scene->Shutdown();
  Current().reset();
}

// The comparison keeps an older scene from clearing its successor.
void GsMgr::Forget(const GameScene* scene) {
  if (Current().get() == scene) Current().reset();
}

}  // namespace native
