#include "RegisterUI.h"

namespace {
struct RegisterUIState {
  int g_IsClick = 0;
};
RegisterUIState g_State;
}  // namespace

int& g_IsClick = g_State.g_IsClick;
void RegisterUI_Reset() { g_State = {}; }
