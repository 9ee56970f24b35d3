// The wave generator of a battle (GameScene::GetMonsterCreater): it sends the waves of the level
// data's "Monsters" ([wave][entry]) along the level's paths and reports them to the game through
// the MonsterCreater_... callbacks.
//
// Level data keys (absent: the default): "FirstDelay" (seconds before wave 1, 10), "RoundDelay"
// (seconds between waves, 10), "RoundTime" (the longest a wave lasts before the next count-down
// starts; 0: until its monsters are gone), "Loop" (1: the waves start again after the last, for
// ever), "SadSound" (per wave, a sound-table key for the end of that wave; a text for every wave
// or an array by wave). A wave entry: "Type", "Count" (1), "Interval" (seconds between two of its
// monsters, 1), "Delay" (seconds before its first monster, 0), "Path" (0), "HP" (base hit points;
// 0: the monster type's own). The entry itself is the spawned monster's extra configuration.
//
// Life of the generator, driven by Step with battle seconds:
//   Start (the first battle step): MonsterCreater_OnOneRoundFinish(FirstDelay, 0) with the
//     current wave 0, then it waits FirstDelay.
//   Waiting over: the wave number rises (past the last wave on a looping level: one more loop
//     and wave 1), MonsterCreater_OnRoundChanged(wave), MonsterCreater_BeginCreateMonster(wave),
//     then the entries spawn in order. Per monster: its HP is GetMonsterFinalHP(base), then
//     Monster_OnCreate, Util_AddHpBar and Model_FixHpBarPos; the first monster of a type in the
//     battle gives MonsterCreater_OnNewTypeMonster(type, "NewSound"), a "BossRastok"
//     MonsterCreater_OnCreateBoss(); then it is added at its path's first tile and
//     MonsterCreater_OnCreateMonster(monster) follows. After the wave's last monster:
//     MonsterCreater_OnOnRoundMonsterFinish().
//   The wave runs until its monsters are gone (killed, at home or removed) or RoundTime has
//     passed since it began; then, with a wave to come (or on a looping level),
//     MonsterCreater_OnOneRoundFinish(RoundDelay, wave) and it waits RoundDelay; else the
//     generator is done.
//
// Setters fire no callbacks; OnTimeBack puts the generator back so that a recorded wave starts
// again after the wave delay.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "native/ConfigNode.h"

namespace native {

class GameScene;

class MonsterCreater {
 public:
  explicit MonsterCreater(GameScene& scene);

  // Reads the waves and timings of the level data (at set-up, and again after a reload).
  void Load(const ConfigNodePtr& levelData);

  // 0 before the first wave, 1 during the first.
  int GetCurRound() const { return cur_; }
  // Waves per loop.
  int GetTotalRoundCount() const { return static_cast<int>(waves_.size()); }
  int GetLoopCount() const { return loops_; }
  bool IsLoop() const { return loop_; }
  // True once every wave has been sent on a level that does not loop.
  bool IsFinished() const;
  // The sound-table key for the end of the current wave, "" for none.
  std::string GetCurMonsterSadSound() const;

  // base x HP base 2 x (1 + 0.5 x loops completed).
  double GetMonsterFinalHP(double base) const;
  double GetHPBase2() const { return hpBase2_; }
  void SetHPBase2(double v) { hpBase2_ = v; }

  // Drops the pending spawns and the current wave's monsters list; the wave before `wave`
  // becomes current (0 at least), the loop count and HP base 2 are set, and the generator waits
  // the wave delay (the first delay before wave 1) before it starts `wave` again. No callback.
  void OnTimeBack(int wave, int loops, double hpBase2);

  // Seconds left before the next wave starts, 0 when none is due.
  float GetWaitLeft() const { return state_ == State::Waiting ? waitLeft_ : 0.0f; }
  bool IsStarted() const { return state_ != State::NotStarted; }
  bool IsSpawning() const { return state_ == State::Spawning; }

  // One battle step of `dt` battle seconds.
  void Step(float dt);

  // Monster ids of the current wave still counted as out.
  const std::vector<int>& GetWaveMonsterIds() const { return waveMonsters_; }

 private:
  enum class State { NotStarted, Waiting, Spawning, Running, Finished };
  struct Entry {
    ConfigNodePtr node;
    std::string type;
    int count = 1;
    float interval = 1;
    float delay = 0;
    int path = 0;
    double hp = 0;
  };

  void StartWave();
  void SpawnStep(float dt);
  void SpawnOne(const Entry& e);
  bool WaveMonstersGone();
  void EndWave();

  GameScene& scene_;
  std::vector<std::vector<Entry>> waves_;
  std::vector<std::string> sadSounds_;
  float firstDelay_ = 10, roundDelay_ = 10, roundTime_ = 0;
  bool loop_ = false;

  State state_ = State::NotStarted;
  int cur_ = 0;
  int loops_ = 0;
  double hpBase2_ = 1.0;
  float waitLeft_ = 0;
  float waveTime_ = 0;
  size_t entryIndex_ = 0;
  int spawnedInEntry_ = 0;
  float entryTimer_ = 0;
  std::vector<int> waveMonsters_;
  std::unordered_set<std::string> seenTypes_;
  // Raised by Load and OnTimeBack, so a step that a callback rewound stops.
  uint64_t epoch_ = 0;
};

}  // namespace native
