// The 7-day award popup: the seven rewards of DayAwardConfig, one per calendar day, once in the
// life of the save record; the seventh is the hero Bear2, or its cookie price when it is owned.
#pragma once

#include <optional>
#include <string>

#include "Hud.h"
#include "RegisterConfig.h"
#include "engine/Node.h"
#include "ui/Widget.h"

inline constexpr const char* kDayAwardLayout = "ui/WeekDay_Gift_bag.json";
// Child tags on a day slot ("award_1" .. "award_7", "award_now").
inline constexpr int kDayAwardItemTag = 10;
inline constexpr int kDayAwardLabelTag = 11;
inline constexpr int kDayAwardCaptionTag = 12;
inline constexpr int kDayAwardTickTag = 13;
inline constexpr int kDayAwardMarkerTag = 14;
// Names of the take button and of the countdown put in the place of "Button_Get".
inline constexpr const char* kDayAwardTakeName = "Button_LingQu";
inline constexpr const char* kDayAwardCountdownName = "CountDown";

namespace DayAward {
// Opens the popup with the "dayAward" entrance. `force`: opened from its button; without it the
// popup opens nothing once all seven are taken, and closing it asks for the novice gift. False
// when nothing opened (logged when the layout cannot be read).
bool Create(bool force);
// Fills the popup's "Center".
void InitUi(const engine::NodePtr& center, bool force);
// Refreshes the open popup's cells, tip and take button or countdown.
void UpdateUI();
// The take button's handler (acts on Ended): grants the award of its index when that is the next
// one and none was taken today.
void Button_LingQu(ui::Widget* button, ui::TouchEventType type);
}  // namespace DayAward

// The countdown text "%02d:%02d:%02d" of a number of seconds.
std::string DayAward_FormatLeft(int64_t seconds);
// The label of a reward cell for award day `day` (1..7); Bear2's name, or "×9800" when owned.
std::string DayAward_CellLabel(int day);

// DayAward_OnLoad and DayAward_Reset (the game's one reset) are declared in Hud.h.
