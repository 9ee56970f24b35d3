// What the window's focus does to the game.
#include "GameScene.h"
#include "Native.h"
#include "automation/WindowFrontend.h"
#include "engine/Log.h"

namespace automation {

void PauseBattleOnFocusLoss(bool focused) {
  if (focused) return;
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene || !scene->IsBattleRunning() || scene->GetResult() != 0) return;
  engine::Log("automation: the window lost the focus; the battle is paused");
  GameScene_SetPause(true);
}

}  // namespace automation
