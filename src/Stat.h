// The battle statistics: what happens in one battle (towers built and found, kills per killing
// tower type, obstacles destroyed, money earned, pick-ups created, tower attacks and damage per
// wave, and a few figures of the fight). The battle callbacks feed it; every feed hands the event
// on to the level goals (Quest) and refreshes the HUD quest strip. After a won battle it appends
// a fight report to "FightInfo.txt" in the data folder. Nothing of it is saved in the record.
#pragma once

#include <map>
#include <string>

#include "Native.h"

// Attacks and damage of one tower type in one wave.
struct TowerDamage {
  int AttackCount = 0;
  double TotalDamage = 0;
};

// The figures of the fight report.
struct FightInfo {
  double m_MonsterDamage = 0;        // all damage dealt to monsters
  double m_AnimalMonsterDamage = 0;  // the part of it dealt by hero towers
  double m_ClearBuildingTime = 0;    // battle seconds when the last obstacle fell (0: never)
  int m_UseSkillCount = 0;
  int m_UseTimeBackCount = 0;
  std::string m_AnimalType;  // "" until the battle set-up writes it
  int m_AnimalLevel = 0;
  std::string m_EquipType;
  int m_EquipLevel = 0;
};

// Every counted field; the wave rewind copies it as a whole and writes it back. A missing map key
// counts as 0.
// "mm:ss" of the whole minutes and seconds of `t` (negative and non-finite read as 0).
std::string Stat_MinSec(double t);

struct StatState {
  std::map<std::string, int> m_BuildTowers;        // tower type -> towers booked as built
  std::map<std::string, int> m_KillMonsters;       // killer tower type -> monsters killed
  std::map<std::string, int> m_DestroyBuildings;   // building type -> obstacles destroyed
  double m_GetMoney = 0;                           // money earned
  std::map<std::string, int> m_TowerFromBuilding;  // tower type -> towers released
  int m_MaxTowerCount = 0;  // the most non-hero towers that stood on the map at once
  std::map<int, std::map<std::string, TowerDamage>> m_TowerDamages;  // wave -> tower type
  std::map<std::string, int> m_GetFruits;                            // pick-up type -> created
  FightInfo m_FightInfo;
};

class Stat : public StatState {
 public:
  static Stat& GetInstance();

  // Every field back to its start value (each battle set-up, and the rewind's restore).
  void Init();
  // The hero and equipment of the battle (written by the set-up right after Init).
  void SetFightInfo(const std::string& animalType, int animalLevel, const std::string& equipType,
                    int equipLevel);

  // ---- feeds ----
  // A tower of `towerType` entered the map (built, released from an obstacle or swapped in).
  void OnCreateTower(const std::string& towerType);
  // A tower reached `level` (only level 3 counts).
  void OnTowerLevelup(int towerId, int level);
  // A tower left the map.
  void OnDeleteTower(const std::string& towerType);
  // A monster died while the result was open; `killerTowerType` is what the battle layer passed.
  void OnKillMonster(const std::string& killerTowerType, int monsterId);
  // An obstacle other than the fort was destroyed while the result was open.
  void OnDestroyBuilding(const GameObject& building);
  // Money earned (a flagged not-earned gain never reaches here).
  void OnGetMoney(double amount);
  // A tower of `towerType` was released from an obstacle (after it was built).
  void OnGetTowerFromBuilding(const std::string& towerType);
  // A tower fired.
  void OnTowerAttack(const std::string& towerType);
  // A hit by a tower of `towerType` on `target` while the result was open.
  void OnTowerDamage(const GameObject& target, const std::string& towerType, double damage);
  // A pick-up of `fruitType` was created on the map ("Honey" is never counted).
  void OnGetFruit(const std::string& fruitType);
  // A wave rewind ended.
  void OnUseTimeBack();
  // A hero skill was used; nothing in the battle calls it, so the report counts 0.
  void OnUseSkill(const std::string& skillType);
  // A won battle: appends the fight report to "FightInfo.txt".
  void OnWin();

  // ---- queries ----
  // Towers of the type booked as built; 0 without an entry.
  int GetBuildTowerCount(const std::string& towerType) const;
  // Towers of the type on the map now, only those at `level` when it is above 0.
  int GetTowerCount(const std::string& towerType, int level = 0) const;
  // Non-hero towers on the map now.
  int GetCurrentTowerCount() const;
  int GetTotalKillMonsterCount() const;
  int GetTowerCountFromBuilding() const;
  int GetTotalGetFruitCount() const;
  // Stores a new peak of non-hero towers and tells the goals.
  void UpdateMaxTowerCount();

  // The report block OnWin appends, written at the Unix time `now`.
  std::string FightReport(int64_t now) const;

 private:
  Stat() = default;
};

// "FightInfo.txt": the file of the fight reports in the data folder.
inline constexpr const char* kFightInfoFile = "FightInfo.txt";

void Stat_OnLoad();
// Back to the module's first state: the statistics of no battle (the game's one reset calls it).
void Stat_Reset();
