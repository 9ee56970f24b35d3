// The hero and equipment try-outs: the popup that a try-out pick-up opens (it cannot be
// declined), the swap when it is accepted, the wave count-down that the edition's gift switch
// turns on, and the offer to keep the tried hero or equipment when the try-out ends.
//
// Layout "ui/BearTryOut.json" ("ui/BearTryOut_New.json" with g_IsSmallPay) for both popups;
// widgets under "Center": "Button_Close", "Button_Open", "Button_Open_0".
#pragma once

#include <optional>
#include <string>

#include "Native.h"

// The running try-out: the type in use before it, the tried type, waves left and free hero-skill
// uses left. Nothing when none runs; cleared at every battle set-up, never saved.
// (prevType = curBear, tryType = tryOutBear, waves = tryOutRound, freeUses = tryOutskill.)
struct TryOutInfo {
  std::string prevType;
  std::string tryType;
  int waves = 0;
  int freeUses = 0;
};
extern std::optional<TryOutInfo>& g_TryOutInfo;

inline constexpr const char* kTryOutLayout = "ui/BearTryOut.json";
inline constexpr const char* kTryOutLayoutNew = "ui/BearTryOut_New.json";
// Draw order and names of what the popups add to "Center".
inline constexpr int kTryOutTitleZ = 5;
inline constexpr const char* kTryOutTitleName = "TryOut_Title";
inline constexpr const char* kTryOutModelName = "TryOut_Model";
inline constexpr const char* kTryOutCardName = "TryOut_Card";
inline constexpr const char* kTryOutStarsName = "TryOut_Stars";
inline constexpr const char* kTryOutPriceName = "TryOut_Price";

// True for the tried types of a hero try-out ("Bear3", "Bear5"); the rest are equipment.
bool TryOut_IsHero(const std::string& triedType);

// The try-out popup for the pick-up (kept only for this call): pauses the battle, shows the
// tried hero or equipment from the configuration's "TowerType" and remembers it with its
// "TryOutRound" for tryOutBtn_OnWork. Without a readable layout nothing opens (the battle stays
// paused; the caller's tutorial or the player cannot accept).
void CreateTryOutUI(const GameObject& fruit);
// Accepts the try-out of the popup built last: records g_TryOutInfo, swaps the tried hero or
// equipment in at level 1 (a refused swap clears the record again), closes the popup and resumes
// the battle. A second call for the same popup logs a line and does nothing.
void tryOutBtn_OnWork();
// One wave change: while a try-out runs and the edition's gift switch for the level is on, one
// wave fewer; at 0 the try-out ends and its offer opens.
void TryOut_CountDown();
// Ends the try-out of `triedType` and offers it for good: pauses the battle, brings `prevType`
// back when the battle does not use it already, and opens the offer.
void CreateTryOutIsBuyUI(const std::string& prevType, const std::string& triedType);
// The offer's buy button (cookies or goods, by the tried type's table row).
void TryOut_Buy(const std::string& prevType, const std::string& triedType);

// Back to the module's first state: no try-out runs and the popup built last is forgotten (the
// game's one reset calls it, and the pick-ups when they load).
void TryOut_Reset();
