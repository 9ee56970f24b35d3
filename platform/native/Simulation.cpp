/*
 * Turns frame time into fixed battle steps and carries the battle forward by one step at a time.
 * StepFrame saves up time and calls Step, which scales it for double speed, runs the object
 * passes, then the one-second update and the win check. The passes share scratch_, so they must
 * run one after another and never inside each other. Callbacks can shut the scene down or decide
 * the result in the middle of a pass, so these states are tested again before the work goes on.
 */
#include "native/Simulation.h"

#include <algorithm>

#include "native/BuffRules.h"
#include "native/Bullet.h"
#include "native/Callbacks.h"
#include "native/GameScene.h"
#include "native/Monster.h"
#include "native/MonsterCreater.h"
#include "native/ObjMgr.h"
#include "native/Targeting.h"

namespace native {

namespace {

// Timers end when they are this close to their interval (fixed steps add up to round times).
constexpr float kTimeEps = 1e-4f;

}  // namespace

Simulation::Simulation(GameScene& scene) : scene_(scene) {}

bool Simulation::Stopped() const { return scene_.IsShutDown(); }

void Simulation::CopyTable(EGameObjectType kind, std::vector<GameObject*>& out,
                           std::optional<EGameObjectType> only) const {
  const std::vector<GameObjectPtr>& table = scene_.TableRef(kind);
  if (!only) {
    out.resize(table.size());
    for (size_t i = 0; i < table.size(); ++i) out[i] = table[i].get();
    return;
  }
  out.clear();
  for (const GameObjectPtr& obj : table)
    if (obj->GetObjectType() == *only) out.push_back(obj.get());
}

void Simulation::StepFrame(float dt) {
  NATIVE_CALLBACK(Tutorial_Run);
  if (Stopped()) return;
  // A negative `dt` counts as 0. Time short of a step waits for the next frame: 0.04 s runs two
  // steps of 1/60 s and leaves about 0.0067 s.
  frameAcc_ += dt > 0 ? dt : 0;
  int steps = 0;
  // A little slack, so that frames of exactly kStep never skip a step to rounding.
  while (frameAcc_ + 1e-7 >= kStep) {
    frameAcc_ -= kStep;
    // The slack can start a step a hair early, which would leave the remainder just below 0.
    if (frameAcc_ < 0) frameAcc_ = 0;
    Step(static_cast<float>(kStep));
    if (Stopped()) return;
    // Drops the backlog after a long frame: a frame of 1 s runs 8 steps, about 0.133 s, and the
    // rest is lost instead of slowing the next frames.
    if (++steps == kMaxStepsPerFrame) {
      frameAcc_ = 0;
      break;
    }
  }
}

void Simulation::Step(float step) {
  if (scene_.IsCountDown()) return;
  if (scene_.GetResult() != 0) {
    CheckResult();
    return;
  }
  // Reached only while the result is undecided, so a battle that resumes after a held loss can
  // offer the replay again at its next loss.
  replayOffered_ = false;
  if (scene_.IsPause()) return;

  // Double speed makes the step longer instead of adding steps: bdt is 1/30 s and the passes still
  // run once.
  const float bdt = step * (scene_.IsSpeedUp() ? 2.0f : 1.0f);
  scene_.SetRunningTime(scene_.GetRunningTime() + bdt);

  if (ObjMgr::GetInstance().IsPaused())
    StepHeroSkills(bdt, true);
  else
    StepObjects(bdt);
  if (Stopped()) return;

  updateAcc_ += bdt;
  // The part of a second left over stays for later steps; at normal speed the callback comes about
  // every 60 steps, at double speed about every 30.
  while (updateAcc_ >= 1.0) {
    updateAcc_ -= 1.0;
    NATIVE_CALLBACK(GameScene_OnUpdate, 1.0f);
    if (Stopped()) return;
  }
  if (scene_.GetResult() == 0) {
    NATIVE_CALLBACK(GameScene_CheckIsWin);
    if (Stopped()) return;
  }
  if (scene_.GetResult() != 0) CheckResult();
}

// The flags are set before their callbacks, so neither callback repeats for the same result. The
// second test reads the result afresh because the replay callback may have changed it: if that
// sets the result step to 0, the loss is reported in this same call.
void Simulation::CheckResult() {
  if (scene_.GetResult() == static_cast<int>(EResult::Lose) && scene_.GetResultStep() != 0 &&
      !replayOffered_) {
    replayOffered_ = true;
    NATIVE_CALLBACK(DialogBox_RePlaying, scene_);
    if (Stopped()) return;
  }
  if (scene_.GetResult() != 0 && scene_.GetResultStep() == 0 && !scene_.IsResultReported()) {
    scene_.SetResultReported(true);
    NATIVE_CALLBACK(GameScene_OnResult);
  }
}

void Simulation::StepObjects(float bdt) {
  scene_.GetMonsterCreater()->Step(bdt);
  if (Stopped() || scene_.GetResult() != 0) return;
  StepMonsters(bdt);
  if (Stopped() || scene_.GetResult() != 0) return;
  StepTowers(bdt);
  if (Stopped() || scene_.GetResult() != 0) return;
  StepHeroSkills(bdt, false);
  if (Stopped() || scene_.GetResult() != 0) return;
  StepBullets(bdt);
  if (Stopped() || scene_.GetResult() != 0) return;
  StepBuildings(bdt);
  if (Stopped() || scene_.GetResult() != 0) return;
  StepMakers(bdt);
  if (Stopped() || scene_.GetResult() != 0) return;
  StepFruits(bdt);
}

// ---------------------------------------------------------------------------------------------
// Monsters

void Simulation::StepMonsters(float bdt) {
  CopyTable(EGameObjectType::Monster, scratch_);
  for (GameObject* monster : scratch_) {
    // The copy still lists a monster that left the map earlier in this pass.
    if (monster->IsRemoved()) continue;
    BuffRules::Tick(*monster, bdt);
    MonsterMove* move = monster->GetMove();
    if (!move) continue;
    if (FlyBossMove* fly = monster->GetMoveFlyBoss()) {
      // A flying boss takes a speed and the time, while a walker below takes a finished distance.
      // Factor 0 stands for "cannot move" and skips its step.
      const float factor = BuffRules::CanMove(*monster) ? BuffRules::SpeedFactor(*monster) : 0;
      if (factor > 0) fly->Step(move->GetSpeed() * factor, bdt);
      if (Stopped()) break;
    } else {
      if (move->GetDelayTime() > 0) {
        // Time beyond the halt's end is not walked: with 0.01 s left and a bdt of 1/60 s the delay
        // becomes 0, and walking starts in the next step.
        move->SetDelayTime(std::max(0.0f, move->GetDelayTime() - bdt));
        continue;
      }
      if (!BuffRules::CanMove(*monster)) continue;
      const WayPath* path = scene_.GetWayPath(move->GetWayPathIndex());
      if (!path) continue;
      // For example, speed 60 at factor 0.5 over 1/60 s gives a distance of 0.5.
      const float distance = move->GetSpeed() * BuffRules::SpeedFactor(*monster) * bdt;
      if (move->Walk(*monster, scene_, *path, distance)) {
        MonsterAtHome(*monster);
        if (Stopped() || scene_.GetResult() != 0) break;
        continue;
      }
    }
    if (monster->IsRemoved()) continue;
    const int z = scene_.ZOrderAt(monster->GetFixPosition());
    if (z != monster->GetZOrder()) monster->SetZOrder(z);
    if (Stopped() || scene_.GetResult() != 0) break;
  }
  // The plain pointers must not outlast the pass, since removed objects are freed later.
  scratch_.clear();
}

// Takes the lives first and tests for defeat only after the callback, so lives given back there
// can still avert the loss. An object that is not a Monster costs 1 life. Result step 1 marks the
// loss as held, which CheckResult offers for replay.
void Simulation::MonsterAtHome(GameObject& monster) {
  const auto* m = dynamic_cast<const Monster*>(&monster);
  const int damage = m ? m->GetHomeDamage() : 1;
  scene_.SetLife(scene_.GetLife() - damage, false);
  // Holds a reference across the removal, because the callback still receives the monster.
  GameObjectPtr keep = monster.shared_from_this();
  scene_.RemoveObject(keep);
  NATIVE_CALLBACK(GameScene_OnMonsterAttack, keep, damage);
  if (Stopped()) return;
  if (scene_.GetLife() <= 0 && scene_.GetResult() == 0) {
    scene_.SetResult(static_cast<int>(EResult::Lose));
    scene_.SetResultStep(1);
  }
}

// ---------------------------------------------------------------------------------------------
// Towers, hero skills and bullets

void Simulation::StepTowers(float bdt) {
  CopyTable(EGameObjectType::Tower, scratch_);
  for (GameObject* tower : scratch_) {
    if (tower->IsRemoved()) continue;
    Targeting::StepTower(scene_, *tower, bdt);
    if (Stopped() || scene_.GetResult() != 0) break;
  }
  scratch_.clear();
}

void Simulation::StepHeroSkills(float bdt, bool heldOnly) {
  // Only heroes have skills (a tower's kind of hero never changes).
  const std::vector<GameObjectPtr>& table = scene_.TableRef(EGameObjectType::Tower);
  scratch_.clear();
  for (const GameObjectPtr& obj : table)
    if (const Tower* tower = obj->GetTower(); tower && tower->IsAnimal())
      scratch_.push_back(obj.get());
  for (GameObject* obj : scratch_) {
    if (obj->IsRemoved()) continue;
    obj->GetTower()->StepSkill(bdt, heldOnly);
    // A decided result does not end this walk, only a shutdown does, so the other heroes' counters
    // still advance in this step.
    if (Stopped()) break;
  }
  scratch_.clear();
}

void Simulation::StepBullets(float bdt) {
  CopyTable(EGameObjectType::Bullet, scratch_);
  for (GameObject* obj : scratch_) {
    if (obj->IsRemoved()) continue;
    if (Bullet* bullet = obj->GetBullet()) bullet->Step(scene_, bdt);
    if (Stopped() || scene_.GetResult() != 0) break;
  }
  scratch_.clear();
}

// ---------------------------------------------------------------------------------------------
// Buildings, makers and pick-ups

void Simulation::StepBuildings(float bdt) {
  CopyTable(EGameObjectType::Building, scratch_);
  for (GameObject* obj : scratch_) {
    if (obj->IsRemoved()) continue;
    // Ticked before the checks below, so buffs also run on buildings that never joined the update.
    BuffRules::Tick(*obj, bdt);
    if (!obj->IsUpdateRegistered()) continue;
    Building* b = obj->AsBuilding();
    if (!b || !b->IsBearCave()) continue;
    // The bear cave: slot 0 money every slot 1 seconds.
    const float interval = static_cast<float>(b->GetExtraArg(1));
    if (interval <= 0) continue;
    b->SetIncomeTimer(b->GetIncomeTimer() + bdt);
    if (b->GetIncomeTimer() + kTimeEps < interval) continue;
    // Subtracting keeps the surplus for the next payment; the clamp covers a payment made up to
    // kTimeEps early, which would leave a value below 0.
    b->SetIncomeTimer(std::max(0.0f, b->GetIncomeTimer() - interval));
    const int money = static_cast<int>(b->GetExtraArg(0));
    if (money > 0) scene_.AddMoney(money, false, b->GetPosition());
    if (Stopped() || scene_.GetResult() != 0) break;
  }
  scratch_.clear();
}

void Simulation::StepMakers(float bdt) {
  CopyTable(EGameObjectType::Object, scratch_, EGameObjectType::MonsterCreater);
  for (GameObject* maker : scratch_) {
    if (maker->IsRemoved() || !maker->IsUpdateRegistered()) continue;
    // A monster every slot 0 seconds while slot 2 (monsters left) is above 0.
    float interval = static_cast<float>(maker->GetExtraArg(0));
    // Unlike the bear cave, where such an interval turns income off, a maker falls back to 1
    // second.
    if (interval <= 0) interval = 1;
    maker->SetUpdateTimer(maker->GetUpdateTimer() + bdt);
    if (maker->GetUpdateTimer() + kTimeEps < interval) continue;
    maker->SetUpdateTimer(std::max(0.0f, maker->GetUpdateTimer() - interval));
    // The timer was already wound back, so a maker with none left keeps its rhythm and saves up no
    // burst for when slot 2 is refilled.
    if (maker->GetExtraArg(2) <= 0) continue;
    // Lowered before the callback, which therefore sees the new count: with 3 left it reads 2.
    maker->SetExtraArg(2, maker->GetExtraArg(2) - 1);
    NATIVE_CALLBACK(Fort_OnCreateMonster, maker->shared_from_this());
    if (Stopped() || scene_.GetResult() != 0) break;
  }
  scratch_.clear();
}

void Simulation::StepFruits(float bdt) {
  CopyTable(EGameObjectType::Object, scratch_, EGameObjectType::Fruit);
  for (GameObject* obj : scratch_) {
    if (obj->IsRemoved()) continue;
    if (auto* fruit = dynamic_cast<Fruit*>(obj)) fruit->StepLife(bdt);
    if (Stopped() || scene_.GetResult() != 0) break;
  }
  scratch_.clear();
}

}  // namespace native
