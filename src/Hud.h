// The screens that modules of src/ open: what a module needs of a screen is declared here, and
// the screen (under src/Ui/) defines it. A module includes this header, never a screen's.
#pragma once

#include <optional>

#include "PayProcess.h"
#include "engine/Node.h"
#include "ui/Widget.h"

// Set before a big-gift offer opens from the result screen or after a drop gift, so that its
// grant closes the popup and resumes the battle (defined with the result screen).
extern std::optional<bool>& g_isResultUI;

namespace BuyUI {
// The starlight pack offer (goods 1005) and the glory pack offer (goods 1017): built and opened
// as the popup (no name, scale entrance); true when it opened. A running battle is paused and
// the stamina refresh held while the popup is open. The options' closeFun runs at most once per
// opening: after a granted take (through g_buybackFun) or at the close.
bool BuyXingGuang(std::optional<PopupOptions> options = std::nullopt);
bool BuyXingGuang3(std::optional<PopupOptions> options = std::nullopt);
// The gift list's root widget, filled; nothing (logged) when its layout cannot be read. The
// caller opens it.
engine::NodePtr GiftUICreate();
}  // namespace BuyUI

// Opens the novice gift popup under `parent` (absent: the running scene) when the edition and the
// record allow it: g_IsOpenNoviceGiftUI, the record's drop-gift switch, g_ShowAGift, and the
// novice pack not owned yet. g_IsClick becomes 2 when it opened.
void openNoviceGiftUI(engine::Node* parent = nullptr);
