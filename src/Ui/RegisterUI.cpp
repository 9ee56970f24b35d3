#include "RegisterUI.h"

#include "Main.h"

namespace {
struct RegisterUIState {
  int g_IsClick = 0;
};
RegisterUIState g_State;
}  // namespace

int& g_IsClick = g_State.g_IsClick;
void RegisterUI_Reset() { g_State = {}; }

namespace RegisterUI {

void ClickRegister(const Record::RegisterState& state, const engine::NodePtr& panel) {
  (void)panel;
  gamelog("RegisterUI::ClickRegister(loop %d, day %d): the sign-in popup is not built yet",
          state.loop, state.numberDay);
}

}  // namespace RegisterUI
