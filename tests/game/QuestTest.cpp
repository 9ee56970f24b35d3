// Level goals on the real level 1 with the real statistics: loading, every quest kind's events
// and end test, the failure hand-over, texts and icons, the HUD strip and the result row.
#include <functional>

#include "BattleTest.h"
#include "Enum.h"
#include "GsMgr.h"
#include "Quest.h"
#include "Record.h"
#include "Stat.h"
#include "TimeBack.h"
#include "Tower.h"
#include "Ui/ChooseLevelUI.h"
#include "engine/Label.h"
#include "engine/LabelBMFont.h"
#include "native/Level.h"

namespace {

using Json = native::ConfigNode::Json;

// A test enters level 1 through Start with goals of its own and then reports events straight to
// Stat, Quest or the scene clock. What came of them is read from the records in Quest::m_Data, the
// open popup and the end test.
class QuestTest : public pwtest::BattleTest {
 protected:
  // The base set-up comes first. A failed ASSERT here keeps the test body from running, so no test
  // works with a part that did not load.
  void SetUp() override {
    BattleTest::SetUp();
    ASSERT_TRUE(Load("Stat"));
    ASSERT_TRUE(Load("Quest"));
    ASSERT_TRUE(Load("DialogBox_RePlaying"));
    // The replay alert opens once the first battle tutorial is done.
    Record::GetInstance().TutorialOnFinish("PlayPreRound", true);
  }
  // Level 1 at `star` with `quests` as that goal's array (null: no array), of level type `type`;
  // without waves when `noWaves`.
  GameScene* Start(const Json& quests, int star = 1, int type = ELevelType::Normal,
                   bool noWaves = false) {
    if (!app.Scene()) app.Boot();
    // The level is read anew for every battle, so goals written by an earlier Start cannot leak
    // into this one.
    auto level = native::LoadLevel(1);
    if (!level) return nullptr;
    // This is a copy; the edits take effect when it is wrapped into a new node below.
    Json data = level->data->GetJson();
    const std::string key = "Quest" + std::to_string(star);
    // Null and an empty array differ: null removes the key, as in a level without that goal, while
    // an empty array keeps it with no quests inside. For star 2 the key is "Quest2".
    if (quests.is_null())
      data.erase(key);
    else
      data[key] = quests;
    data["Type"] = type;
    // With no waves there is no monster to wait for, so the win check can decide the battle at
    // once.
    if (noWaves) data["Monsters"] = Json::array();
    level->data = native::ConfigNode::FromJson(std::move(data));
    // The level is moved into the scene and must not be used after this call.
    if (!native::GsMgr::CreateLevelWith(1, star, std::move(*level))) return nullptr;
    app.StepFrames(1);
    // GsMgr owns the scene. The raw pointer is good until the battle is replaced, for instance by
    // the next Start.
    return native::GsMgr::GetGameScene().get();
  }
  // Args is one comma-separated string, as in the level file: "Hero,20" is split when the quests
  // load. A time of 0 means no limit.
  static Json Row(int type, const std::string& args = "", double time = 0) {
    return Json{{"Type", type}, {"Args", args}, {"Time", time}};
  }
  // Needs a running battle, since the pointer is dereferenced unchecked.
  static GameScene& Scene() { return *native::GsMgr::GetGameScene(); }
  static Quest& Q() { return Quest::GetInstance(); }
  // Builds a tower of `type` on the first free tile.
  static GameObject* Build(const std::string& type) { return BuildOnFirstFreeTile(Scene(), type); }
  // Reports a kill without a monster on the map. The killer is a tower type and may be empty.
  static void Kill(const std::string& killer) { Stat::GetInstance().OnKillMonster(killer, 0); }
  // Moves the clock and nothing else; a timeout is noticed at the next GameScene_OnUpdate.
  static void At(double t) { Scene().SetRunningTime(t); }
  static native::GameObjectPtr FindBuilding(const std::string& typeName) {
    for (const auto& b : Scene().GetObjectTable(native::EGameObjectType::Building))
      if (b->GetTypeName() == typeName) return b;
    return nullptr;
  }
  // Reports the destruction and leaves the obstacle on the map. If none of that type stands,
  // nothing is reported.
  static void Destroy(const std::string& typeName) {
    if (auto b = FindBuilding(typeName)) Stat::GetInstance().OnDestroyBuilding(*b);
  }
  // The end test as the battle runs it.
  static bool EndTest() {
    // The order matters: the monster-clear event first turns bans that held into Achieved, and
    // only then can the overall answer be read.
    Quest::GetInstance().OnMonsterClear();
    return Quest::GetInstance().IsAllComplete();
  }
  // The replay alerts open now: 1 when the alert for a failed quest is up (it is closed), else 0.
  static size_t TakeAlerts() {
    engine::NodePtr alert = GsMgr_GetTipUI();
    // A popup of another name gives 0 and stays open.
    if (!alert || alert->GetName() != "TimeBack") return 0;
    // The text is read before the alert is closed. An alert with another text is closed as well
    // but not counted.
    const bool quest = Shows(alert, "你有个任务失败了");
    GsMgr_CloseTipUI();
    return quest ? 1 : 0;
  }
  // Searches depth first and matches part of a label's text. The node must not be null.
  static bool Shows(const engine::NodePtr& node, const std::string& text) {
    if (auto l = std::dynamic_pointer_cast<engine::Label>(node))
      if (l->GetString().find(text) != std::string::npos) return true;
    for (const auto& c : node->GetChildren())
      if (Shows(c, text)) return true;
    return false;
  }
};

TEST_F(QuestTest, LoadsTheGoalsRowsAtSetUp) {
  // These rows go in as goal 2, which shows that the loader picks the array of the chosen goal.
  Json rows = Json::array({Row(EQuest::KillMonsterByTower, "Hero,20"),
                           Row(EQuest::KillMonsterInTime, "80", 30.5), Row(EQuest::FullHP)});
  ASSERT_TRUE(Start(rows, 2));
  ASSERT_EQ(Q().m_Data.size(), 3u);
  const QuestRecord& byHero = Q().m_Data[0];
  // The placeholder "Hero" is replaced by the type of the hero in use while loading, so later
  // comparisons and texts need no special case.
  EXPECT_EQ(byHero.Args, (std::vector<std::string>{"Bear1", "20"}));
  EXPECT_EQ(byHero.Count(), 20);
  EXPECT_EQ(Q().GetDesc(byHero), "由【阿松】消灭20个怪物");
  EXPECT_EQ(Q().m_Data[1].Time, 30.5);
  EXPECT_EQ(Q().GetDesc(Q().m_Data[1]), "30.5秒内消灭80个怪物");
  // An empty string must give an empty list, not a list with one empty entry.
  EXPECT_TRUE(Q().m_Data[2].Args.empty());
  for (const QuestRecord& r : Q().m_Data) EXPECT_EQ(r.State, EQuestState::Running);

  // A goal without an array has no quests and passes the end test.
  ASSERT_TRUE(Start(nullptr, 3));
  EXPECT_TRUE(Q().m_Data.empty());
  EXPECT_GE(IndexOf("no quest data : star=3"), 0);
  // With no quest to fail, the condition "all complete" holds.
  EXPECT_TRUE(EndTest());
}

// One row per kind: the events of a short scripted battle, the record's state after them (before
// the end test), the end test's answer and the replay alerts offered.
TEST_F(QuestTest, EveryKindOnItsEventsAndTheEndTest) {
  // state is read after act and before the end test, so a ban that held is still Running there
  // although wins is true.
  struct Case {
    const char* what;
    Json row;
    std::function<void()> act;
    int state;
    bool wins;
    size_t alerts;
  };
  // In the first case the limit is 1 and the map already holds one tower, so a single build makes
  // 2 and breaks it.
  const Case cases[] = {
      {"most towers: the map's tower and one more", Row(EQuest::BuildTowerMost, "1"),
       [] { Build("HuoChai"); }, EQuestState::Broken, false, 1},
      {"most towers, building at the limit's second", Row(EQuest::BuildTowerMost, "1", 10),
       [] {
         // A ban ends at its limit: at second 10 of 10 building is free again.
         At(10);
         Build("HuoChai");
       },
       EQuestState::Running, true, 0},
      {"type limit broken", Row(EQuest::BuildTowerLimit, "HuoChai,1"), [] { Build("HuoChai"); },
       EQuestState::Broken, false, 1},
      {"type limit kept by another type", Row(EQuest::BuildTowerLimit, "HuoChai,1"),
       [] { Build("LengDong"); }, EQuestState::Running, true, 0},
      {"banned type built", Row(EQuest::NoBuildTower, "LengDong"), [] { Build("LengDong"); },
       EQuestState::Broken, false, 1},
      {"banned type after its time", Row(EQuest::NoBuildTower, "LengDong", 5),
       [] {
         // The same boundary for a banned type: at exactly 5 seconds the ban no longer applies.
         At(5);
         Build("LengDong");
       },
       EQuestState::Running, true, 0},
      {"top level reached", Row(EQuest::BuildTowerTopLevel, "HuoChai,1"),
       [] {
         GameObject* t = Build("HuoChai");
         ASSERT_TRUE(t);
         // Two upgrades take the new tower to its top level, and the quest counts it at that
         // moment.
         Tower_LevelUp(*t);
         Tower_LevelUp(*t);
       },
       EQuestState::Achieved, true, 0},
      {"kills counted at the limit's second", Row(EQuest::KillMonsterInTime, "2", 20),
       [] {
         // Unlike a ban, a target still counts at its limit: both kills at second 20 of 20 are
         // accepted, the one without a killer too.
         At(20);
         Kill("HuoChai");
         Kill("");
       },
       EQuestState::Achieved, true, 0},
      {"kills timed out", Row(EQuest::KillMonsterInTime, "2", 20),
       [] {
         Kill("HuoChai");
         // One of two kills is in when the clock passes 20, so the update that follows fails the
         // quest.
         At(20.5);
         GameScene_OnUpdate(0.1f);
       },
       EQuestState::Failed, false, 1},
      {"kills by the hero in use", Row(EQuest::KillMonsterByTower, "Hero,2"),
       [] {
         Kill("Bear1");
         // The tower's kill must not count; the hero's two alone reach the target.
         Kill("HuoChai");
         Kill("Bear1");
       },
       EQuestState::Achieved, true, 0},
      {"obstacle of the type destroyed", Row(EQuest::DestroyBuilding, "Barrel,1"),
       [] {
         Destroy("Stone1");
         Destroy("Barrel");
       },
       EQuestState::Achieved, true, 0},
      {"protected obstacle destroyed", Row(EQuest::NoDestroyBuilding, "Cage"),
       [] { Destroy("Cage"); }, EQuestState::Broken, false, 1},
      {"all obstacles cleared", Row(EQuest::ClearAllBuilding),
       [] {
         // Keeps one obstacle alive by its shared pointer, as the loop below takes all of them off
         // the map.
         auto last = FindBuilding("Cage");
         for (const auto& b : Scene().GetObjectTable(native::EGameObjectType::Building))
           Scene().RemoveObject(b);
         // Reported after the removal, so the quest finds no obstacle left when it looks.
         Stat::GetInstance().OnDestroyBuilding(*last);
       },
       EQuestState::Achieved, true, 0},
      {"a tower found", Row(EQuest::FindTower, "1"),
       [] { Stat::GetInstance().OnGetTowerFromBuilding("LengDong"); }, EQuestState::Achieved, true,
       0},
      {"the wrong tower found", Row(EQuest::GetTowerFromBuilding, "MoneyBox,1"),
       [] { Stat::GetInstance().OnGetTowerFromBuilding("HuoChai"); }, EQuestState::Running, false,
       0},
      {"money earned, a sale not counted", Row(EQuest::GetMoney, "100"),
       [] {
         Scene().AddMoney(60, false, {0, 0});
         // The true marks a sale. It brings 100, which would meet the target alone, but only 60 +
         // 40 count.
         Scene().AddMoney(100, true, {0, 0});
         Scene().AddMoney(40, false, {0, 0});
       },
       EQuestState::Achieved, true, 0},
      {"least money after its time: no failure, a lost end test",
       Row(EQuest::GetMoneyLeast, "100", 10),
       [] {
         // The full 100 arrives one second after the limit. The quest does not fail on the spot,
         // but the battle can no longer pass the end test.
         At(11);
         Scene().AddMoney(100, false, {0, 0});
         GameScene_OnUpdate(0.1f);
       },
       EQuestState::Running, false, 0},
      {"no spending for the whole limit", Row(EQuest::NoUseMoneyInTime, "", 5),
       [] {
         GameScene_OnUpdate(3);
         // Spending starts the period again. After 3 + 3 seconds only the last 3 count, so the
         // quest still runs; another 2.5 make 5.5 and pass the limit of 5.
         Scene().DecMoney(10);
         GameScene_OnUpdate(3);
         EXPECT_EQ(Q().m_Data[0].State, EQuestState::Running);
         GameScene_OnUpdate(2.5f);
       },
       EQuestState::Achieved, true, 0},
      {"no spending without a limit never counts", Row(EQuest::NoUseMoneyInTime),
       [] { GameScene_OnUpdate(100); }, EQuestState::Running, false, 0},
      {"full life lost", Row(EQuest::FullHP),
       [] {
         Scene().SetLife(Record::GetInstance().getTree().life - 1, false);
         // Lowering the life does not settle the quest by itself here; the attack event follows as
         // it would in a battle.
         Quest::GetInstance().OnMonsterAttack(0);
       },
       EQuestState::Failed, false, 1},
      {"full life kept", Row(EQuest::FullHP), [] {}, EQuestState::Running, true, 0},
      {"pick-ups of the type, honey aside", Row(EQuest::GetFruit, "Gun,1"),
       [] {
         Stat::GetInstance().OnGetFruit("Honey");
         Stat::GetInstance().OnGetFruit("Gun");
       },
       EQuestState::Achieved, true, 0},
      {"honey is no pick-up", Row(EQuest::GetFruitX, "2"),
       [] {
         // Only the gun counts, which leaves 1 of 2.
         Stat::GetInstance().OnGetFruit("Honey");
         Stat::GetInstance().OnGetFruit("Gun");
       },
       EQuestState::Running, false, 0},
      {"skill ban holds", Row(EQuest::NoUseSkill, "1"), [] {}, EQuestState::Running, true, 0},
      {"a kind outside the table", Row(999, "1"), [] {}, EQuestState::Running, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Start(Json::array({c.row})));
    c.act();
    // A fatal check, because the next line reads the first record.
    ASSERT_EQ(Q().m_Data.size(), 1u);
    EXPECT_EQ(Q().m_Data[0].State, c.state);
    // Taken before the end test so that the number belongs to the events alone, and so that the
    // popup is closed before the next case.
    EXPECT_EQ(TakeAlerts(), c.alerts);
    EXPECT_EQ(EndTest(), c.wins);
  }
}

TEST_F(QuestTest, TheWinNeedsEveryQuest) {
  // A goal of bans alone is won as soon as the last monster is gone.
  GameScene* scene =
      Start(Json::array({Row(EQuest::BuildTowerMost, "3"), Row(EQuest::NoBuildTower, "LengDong")}),
            1, ELevelType::Normal, true);
  ASSERT_TRUE(scene);
  // There are no waves, so this one check ends the battle.
  GameScene_CheckIsWin();
  EXPECT_EQ(scene->GetResult(), EResult::Win);
  EXPECT_GE(IndexOf("Quest Complete : quest.Type=1"), 0);
  // Once the result is decided the handlers are inert.
  Build("LengDong");
  // Building the banned type would break a running quest; the record stays Achieved because the
  // result stands.
  EXPECT_EQ(Q().m_Data[1].State, EQuestState::Achieved);

  // A target left unmet loses the battle.
  scene = Start(Json::array({Row(EQuest::NoBuildTower, "LengDong"), Row(EQuest::GetMoney, "500")}),
                1, ELevelType::Normal, true);
  ASSERT_TRUE(scene);
  // The ban is kept but the 500 were not earned, and one unmet quest is enough to lose.
  GameScene_CheckIsWin();
  EXPECT_EQ(scene->GetResult(), EResult::Lose);
  EXPECT_GE(IndexOf("lose:quest failed"), 0);
}

TEST_F(QuestTest, OnlyTheFirstFailureOffersTheRewindAndNeverOnBossLevels) {
  // Three quests that fail one after the other: by a build, by lost life and by running past 3
  // seconds.
  Json rows = Json::array({Row(EQuest::NoBuildTower, "LengDong"), Row(EQuest::FullHP),
                           Row(EQuest::KillMonsterInTime, "5", 3)});
  GameScene* scene = Start(rows);
  ASSERT_TRUE(scene);
  Build("LengDong");
  EXPECT_EQ(TakeAlerts(), 1u);
  EXPECT_GE(IndexOf("Quest Failed : NoBuildTower"), 0);
  // The failure is also written on the map itself, in the same wording as the quest's description.
  auto text = scene->GetTmxLayer()->GetChildByTag(Quest::kFailTextTag);
  ASSERT_TRUE(text);
  EXPECT_EQ(std::dynamic_pointer_cast<engine::Label>(text)->GetString(), "禁止建造【冰冻瓶】");
  scene->SetLife(1, false);
  Quest::GetInstance().OnMonsterAttack(0);
  At(4);
  GameScene_OnUpdate(0.1f);
  EXPECT_EQ(Q().m_Data[2].State, EQuestState::Failed);
  EXPECT_GE(IndexOf("Quest Failed : timeout"), 0);
  EXPECT_EQ(TakeAlerts(), 0u);  // only the first failure offers it
  // The failure texts fade out and leave the map.
  app.Advance(4.2f);
  EXPECT_FALSE(scene->GetTmxLayer()->GetChildByTag(Quest::kFailTextTag));

  scene = Start(Json::array({Row(EQuest::NoBuildTower, "LengDong")}), 1, ELevelType::Boss);
  ASSERT_TRUE(scene);
  Build("LengDong");
  // On a boss level the quest breaks as usual; it is the rewind alert that is left out.
  EXPECT_EQ(Q().m_Data[0].State, EQuestState::Broken);
  EXPECT_EQ(TakeAlerts(), 0u);
}

TEST_F(QuestTest, TextsAndIcons) {
  // No quests are needed, since the texts are made from records built by hand.
  ASSERT_TRUE(Start(Json::array()));
  EXPECT_EQ(Quest::GetTimeString(60), "60秒内");
  // Fractions are kept where there are any, while 60 is written without decimals.
  EXPECT_EQ(Quest::GetTimeString(30.5), "30.5秒内");
  // Besides normal texts the rows cover odd input: unknown names leave empty brackets and no icon,
  // 4200.7 is cut to 4200, and an unknown kind has a fixed text and logs the missing icon.
  struct Expected {
    int type;
    std::vector<std::string> args;
    double time;
    std::string desc, icon;
  } rows[] = {
      {EQuest::BuildTowerMost, {"10"}, 0, "最多只能建造10个炮塔", "ui/UiKit/icontask_tower.png"},
      {EQuest::BuildTowerTopLevel,
       {"MuChui", "1"},
       0,
       "建造1个顶级的【木槌】",
       g_UiIconPath + "tower_muchui.png"},
      {EQuest::BuildTowerLimit, {"NoSuchTower", "2"}, 0, "最多只能建造2个【】", ""},
      {EQuest::DestroyBuilding,
       {"Barrel", "1"},
       60,
       "60秒内消灭1个【木桶】",
       g_UiKitPath + "task_barrel.png"},
      {EQuest::NoDestroyBuilding, {"NoSuchBuilding"}, 0, "不能消灭【】", ""},
      {EQuest::GetMoney, {"4200.7"}, 0, "获得4200熊币", "ui/UiKit/icontask_coin.png"},
      {EQuest::NoUseMoneyInTime, {}, 45, "任意45秒内不消耗熊币", "ui/UiKit/icontask_coin.png"},
      {EQuest::GetFruit, {"Gun", "1"}, 0, "找出1个【水枪】", g_UiKitPath + "task_gun.png"},
      {EQuest::ClearAllBuilding, {}, 0, "清除所有障碍物", "ui/UiKit/icontask_st1.png"},
      {999, {}, 0, "not finish", ""},
  };
  for (const Expected& r : rows) {
    QuestRecord rec;
    rec.Type = r.type;
    rec.Args = r.args;
    rec.Time = r.time;
    EXPECT_EQ(Q().GetDesc(rec), r.desc) << r.type;
    EXPECT_EQ(Q().GetIconName(rec), r.icon) << r.type;
  }
  EXPECT_GE(IndexOf("not find icon, questType=999"), 0);
  // The level preview's rows read the same descriptions.
  EXPECT_EQ(ChooseLevelUI_QuestText({EQuest::KillMonsterInTime, "80", 260}), "260秒内消灭80个怪物");
  EXPECT_EQ(Q().GetDescByString(nullptr), "nil");
  // A node without a type is treated like no node at all.
  EXPECT_EQ(Q().GetDescByString(native::ConfigNode::FromJson(Json{{"Args", "1"}})), "nil");
  EXPECT_EQ(Q().GetDescByString(
                native::ConfigNode::FromJson(Row(EQuest::KillMonsterByTower, "Hero,3", 12.25))),
            "12.25秒内由【阿松】消灭3个怪物");
}

TEST_F(QuestTest, TheStripShowsCountsTimersAndMarks) {
  // One count ban, one timed target, one skill ban and one type ban, so the strip has to handle
  // each sort of label and also leave one out.
  Json rows =
      Json::array({Row(EQuest::BuildTowerMost, "3"), Row(EQuest::KillMonsterInTime, "2", 90),
                   Row(EQuest::NoUseSkill, "1"), Row(EQuest::NoBuildTower, "LengDong")});
  ASSERT_TRUE(Start(rows));
  auto strip = Q().CreateNode();
  ASSERT_TRUE(strip);
  EXPECT_TRUE(strip->GetChildByTag(Quest::kTouchBarTag));
  // The skill ban has no node and takes no room; the last record stands leftmost.
  EXPECT_FALSE(strip->GetChildByTag(Q().GetQuestNodeTag(2)));
  EXPECT_EQ(strip->GetContentSize().width, 3 * 230);
  // Looked up by the index in m_Data, not by the place in the strip, because the tag is derived
  // from the index.
  auto node = [&](size_t i) { return strip->GetChildByTag(Q().GetQuestNodeTag(i)); };
  ASSERT_TRUE(node(0) && node(1) && node(3));
  EXPECT_EQ(node(3)->GetPosition().x, 30);
  // Three nodes of 230 px stand from the last record to the first, each inset by 30: record 3 at
  // 30, record 1 at 260 and record 0 at 490.
  EXPECT_EQ(node(0)->GetPosition().x, 2 * 230 + 30);
  auto label = [&](size_t i) {
    return std::dynamic_pointer_cast<engine::Label>(node(i)->GetChildByTag(Quest::kLabelTag));
  };
  auto timer = [&](size_t i) {
    return std::dynamic_pointer_cast<engine::LabelBMFont>(node(i)->GetChildByTag(Quest::kTimerTag));
  };
  // The limit is 3 and one tower already stands, which leaves 2.
  EXPECT_EQ(label(0)->GetString(), "余2个");  // the map's own tower counts
  EXPECT_EQ(label(1)->GetString(), "差2个");
  EXPECT_EQ(label(3)->GetString(), "禁止建造");
  ASSERT_TRUE(timer(1));
  EXPECT_EQ(timer(1)->GetString(), "01:30");
  // A quest without a time limit has no timer node.
  EXPECT_FALSE(timer(0));

  // Sold down, the strip shows the room left against the towers standing now.
  GameObject* a = Build("HuoChai");
  GameObject* b = Build("HuoChai");
  ASSERT_TRUE(a && b);
  // Three towers now stand, so no room is left. Removing one makes room for 1 again.
  EXPECT_EQ(label(0)->GetString(), "余0个");
  Tower_Remove(*a->GetTower());
  EXPECT_EQ(label(0)->GetString(), "余1个");
  // The peak count is kept apart from the standing towers and does not fall with a sale.
  EXPECT_EQ(Stat::GetInstance().m_MaxTowerCount, 3);

  Kill("HuoChai");
  EXPECT_EQ(label(1)->GetString(), "差1个");
  // Of 90 seconds about 59.6 remain, shown rounded down to 59.
  At(30.4);
  GameScene_OnUpdate(0.1f);
  EXPECT_EQ(timer(1)->GetString(), "00:59");
  Kill("HuoChai");
  EXPECT_EQ(label(1)->GetString(), "条件达成");
  EXPECT_TRUE(node(1)->GetChildByTag(Quest::kMarkTag));
  // About 40 seconds would be left now if the timer still ran.
  At(50);
  GameScene_OnUpdate(0.1f);
  EXPECT_EQ(timer(1)->GetString(), "00:59");  // frozen at the achievement

  // A broken count ban reads its failure in red and is marked.
  Build("HuoChai");
  Build("HuoChai");
  EXPECT_EQ(Q().m_Data[0].State, EQuestState::Broken);
  EXPECT_EQ(label(0)->GetString(), "条件失败");
  EXPECT_EQ(label(0)->GetColor(), (engine::Color3B{255, 0, 0}));
  EXPECT_TRUE(node(0)->GetChildByTag(Quest::kMarkTag));

  // A rewind puts earlier records back: marks follow the restored states.
  std::vector<QuestRecord> restored = Q().m_Data;
  restored[0].State = EQuestState::Running;
  // The records are replaced first, since OnTimeBack redraws the marks from the states it finds in
  // them. Record 1 was achieved in both sets and keeps its mark.
  Q().m_Data = restored;
  Q().OnTimeBack();
  EXPECT_FALSE(node(0)->GetChildByTag(Quest::kMarkTag));
  EXPECT_TRUE(node(1)->GetChildByTag(Quest::kMarkTag));
}

TEST_F(QuestTest, TheResultRowListsTheQuestsLastFirst) {
  ASSERT_TRUE(Start(Json::array()));
  EXPECT_TRUE(Q().GetResultNode()->GetChildren().empty());
  ASSERT_TRUE(Start(Json::array({Row(EQuest::FullHP), Row(EQuest::GetMoney, "100")})));
  // Meets the money goal, which was listed second and so must come first in the row.
  Scene().AddMoney(100, false, {0, 0});
  auto row = Q().GetResultNode();
  ASSERT_EQ(row->GetChildren().size(), 2u);
  const auto& first = row->GetChildren()[0];  // the last record
  EXPECT_EQ(first->GetPosition().x, 0);
  EXPECT_EQ(first->GetChildren().size(), 3u);  // icon, text, mark
  // Nodes follow each other with a gap of 3, so the second starts at the first one's width plus 3.
  EXPECT_EQ(row->GetChildren()[1]->GetPosition().x, first->GetContentSize().width + 3);
  EXPECT_EQ(row->GetContentSize().height, 80);
}

}  // namespace
