#include "Progress.h"

Progress g_Progress;
bool g_OpenAllLevels = false;
int g_ShowLvUpTipLevel = 1;
bool g_isLevelPreView = false;
