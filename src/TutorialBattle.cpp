#include "TutorialBattle.h"

#include <string>

#include "CompLabel.h"
#include "Main.h"
#include "Tutorial.h"

// The battle tutorials are not built yet: no condition holds, and a machine that runs anyway
// finishes its tutorial at once.
namespace {
bool NotBuilt(const char* name) {
  gamelog("%s: the battle tutorials are not built yet", name);
  return false;
}
void FinishNow() { Tutorial_Finished(g_CurTutorial, false); }
}  // namespace

bool TutorialBuild_Condition() { return NotBuilt("TutorialBuild_Condition"); }
void TutorialBuild_Init() { g_Step = 1; }
void TutorialBuild_Run() { FinishNow(); }
bool TutorialLvUp_Condition() { return NotBuilt("TutorialLvUp_Condition"); }
void TutorialLvUp_Init() { g_Step = 1; }
void TutorialLvUp_Run() { FinishNow(); }
bool TutorialPickUpHoney_Condition() { return NotBuilt("TutorialPickUpHoney_Condition"); }
bool TutorialPickUpGrape_Condition() { return NotBuilt("TutorialPickUpGrape_Condition"); }
bool TutorialPickUpGift_Condition() { return NotBuilt("TutorialPickUpGift_Condition"); }
bool TutorialPickUpTryOut_Condition() { return NotBuilt("TutorialPickUpTryOut_Condition"); }
native::GameObjectPtr TutorialPickUp_GetConditionFruit() { return nullptr; }
void TutorialPickUp_Run() { FinishNow(); }
void TutorialPickUpGift_Run() { FinishNow(); }
void TutorialPickUpTryOut_Run() { FinishNow(); }
bool TutorialSpeedUp_Condition() { return NotBuilt("TutorialSpeedUp_Condition"); }
void TutorialSpeedUp_WorkOn() { NotBuilt("TutorialSpeedUp_WorkOn"); }
bool TutorialAnimSkill_Condition() { return NotBuilt("TutorialAnimSkill_Condition"); }
bool TutorialTryoutSkill_Condition() { return NotBuilt("TutorialTryoutSkill_Condition"); }
void TutorialAnimSkill_Init() { g_Step = 1; }
void TutorialAnimSkill_UseSkill() { NotBuilt("TutorialAnimSkill_UseSkill"); }
void TutorialAnimSkill_Run() { FinishNow(); }
bool TutorialMoveTower_Condition() { return NotBuilt("TutorialMoveTower_Condition"); }
void TutorialMoveTower_Run() { FinishNow(); }
bool TutorialAtkObj_Condition() { return NotBuilt("TutorialAtkObj_Condition"); }
void TutorialAtkObj_Run() { FinishNow(); }
bool TutorialStopAtkObj_Condition() { return NotBuilt("TutorialStopAtkObj_Condition"); }
void TutorialStopAtkObj_Run() { FinishNow(); }
bool TutorialAtkFort_Condition() { return NotBuilt("TutorialAtkFort_Condition"); }
void TutorialAtkFort_Run() { FinishNow(); }
bool TutorialTapShield_Condition() { return NotBuilt("TutorialTapShield_Condition"); }
void TutorialTapShield_Run() { FinishNow(); }
bool TutorialTooMuchMoney_Condition() { return NotBuilt("TutorialTooMuchMoney_Condition"); }

void TutorialTooMuchMoney_Create(const RichText& text, bool nearCentre) {
  std::string all;
  if (text.Context)
    for (const RichSegment& seg : *text.Context) all += seg.Txt.value_or("");
  gamelog("TutorialTooMuchMoney_Create(%d, %s): the money hint's bubble is not built yet",
          nearCentre ? 1 : 0, all.c_str());
}

void TutorialTooMuchMoney_Del() {
  gamelog("TutorialTooMuchMoney_Del: the money hint's bubble is not built yet");
}

void TutorialBattle_Reset() {}
