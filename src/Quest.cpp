/*
 * Tracks the goals of one battle: Init reads them from the level data, and battle events compare
 * them with the totals in Stat. Bans stay running until broken, or are achieved when the monsters
 * are cleared; targets become achieved by count or fail on time. Events must arrive after Stat is
 * updated, since the handlers read its totals. Each state change puts a mark on the HUD strip, and
 * a failure also shows text and may offer a replay. Handlers stop during a wave rewind, after
 * which OnTimeBack redraws the restored states.
 */
#include "Quest.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "CompLabel.h"
#include "DialogBox_RePlaying.h"
#include "Enum.h"
#include "GameScene.h"
#include "GsMgrIntro.h"
#include "Hud.h"
#include "Main.h"
#include "Record.h"
#include "Stat.h"
#include "TimeBack.h"
#include "Tower.h"
#include "Util.h"
#include "engine/Actions.h"
#include "engine/LabelBMFont.h"
#include "engine/Sprite.h"
#include "native/Building.h"
#include "native/Fruit.h"
#include "native/Tower.h"
#include "ui/Button.h"

namespace {

// While the wave rewind rebuilds the battle its objects come and go without counting: the
// restore writes the recorded figures back itself.
bool Muted() { return TimeBack::GetInstance().IsRestarting(); }

// ban decides how IsAllComplete treats a goal that is still running: a ban passes, a target does
// not.
struct KindInfo {
  int type;
  const char* name;
  bool ban;
};
// NoUseMoneyInTime is no ban despite its name: it is achieved by going long enough without
// spending. A kind missing from this table gets no strip entry.
constexpr KindInfo kKinds[] = {
    {EQuest::BuildTowerMost, "BuildTowerMost", true},
    {EQuest::BuildTowerTopLevel, "BuildTowerTopLevel", false},
    {EQuest::BuildTowerLimit, "BuildTowerLimit", true},
    {EQuest::NoBuildTower, "NoBuildTower", true},
    {EQuest::KillMonsterInTime, "KillMonsterInTime", false},
    {EQuest::KillMonsterByTower, "KillMonsterByTower", false},
    {EQuest::DestroyBuilding, "DestroyBuilding", false},
    {EQuest::GetTowerFromBuilding, "GetTowerFromBuilding", false},
    {EQuest::NoDestroyBuilding, "NoDestroyBuilding", true},
    {EQuest::FindTower, "FindTower", false},
    {EQuest::GetMoney, "GetMoney", false},
    {EQuest::GetMoneyLeast, "GetMoneyLeast", false},
    {EQuest::NoUseMoneyInTime, "NoUseMoneyInTime", false},
    {EQuest::NoUseSkill, "NoUseSkill", true},
    {EQuest::FullHP, "FullHP", false},
    {EQuest::ClearAllBuilding, "ClearAllBuilding", false},
    {EQuest::GetFruit, "GetFruit", false},
    {EQuest::GetFruitX, "GetFruitX", false},
};

const KindInfo* FindKind(int type) {
  for (const KindInfo& k : kKinds)
    if (k.type == type) return &k;
  return nullptr;
}

const char* KindName(int type) {
  const KindInfo* k = FindKind(type);
  return k ? k->name : "unknown";
}

// Kinds whose first argument is the count (the others name a type first).
bool CountFirst(int type) {
  // Decides which argument Count() reads and where MakeRecord starts checking numbers.
  // KillMonsterByTower with "Hero,10" has its count second; GetMoney with "500" has it first.
  return type == EQuest::BuildTowerMost || type == EQuest::KillMonsterInTime ||
         type == EQuest::FindTower || type == EQuest::GetMoney || type == EQuest::GetMoneyLeast ||
         type == EQuest::GetFruitX;
}

// Kinds that fail when their time passes unmet.
bool TimesOut(int type) {
  // Bans are absent because their time limit ends the ban instead of failing it. NoUseMoneyInTime
  // is absent because its time is a duration to reach.
  switch (type) {
    case EQuest::BuildTowerTopLevel:
    case EQuest::KillMonsterInTime:
    case EQuest::KillMonsterByTower:
    case EQuest::DestroyBuilding:
    case EQuest::GetTowerFromBuilding:
    case EQuest::FindTower:
    case EQuest::ClearAllBuilding:
    case EQuest::GetFruit:
    case EQuest::FullHP:
    case EQuest::GetFruitX:
    case EQuest::GetMoney:
      return true;
    default:
      return false;
  }
}

// Count targets whose strip timer freezes once achieved.
bool TimerFreezesOnAchieve(int type) { return TimesOut(type) && type != EQuest::FullHP; }

// The whole text must be a finite number: "3" gives 3, while "3x", " 3", "inf" and empty text give
// no value. from_chars itself accepts "inf" and "nan", hence the isfinite test.
std::optional<double> ParseNumber(const std::string& s) {
  double v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string Whole(double v) { return std::to_string(Util::ToInt(v)); }

// The raw pointer owns nothing, so it is fetched again in each call and not stored.
GameScene* Scene() { return GsMgr::GetGameScene().get(); }

// Handlers are inert once the result is decided (and outside a battle).
bool Decided() {
  GameScene* s = Scene();
  // A missing scene counts as decided, which is why handlers may use Scene() without a null check
  // once this has returned false.
  return !s || s->GetResult() != 0;
}

// Seconds of battle time, not wall clock; 0 outside a battle.
double Now() {
  GameScene* s = Scene();
  return s ? s->GetRunningTime() : 0;
}

// A ban applies strictly before its limit; a target counts up to its limit included.
bool InBan(const QuestRecord& r) { return r.Time <= 0 || Now() < r.Time; }
// With Time 60, at exactly 60 a target can still be met while a ban no longer applies. A Time of 0
// means no limit for both.
bool InTarget(const QuestRecord& r) { return r.Time <= 0 || Now() <= r.Time; }

// Uses find, so asking for a type that was not counted yet gives 0 and adds no entry to the map.
int CountOf(const std::map<std::string, int>& m, const std::string& key) {
  auto it = m.find(key);
  return it == m.end() ? 0 : it->second;
}

std::string ConfigText(const native::ConfigNodePtr& root, const std::string& type,
                       const std::string& key) {
  // A missing tree, an empty type or an unknown row all give an empty text.
  auto row = root && !type.empty() ? root->GetChildByName(type) : nullptr;
  return row ? row->GetString(key) : "";
}

QuestRecord MakeRecord(int type, const std::string& args, double time) {
  QuestRecord r;
  r.Type = type;
  r.Args = Util::SplitString(args, ",");
  // NaN, infinite and negative times become 0, which the rest of the code reads as no limit.
  if (!std::isfinite(time) || time < 0) {
    gamelog("Quest: time %f of kind %d is no time; read as no limit", time, type);
    time = 0;
  }
  r.Time = time;
  // "Hero" stands for the hero in use when the record is made. It is replaced here because
  // OnKillMonster compares the killer's type with this argument literally.
  if (type == EQuest::KillMonsterByTower && !r.Args.empty() && r.Args[0] == "Hero")
    r.Args[0] = Record::GetInstance().GetUseTower();
  // This loop only logs; the 0 itself comes from Num(). It skips the first argument for kinds that
  // name a type there.
  for (size_t i = CountFirst(type) ? 0 : 1; i < r.Args.size(); ++i)
    if (!ParseNumber(r.Args[i]))
      gamelog("Quest: argument '%s' of kind %d is no number; read as 0", r.Args[i].c_str(), type);
  return r;
}

const engine::Color3B kWhite{255, 255, 255};
const engine::Color3B kRed{255, 0, 0};
const engine::Color3B kGreen{0, 255, 0};

void SetLabel(const engine::NodePtr& node, const std::string& text, engine::Color3B colour) {
  // The node, its child or the cast may fail, and then nothing changes, so entries built without a
  // label can be passed in.
  auto label = node ? std::dynamic_pointer_cast<engine::Label>(node->GetChildByTag(1)) : nullptr;
  if (!label) return;
  label->SetString(text);
  label->SetColor(colour);
}

}  // namespace

// ---- records ----

double QuestRecord::Num(size_t i) const {
  // A missing argument and an unreadable one both give 0, so kinds without a count, such as
  // FullHP, get a Count() of 0.
  if (i >= Args.size()) return 0;
  return ParseNumber(Args[i]).value_or(0);
}

// An index past the end gives an empty text instead of reading outside the list.
std::string QuestRecord::Text(size_t i) const { return i < Args.size() ? Args[i] : ""; }

// For KillMonsterByTower with "Hero,10" this is argument 1, so 10; for FindTower with "4" it is
// argument 0, so 4.
double QuestRecord::Count() const { return Num(CountFirst(Type) ? 0 : 1); }

bool Quest_IsBan(int type) {
  const KindInfo* k = FindKind(type);
  // An unknown kind is no ban, so it has to be achieved before IsAllComplete passes.
  return k && k->ban;
}

bool Quest_IsKnownKind(int type) { return FindKind(type) != nullptr; }

std::string Quest_GetIconName(int type, const std::vector<std::string>& args) {
  // For the kinds that name a type this is the tower, building or fruit whose icon is looked up.
  const std::string first = args.empty() ? "" : args[0];
  // A tower without an icon gives an empty path; both builders of goal nodes test for that before
  // they create a sprite.
  auto towerIcon = [&]() -> std::string {
    auto icon = Tower_GetIcon(first);
    return icon ? g_UiIconPath + *icon + ".png" : "";
  };
  // Shared by buildings and fruits, which keep their icon in the same "TaskIcon" field of
  // different trees.
  auto taskIcon = [&](const native::ConfigNodePtr& root) -> std::string {
    auto row = root && !first.empty() ? root->GetChildByName(first) : nullptr;
    return row ? g_UiKitPath + row->GetString("TaskIcon") + ".png" : "";
  };
  switch (type) {
    case EQuest::BuildTowerMost:
    case EQuest::FindTower:
      return "ui/UiKit/icontask_tower.png";
    case EQuest::BuildTowerTopLevel:
    case EQuest::BuildTowerLimit:
    case EQuest::NoBuildTower:
    case EQuest::GetTowerFromBuilding:
      return towerIcon();
    case EQuest::KillMonsterInTime:
    case EQuest::KillMonsterByTower:
      return "ui/UiKit/icontask_monster1.png";
    case EQuest::DestroyBuilding:
    case EQuest::NoDestroyBuilding:
      return taskIcon(native::Building::GetBuildingConfigTree());
    case EQuest::GetMoney:
    case EQuest::GetMoneyLeast:
    case EQuest::NoUseMoneyInTime:
      return "ui/UiKit/icontask_coin.png";
    case EQuest::NoUseSkill:
      return "ui/UiKit/iconls_coin.png";
    case EQuest::FullHP:
      return "ui/UiKit/icontask_hp.png";
    case EQuest::ClearAllBuilding:
      return "ui/UiKit/icontask_st1.png";
    case EQuest::GetFruit:
      return taskIcon(native::Fruit::GetFruitConfigTree());
    case EQuest::GetFruitX:
      return "ui/UiKit/icontask_fruit.png";
    default:
      // An unknown kind also gets an empty path, so its icon is left out.
      gamelog("not find icon, questType=%d", type);
      return "";
  }
}

Quest& Quest::GetInstance() {
  static Quest q;
  return q;
}

// Assigns a new value to the same object, so references from GetInstance stay valid. The strip is
// held weakly, so this forgets it without removing it from the scene.
void Quest_Reset() { Quest::GetInstance() = Quest{}; }

// ---- loading ----

void Quest::Init() {
  // Cleared before the checks, so an early return leaves no goals from the last battle. With an
  // empty list IsAllComplete() is true.
  m_Data.clear();
  node_.reset();
  GameScene* scene = Scene();
  auto data = scene ? scene->GetLevelData() : nullptr;
  if (!data) {
    gamelog("Quest::Init: no battle or no level data; no quests");
    return;
  }
  const int star = scene->GetStar();
  // Each star has its own list: star 2 reads "Quest2".
  const std::string name = "Quest" + std::to_string(star);
  auto list = data->GetChildByName(name);
  if (!list) {
    gamelog("no quest data : star=%d", star);
    return;
  }
  for (int i = 0, n = data->GetArrayCount(name); i < n; ++i) {
    auto row = list->GetChildByIndex(i);
    // A skipped row leaves no gap, so later goals get a smaller index in m_Data than in the level
    // data.
    if (!row) {
      gamelog("Quest::Init: %s[%d] is no object; skipped", name.c_str(), i);
      continue;
    }
    m_Data.push_back(
        MakeRecord(row->GetInt("Type"), row->GetString("Args"), row->GetDouble("Time")));
  }
}

// ---- state changes ----

void Quest::Complete(size_t index, const char* name) {
  // Callers refresh the strip before this. While the goal is still running, a remaining count of 0
  // or less already reads as met.
  m_Data[index].State = EQuestState::Achieved;
  gamelog("Quest Complete : %s", name);
  OnCompleteQuest(index);
}

void Quest::Fail(size_t index, int state, const char* name) {
  // state is Failed for a missed target and Broken for a violated ban. Both count as failures in
  // OnQuestFailed.
  m_Data[index].State = state;
  gamelog("Quest Failed : %s", name);
  OnQuestFailed(index);
}

// Draws the mark only, so OnTimeBack can call it again for a state that was restored.
void Quest::OnCompleteQuest(size_t index) { SetMark(index, true); }

void Quest::OnQuestFailed(size_t index) {
  if (index >= m_Data.size()) return;
  SetMark(index, false);
  ShowFailText(m_Data[index]);
  // Stays true unless a goal of a different kind has already failed. If a tower limit broke
  // earlier and FullHP fails now, no second offer opens; two failed goals of the same kind do not
  // block each other.
  bool only = true;
  for (const QuestRecord& r : m_Data)
    if (r.Type != m_Data[index].Type &&
        (r.State == EQuestState::Failed || r.State == EQuestState::Broken))
      only = false;
  GameScene* scene = Scene();
  // Boss levels show the mark and the text but get no replay offer.
  if (!scene || scene->GetLevelType() == ELevelType::Boss) return;
  if (only) DialogBox_RePlaying_Auto(*scene, 2);
}

void Quest::ShowFailText(const QuestRecord& record) {
  GameScene* scene = Scene();
  auto map = scene ? scene->GetTmxLayer() : nullptr;
  if (!map) return;
  auto label = engine::Label::Create(GetDesc(record), Util::kDefaultFont, 30, {},
                                     engine::TextHAlignment::Center);
  if (!label) return;
  label->SetColor(kWhite);
  engine::Size ms = scene->GetMapSize(), ts = scene->GetTileSize();
  // Centred across the map at its full height: 10 by 8 tiles of 64 give (320, 512). The first
  // action then moves it by -70.
  label->SetPosition(ms.width * ts.width / 2, ms.height * ts.height);
  map->AddChild(label, kFailTextTag, kFailTextTag);
  // The label owns its actions and they own these callbacks. A strong pointer here would close a
  // cycle and keep the label alive.
  std::weak_ptr<engine::Label> weak = label;
  auto tint = [weak](engine::Color3B c) {
    return engine::CallFunc::Create([weak, c] {
      if (auto l = weak.lock()) l->SetColor(c);
    });
  };
  // Runs beside the second sequence below. It takes 1.5 seconds: move, wait, tint, wait, tint.
  label->RunAction(engine::Sequence::Create(engine::MoveBy::Create(0.5f, {0, -70}),
                                            engine::DelayTime::Create(0.5f), tint({255, 110, 150}),
                                            engine::DelayTime::Create(0.5f), tint({254, 0, 0})));
  // Each pair of moves cancels sideways and drops 30. Five rounds take 1 second and drop 150, the
  // same time as the fade they run with.
  auto shake =
      engine::Repeat::Create(engine::Sequence::Create(engine::MoveBy::Create(0.1f, {30, -15}),
                                                      engine::MoveBy::Create(0.1f, {-30, -15})),
                             5);
  // Waits 3 seconds, so the tints are finished, then fades for 1 second and removes the label
  // after 4 in all.
  label->RunAction(engine::Sequence::Create(
      engine::DelayTime::Create(3.f), engine::Spawn::Create(engine::FadeOut::Create(1.f), shake),
      engine::RemoveSelf::Create()));
}

// ---- events ----

void Quest::OnCreateTower(const std::string& towerType) {
  if (Muted()) return;
  if (Decided()) return;
  Stat& stat = Stat::GetInstance();
  for (size_t i = 0; i < m_Data.size(); ++i) {
    const QuestRecord& r = m_Data[i];
    // An achieved ban can still be broken for as long as the result is open.
    const bool banLive = r.State == EQuestState::Running || r.State == EQuestState::Achieved;
    if (r.Type == EQuest::BuildTowerLimit) {
      // Strictly more than the limit: with a count of 2 the third tower breaks it. The Stat count
      // must already include the new tower.
      if (banLive && InBan(r) && stat.GetTowerCount(r.Text(0)) > r.Count()) {
        // Has to come before Fail. Once the goal is Broken, UpdateNode skips its count label, and
        // the old remaining figure would stay instead of the failure text.
        UpdateNode();
        Fail(i, EQuestState::Broken, "BuildTowerLimit");
      }
    } else if (r.Type == EQuest::BuildTowerTopLevel) {
      // Counts towers of level 3. There is no time test here; a late goal is no longer Running
      // once Update has timed it out.
      if (r.State == EQuestState::Running && stat.GetTowerCount(r.Text(0), 3) >= r.Count()) {
        UpdateNode();
        Complete(i, "BuildTowerTopLevel");
      }
    } else if (r.Type == EQuest::NoBuildTower) {
      // Compares the type just built, so the first matching tower breaks the ban without any
      // count.
      if (banLive && InBan(r) && towerType == r.Text(0)) {
        UpdateNode();
        Fail(i, EQuestState::Broken, "NoBuildTower");
      }
    }
  }
}

void Quest::OnTowerLevelup() {
  if (Muted()) return;
  if (Decided()) return;
  Stat& stat = Stat::GetInstance();
  for (size_t i = 0; i < m_Data.size(); ++i) {
    const QuestRecord& r = m_Data[i];
    // The same test as on building, repeated here because an upgrade can also bring a tower to
    // level 3.
    if (r.Type == EQuest::BuildTowerTopLevel && r.State == EQuestState::Running &&
        stat.GetTowerCount(r.Text(0), 3) >= r.Count()) {
      UpdateNode();
      Complete(i, "BuildTowerTopLevel");
    }
  }
}

void Quest::OnKillMonster(const std::string& killerTowerType) {
  if (Muted()) return;
  if (Decided()) return;
  Stat& stat = Stat::GetInstance();
  for (size_t i = 0; i < m_Data.size(); ++i) {
    QuestRecord& r = m_Data[i];
    // Both kill goals are targets, so a finished or failed one needs no further counting.
    if (r.State != EQuestState::Running) continue;
    if (r.Type == EQuest::KillMonsterInTime) {
      // The outcome is kept until the strip has been refreshed, so the last kill is drawn while
      // the goal still counts as running. A late kill changes no progress.
      bool done = false;
      if (InTarget(r)) {
        const int total = stat.GetTotalKillMonsterCount();
        r.ProgressArg = total;
        done = total >= r.Count();
      }
      UpdateNode();
      if (done) Complete(i, "KillMonsterInTime");
    } else if (r.Type == EQuest::KillMonsterByTower && killerTowerType == r.Text(0)) {
      UpdateNode();
      // The kill total is read from Stat, not counted here, so it must already include this kill.
      // A type without an entry has no kills yet.
      auto it = stat.m_KillMonsters.find(r.Text(0));
      if (it != stat.m_KillMonsters.end() && it->second >= r.Count())
        Complete(i, "KillMonsterByTower");
    }
  }
}

void Quest::OnDestroyBuilding(const std::string& buildingType) {
  if (Muted()) return;
  if (Decided()) return;
  Stat& stat = Stat::GetInstance();
  for (size_t i = 0; i < m_Data.size(); ++i) {
    QuestRecord& r = m_Data[i];
    if (r.Type == EQuest::DestroyBuilding) {
      auto it = stat.m_DestroyBuildings.find(r.Text(0));
      if (r.State != EQuestState::Running || !InTarget(r) || it == stat.m_DestroyBuildings.end())
        continue;
      // Stored on every counted building, below the goal too, so the progress text has the latest
      // figure.
      r.ProgressArg = it->second;
      if (it->second >= r.Count()) {
        UpdateNode();
        Complete(i, "DestroyBuilding");
      }
    } else if (r.Type == EQuest::NoDestroyBuilding) {
      // The strip shows fixed words for this ban, so no refresh is needed before Fail.
      if ((r.State == EQuestState::Running || r.State == EQuestState::Achieved) && InBan(r) &&
          buildingType == r.Text(0))
        Fail(i, EQuestState::Broken, "NoDestroyBuilding");
    } else if (r.Type == EQuest::ClearAllBuilding) {
      // Asks the scene for what is left, so the building just destroyed must already be gone from
      // its table.
      if (r.State == EQuestState::Running && InTarget(r) && HasAllBuildingClear()) {
        UpdateNode();
        Complete(i, "ClearAllBuilding");
      }
    }
  }
}

void Quest::OnGetMoney() {
  if (Muted()) return;
  if (Decided()) return;
  const double money = Stat::GetInstance().m_GetMoney;
  for (size_t i = 0; i < m_Data.size(); ++i) {
    QuestRecord& r = m_Data[i];
    // Money earned after the time limit counts for neither goal.
    if (r.State != EQuestState::Running || !InTarget(r)) continue;
    if (r.Type == EQuest::GetMoney) {
      // Only GetMoney stores its figure. GetMoneyLeast reads the Stat total directly in the
      // progress text.
      r.ProgressArg = money;
      if (money >= r.Count()) {
        UpdateNode();
        Complete(i, "GetMoney");
      }
    } else if (r.Type == EQuest::GetMoneyLeast && money >= r.Count()) {
      UpdateNode();
      Complete(i, "GetMoneyLeast");
    }
  }
}

void Quest::AdvanceCounted(int byType, const std::map<std::string, int>& counts, int anyType,
                           int total) {
  // One pass serves two kinds: byType looks up the count of the type named in its argument,
  // anyType uses the grand total. Goals of other kinds are skipped, and so are those past their
  // limit.
  for (size_t i = 0; i < m_Data.size(); ++i) {
    QuestRecord& r = m_Data[i];
    if (r.State != EQuestState::Running || !InTarget(r)) continue;
    int n = 0;
    if (r.Type == byType)
      n = CountOf(counts, r.Text(0));
    else if (r.Type == anyType)
      n = total;
    else
      continue;
    // Stored even below the goal, because the progress text of FindTower and the fruit goals reads
    // nothing else.
    r.ProgressArg = n;
    if (n >= r.Count()) {
      UpdateNode();
      Complete(i, KindName(r.Type));
    }
  }
}

void Quest::OnGetTowerFromBuilding() {
  if (Muted()) return;
  if (Decided()) return;
  Stat& stat = Stat::GetInstance();
  // A tower found in a building advances both the goal for its own type and the goal for any
  // tower.
  AdvanceCounted(EQuest::GetTowerFromBuilding, stat.m_TowerFromBuilding, EQuest::FindTower,
                 stat.GetTowerCountFromBuilding());
}

void Quest::OnUpdateMaxTowerCount() {
  if (Muted()) return;
  if (Decided()) return;
  // The limit is checked against the highest number of towers, not the current one, so a tower
  // sold afterwards does not undo a breach.
  const int peak = Stat::GetInstance().m_MaxTowerCount;
  for (size_t i = 0; i < m_Data.size(); ++i) {
    QuestRecord& r = m_Data[i];
    if (r.Type != EQuest::BuildTowerMost) continue;
    if ((r.State == EQuestState::Running || r.State == EQuestState::Achieved) && InBan(r) &&
        peak > r.Count()) {
      r.ProgressArg = peak;
      // Drawn before Fail, while the goal still counts as live and the label can change to the
      // failure text.
      UpdateNode();
      Fail(i, EQuestState::Broken, "BuildTowerMost");
    }
  }
}

void Quest::OnGetFruit(const std::string& fruitType) {
  if (Muted()) return;
  (void)fruitType;
  if (Decided()) return;
  // Fails goals whose time has run out before the fruit is counted. The step of 0 adds nothing to
  // the time without spending.
  Update(0);
  // Asked again because a failure handled inside Update may have changed the battle.
  if (Decided()) return;
  Stat& stat = Stat::GetInstance();
  AdvanceCounted(EQuest::GetFruit, stat.m_GetFruits, EQuest::GetFruitX,
                 stat.GetTotalGetFruitCount());
}

void Quest::OnUseSkill(const std::string& skillType) {
  if (Muted()) return;
  if (Decided()) return;
  for (size_t i = 0; i < m_Data.size(); ++i) {
    const QuestRecord& r = m_Data[i];
    // Needs no strip refresh, since CreateNode makes no entry for this kind. The ban covers only
    // the skill named in its argument.
    if (r.Type == EQuest::NoUseSkill &&
        (r.State == EQuestState::Running || r.State == EQuestState::Achieved) && InBan(r) &&
        r.Text(0) == skillType)
      Fail(i, EQuestState::Broken, "NoUseSkill");
  }
}

void Quest::OnUseMoney(int amount) {
  if (Muted()) return;
  (void)amount;
  // Any spending starts the wait again from 0, whatever the amount.
  for (QuestRecord& r : m_Data)
    if (r.Type == EQuest::NoUseMoneyInTime && r.State == EQuestState::Running) r.CountTime = 0;
}

void Quest::OnMonsterAttack(int monsterId) {
  if (Muted()) return;
  (void)monsterId;
  GameScene* scene = Scene();
  if (!scene) return;
  // Full health is the life value from the record's tree. The scene's life must already be reduced
  // when this is called.
  const int full = Record::GetInstance().getTree().life;
  for (size_t i = 0; i < m_Data.size(); ++i) {
    const QuestRecord& r = m_Data[i];
    // There is no Decided test in this handler, so a hit that also ends the battle still fails the
    // goal.
    if (r.Type == EQuest::FullHP && r.State == EQuestState::Running && scene->GetLife() < full)
      Fail(i, EQuestState::Failed, "FullHP");
  }
}

void Quest::Update(float dt) {
  if (Muted()) return;
  if (Decided()) return;
  const double now = Now();
  for (size_t i = 0; i < m_Data.size(); ++i) {
    const QuestRecord& r = m_Data[i];
    // Strictly later than the limit, to match InTarget: with Time 60 a kill at exactly 60 still
    // counts, and the goal fails on the first update after that.
    if (TimesOut(r.Type) && r.State == EQuestState::Running && r.Time > 0 && now > r.Time)
      Fail(i, EQuestState::Failed, r.Type == EQuest::GetMoney ? "GetMoney" : "timeout");
  }
  for (size_t i = 0; i < m_Data.size(); ++i) {
    QuestRecord& r = m_Data[i];
    if (r.Type != EQuest::NoUseMoneyInTime || r.State != EQuestState::Running || r.Time <= 0)
      continue;
    // Measures time since the last spending, not battle time. With Time 20, spending at 15 seconds
    // means another 20 are needed.
    r.CountTime = r.CountTime.value_or(0) + dt;
    if (*r.CountTime >= r.Time) {
      UpdateNode();
      Complete(i, "NoUseMoneyInTime");
    }
  }
  // Runs on each update so the timers keep moving; the count labels change with events instead.
  UpdateTimeNode();
}

void Quest::OnMonsterClear() {
  if (Muted()) return;
  if (Decided()) return;
  GameScene* scene = Scene();
  const int full = Record::GetInstance().getTree().life;
  for (size_t i = 0; i < m_Data.size(); ++i) {
    const QuestRecord& r = m_Data[i];
    // Broken bans and failed targets keep their state when the monsters are gone.
    if (r.State != EQuestState::Running) continue;
    if (r.Type == EQuest::FullHP) {
      // The life is tested again here, so the goal is met only with full health at the end and
      // within its time.
      if ((r.Time <= 0 || Now() <= r.Time) && scene->GetLife() >= full) {
        UpdateNode();
        Complete(i, "FullHP");
      }
    } else if (Quest_IsBan(r.Type)) {
      // Bans that lasted until now are achieved. The labels are refreshed first from the live
      // figures, then the state changes and the mark appears.
      UpdateNode();
      m_Data[i].State = EQuestState::Achieved;
      gamelog("Quest Complete : quest.Type=%d", r.Type);
      OnCompleteQuest(i);
    }
  }
}

bool Quest::IsAllComplete() const {
  for (const QuestRecord& r : m_Data) {
    // A ban also passes while it is still running, since nothing has broken it. A target has to be
    // achieved, so one still running blocks the result. No goals at all gives true.
    const bool pass = Quest_IsBan(r.Type)
                          ? r.State == EQuestState::Running || r.State == EQuestState::Achieved
                          : r.State == EQuestState::Achieved;
    if (!pass) return false;
  }
  return true;
}

void Quest::OnTimeBack() {
  // The recorded states must be back in m_Data before this call, as the labels and marks are drawn
  // from them.
  UpdateNode();
  for (size_t i = 0; i < m_Data.size(); ++i) {
    // SetMark leaves an existing mark in place, so the one from before the rewind has to go first.
    if (auto node = QuestNode(i)) node->RemoveChildByTag(kMarkTag);
    const int state = m_Data[i].State;
    if (state == EQuestState::Achieved)
      OnCompleteQuest(i);
    else if (state == EQuestState::Failed || state == EQuestState::Broken)
      OnQuestFailed(i);
  }
}

// ---- texts and icons ----

std::string Quest::GetTimeString(double seconds) {
  char buf[64];
  // to_chars writes the shortest form, so 30 becomes "30" and 30.5 stays "30.5"; to_string would
  // give "30.000000". It adds no terminator, so the string is built from the returned end.
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, seconds);
  std::string n = ec == std::errc() ? std::string(buf, ptr) : "0";
  return n + "秒内";
}

std::string Quest::GetTowerName(const std::string& towerType) { return Tower_GetName(towerType); }

// An unknown building gives an empty name, so the description keeps its brackets with nothing
// inside.
std::string Quest::GetBuildingName(const std::string& buildingType) {
  return ConfigText(native::Building::GetBuildingConfigTree(), buildingType, "Name");
}

std::string Quest::GetFruitName(const std::string& fruitType) {
  return ConfigText(native::Fruit::GetFruitConfigTree(), fruitType, "Name");
}

namespace {

// The text of each quest type: {n} is the count, {time} the time limit, {tower}, {building} and
// {fruit} the name of the first argument. A text without {time} is led by the time limit when
// the quest has one.
struct QuestText {
  int type;
  const char* text;
};
// A new kind needs a row here as well as in kKinds, or GetDesc answers "not finish".
constexpr QuestText kQuestTexts[] = {
    {EQuest::BuildTowerMost, "最多只能建造{n}个炮塔"},
    {EQuest::BuildTowerTopLevel, "建造{n}个顶级的【{tower}】"},
    {EQuest::BuildTowerLimit, "最多只能建造{n}个【{tower}】"},
    {EQuest::NoBuildTower, "禁止建造【{tower}】"},
    {EQuest::KillMonsterInTime, "消灭{n}个怪物"},
    {EQuest::KillMonsterByTower, "由【{tower}】消灭{n}个怪物"},
    {EQuest::DestroyBuilding, "消灭{n}个【{building}】"},
    {EQuest::GetTowerFromBuilding, "找出{n}个【{tower}】"},
    {EQuest::NoDestroyBuilding, "不能消灭【{building}】"},
    {EQuest::FindTower, "找出{n}个炮塔"},
    {EQuest::GetMoney, "获得{n}熊币"},
    {EQuest::GetMoneyLeast, "至少获得{n}熊币"},
    {EQuest::NoUseMoneyInTime, "任意{time}不消耗熊币"},
    {EQuest::NoUseSkill, "不能使用技能"},
    {EQuest::FullHP, "满血通关"},
    {EQuest::ClearAllBuilding, "清除所有障碍物"},
    {EQuest::GetFruit, "找出{n}个【{fruit}】"},
    {EQuest::GetFruitX, "找出{n}个道具"},
};

}  // namespace

std::string Quest::GetDesc(const QuestRecord& r) const {
  const auto* entry = std::find_if(std::begin(kQuestTexts), std::end(kQuestTexts),
                                   [&](const QuestText& t) { return t.type == r.Type; });
  if (entry == std::end(kQuestTexts)) return "not finish";
  std::string_view pattern = entry->text;
  // KillMonsterInTime with count 10 and Time 30 gives "30秒内消灭10个怪物". A text with {time} places the
  // limit itself and gets nothing in front.
  std::string text =
      r.Time > 0 && pattern.find("{time}") == std::string_view::npos ? GetTimeString(r.Time) : "";
  // Each round copies the text before a brace, adds the value and cuts the pattern after the
  // closing brace. This relies on every opening brace in the table having a closing one; an
  // unknown key adds nothing.
  for (size_t open; (open = pattern.find('{')) != std::string_view::npos;) {
    const size_t close = pattern.find('}', open);
    const std::string_view key = pattern.substr(open + 1, close - open - 1);
    text += pattern.substr(0, open);
    if (key == "n")
      text += Whole(r.Count());
    else if (key == "time")
      text += GetTimeString(r.Time);
    else if (key == "tower")
      text += GetTowerName(r.Text(0));
    else if (key == "building")
      text += GetBuildingName(r.Text(0));
    else if (key == "fruit")
      text += GetFruitName(r.Text(0));
    pattern.remove_prefix(close + 1);
  }
  // Whatever follows the last placeholder, or the whole text if it had none.
  return text += pattern;
}

std::string Quest::GetDescByString(const native::ConfigNodePtr& row) const {
  // Describes a row without loading it: the record below is temporary and m_Data stays as it is.
  if (!row || !row->HasKey("Type")) return "nil";
  return GetDesc(MakeRecord(row->GetInt("Type"), row->GetString("Args"), row->GetDouble("Time")));
}

std::string Quest::GetIconName(const QuestRecord& record) const {
  return Quest_GetIconName(record.Type, record.Args);
}

engine::NodePtr Quest::GetResultNode() const {
  auto node = engine::Node::Create();
  float x = 0;
  // Goes from the last goal to the first, so the last one stands at the left, as on the HUD strip.
  // Testing before the decrement ends the loop at 0 without wrapping the unsigned index.
  for (size_t k = m_Data.size(); k-- > 0;) {
    const QuestRecord& r = m_Data[k];
    auto entry = engine::Node::Create();
    // Stays 0 without an icon, so the label moves left into the free space.
    float iconW = 0;
    const std::string iconPath = GetIconName(r);
    if (auto icon = iconPath.empty() ? nullptr : engine::Sprite::Create(iconPath)) {
      iconW = icon->GetContentSize().width;
      icon->SetAnchorPoint({0, 0.5f});
      icon->SetPosition(0, 0);
      entry->AddChild(icon);
    }
    auto label = engine::Label::Create(GetDesc(r), Util::kDefaultFont, 20, {172, 70});
    float labelW = 0;
    if (label) {
      label->SetColor({0, 0, 0});
      label->SetAnchorPoint({0, 0.5f});
      label->SetPosition(iconW - 3, -8);
      labelW = label->GetContentSize().width;
      entry->AddChild(label);
    }
    // Everything but Achieved gets the unfulfilled mark, including a ban that is still running.
    const char* markName =
        r.State == EQuestState::Achieved ? "taskls_ful2.png" : "taskls_unful2.png";
    if (auto mark = engine::Sprite::Create(g_UiKitPath + markName)) {
      mark->SetAnchorPoint({0, 0.5f});
      // Centres the mark on the icon: widths 60 and 40 put it at 10.
      mark->SetPosition((iconW - mark->GetContentSize().width) / 2, 0);
      entry->AddChild(mark);
    }
    const float width = iconW + labelW + 2;
    entry->SetContentSize({width, 80});
    entry->SetPosition(x, 0);
    node->AddChild(entry);
    x += width + 3;
  }
  // Takes off the gap after the last entry: two entries 200 wide leave x at 406, so the node is
  // 403 wide.
  node->SetContentSize({m_Data.empty() ? 0 : x - 3, 80});
  return node;
}

bool Quest::HasAllBuildingClear() {
  GameScene* scene = Scene();
  if (!scene) return false;
  for (const auto& b : scene->GetObjectTable(native::EGameObjectType::Building)) {
    const std::string& t = b->GetTypeName();
    // These three types do not count as obstacles and may remain.
    if (t == "Fort" || t == "Net" || t == "Net2") continue;
    // A building that cannot be attacked does not block the goal; the first one that can does. No
    // buildings left gives true.
    if (!b->HasBuff(EBuffType::CantBeAttack)) return false;
  }
  return true;
}

// ---- the HUD strip ----

int Quest::GetQuestNodeTag(size_t index) const {
  if (index >= m_Data.size()) return 0;
  // Index 1 with type 5 gives 20005. The index part keeps two goals of the same kind apart, which
  // holds as long as types stay below 10000.
  return static_cast<int>(index + 1) * 10000 + m_Data[index].Type;
}

engine::NodePtr Quest::QuestNode(size_t index) const {
  // The strip belongs to the scene. Once it is gone this gives null, and the callers skip their
  // drawing.
  auto strip = node_.lock();
  return strip && index < m_Data.size() ? strip->GetChildByTag(GetQuestNodeTag(index)) : nullptr;
}

void Quest::SetMark(size_t index, bool achieved) {
  auto node = QuestNode(index);
  // A goal keeps its first mark, so a repeated call adds no second one.
  if (!node || node->GetChildByTag(kMarkTag)) return;
  auto mark =
      engine::Sprite::Create(achieved ? "ui/UiKit/taskls_ful2.png" : "ui/UiKit/taskls_unful2.png");
  if (!mark) return;
  mark->SetAnchorPoint({0, 0.5f});
  mark->SetPosition(0, node->GetContentSize().height / 2);
  node->AddChild(mark, 100, kMarkTag);
}

std::string Quest::GetQuestDesStr(const std::string& prefix, double n) {
  // A remaining count of 0 or below reads as met; with prefix "差" and 3 left the text is "差3个".
  if (n <= 0) return "条件达成";
  return prefix + Whole(n) + "个";
}

engine::NodePtr Quest::CreateNode() {
  gamelog("Quest::CreateNode");
  auto strip = engine::Node::Create();
  strip->SetName("QuestStrip");
  strip->SetAnchorPoint({0, 0.5f});
  // Held weakly, so the caller must add the returned strip to the scene or it is lost. It is set
  // before the UpdateNode call below, which finds the entries through it.
  node_ = strip;
  auto bar =
      ui::Button::Create("ui/UiKit/bar_bg3.png", "ui/UiKit/bar_bg3.png", "ui/UiKit/bar_bg3.png");
  if (bar) {
    bar->SetPressedActionEnabled(false);
    bar->SetAnchorPoint({0, 0.5f});
    bar->SetPosition(0, 0);
    // The callback captures nothing and asks for the instance when touched, so it sees the goals
    // of that moment.
    bar->AddTouchEventListener([](ui::Widget*, ui::TouchEventType t) {
      if (t != ui::TouchEventType::Ended || Quest::GetInstance().m_Data.empty()) return;
      QuestUI::Open();
    });
    // Order 50 puts the bar behind the entries, which are added at 100.
    strip->AddChild(bar, 50, kTouchBarTag);
  }
  float x = 0;
  // Drawn from last to first, but each entry keeps its own index k, because its tag is computed
  // from that.
  for (size_t k = m_Data.size(); k-- > 0;) {
    const QuestRecord& r = m_Data[k];
    const std::string n = Whole(r.Count());
    std::string word;
    switch (r.Type) {
      case EQuest::BuildTowerMost:
      case EQuest::BuildTowerLimit:
        word = "余" + n + "个";
        break;
      case EQuest::NoBuildTower:
        word = "禁止建造";
        break;
      case EQuest::NoDestroyBuilding:
        word = "不能消灭";
        break;
      case EQuest::NoUseMoneyInTime:
        word = "不能使用";
        break;
      case EQuest::FullHP:
        word = "满血通关";
        break;
      case EQuest::ClearAllBuilding:
        word = "全部清除";
        break;
      case EQuest::NoUseSkill:
        // This continue belongs to the loop, so the goal gets no entry and takes no width.
        continue;
      default:
        if (!Quest_IsKnownKind(r.Type)) continue;
        word = "差" + n + "个";
        break;
    }
    x = CreateInfoNode(strip, x, k, word, GetIconName(r));
  }
  // The words above hold the full count; this replaces them with the live figures where the kind
  // has any.
  UpdateNode();
  strip->SetContentSize({x, 70});
  return strip;
}

float Quest::CreateInfoNode(const engine::NodePtr& strip, float x, size_t index,
                            const std::string& word, const std::string& icon) {
  if (!strip || index >= m_Data.size()) return x;
  const QuestRecord& r = m_Data[index];
  auto node = engine::Node::Create();
  node->SetContentSize({220, 54});
  node->SetPosition(x + 30, 3);
  // Added before the icon is tried, so the goal has a node to carry its mark even without one. In
  // that case x is returned unchanged and the next entry takes the same place.
  strip->AddChild(node, 100, GetQuestNodeTag(index));
  auto sprite = icon.empty() ? nullptr : engine::Sprite::Create(icon);
  if (!sprite) {
    gamelog("Sprite=nil icon=%s questType=%d", icon.empty() ? "nil" : icon.c_str(), r.Type);
    return x;
  }
  engine::Size s = sprite->GetContentSize();
  const float larger = std::max(s.width, s.height);
  // Scales the longer side to 70: an icon of 140 by 100 becomes 70 by 50. An empty image is not
  // scaled, which avoids dividing by 0.
  if (larger > 0) sprite->SetScale(70 / larger);
  sprite->SetAnchorPoint({0, 0.5f});
  sprite->SetPosition(-5, 27);
  node->AddChild(sprite, 100, kIconTag);
  if (auto label = CompLabel::CreateStrokeFont(word, 22, kWhite)) {
    label->SetPosition(120, 17);
    node->AddChild(label, 100, kLabelTag);
  }
  // Goals without a limit get no timer, and UpdateTimeNode passes over them.
  if (r.Time > 0) {
    if (auto timer = engine::LabelBMFont::Create(Stat_MinSec(r.Time), "ui/font/num1.fnt")) {
      timer->SetScale(0.7f);
      timer->SetAnchorPoint({0, 0.5f});
      timer->SetPosition(0, 12);
      node->AddChild(timer, 101, kTimerTag);
    }
  }
  // Each entry moves on by 220 + 10 = 230: from x 0 the first node sits at 30 and the next at 260.
  return x + node->GetContentSize().width + 10;
}

void Quest::UpdateNode() {
  // Once the result is decided the labels keep their last text.
  if (Decided() || node_.expired()) return;
  Stat& stat = Stat::GetInstance();
  const double now = Now();
  for (size_t i = 0; i < m_Data.size(); ++i) {
    auto node = QuestNode(i);
    if (!node) continue;
    QuestRecord& r = m_Data[i];
    const double count = r.Count();
    // Bans update while live, which includes Achieved. Targets use countWindow, so their label
    // stops when they are met, failed or out of time.
    const bool live = r.State == EQuestState::Running || r.State == EQuestState::Achieved;
    const bool countWindow = r.State == EQuestState::Running && (r.Time <= 0 || now <= r.Time);
    // count - current is what is still missing: 10 wanted and 7 done gives "差3个".
    auto need = [&](double current) {
      SetLabel(node, GetQuestDesStr("差", count - current), kWhite);
    };
    switch (r.Type) {
      case EQuest::BuildTowerMost:
        if (live) {
          // An achieved limit shows nothing left. Otherwise the smaller of the highest and the
          // current number is used, so the figure follows the towers now standing.
          const double shown = r.State == EQuestState::Achieved
                                   ? count
                                   : std::min(stat.m_MaxTowerCount, stat.GetCurrentTowerCount());
          r.ProgressArg = shown;
          if (shown > count)
            SetLabel(node, "条件失败", kRed);
          else
            SetLabel(node, "余" + Whole(count - shown) + "个", kWhite);
        }
        break;
      case EQuest::BuildTowerLimit:
        if (live) {
          const int n = stat.GetTowerCount(r.Text(0));
          // Equal to the limit still reads as 0 left; one more shows the failure.
          if (n > count)
            SetLabel(node, "条件失败", kRed);
          else
            SetLabel(node, "余" + Whole(count - n) + "个", kWhite);
        }
        break;
      case EQuest::BuildTowerTopLevel:
        if (countWindow) need(stat.GetTowerCount(r.Text(0), 3));
        break;
      case EQuest::KillMonsterInTime:
        if (countWindow) need(stat.GetTotalKillMonsterCount());
        break;
      case EQuest::KillMonsterByTower:
        if (countWindow) need(CountOf(stat.m_KillMonsters, r.Text(0)));
        break;
      case EQuest::DestroyBuilding:
        if (countWindow) need(CountOf(stat.m_DestroyBuildings, r.Text(0)));
        break;
      case EQuest::GetTowerFromBuilding:
        if (countWindow) need(CountOf(stat.m_TowerFromBuilding, r.Text(0)));
        break;
      case EQuest::FindTower:
        if (countWindow) need(stat.GetTowerCountFromBuilding());
        break;
      case EQuest::GetMoney:
        if (countWindow) need(stat.m_GetMoney);
        break;
      case EQuest::GetFruit:
        if (countWindow) need(CountOf(stat.m_GetFruits, r.Text(0)));
        break;
      case EQuest::GetFruitX:
        if (countWindow) need(stat.GetTotalGetFruitCount());
        break;
      case EQuest::GetMoneyLeast:
        // Has no time or state test, so the figure keeps following the money until the result.
        need(stat.m_GetMoney);
        break;
      default:
        break;
    }
    // Comes after the switch on purpose: it replaces whatever text the goal's kind has just
    // written.
    if (r.State == EQuestState::Achieved) SetLabel(node, "条件达成", kGreen);
  }
}

void Quest::UpdateTimeNode() {
  if (node_.expired()) return;
  const double now = Now();
  for (size_t i = 0; i < m_Data.size(); ++i) {
    auto node = QuestNode(i);
    auto timer =
        node ? std::dynamic_pointer_cast<engine::LabelBMFont>(node->GetChildByTag(kTimerTag))
             : nullptr;
    if (!timer) continue;
    const QuestRecord& r = m_Data[i];
    // A met target keeps the time at which it was reached. FullHP is not frozen, so its timer runs
    // on.
    if (r.State == EQuestState::Achieved && TimerFreezesOnAchieve(r.Type)) continue;
    // NoUseMoneyInTime counts down its own wait: Time 20 with 5 seconds unspent shows 15, and
    // spending puts it back to 20. The others count down battle time.
    double left =
        r.Type == EQuest::NoUseMoneyInTime ? r.Time - r.CountTime.value_or(0) : r.Time - now;
    // Stops at 0, as battle time goes on past the limit.
    timer->SetString(Stat_MinSec(std::max(0.0, left)));
  }
}

std::optional<std::string> Quest::GetProgressText(const QuestRecord& r) const {
  Stat& stat = Stat::GetInstance();
  const double count = r.Count();
  // Written as done over wanted, such as "3/10".
  auto text = [&](double current) { return Whole(current) + "/" + Whole(count); };
  switch (r.Type) {
    case EQuest::BuildTowerMost:
      // A stored figure is preferred over the live total, since it stopped changing when the goal
      // did. The live total serves until one is stored.
      return text(r.ProgressArg.value_or(stat.m_MaxTowerCount));
    case EQuest::BuildTowerTopLevel:
      // An achieved goal shows the full count, so losing such a tower later does not lower it.
      return text(r.State == EQuestState::Achieved ? count : stat.GetTowerCount(r.Text(0), 3));
    case EQuest::BuildTowerLimit:
      // A broken limit shows one too many, "3/2" for a limit of 2, even if the extra tower is gone
      // by now.
      return text(r.State == EQuestState::Broken ? count + 1 : stat.GetTowerCount(r.Text(0)));
    case EQuest::KillMonsterInTime:
      return text(r.ProgressArg.value_or(stat.GetTotalKillMonsterCount()));
    case EQuest::KillMonsterByTower:
      return text(CountOf(stat.m_KillMonsters, r.Text(0)));
    case EQuest::DestroyBuilding:
      return text(r.ProgressArg.value_or(CountOf(stat.m_DestroyBuildings, r.Text(0))));
    case EQuest::GetTowerFromBuilding:
      return text(r.ProgressArg.value_or(CountOf(stat.m_TowerFromBuilding, r.Text(0))));
    case EQuest::FindTower:
    case EQuest::GetFruit:
    case EQuest::GetFruitX:
      // Nothing stored means AdvanceCounted has found no match yet, so 0 is right.
      return text(r.ProgressArg.value_or(0));
    case EQuest::GetMoney:
      return text(r.ProgressArg.value_or(stat.m_GetMoney));
    case EQuest::GetMoneyLeast:
      return text(stat.m_GetMoney);
    default:
      // Kinds without a count to show, such as FullHP, have no progress text.
      return std::nullopt;
  }
}

void Quest_OnLoad() {}
