// Stamina: the regeneration of points over time and the stamina display of the level-choice
// screen. The stored values (count, clock start, unlimited period, owed flag) live in the save
// record; this module reads and changes them only through its accessors.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "engine/Node.h"

// Minutes per point, read from the end: with s points (below 5) the next point takes entry 5 - s
// (1-based), so 15 minutes with 0 points and 3 minutes with 4.
inline constexpr std::array<int, 5> g_TiliConfig = {3, 5, 7, 10, 15};
// False while a popup holds the once-a-second refresh (calls with force still run).
extern bool& g_TiliUpdate;

// Tags on the level-choice screen's "Image_power" widget and on the display node.
inline constexpr int kTiliNodeTag = 1000;
inline constexpr int kTiliIconFirstTag = 101;  // icons 101..105
inline constexpr int kTiliBadgeTag = 106;      // the max mark or the unlimited badge
inline constexpr int kTiliCountdownTag = 1;    // the countdown label on the display node
inline constexpr float kTiliIconGap = 27;
// Pixels between the bar's right end and the max mark.
inline constexpr float kTiliMarkGap = 6;

// The whole points regenerated since the stamina clock started, and the seconds still missing for
// the next one (0 when the count reaches 5 with time to spare). A clock start in the future (the
// device clock was set back) is restamped to now first, so elapsed time never goes negative.
std::pair<int, int64_t> GetAddTili();

// Applies regeneration and redraws the stamina display. Nothing when !force and g_TiliUpdate is
// false, or while the level-choice screen is not built.
void TiliUpdate(bool force = false);

class Tili {
 public:
  static Tili& GetInstance();
  // A new empty node that calls TiliUpdate() once a second while it exists; sets g_TiliUpdate.
  engine::NodePtr CreateNode();
  // The display node ("Image_power"'s child kTiliNodeTag on the level-choice screen), or nothing.
  engine::NodePtr CetNode();
  // A new unlimited-stamina badge: "text_wxtl.png", the clock "icon_time.png" and the days left.
  engine::NodePtr GetNoDelNode();
  // Forgets the remembered unlimited state (tests, a new screen).
  void Reset() { lastUnlimited_ = false; }

  // The unlimited state seen by the last update (its end makes the icons redraw).
  bool lastUnlimited_ = false;

 private:
  Tili() = default;
};
extern Tili*& g_Tili;

void Tili_OnLoad();
// Back to the module's first state (the game's one reset calls it).
void Tili_Reset();
