// What the window's focus does to the game.
#include "GameScene.h"
#include "Native.h"
#include "Record.h"
#include "automation/WindowFrontend.h"
#include "engine/Log.h"

namespace automation {

void PauseBattleOnFocusLoss(bool focused) {
  if (focused) return;
  // A phone may end an app in the background: the save record is written first.
  Record::GetInstance().Flush();
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene || !scene->IsBattleRunning() || scene->GetResult() != 0) return;
  engine::Log("automation: the window lost the focus; the battle is paused");
  GameScene_SetPause(true);
}

}  // namespace automation
