// The daily sign-in popup: one reward of RegisterConfig per calendar day, in loops of seven. What
// the modules call here (ClickRegister, g_IsClick, RegisterUI_Reset) is declared in Hud.h.
#pragma once

#include "Hud.h"
#include "Record.h"
#include "RegisterConfig.h"
#include "engine/Node.h"
#include "ui/Widget.h"

inline constexpr const char* kRegisterLayout = "ui/Gift_bag.json";
// Child tags on a day slot ("award_1" .. "award_7").
inline constexpr int kRegisterItemTag = 10;
inline constexpr int kRegisterLabelTag = 11;
inline constexpr int kRegisterStampTag = 12;
inline constexpr int kRegisterMarkerTag = 13;

// Opens the sign-in popup on `parent` (nothing: the running scene) with the "registerUI"
// entrance. It clears the level choice's pending entry animations first; it opens nothing while
// a tutorial runs, nor without `force` when today's sign-in is taken. False when nothing opened.
bool OpenRegisterUI(engine::Node* parent, bool force);

namespace RegisterUI {
// The popup's root, filled; nothing (logged) when the layout cannot be read.
ui::WidgetPtr Create();
// Fills the popup's "Center".
void InitUi(const engine::NodePtr& center);
// Today's sign-in counts as taken: the stamp of the last take is today and a day of the loop was
// taken, or the stamp lies ahead of today (a clock set back). A missing stamp counts as taken
// today and is rewritten to today, so the sign-in opens again the next day.
bool IsTodayRegister();
// ClickRegister (Hud.h): closes the popup and takes today's reward (the very first take skips
// the day test); a taken day answers with the tip " 今日已获取 ".
// Advances the sign-in record (the seventh day starts the next loop) and grants the day's reward.
void GiveEveryDayCommodity(const Record::RegisterState& state);
// Grants one row (source Buy) with its item-gain overlay and redraws the level choice's cookies.
void SaveCommodity(const RewardRow& row);
}  // namespace RegisterUI
