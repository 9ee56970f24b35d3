// The level goals (quests) of the running battle and their HUD strip. A level is played at a goal
// of 1 to 3 stars; the level data lists the quests of each goal ("Quest1".."Quest3"). Quest keeps
// one record per quest, moves it from running to achieved or failed as the statistics and the
// battle callbacks report events, fails timed quests when their time passes, offers the wave
// rewind after the first failure, and answers the win test: every quest must pass. It also gives
// the description text and icon of each quest kind. Nothing of it is saved.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Native.h"
#include "engine/Label.h"
#include "engine/Node.h"
#include "native/ConfigNode.h"

// States of a quest record.
namespace EQuestState {
inline constexpr int Running = 0;
inline constexpr int Achieved = 1;
inline constexpr int Failed = 2;  // time-out or life lost
inline constexpr int Broken = 3;  // a ban was broken
}  // namespace EQuestState

struct QuestRecord {
  int State = EQuestState::Running;
  int Type = 0;  // an EQuest number
  // The level data's "Args" split at ","; element 0 is a number or a type name depending on the
  // kind ("Hero" already replaced by the hero in use), the others are numbers.
  std::vector<std::string> Args;
  double Time = 0;  // limit in battle seconds; 0: none
  std::optional<double> ProgressArg;
  std::optional<double> CountTime;  // NoUseMoneyInTime: seconds since money was last spent

  // Args[i] as a number (0 when absent or no number).
  double Num(size_t i) const;
  // Args[i] as text ("" when absent).
  std::string Text(size_t i) const;
  // The kind's count or amount: the first argument for kinds without a type, else the second.
  double Count() const;
};

// True for the ban kinds (they pass unless broken).
bool Quest_IsBan(int type);
// True for the kinds the table knows.
bool Quest_IsKnownKind(int type);
// The icon of a quest kind with its arguments, or "" (a kind outside the table is logged).
std::string Quest_GetIconName(int type, const std::vector<std::string>& args);

class Quest {
 public:
  static Quest& GetInstance();

  std::vector<QuestRecord> m_Data;

  // Loads the records of the running battle from its level data and goal.
  void Init();

  // ---- events ----
  void OnCreateTower(const std::string& towerType);
  void OnTowerLevelup();
  void OnKillMonster(const std::string& killerTowerType);
  void OnDestroyBuilding(const std::string& buildingType);
  void OnGetMoney();
  void OnGetTowerFromBuilding();
  void OnUpdateMaxTowerCount();
  void OnGetFruit(const std::string& fruitType);
  void OnUseSkill(const std::string& skillType);
  // Money was spent (also after the result is decided).
  void OnUseMoney(int amount);
  // A monster reached the home and the life was lowered (also after the result is decided).
  void OnMonsterAttack(int monsterId);
  // Every battle update.
  void Update(float dt);

  // The end test: OnMonsterClear, then IsAllComplete.
  void OnMonsterClear();
  bool IsAllComplete() const;

  // The steps after a state change.
  void OnCompleteQuest(size_t index);
  void OnQuestFailed(size_t index);
  // After the wave rewind put earlier records back.
  void OnTimeBack();

  // ---- texts and icons ----
  std::string GetDesc(const QuestRecord& record) const;
  // A row of a level file ("Type", "Args", "Time"); "nil" for no row or a row without "Type".
  std::string GetDescByString(const native::ConfigNodePtr& row) const;
  static std::string GetTimeString(double seconds);
  static std::string GetTowerName(const std::string& towerType);
  static std::string GetBuildingName(const std::string& buildingType);
  static std::string GetFruitName(const std::string& fruitType);
  std::string GetIconName(const QuestRecord& record) const;
  // The quest row of the result screen; no children when the battle had no quests.
  engine::NodePtr GetResultNode() const;
  // Every obstacle left is the fort, a net or cannot be attacked.
  static bool HasAllBuildingClear();

  // ---- the HUD strip ----
  // Builds the strip (once per battle, after the intro).
  engine::NodePtr CreateNode();
  // Makes one quest node at the running x; the next x.
  float CreateInfoNode(const engine::NodePtr& strip, float x, size_t index, const std::string& word,
                       const std::string& icon);
  // The strip tag of the record at `index` (1-based position * 10000 + kind).
  int GetQuestNodeTag(size_t index) const;
  // Refreshes every label, and every timer.
  void UpdateNode();
  void UpdateTimeNode();
  // "条件达成" for n <= 0, else prefix + n + "个".
  static std::string GetQuestDesStr(const std::string& prefix, double n);
  // The quest panel's progress text ("current/target"), or nothing.
  std::optional<std::string> GetProgressText(const QuestRecord& record) const;
  // The strip while it exists.
  engine::NodePtr GetNode() const { return node_.lock(); }

  // Strip child tags.
  static constexpr int kTouchBarTag = 100;
  static constexpr int kIconTag = -1;
  static constexpr int kLabelTag = 1;
  static constexpr int kTimerTag = 3;
  static constexpr int kMarkTag = 5;
  // The failure text's tag and draw order on the tile map.
  static constexpr int kFailTextTag = 9999;

 private:
  friend void Quest_Reset();
  Quest() = default;
  void Complete(size_t index, const char* name);
  // Running target quests of kind `byType` count their type's entry of `counts`, those of kind
  // `anyType` count `total`; each completes once its count reaches its target.
  void AdvanceCounted(int byType, const std::map<std::string, int>& counts, int anyType, int total);
  void Fail(size_t index, int state, const char* name);
  void SetMark(size_t index, bool achieved);
  void ShowFailText(const QuestRecord& record);
  engine::NodePtr QuestNode(size_t index) const;

  std::weak_ptr<engine::Node> node_;
};

void Quest_OnLoad();
// Back to the module's first state: no quests (the game's one reset calls it).
void Quest_Reset();
