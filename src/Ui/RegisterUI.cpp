#include "RegisterUI.h"

#include "Main.h"

int g_IsClick = 0;

namespace RegisterUI {

void ClickRegister(const Record::RegisterState& state, const engine::NodePtr& panel) {
  (void)panel;
  gamelog("RegisterUI::ClickRegister(loop %d, day %d): the sign-in popup is not built yet",
          state.loop, state.numberDay);
}

}  // namespace RegisterUI
