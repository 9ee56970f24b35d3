/*
 * Counts the events of one battle and turns them into the goals' figures and a text report. Most
 * feeds follow one path: leave if a rewind is rebuilding the battle, change a counter, call Quest,
 * then refresh the strip. The counter changes before Quest is called, so a goal that reads it back
 * finds the new figure. Attacks, damage, skills and rewinds are only counted. Tower counts are
 * taken live from the scene's object table; the peak is the one such count that is stored.
 */
#include "Stat.h"

#include <cstdio>

#include "Enum.h"
#include "GameInterface.h"
#include "GameScene.h"
#include "GsMgrIntro.h"
#include "Main.h"
#include "Quest.h"
#include "TimeBack.h"
#include "Tower.h"
#include "Util.h"
#include "engine/Clock.h"
#include "native/KeyedFileStore.h"

namespace {

int SumOf(const std::map<std::string, int>& m) {
  int n = 0;
  for (const auto& [key, count] : m) n += count;
  return n;
}

std::string Whole(double v) { return std::to_string(Util::ToInt(v)); }

void RefreshStrip() { Quest::GetInstance().UpdateNode(); }

// While the wave rewind rebuilds the battle its objects come and go without counting: the
// restore writes the recorded figures back itself.
bool Muted() { return TimeBack::GetInstance().IsRestarting(); }

}  // namespace

// Minutes are not rolled into hours: 125 seconds give "02:05" and 3725 give "62:05".
std::string Stat_MinSec(double t) {
  int64_t whole = Util::ToInt(t);
  if (whole < 0) whole = 0;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld", static_cast<long long>(whole / 60),
                static_cast<long long>(whole % 60));
  return buf;
}

Stat& Stat::GetInstance() {
  static Stat s;
  return s;
}

// Assigning a fresh StatState over the base part resets every field at once, so a field added
// there is covered without a change here.
void Stat::Init() { static_cast<StatState&>(*this) = StatState{}; }

void Stat_Reset() { Stat::GetInstance().Init(); }

void Stat::SetFightInfo(const std::string& animalType, int animalLevel,
                        const std::string& equipType, int equipLevel) {
  m_FightInfo.m_AnimalType = animalType;
  m_FightInfo.m_AnimalLevel = animalLevel;
  m_FightInfo.m_EquipType = equipType;
  m_FightInfo.m_EquipLevel = equipLevel;
}

// ---- feeds ----

void Stat::OnCreateTower(const std::string& towerType) {
  if (Muted()) return;
  ++m_BuildTowers[towerType];
  Quest::GetInstance().OnCreateTower(towerType);
  // The peak is recounted from the scene's tower table, not from m_BuildTowers, so the new tower
  // raises it only if it already stands in that table.
  UpdateMaxTowerCount();
  RefreshStrip();
}

void Stat::OnTowerLevelup(int towerId, int level) {
  if (Muted()) return;
  (void)towerId;
  if (level != 3) return;
  Quest::GetInstance().OnTowerLevelup();
  RefreshStrip();
}

// Neither m_BuildTowers nor the peak goes down here: both describe the whole battle, not the
// present map.
void Stat::OnDeleteTower(const std::string& towerType) {
  if (Muted()) return;
  (void)towerType;
  RefreshStrip();
}

void Stat::OnKillMonster(const std::string& killerTowerType, int monsterId) {
  if (Muted()) return;
  (void)monsterId;
  ++m_KillMonsters[killerTowerType];
  Quest::GetInstance().OnKillMonster(killerTowerType);
}

void Stat::OnDestroyBuilding(const GameObject& building) {
  if (Muted()) return;
  std::string type = building.GetTypeName();
  // Buildings are counted under their building type; an object that is not a native::Building
  // keeps its type name as the key.
  if (auto* b = dynamic_cast<const native::Building*>(&building)) type = b->GetBuildingType();
  ++m_DestroyBuildings[type];
  Quest::GetInstance().OnDestroyBuilding(type);
  RefreshStrip();
  const std::string& name = building.GetTypeName();
  // The exclusions compare the object's type name, not the building type used for counting. A
  // later clear in the same battle overwrites the stored time.
  if (Quest::HasAllBuildingClear() && name != "Fort" && name != "Net" && name != "Net2") {
    GsMgr_ShowTipWithText("障碍物已被清空");
    if (GameScene* scene = GsMgr::GetGameScene().get())
      m_FightInfo.m_ClearBuildingTime = scene->GetRunningTime();
  }
}

void Stat::OnGetMoney(double amount) {
  if (Muted()) return;
  m_GetMoney += amount;
  Quest::GetInstance().OnGetMoney();
  RefreshStrip();
}

void Stat::OnGetTowerFromBuilding(const std::string& towerType) {
  if (Muted()) return;
  // A released tower is also booked by OnCreateTower, so adding this map to m_BuildTowers would
  // count it twice.
  ++m_TowerFromBuilding[towerType];
  Quest::GetInstance().OnGetTowerFromBuilding();
  UpdateMaxTowerCount();
  RefreshStrip();
}

void Stat::OnTowerAttack(const std::string& towerType) {
  if (Muted()) return;
  GameScene* scene = GsMgr::GetGameScene().get();
  // Without a scene the attack is booked under wave 0.
  int wave = scene ? scene->GetMonsterCreater()->GetCurRound() : 0;
  ++m_TowerDamages[wave][towerType].AttackCount;
}

void Stat::OnTowerDamage(const GameObject& target, const std::string& towerType, double damage) {
  if (Muted()) return;
  GameScene* scene = GsMgr::GetGameScene().get();
  int wave = scene ? scene->GetMonsterCreater()->GetCurRound() : 0;
  m_TowerDamages[wave][towerType].TotalDamage += damage;
  // The wave table takes damage to every target, the fight figures only damage to monsters. A hero
  // tower dealing 30 to a monster and 20 to an obstacle adds 50 to TotalDamage but 30 to both
  // monster figures.
  if (target.GetObjectType() != native::EGameObjectType::Monster) return;
  m_FightInfo.m_MonsterDamage += damage;
  if (Tower_IsAnimal(towerType)) m_FightInfo.m_AnimalMonsterDamage += damage;
}

void Stat::OnGetFruit(const std::string& fruitType) {
  if (Muted()) return;
  if (fruitType == "Honey") return;
  ++m_GetFruits[fruitType];
  Quest::GetInstance().OnGetFruit(fruitType);
  RefreshStrip();
}

// Unlike the other feeds this one has no Muted check, so a rewind counts even if it is reported
// while the restart flag is still set.
void Stat::OnUseTimeBack() { ++m_FightInfo.m_UseTimeBackCount; }

void Stat::OnUseSkill(const std::string& skillType) {
  if (Muted()) return;
  (void)skillType;
  ++m_FightInfo.m_UseSkillCount;
}

// Chapter, level, stars, time and life come from the current scene, so call this while the
// battle's scene still exists; without one they are written as 0.
std::string Stat::FightReport(int64_t now) const {
  GameScene* scene = GsMgr::GetGameScene().get();
  const FightInfo& f = m_FightInfo;
  std::string out = engine::FormatLocalTime(now, "%Y-%m-%d %H:%M") + "\n";
  auto line = [&out](const std::string& key, const std::string& value) {
    out += key + "=" + value + "\n";
  };
  line("Chapter", std::to_string(scene ? scene->GetChapterId() : 0));
  line("Level", std::to_string(scene ? scene->GetLevel() : 0));
  line("Star", std::to_string(scene ? scene->GetStar() : 0));
  line("UseTime", Stat_MinSec(scene ? scene->GetRunningTime() : 0));
  line("MonsterDamage", Whole(f.m_MonsterDamage));
  // Guards the division: with no monster damage the share line is left out. 30 of 120 is written
  // as 0.250000.
  if (f.m_MonsterDamage > 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", f.m_AnimalMonsterDamage / f.m_MonsterDamage);
    line("AnimalMonsterDamage", buf);
  }
  if (!f.m_AnimalType.empty()) {
    line("AnimalType", f.m_AnimalType);
    line("AnimalLevel", std::to_string(f.m_AnimalLevel));
  }
  if (!f.m_EquipType.empty()) {
    line("EquipType", f.m_EquipType);
    line("EquipLevel", std::to_string(f.m_EquipLevel));
  }
  line("UseSkillCount", std::to_string(f.m_UseSkillCount));
  line("UseTimeBackCount", std::to_string(f.m_UseTimeBackCount));
  line("Life", std::to_string(scene ? scene->GetLife() : 0));
  line("ClearBuildingTime", Stat_MinSec(f.m_ClearBuildingTime));
  return out + "\n";
}

void Stat::OnWin() {
  // A failed write loses this battle's report and nothing else (the store logs it).
  native::Util::WriteFile(kFightInfoFile, FightReport(engine::GetClock().UnixSeconds()), true);
}

// ---- queries ----

int Stat::GetBuildTowerCount(const std::string& towerType) const {
  auto it = m_BuildTowers.find(towerType);
  return it == m_BuildTowers.end() ? 0 : it->second;
}

// A level of 0 or below counts towers of every level.
int Stat::GetTowerCount(const std::string& towerType, int level) const {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return 0;
  int n = 0;
  for (const auto& obj : scene->GetObjectTable(native::EGameObjectType::Tower)) {
    const native::Tower* t = obj->GetTower();
    if (t && t->GetTowerType() == towerType && (level <= 0 || t->GetLevel() == level)) ++n;
  }
  return n;
}

int Stat::GetCurrentTowerCount() const {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return 0;
  int n = 0;
  for (const auto& obj : scene->GetObjectTable(native::EGameObjectType::Tower)) {
    const native::Tower* t = obj->GetTower();
    if (t && !t->IsAnimal()) ++n;
  }
  return n;
}

int Stat::GetTotalKillMonsterCount() const { return SumOf(m_KillMonsters); }
int Stat::GetTowerCountFromBuilding() const { return SumOf(m_TowerFromBuilding); }
int Stat::GetTotalGetFruitCount() const { return SumOf(m_GetFruits); }

void Stat::UpdateMaxTowerCount() {
  int now = GetCurrentTowerCount();
  // Quest hears only of a rise: with a peak of 5, counts of 4 or 5 change nothing, while 6 is
  // stored first and then reported.
  if (now <= m_MaxTowerCount) return;
  m_MaxTowerCount = now;
  Quest::GetInstance().OnUpdateMaxTowerCount();
}

void Stat_OnLoad() {}
