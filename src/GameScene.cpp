#include "GameScene.h"

#include "LangBridge.h"
#include "Main.h"
#include "Native.h"

void GameScene_SetPause(bool pause) {
  if (!GsMgr::GetGameScene()) return;
  (void)pause;
}

void GameScene_UseAnimSkill() {}
void GameScene_ShowTower() {}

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
