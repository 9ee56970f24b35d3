/*
 * Keeps the campaign state in one struct and exposes its members by reference, so assigning a
 * fresh struct resets what every user sees.
 */
#include "Progress.h"

namespace {
struct ProgressState {
  Progress g_Progress;
  bool g_OpenAllLevels = false;
  int g_ShowLvUpTipLevel = 1;
  bool g_isLevelPreView = false;
};
ProgressState g_State;
}  // namespace

Progress& g_Progress = g_State.g_Progress;
bool& g_OpenAllLevels = g_State.g_OpenAllLevels;
int& g_ShowLvUpTipLevel = g_State.g_ShowLvUpTipLevel;
bool& g_isLevelPreView = g_State.g_isLevelPreView;

void ClearLevelPreView() { g_isLevelPreView = false; }

void Progress_Reset() { g_State = {}; }
