// The novice gift popup: the novice pack (the first gift row, goods 1002) with its cookies,
// restart cards and honey, and two open buttons that request it. It opens only through
// openNoviceGiftUI (declared with the screens that modules open, Hud.h) and holds no state.
//
// Widgets of "ui/Novice_Gift.json" ("ui/Novice_Gift_New.json" with g_IsSmallPay), under
// "Center": "Button_Close", "Button_Open", "Button_Open_0", "Tips1", "goods1" (cookies), "goods2"
// (restart cards), "goods3" (honey).
#pragma once

#include "Hud.h"
#include "engine/Node.h"
#include "ui/Widget.h"

inline constexpr const char* kNoviceGiftLayout = "ui/Novice_Gift.json";
inline constexpr const char* kNoviceGiftSmallLayout = "ui/Novice_Gift_New.json";
// Child tag of a goods cell on "goods1".."goods3".
inline constexpr int kNoviceCellTag = 10;

namespace NoviceGiftUI {
// The popup's root, filled; nothing (logged) when the layout cannot be read.
ui::WidgetPtr Create();
// Fills the layout's "Center".
void InitUI(const ui::WidgetPtr& center);
}  // namespace NoviceGiftUI
