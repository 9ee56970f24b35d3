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
  GsMgr::CreateLevel(g_Progress.Chapter->Id, g_Progress.Level->Id, *g_Progress.Star);
  return nullptr;
}

}  // namespace LoadingScene
