// The player of automation/Strategy.h on the battle itself, without the campaign's screens: the
// content tests' player. It starts a level at a goal the way the level preview's start button
// does (the chosen level and goal, the record's hero, the loading scene) on a record that has
// entered the level choice once, as every player's has (its first stamina and honey), taps through
// the intro, and carries out each of the player's moves by calling the handler that the move's
// touch would reach (the build menu's build, the quick upgrade, the shield tap, the pick-up, the
// hero's skill, the choice of the towers' target). It lets as many frames pass as the autoplay's
// touches take, so that both players act at the same battle times; the game's own battle scripts
// (the boss's skills, the fort's flying boss, the goals) run as in any battle. A tutorial's overlay
// is answered by touches, as the autoplay answers it (automation/TutorialAnswer.h).
#pragma once

#include <ostream>
#include <string>

#include "automation/ScriptRunner.h"
#include "automation/Strategy.h"
#include "automation/TutorialAnswer.h"

namespace automation {

struct DirectResult {
  std::string result = "stuck";  // "win", "lose", or "stuck" (no battle, or no end in time)
  int wave = 0, waves = 0;       // the wave reached and the level's number of waves
  double battleSeconds = 0;      // the battle's running time at the end
  int life = 0;                  // the home's life at the end
  TacticCounts counts;
};

class DirectPlayer {
 public:
  explicit DirectPlayer(Frontend& frontend) : frontend_(frontend) {}

  // Plays level `levelId` at `goal` from whatever screen runs (the game must have started) until
  // the battle's result is decided or the home has fallen.
  DirectResult Play(int levelId, int goal);

  // The longest battle it waits for, in game seconds.
  void SetBattleLimit(double seconds) { battleLimit_ = seconds; }
  // Multiplies the hit points of the waves' monsters (a survey of the content's margin).
  void SetMonsterHpScale(double scale) { hpScale_ = scale; }
  // Writes the battle's moves there (may be null: none), as the autoplay's transcript has them:
  // "battle 3 s: money 790: build HuiXuanBiao on tile (8, 5)".
  void SetTranscript(std::ostream* out) { transcript_ = out; }

 private:
  bool Frames(int count);
  bool Tap(engine::Vec2 world);
  void Say(native::GameScene& scene, const std::string& what);
  // Carries out one move on the battle.
  void Carry(const Move& move);

  Frontend& frontend_;
  double battleLimit_ = 1800;
  double hpScale_ = 1;
  std::ostream* transcript_ = nullptr;
  Strategy strategy_;
  TutorialAnswerer tutorials_{frontend_};
};

}  // namespace automation
