// The step-list runner and the screen tutorials: the generic step machine that walks a row's
// Steps with the overlay, the conditions of the tutorials that the level-choice screen asks for
// and of the wave-replay tutorial, and the actions their steps run.
#pragma once

// Cursor back to the first step and g_Step to 1; a condition that answers true calls it.
void TutorialInUi_Init();
// The step machine of every step-list row.
void TutorialInUi_Run();
// The cursor: index (from 1) of the current step in the current row's Steps.
int TutorialInUi_GetCursor();

bool TutorialPlayPreRound_Condition();
bool TutorialChapOpen_Condition();
bool TutorialChapOpenedAll_Condition();
bool TutorialWelcome_Condition();
bool TutorialHeroLvlUp_Condition();
bool TutorialEquipLvlUp_Condition();
bool TutorialStarsOpen_Condition();

// Step actions.
void TuTo_ChooseLevelUI_OpenPreView();
void TutorialGotoChapPreview();
void TutorialBuyChapter();
void TuTo_ChooseLevelUI_StartGame();
void TuTo_GotoChooseLevelUI();

void TutorialFun_Reset();
