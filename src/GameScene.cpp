#include "GameScene.h"

#include "Enum.h"
#include "LangBridge.h"
#include "Main.h"
#include "Native.h"
#include "Tutorial.h"

void GameScene_SetPause(bool pause) {
  GameScene* scene = GsMgr::GetGameScene();
  if (!scene) return;
  LangBridge_Event("interrupt", pause ? "pause" : "resume", "1");
  if (scene->IsPause() == pause) return;
  if (!pause && g_CurTutorial) {
    gamelog("GameScene_SetPause: a tutorial is current; the battle stays paused");
    return;
  }
  scene->SetPause(pause);
  gamelog("GameScene_SetPause(%s)", pause ? "true" : "false");
  if (auto map = scene->GetTmxLayer()) {
    if (auto plane = map->GetChildByTag(EPhy::Boss)) {
      if (pause)
        plane->Pause();
      else
        plane->Resume();
    }
  }
}

// The hero skill belongs to the battle core; until it exists a use only says so.
void GameScene_UseAnimSkill() { gamelog("GameScene_UseAnimSkill"); }
void GameScene_ShowTower() { gamelog("GameScene_ShowTower"); }

// Until the save record exists, nothing is owned, passed or starred: every answer is 0.
void GameScene_GetHeroLvl(const std::string& heroType) {
  (void)heroType;
  Host_CallVoidInt("SetHeroLvl", 0);
}
void GameScene_GetEquipLvl(const std::string& equipType) {
  (void)equipType;
  Host_CallVoidInt("SetEquipLvl", 0);
}
void GameScene_GetPassCount() { Host_CallVoidInt("SetPassCount", 0); }
void GameScene_GetTotalStar() { Host_CallVoidInt("SetTotalStar", 0); }
void GameScene_GetChapterType(const std::string& chapterIdText) {
  (void)chapterIdText;
  Host_CallVoidInt("SetChapterType", 0);
}

void GameScene_OnLoad() {
  if (!Load("Enum")) return;
  Load("LangBridge");
}
