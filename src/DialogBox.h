// The message-box queue: modal boxes with a rich-text message, an optional caption and up to
// three buttons, shown one at a time in push order above the popup (ESceneTag::Dialog).
//
// Showing a box pauses a running battle. Pressing one of its buttons (a touch that ends on it)
// runs the button's function, removes the box and shows the next queued box; when none follows
// and the message does not carry NoResverPause, a running battle resumes. So a battle stays
// paused while boxes follow one another and resumes when the last one closes. A box pushed from a
// button's function queues behind the box being closed and is shown as it closes.
//
// A box that leaves the screen without a press (its scene was replaced) drops its entry and
// clears the on-screen mark; a box still waiting is then shown at the start of the next frame on
// whatever scene runs, so the queue never sticks.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "CompLabel.h"
#include "engine/Node.h"

struct BtnSpec {
  std::string spr;                          // the normal image; required
  std::optional<std::string> sprSel{};      // the pressed image; absent: the normal one
  std::optional<std::string> sprDisable{};  // the disabled image
  std::optional<std::string> txt{};         // the button's label
  // Runs when the button is pressed (capture what it needs, by value: ids, not pointers);
  // absent: the button only closes the box.
  std::function<void()> callFun{};
};

struct MsgBoxSpec {
  RichText msg;  // required; msg.NoResverPause true keeps the battle paused after the box
  std::optional<RichText> caption;
  std::optional<BtnSpec> leftCmd, rightCmd, centerCmd;
};

// The queue: the first spec is the box on screen (or the next to show). It outlives a reload of
// the module.
extern std::deque<MsgBoxSpec>& g_Dialogs;
// True while a box is on screen.
extern bool& s_DialogBoxInShow;

// Appends the spec and shows it at once when no box is on screen.
void DialogBox_Push(MsgBoxSpec spec);

// Layout of a box (node space of the box, origin at the screen's centre).
inline constexpr const char* kDialogBgImage = "ui/UiKit/huoban_bg.png";
inline constexpr const char* kDialogBgImage2 = "ui/UiKit/huoban_bg.jpg";
// The names of the parts of a box node.
inline constexpr const char* kDialogLeftButton = "Button_Left";
inline constexpr const char* kDialogRightButton = "Button_Right";
inline constexpr const char* kDialogCenterButton = "Button_Center";
inline constexpr const char* kDialogMessage = "Message";
inline constexpr const char* kDialogCaption = "Caption";

// Loads what the queue needs; the on-screen mark starts cleared, the queue is kept.
void DialogBox_OnLoad();
// Back to the module's first state (the game's one reset calls it): the queue empties and the
// on-screen mark clears; a box on screen stays until one of its buttons is pressed.
void DialogBox_Reset();
