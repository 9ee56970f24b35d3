#include "RegisterUI.h"

int g_IsClick = 0;
