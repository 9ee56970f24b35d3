// The battle's per-frame step (GameScene runs it once the start animation is over).
//
// Every frame: Tutorial_Run() (also while the battle is paused or counting down), then as many
// fixed steps of kStep seconds as the frame's time covers (at most kMaxStepsPerFrame; a longer
// frame drops the rest). One fixed step, in this order:
//   1. During the count-down nothing happens.
//   2. Once the result is decided the battle is frozen: a loss that is held (result Lose with a
//      result step other than 0) calls DialogBox_RePlaying(scene) once; when the result step is 0
//      GameScene_OnResult() runs once.
//   3. While the scene is paused nothing more happens.
//   4. Battle time: bdt = kStep, twice that at double speed; the running time grows by bdt.
//   5. While the object manager holds the objects, only the skill counters of heroes using their
//      skill run (Tower_OnSkillConter at their end); otherwise, in this order:
//        a. the wave generator;
//        b. monsters: buffs, halt time, walking (or the flying boss's moves); at the path's end
//           the home loses the monster's "Damage" in lives, the monster leaves the map,
//           GameScene_OnMonsterAttack(monster, damage), and at life 0 the result becomes Lose
//           with result step 1;
//        c. towers: buffs, reload, target and shot;
//        d. hero skills: the skill counter (Tower_OnSkillConter, then the in-use flag is
//           cleared) and the cool-down (Tower_ClearCD, Tower_OnSkillIsReady);
//        e. bullets: flight, hit, splash;
//        f. buildings and makers that joined the update: bear-cave income, monster makers;
//        g. pick-ups: Fruit_OnTime3 10 s before their "Life" runs out, Fruit_OnTimeout at its
//           end.
//   6. Every whole battle second: GameScene_OnUpdate(1).
//   7. While the result is undecided: GameScene_CheckIsWin(); then a held loss is offered for
//      replay (step 2).
// Removed objects are freed at the end of the frame.
#pragma once

#include <optional>
#include <vector>

#include "native/GameObject.h"
#include "native/Targeting.h"

namespace native {

class GameScene;

class Simulation {
 public:
  static constexpr double kStep = 1.0 / 60.0;
  static constexpr int kMaxStepsPerFrame = 8;

  explicit Simulation(GameScene& scene);

  // One frame of `dt` seconds after the start animation.
  void StepFrame(float dt);
  // One fixed step of `step` seconds.
  void Step(float step);

  bool IsReplayOffered() const { return replayOffered_; }
  // Battle seconds not yet handed to GameScene_OnUpdate.
  double GetUpdateAccumulator() const { return updateAcc_; }
  // The towers' grid of the scene's monsters (Targeting).
  MonsterGrid& GetMonsterGrid() { return grid_; }

 private:
  void CheckResult();
  void StepObjects(float bdt);
  void StepMonsters(float bdt);
  void MonsterAtHome(GameObject& monster);
  void StepTowers(float bdt);
  void StepHeroSkills(float bdt, bool heldOnly);
  void StepBullets(float bdt);
  void StepBuildings(float bdt);
  void StepMakers(float bdt);
  void StepFruits(float bdt);
  bool Stopped() const;
  // The objects of the table of `kind` in `out`, only those of `only` when given (the table may
  // change while the copy is walked). The copy holds no references: an object taken off the map
  // stays alive until the frame ends (ObjMgr), unless the scene shuts down, so each walk stops
  // once it does.
  void CopyTable(EGameObjectType kind, std::vector<GameObject*>& out,
                 std::optional<EGameObjectType> only = std::nullopt) const;

  GameScene& scene_;
  double frameAcc_ = 0;
  double updateAcc_ = 0;
  bool replayOffered_ = false;
  std::vector<GameObject*> scratch_;
  MonsterGrid grid_;
};

}  // namespace native
