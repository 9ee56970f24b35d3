// The replay alert: when a battle is about to be lost (the home was cut down, or a level goal
// failed while the other goals still hold) it offers to replay the current wave, for one restart
// card, or free while an unlimited-restart period runs; without a card it hands over to the HUD's
// card offer. Never on boss levels. It is the popup "TimeBack" built from "ui/Resurgence.json".
//
// The close argument is 1 when the alert was opened for the home's fall: the battle layer then
// holds the loss while the scene's result step is not 0, and closing the alert sets it to 0 so
// the loss goes on. After a failed goal closing only resumes the battle.
//
// Widgets of the layout, under "Center": "Button_Close", "Button_Replay", "Card_Count" (a Text),
// "Panel_13" (the reason line), "Panel_14" (the cost line), "Image_23" and "Image_29" (hidden in
// the unlimited variant).
#pragma once

#include <optional>
#include <string>

#include "Native.h"
#include "Record.h"
#include "engine/Node.h"

inline constexpr const char* kReplayAlertLayout = "ui/Resurgence.json";
inline constexpr const char* kReplayAlertName = "TimeBack";
// The reason of a failed goal; no reason stands for the home's fall.
inline constexpr int kReplayReasonQuest = 2;
// Child tag of the texts put on "Panel_13" and "Panel_14".
inline constexpr int kReplayLineTag = 1;

// The reason line of `reason` (2: a goal failed; nothing: the home was cut down).
const std::string& DialogBox_RePlaying_ReasonText(std::optional<int> reason);
// Whole days left of the unlimited-restart period at `now`: floor((end - now) / 86400).
int64_t DialogBox_RePlaying_DaysLeft(const Record::AuthorityRestart& period, int64_t now);

// The battle layer: the home's life ran out. On a boss level the loss goes on at once (result
// step 0), otherwise the alert opens for the home's fall.
void DialogBox_RePlaying(GameScene& scene);
// A goal failed: the rewind button's hint shows; the alert opens once the player has finished
// the tutorial "PlayPreRound" and while no popup "TimeBack" is open.
void DialogBox_RePlaying_Auto(GameScene& scene, std::optional<int> reason,
                              std::optional<int> closeArg = std::nullopt);
// Pauses the battle and opens the alert in its card or unlimited variant.
void DialogBox_RePlay_Alert(GameScene& scene, std::optional<int> reason,
                            std::optional<int> closeArg);
// Fills the card variant on the layout's "Center".
void DialogBox_RePlaying_Auto_Exp(const engine::NodePtr& center, std::optional<int> reason,
                                  std::optional<int> closeArg);
// Fills the unlimited variant on the layout's "Center".
void DialogBox_RePlaying_Author(const engine::NodePtr& center, std::optional<int> reason,
                                const Record::AuthorityRestart& period);
// The replay button: free under the privilege, else with a card.
void ReplayButtonClick(std::optional<int> closeArg);
// Replays for one card when one is left (spent only when the wave was rewound), else hands over
// to the HUD's card offer.
void ReplayButtonClickRestartNumber(std::optional<int> closeArg);
// Resumes the battle and closes the popup.
void G_CloseWindow();

// Installs the battle layer's callback and the quests' alert seam.
void DialogBox_RePlaying_OnLoad();
// Back to the module's first state (the game's one reset calls it).
void DialogBox_RePlaying_Reset();
