// The novice gift popup.
#pragma once

#include "engine/Node.h"

// Opens the novice gift popup (and then sets g_IsClick to 2). It opens nothing while
// g_IsOpenNoviceGiftUI or g_ShowAGift is false or the record's drop-gift flag is off.
void openNoviceGiftUI(engine::Node* parent = nullptr);
