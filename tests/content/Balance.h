// A rough estimate of whether goal 1 of a level can be won with the towers it offers: a player
// who spends all money before each wave on the tower or upgrade that adds the most damage over
// the path per coin, against waves that walk the whole path. It knows nothing of slowing, splash
// shapes, skills or aiming, so it is a guard against content that is plainly unwinnable or far
// too easy, not a simulation.
#pragma once

#include <string>
#include <vector>

#include "native/ConfigNode.h"
#include "native/Level.h"

namespace contenttest {

struct WaveEstimate {
  int wave = 0;
  double needed = 0;    // total monster HP of the wave
  double boss = 0;      // of which the boss's
  double capacity = 0;  // damage the towers can deal to it, derated
  int leaks = 0;        // lives lost
  int moneyBefore = 0;  // money when the wave starts, after the purchases
  int towers = 0;       // towers on the map
};

struct LevelEstimate {
  int levelId = 0;
  int type = 1;
  int startMoney = 0;
  double totalHp = 0;
  int leaks = 0;
  double pressure = 0;       // the largest needed / capacity over the waves (above 1: leaks)
  double worstCaseTime = 0;  // seconds until the last monster of the last wave is gone at worst
  double expectedTime = 0;   // the same when the monsters fall 60 % of the way along the path
  double fortSeconds = 0;    // fort levels: seconds of fire the fort needs
  double loopSeconds = 0;    // fort levels: one loop of the waves
  std::vector<WaveEstimate> waves;
};

inline constexpr double kEfficiency = 0.7;  // aiming, bullets in flight, overkill

LevelEstimate EstimateLevel(const native::LevelData& level, const native::ConfigNodePtr& towers,
                            const native::ConfigNodePtr& monsters,
                            const native::ConfigNodePtr& buildings);

}  // namespace contenttest
