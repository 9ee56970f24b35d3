// The autoplay: plays a level as a player would, only through touches on the real screens. From
// the title screen (or the level choice) it opens the level's chapter and the level's preview,
// picks the goal, starts, taps through the intro, and builds and upgrades towers through the
// battle menus by a plain player's rule (automation/Strategy.h) until the result screen shows.
// Tutorials are answered through their overlay's touches (automation/TutorialAnswer.h).
// picks the goal, starts, taps through the intro, and plays the battle by the player of
// automation/Strategy.h (towers built and upgraded through the battle menus, shields, pick-ups,
// the hero's skill button, nets, the fort and obstacles tapped) until the result screen shows.
//
// The game is read only to decide where to touch (which tile, which menu button); every change of
// the game's state comes from a touch through the director's dispatch. Two things are set up
// directly, as a tester would prepare a device, and the transcript says so: a level not yet open
// on the save record opens every level (the debug switch of the level choice), and stamina is
// topped up when the next start would need more than the record holds. A goal that the preview
// does not offer yet (goal g opens once goal g - 1 is won) is reached by playing the goals below
// it first.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/ScriptRunner.h"
#include "automation/Strategy.h"
#include "automation/TutorialAnswer.h"
#include "native/Types.h"

namespace automation {

struct AutoplayTarget {
  int levelId = 0;  // as in "Level/Level<id>.json"
  int goal = 1;     // 1 to 3
};

// "LEVEL" or "LEVEL:GOAL" (goal 1 to 3); "all" or "all:GOAL" gives level id 0 (every level);
// nothing for anything else.
std::optional<AutoplayTarget> ParseAutoplayTarget(std::string_view text);

struct AutoplayResult {
  AutoplayTarget target;
  int chapter = 0, position = 0;  // where the level lies on the campaign
  // "win" or "lose" from the result screen; otherwise "stuck" (see `where`).
  std::string result = "stuck";
  std::string where;         // the step that could not go on, for "stuck"
  int wave = 0, waves = 0;   // the wave reached and the level's number of waves
  double battleSeconds = 0;  // the battle's running time at the end
  TacticCounts counts;       // the moves carried out, by tactic
  int life = 0;              // the home's life at the end
  int bestGoal = 0;          // the save record's best goal won on the level afterwards
};

class Autoplay {
 public:
  // Screenshots go to `screenshotDir` ("" for none); transcript lines to `transcript` (may be
  // null) and the game log.
  Autoplay(Frontend& frontend, std::string screenshotDir, std::ostream* transcript);

  // Plays one level at one goal from the screen that runs now and stops on its result screen.
  AutoplayResult Play(const AutoplayTarget& target);
  // Plays the goals below the target's that the save record has not won yet (the preview offers a
  // goal only once the one below it is won), then the target's goal; one result per battle, the
  // target's last. Between battles it goes back to the level choice; it stops at the first battle
  // that is not won.
  std::vector<AutoplayResult> PlayUpTo(const AutoplayTarget& target);
  // Plays the battle that runs or is being started (its intro included) the same way, through
  // touches, until its result screen shows or the battle limit passes.
  AutoplayResult PlayRunningBattle();
  // After Play: leaves the result screen for the level choice (claiming reward cards on the way).
  bool BackToLevelChoice();

  // The longest battle the autoplay waits for, in game seconds.
  void SetBattleLimit(double seconds) { battleLimit_ = seconds; }
  // Screenshot names get this prefix ("" by default; the all-levels run uses the level id).
  void SetShotPrefix(std::string prefix) { shotPrefix_ = std::move(prefix); }

 private:
  bool Frames(int count);
  bool WaitUntil(double seconds, const std::function<bool()>& done);
  engine::NodePtr Visible(std::string_view path) const;
  bool TapAt(engine::Vec2 world);
  bool TapNode(const engine::NodePtr& node, std::string_view what);
  void Shot(const std::string& name);
  void Say(const std::string& line);

  // Opens every level when the target is not open on the save record (a set-up step).
  void OpenOnRecord(const AutoplayTarget& target);
  bool OpenTitle();
  // Skips a tutorial of the level choice (its welcome, chapter and upgrade tutorials) or the
  // battle's wave-replay tutorial through its skip label; false when the game ended meanwhile.
  bool SkipScreenTutorial();
  // Tops stamina up when the record holds none (a set-up step, in the transcript).
  void EnsureStamina();
  bool OpenLevel(const AutoplayTarget& target, AutoplayResult& out);
  bool StartFromPreview(const AutoplayTarget& target);
  void PlayBattle(AutoplayResult& out);
  // Carries out one of the player's moves through touches.
  void Carry(const Move& move);
  // Closes the open battle menu that was opened at `menuAt` (a map point).
  void CloseMenu(engine::Vec2 menuAt);
  // Leaves a running battle for the level choice through the in-game menu; false when it cannot.
  bool LeaveBattle();

  Frontend& frontend_;
  std::string screenshotDir_;
  std::ostream* transcript_;
  double battleLimit_ = 1800;
  std::string shotPrefix_;
  Strategy strategy_;
  TutorialAnswerer tutorials_;
};

// Plays `target` (the goals below it first when the record needs them) and prints one transcript;
// the exit code of `--autoplay`: 0 when the target's goal was won, 1 else.
int RunAutoplay(Frontend& frontend, const AutoplayTarget& target, const std::string& screenshotDir);
// Plays every campaign level in order at `goal` (each level's lower goals first when the record
// needs them) and prints a table, one row per battle: level, goal, result, waves, battle time and
// the home's life left; then the home's life left at `goal` per chapter. 0 when every battle was
// won.
int RunAutoplayAll(Frontend& frontend, int goal);
// One row of that table.
std::string AutoplayTableRow(const AutoplayResult& r);

}  // namespace automation
