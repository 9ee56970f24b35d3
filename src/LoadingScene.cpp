#include "LoadingScene.h"

#include "Hud.h"
#include "Main.h"
#include "Native.h"
#include "Progress.h"
#include "Util.h"
#include "engine/TextureCache.h"

namespace LoadingScene {

engine::ScenePtr Create() {
  Util_StopMusic();
  ResPool::GetInstance().ClearAll();
  engine::TextureCache::GetInstance().RemoveAllTextures();
  if (!g_Progress.Chapter || !g_Progress.Level || !g_Progress.Star) {
    gamelog("LoadingScene::Create: no level chosen; no battle");
    return nullptr;
  }
  const int chapter = g_Progress.Chapter->Id, level = g_Progress.Level->Id, star = *g_Progress.Star;
  gamelog("GsMgr::CreateLevel(%d, %d, %d)", chapter, level, star);
  if (GsMgr::CreateLevel(chapter, level, star)) return nullptr;
  // A level that cannot be read (or whose waves could not end) is no battle: the player is back
  // at the level choice, and nothing is won.
  gamelog("LoadingScene::Create: level %d cannot be played; back to the level choice", level);
  return ChooseLevelUI::Create();
}

}  // namespace LoadingScene
