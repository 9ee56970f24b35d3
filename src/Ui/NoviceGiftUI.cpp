#include "NoviceGiftUI.h"

#include "Main.h"

void openNoviceGiftUI(engine::Node* parent) {
  (void)parent;
  gamelog("openNoviceGiftUI");
  if (!g_IsOpenNoviceGiftUI || !g_ShowAGift) return;
  // The record's drop-gift flag reads off until the save record exists.
  gamelog("openNoviceGiftUI: the drop-gift flag is off");
}
