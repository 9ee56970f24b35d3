// The battle tutorials: their start conditions and their own step machines, and the money hint's
// speech bubble on the battle HUD. Every machine pauses the battle at its first step, carries the
// taught action out itself when the overlay is answered, and records its finish in the level list.
#pragma once

#include "native/GameObject.h"

struct RichText;

// Build: the first tower on the spot of chapter 1's first level.
bool TutorialBuild_Condition();
void TutorialBuild_Init();
void TutorialBuild_Run();
// LvUp: the first upgrade, by a slide up on the tower.
bool TutorialLvUp_Condition();
void TutorialLvUp_Init();
void TutorialLvUp_Run();
// Pick-ups: honey, items, gift boxes and try-out boxes.
bool TutorialPickUpHoney_Condition();
bool TutorialPickUpGrape_Condition();
bool TutorialPickUpGift_Condition();
bool TutorialPickUpTryOut_Condition();
// The first pick-up on the map whose type is one of the current row's m_ItemType, or nothing.
native::GameObjectPtr TutorialPickUp_GetConditionFruit();
void TutorialPickUp_Run();
void TutorialPickUpGift_Run();
void TutorialPickUpTryOut_Run();
// Double speed.
bool TutorialSpeedUp_Condition();
void TutorialSpeedUp_WorkOn();
// The hero's skill.
bool TutorialAnimSkill_Condition();
bool TutorialTryoutSkill_Condition();
void TutorialAnimSkill_Init();
void TutorialAnimSkill_UseSkill();
void TutorialAnimSkill_Run();
// Moving the hero.
bool TutorialMoveTower_Condition();
void TutorialMoveTower_Run();
// Choosing and releasing an obstacle as the towers' target; the fort.
bool TutorialAtkObj_Condition();
void TutorialAtkObj_Run();
bool TutorialStopAtkObj_Condition();
void TutorialStopAtkObj_Run();
bool TutorialAtkFort_Condition();
void TutorialAtkFort_Run();
// The boss's shield.
bool TutorialTapShield_Condition();
void TutorialTapShield_Run();
// Too much money: the HUD hint, and the hero's speech the first time.
bool TutorialTooMuchMoney_Condition();
// The money hint's speech bubble on the battle HUD, holding `text`; `nearCentre` picks the
// placement near the screen's centre. Del removes it.
void TutorialTooMuchMoney_Create(const RichText& text, bool nearCentre);
void TutorialTooMuchMoney_Del();

// Back to the module's first state (the tutorial module's reset calls it).
void TutorialBattle_Reset();
