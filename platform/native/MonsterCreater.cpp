/*
 * Runs a battle's waves as a state machine: waiting, spawning, running, then waiting again or
 * finished. Load turns the level data into entries, and Step advances the timers, starting a wave,
 * spawning its monsters and ending it. Callbacks run in the middle of these steps and may call
 * back into the generator. State is therefore set before a callback is made, and the code compares
 * the epoch afterwards, stopping when Load or OnTimeBack has raised it.
 */
#include "native/MonsterCreater.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "native/Callbacks.h"
#include "native/GameScene.h"
#include "native/Model.h"
#include "native/Monster.h"
#include "native/ObjMgr.h"

namespace native {

namespace {

// Timers end when they are this close to 0, so that a sum of fixed steps meets a round time.
constexpr float kTimeEps = 1e-4f;

// A non-negative finite number of the node, or `fallback` when the key is absent.
float Seconds(const ConfigNodePtr& node, const char* key, float fallback) {
  // A negative or non-finite value also gives the fallback, not 0: an "Interval" of -2 becomes 1.
  if (!node->HasKey(key)) return fallback;
  const float v = node->GetFloat(key);
  return std::isfinite(v) && v >= 0 ? v : fallback;
}

}  // namespace

MonsterCreater::MonsterCreater(GameScene& scene) : scene_(scene) {}

void MonsterCreater::Load(const ConfigNodePtr& levelData) {
  // The loop count, HP base 2 and the types already seen are left alone, so a reload in mid-battle
  // keeps them.
  waves_.clear();
  sadSounds_.clear();
  ConfigNodePtr data = levelData ? levelData : ConfigNode::Empty();
  firstDelay_ = Seconds(data, "FirstDelay", 10);
  roundDelay_ = Seconds(data, "RoundDelay", 10);
  roundTime_ = Seconds(data, "RoundTime", 0);
  loop_ = data->GetInt("Loop") != 0;

  ConfigNodePtr monsters = data->GetChildByName("Monsters");
  const int waveCount = monsters && monsters->IsArray() ? monsters->GetChildCount() : 0;
  for (int w = 0; w < waveCount; ++w) {
    std::vector<Entry> wave;
    ConfigNodePtr waveNode = monsters->GetChildByIndex(w);
    const int n = waveNode && waveNode->IsArray() ? waveNode->GetChildCount() : 0;
    for (int i = 0; i < n; ++i) {
      ConfigNodePtr e = waveNode->GetChildByIndex(i);
      if (!e || !e->IsObject()) continue;
      Entry entry;
      entry.node = e;
      entry.type = e->GetString("Type");
      // A count of 0 is kept as an entry that spawns nothing; a missing count means 1.
      entry.count = e->HasKey("Count") ? std::clamp(e->GetInt("Count"), 0, 100000) : 1;
      entry.interval = Seconds(e, "Interval", 1);
      entry.delay = Seconds(e, "Delay", 0);
      entry.path = std::max(0, e->GetInt("Path"));
      entry.hp = std::max(0.0, e->GetDouble("HP"));
      if (entry.type.empty()) {
        engine::Log("MonsterCreater: wave %d entry %d names no monster type; skipped", w + 1,
                    i + 1);
        continue;
      }
      wave.push_back(std::move(entry));
    }
    // A wave without usable entries is still stored, so that the later waves keep their numbers.
    waves_.push_back(std::move(wave));
  }
  if (ConfigNodePtr sad = data->GetChildByName("SadSound")) {
    for (int i = 0; i < sad->GetChildCount(); ++i) sadSounds_.push_back(sad->GetStringAt(i));
  } else if (!data->GetString("SadSound").empty()) {
    // Needs the waves loaded first, as the one text is repeated for each of them.
    sadSounds_.assign(waves_.size(), data->GetString("SadSound"));
  }
  // After a reload with fewer waves, cur_ - 1 must still be an index into waves_.
  cur_ = std::min(cur_, GetTotalRoundCount());
  if (waves_.empty() && state_ != State::NotStarted) state_ = State::Finished;
  ++epoch_;
}

bool MonsterCreater::IsFinished() const {
  if (loop_) return false;
  if (waves_.empty()) return true;
  // Running counts as finished on the last wave, because its monsters have all been sent even if
  // some are still out.
  return cur_ >= GetTotalRoundCount() && (state_ == State::Running || state_ == State::Finished);
}

std::string MonsterCreater::GetCurMonsterSadSound() const {
  if (cur_ < 1 || static_cast<size_t>(cur_) > sadSounds_.size()) return "";
  return sadSounds_[static_cast<size_t>(cur_ - 1)];
}

double MonsterCreater::GetMonsterFinalHP(double base) const {
  // A base of 200 with HP base 2 at 1.5 and 2 loops completed gives 200 * 1.5 * 2 = 600.
  return base * hpBase2_ * (1.0 + 0.5 * loops_);
}

void MonsterCreater::OnTimeBack(int wave, int loops, double hpBase2) {
  // StartWave raises the number again, so going back to wave 3 stores 2.
  cur_ = std::clamp(wave - 1, 0, GetTotalRoundCount());
  loops_ = std::max(0, loops);
  hpBase2_ = hpBase2;
  waveMonsters_.clear();
  entryIndex_ = 0;
  spawnedInEntry_ = 0;
  entryTimer_ = 0;
  waveTime_ = 0;
  if (waves_.empty()) {
    state_ = State::Finished;
  } else {
    state_ = State::Waiting;
    // Wave 1 of a later loop waits the round delay, not the first delay.
    waitLeft_ = cur_ == 0 && loops_ == 0 ? firstDelay_ : roundDelay_;
  }
  ++epoch_;
}

void MonsterCreater::Step(float dt) {
  const uint64_t epoch = epoch_;
  switch (state_) {
    case State::NotStarted:
      if (waves_.empty()) {
        state_ = State::Finished;
        return;
      }
      state_ = State::Waiting;
      waitLeft_ = firstDelay_;
      NATIVE_CALLBACK(MonsterCreater_OnOneRoundFinish, firstDelay_, 0);
      // The callback may have called OnTimeBack, whose new wait must not be shortened by this
      // step.
      if (epoch != epoch_ || state_ != State::Waiting) return;
      [[fallthrough]];
    case State::Waiting:
      waitLeft_ -= dt;
      if (waitLeft_ > kTimeEps) return;
      StartWave();
      if (epoch != epoch_ || state_ != State::Spawning) return;
      // The time past the wait counts for the first spawns.
      SpawnStep(std::max(0.0f, -waitLeft_));
      return;
    case State::Spawning:
      waveTime_ += dt;
      SpawnStep(dt);
      return;
    case State::Running:
      waveTime_ += dt;
      // waveTime_ also runs while spawning, so the round time counts from the wave's start, yet it
      // can end the wave only after the last spawn.
      if (WaveMonstersGone() || (roundTime_ > 0 && waveTime_ + kTimeEps >= roundTime_)) EndWave();
      return;
    case State::Finished:
      return;
  }
}

void MonsterCreater::StartWave() {
  const uint64_t epoch = epoch_;
  if (waves_.empty()) {
    state_ = State::Finished;
    return;
  }
  ++cur_;
  // With 5 waves, going from 5 to 6 becomes wave 1 with one more loop.
  if (cur_ > GetTotalRoundCount()) {
    ++loops_;
    cur_ = 1;
  }
  state_ = State::Spawning;
  waveTime_ = 0;
  entryIndex_ = 0;
  spawnedInEntry_ = 0;
  waveMonsters_.clear();
  const std::vector<Entry>& wave = waves_[static_cast<size_t>(cur_ - 1)];
  entryTimer_ = wave.empty() ? 0 : wave.front().delay;
  NATIVE_CALLBACK(MonsterCreater_OnRoundChanged, cur_);
  if (epoch != epoch_) return;
  NATIVE_CALLBACK(MonsterCreater_BeginCreateMonster, cur_);
}

void MonsterCreater::SpawnStep(float dt) {
  const uint64_t epoch = epoch_;
  const std::vector<Entry>& wave = waves_[static_cast<size_t>(cur_ - 1)];
  // The timer may go below 0, and the debt carries over. Three monsters at interval 1, due now,
  // with dt = 2.5: they spawn at -2.5, -1.5 and -0.5, and the next entry (delay 0) is due in 0.5
  // seconds.
  entryTimer_ -= dt;
  while (entryIndex_ < wave.size()) {
    const Entry& e = wave[entryIndex_];
    if (spawnedInEntry_ >= e.count) {
      // The next entry follows one interval of this one plus its own delay.
      const float gap = e.count > 0 ? e.interval : 0.0f;
      ++entryIndex_;
      spawnedInEntry_ = 0;
      if (entryIndex_ < wave.size()) entryTimer_ += gap + wave[entryIndex_].delay;
      continue;
    }
    if (entryTimer_ > kTimeEps) return;
    // Counted before the spawn, so that a type without configuration is not tried again and a
    // rewind inside a callback keeps its 0.
    ++spawnedInEntry_;
    SpawnOne(e);
    // Must come before wave and e are read again: Load replaces the vectors they refer to.
    if (epoch != epoch_ || scene_.IsShutDown()) return;
    if (spawnedInEntry_ < e.count) entryTimer_ += e.interval;
  }
  // An empty wave gets here at once.
  state_ = State::Running;
  NATIVE_CALLBACK(MonsterCreater_OnOnRoundMonsterFinish);
}

void MonsterCreater::SpawnOne(const Entry& e) {
  std::shared_ptr<Monster> m = Monster::Make(e.node, e.type, e.path);
  if (!m) return;
  // The entry's HP wins over the type's when above 0.
  const double base = e.hp > 0 ? e.hp : m->GetMonsterConfig()->GetDouble("HP");
  const double hp = GetMonsterFinalHP(base);
  m->SetHP(hp);
  m->SetMaxHP(hp);
  NATIVE_CALLBACK(Monster_OnCreate, m);
  ModelPtr model = m->GetModel();
  NATIVE_CALLBACK(Util_AddHpBar, m, static_cast<engine::Node*>(model.get()));
  // The callback above may have added no bar, so it is looked up on the model.
  if (engine::NodePtr bar = model ? model->GetChildByTag(Model::kHpTag) : nullptr) {
    m->UpdateStatus();
    NATIVE_CALLBACK(Model_FixHpBarPos, *bar, m);
  }
  if (seenTypes_.insert(e.type).second)
    NATIVE_CALLBACK(MonsterCreater_OnNewTypeMonster, e.type,
                    m->GetMonsterConfig()->GetString("NewSound"));
  if (e.type == "BossRastok") NATIVE_CALLBACK(MonsterCreater_OnCreateBoss);
  // A monster that is not added is not counted for the wave and gets no OnCreateMonster.
  if (scene_.IsShutDown() || !scene_.AddObject(m)) return;
  waveMonsters_.push_back(m->GetObjectId());
  NATIVE_CALLBACK(MonsterCreater_OnCreateMonster, m);
}

bool MonsterCreater::WaveMonstersGone() {
  ObjMgr& mgr = ObjMgr::GetInstance();
  // Ids the object manager no longer finds are dropped from the list for good.
  waveMonsters_.erase(std::remove_if(waveMonsters_.begin(), waveMonsters_.end(),
                                     [&](int id) { return mgr.FindObject(id) == nullptr; }),
                      waveMonsters_.end());
  return waveMonsters_.empty();
}

void MonsterCreater::EndWave() {
  if (cur_ < GetTotalRoundCount() || loop_) {
    // Monsters left over when the round time ends stay in the list until StartWave clears it.
    state_ = State::Waiting;
    waitLeft_ = roundDelay_;
    NATIVE_CALLBACK(MonsterCreater_OnOneRoundFinish, roundDelay_, cur_);
  } else {
    state_ = State::Finished;
  }
}

}  // namespace native
