// The wave rewind and the replay alert on the real level 1: what a snapshot keeps and a restore
// puts back (objects removed, re-created or set back, money, life, time, statistics, quests), the
// edits of a snapshot, and the alert's card, unlimited and offer paths with their closing.
#include "BattleTest.h"
#include "DialogBox_RePlaying.h"
#include "Enum.h"
#include "GsMgr.h"
#include "LevelSceneUI.h"
#include "Quest.h"
#include "Record.h"
#include "Stat.h"
#include "TimeBack.h"
#include "Tower.h"
#include "Util.h"
#include "engine/Clock.h"
#include "engine/Label.h"
#include "native/Bullet.h"
#include "native/Monster.h"
#include "ui/Text.h"

namespace {

using pwtest::BattleTest;
using Kind = native::EGameObjectType;

constexpr double kNow = 1.7e9;

class TimeBackTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    clock = std::make_shared<engine::VirtualClock>(kNow);
    engine::SetClock(clock);
    for (const char* m :
         {"GsMgr", "GameInterface", "Stat", "Quest", "Model", "TimeBack", "DialogBox_RePlaying"})
      ASSERT_TRUE(Load(m)) << m;
    Record::GetInstance().SetAuthorityRestart(0);
  }
  // Level 1 played through its intro: the HUD is in place and the first snapshot taken.
  GameScene* Battle(std::optional<int> type = std::nullopt) {
    scene = StartBattle(1, type);
    if (!scene || !PlayThroughIntro()) return nullptr;
    app.Advance(0.6f);
    TakeTips();
    return scene;
  }
  GameObject* FirstOf(Kind kind, const std::string& typeName) const {
    for (const auto& o : scene->GetObjectTable(kind))
      if (o->GetTypeName() == typeName) return o.get();
    return nullptr;
  }
  int PhyAt(engine::Vec2 p) const { return scene->GetPhyProp(p); }
  engine::Vec2 EmptySpot() const {
    engine::Size ms = scene->GetMapSize();
    for (int y = 0; y < static_cast<int>(ms.height); ++y)
      for (int x = 0; x < static_cast<int>(ms.width); ++x)
        if (scene->GetPhyPropAt({x, y}) == EPhy::Empty) return scene->GetPointByTilePos({x, y});
    return {};
  }
  static void SetBalance(int kind, int64_t n) {
    Record& rec = Record::GetInstance();
    if (rec.GetData(kind) < 0) rec.AddData(kind, 0, EDataGetType::Free);
    const int64_t have = std::max<int64_t>(rec.GetData(kind), 0);
    if (n > have) rec.AddData(kind, n - have, EDataGetType::Free);
    if (n < have) rec.DelData(kind, have - n);
  }
  void TapNode(const engine::NodePtr& n) {
    ASSERT_TRUE(n);
    app.Tap(ui::WorldCentre(*n));
  }
  engine::NodePtr Alert(const std::string& path) const {
    return ui::FindNodeByPath(GsMgr_GetTipUI(), "Center/" + path);
  }
  std::string LineOf(const std::string& panel) const {
    auto node = Alert(panel);
    auto label = node
                     ? std::dynamic_pointer_cast<engine::Label>(node->GetChildByTag(kReplayLineTag))
                     : nullptr;
    return label ? label->GetString() : "";
  }

  std::shared_ptr<engine::VirtualClock> clock;
  GameScene* scene = nullptr;
};

// ---- the rewind ----

TEST_F(TimeBackTest, RestartWithoutSnapshotChangesNothing) {
  scene = StartBattle();
  ASSERT_TRUE(scene);
  EXPECT_FALSE(TimeBack::GetInstance().HasSnapshot());
  const int money = scene->GetMoney();
  scene->SetResult(EResult::Lose);
  EXPECT_FALSE(TimeBack::GetInstance().Restart());
  EXPECT_TRUE(app.LogContains("TimeBack:Restart: no snapshot"));
  EXPECT_EQ(scene->GetMoney(), money);
  EXPECT_EQ(scene->GetResult(), EResult::Lose);
  EXPECT_EQ(Stat::GetInstance().m_FightInfo.m_UseTimeBackCount, 0);
}

// A tower built during the wave goes (its tile freed), a sold tower and a destroyed obstacle come
// back on their tiles, money, life, time and result are those of the snapshot; the statistics are
// the snapshot's (the re-created tower is not booked again) and count the rewinds.
TEST_F(TimeBackTest, RestoreRemovesNewObjectsAndBringsBackLostOnes) {
  ASSERT_TRUE(Battle());
  Stat& stat = Stat::GetInstance();
  const int money = scene->GetMoney(), life = scene->GetLife();
  const double time = scene->GetRunningTime();
  const int booked = stat.GetBuildTowerCount("HuoChai");
  GameObject* mapTower = FirstOf(Kind::Tower, "HuoChai");
  GameObject* stone = FirstOf(Kind::Building, "Stone1");
  ASSERT_TRUE(mapTower && stone);
  const engine::Vec2 towerAt = mapTower->GetFixPosition(), stoneAt = stone->GetFixPosition();
  const double stoneHp = stone->GetHP();
  mapTower->SetExtraArg(2, 9);
  TimeBack::GetInstance().StartRecord();

  const engine::Vec2 spot = EmptySpot();
  const int built = Tower_Create("HuoChai", 1, spot);
  ASSERT_TRUE(built);
  scene->DecMoney(Tower_GetMoney("HuoChai", 1));
  EXPECT_EQ(stat.GetBuildTowerCount("HuoChai"), booked + 1);
  Tower_Remove(*mapTower->GetTower());
  auto stonePtr = stone->shared_from_this();
  scene->RemoveObject(stonePtr);
  scene->SetPhyProp(EPhy::Empty, stoneAt);
  scene->SetLife(life - 2, false);
  scene->SetRunningTime(time + 30);
  scene->SetResult(EResult::Lose);
  scene->SetResultStep(1);

  ASSERT_TRUE(TimeBack::GetInstance().Restart());
  EXPECT_FALSE(ObjMgr::GetInstance().GetObject(built));
  EXPECT_EQ(PhyAt(spot), EPhy::Empty);
  GameObject* back = FirstOf(Kind::Tower, "HuoChai");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetFixPosition(), towerAt);
  EXPECT_EQ(back->GetExtraArg(2), 9);
  EXPECT_EQ(PhyAt(towerAt), EPhy::Tower);
  GameObject* stoneBack = FirstOf(Kind::Building, "Stone1");
  ASSERT_TRUE(stoneBack);
  EXPECT_EQ(stoneBack->GetFixPosition(), stoneAt);
  EXPECT_EQ(stoneBack->GetHP(), stoneHp);
  EXPECT_EQ(PhyAt(stoneAt), EPhy::Block);
  EXPECT_EQ(scene->GetObjectCount(Kind::Tower), 1);
  EXPECT_EQ(scene->GetMoney(), money);
  EXPECT_EQ(scene->GetLife(), life);
  EXPECT_DOUBLE_EQ(scene->GetRunningTime(), time);
  EXPECT_EQ(scene->GetResult(), 0);
  EXPECT_EQ(scene->GetResultStep(), 0);
  EXPECT_EQ(stat.GetBuildTowerCount("HuoChai"), booked);
  EXPECT_FALSE(TimeBack::GetInstance().IsRestarting());
  EXPECT_EQ(stat.m_FightInfo.m_UseTimeBackCount, 1);
  // The snapshot stays: the same wave can be replayed again, and the count is not rewound.
  ASSERT_TRUE(TimeBack::GetInstance().Restart());
  EXPECT_EQ(stat.m_FightInfo.m_UseTimeBackCount, 2);
  EXPECT_EQ(scene->GetObjectCount(Kind::Tower), 1);
}

// Objects that lived through take their recorded level, slots, buffs and HP again; a monster
// killed after the snapshot comes back with its HP, one spawned after it goes; bullets in flight
// go, a recorded "Bomb" comes back.
TEST_F(TimeBackTest, LivedThroughObjectsAreSetBackAndMonstersAndBulletsFollowTheSnapshot) {
  ASSERT_TRUE(Battle());
  GameObject* tower = FirstOf(Kind::Tower, "HuoChai");
  GameObject* barrel = FirstOf(Kind::Building, "Barrel");
  ASSERT_TRUE(tower && barrel);
  tower->AddBuffScript(EBuffType::Damage, 1.5, 10000, 0, 0, 0, "", 0, "", 0, 0, 0, 0);
  auto killed = native::Monster::ScriptCreate(nullptr, "Mushroom", 0);
  ASSERT_TRUE(killed && scene->AddObject(killed));
  killed->SetHP(33);
  killed->SetFixPosition(scene->GetPointByTilePos({3, 4}));
  auto shot = native::Bullet::ScriptCreate("HuoChai", 1, nullptr, nullptr, nullptr);
  auto bombCfg = native::Tower::GetTowerConfig()->GetChildByName("Bomb");
  auto bomb = native::Bullet::ScriptCreate("Bomb", 1, bombCfg, nullptr, nullptr);
  ASSERT_TRUE(shot && bomb && scene->AddObject(shot) && scene->AddObject(bomb));
  const double barrelHp = barrel->GetHP();
  const engine::Vec2 killedAt = killed->GetFixPosition();
  TimeBack::GetInstance().StartRecord();

  Tower_LevelUp(*tower);
  ASSERT_EQ(tower->GetTower()->GetLevel(), 2);
  tower->SetExtraArg(0, 4);
  tower->ClearBuffs();
  barrel->SetHP(barrelHp / 2);
  auto killedPtr = std::static_pointer_cast<GameObject>(killed);
  scene->RemoveObject(killedPtr);
  auto spawned = native::Monster::ScriptCreate(nullptr, "Mushroom", 0);
  ASSERT_TRUE(spawned && scene->AddObject(spawned));
  const int spawnedId = spawned->GetObjectId(), bombId = bomb->GetObjectId();

  ASSERT_TRUE(TimeBack::GetInstance().Restart());
  EXPECT_EQ(tower->GetTower()->GetLevel(), 1);
  EXPECT_EQ(tower->GetExtraArg(0), 0);
  ASSERT_EQ(tower->GetBuffCount(), 1);
  EXPECT_DOUBLE_EQ(tower->GetBuffByIndex(0)->GetValue(), 1.5);
  EXPECT_DOUBLE_EQ(barrel->GetHP(), barrelHp);
  EXPECT_FALSE(ObjMgr::GetInstance().GetObject(spawnedId));
  auto monsters = scene->GetObjectTable(Kind::Monster);
  ASSERT_EQ(monsters.size(), 1u);
  EXPECT_EQ(monsters[0]->GetHP(), 33);
  EXPECT_EQ(monsters[0]->GetFixPosition(), killedAt);
  EXPECT_TRUE(monsters[0]->GetModel()->GetChildByTag(native::Model::kHpTag));
  auto bullets = scene->GetObjectTable(Kind::Bullet);
  ASSERT_EQ(bullets.size(), 1u);
  EXPECT_EQ(bullets[0]->GetBullet()->GetTowerType(), "Bomb");
  EXPECT_NE(bullets[0]->GetObjectId(), bombId);
}

// The snapshot's quest records come back and are marked again; the three edits reach the
// snapshot; a snapshot asked for at life 0 keeps the previous one.
// The snapshot keeps what the restore uses: of the bullets only the "Bomb", whose nodes it holds
// while it lasts and gives back when cleared, also when a new snapshot replaces it in the same
// storage. A hero that stands where and as it was recorded keeps its aura tiles through a
// restore; one that moved gets them anew at its recorded tile.
TEST_F(TimeBackTest, TheSnapshotKeepsWhatTheRestoreUsesAndGivesItBack) {
  ASSERT_TRUE(Battle());
  auto shot = native::Bullet::ScriptCreate("HuoChai", 1, nullptr, nullptr, nullptr);
  auto bombCfg = native::Tower::GetTowerConfig()->GetChildByName("Bomb");
  auto bomb = native::Bullet::ScriptCreate("Bomb", 1, bombCfg, nullptr, nullptr);
  ASSERT_TRUE(shot && bomb && scene->AddObject(shot) && scene->AddObject(bomb));
  const long held = bombCfg.use_count();
  TimeBack& tb = TimeBack::GetInstance();
  tb.StartRecord();
  ASSERT_TRUE(tb.HasSnapshot());
  ASSERT_EQ(tb.GetSnapshot()->m_Bullets.size(), 1u) << "only the bomb is recorded";
  EXPECT_EQ(tb.GetSnapshot()->m_Bullets[0].ObjectId, bomb->GetObjectId());
  EXPECT_EQ(bombCfg.use_count(), held + 1);
  tb.StartRecord();
  EXPECT_EQ(bombCfg.use_count(), held + 1) << "the new snapshot replaces the old one";
  tb.Clear();
  EXPECT_EQ(bombCfg.use_count(), held);

  // A hero on an empty tile, recorded there.
  const engine::Vec2 at = EmptySpot();
  const int heroId = Tower_Create("Bear1", 1, at);
  ASSERT_GT(heroId, 0);
  native::GameObjectPtr hero = ObjMgr::GetInstance().GetObject(heroId);
  auto map = scene->GetTmxLayer();
  GameScene_ShowAnimTowerRangeTips(*hero, false);
  engine::NodePtr aura = map->GetChildByTag(heroId + G_AnimTowerRangeTipTag);
  ASSERT_TRUE(aura);
  tb.StartRecord();
  ASSERT_TRUE(tb.Restart());
  EXPECT_EQ(map->GetChildByTag(heroId + G_AnimTowerRangeTipTag), aura) << "it stood still";
  EXPECT_EQ(PhyAt(at), EPhy::Tower);
  // Moved: the aura goes with the hero back to its recorded tile.
  const engine::Vec2 other = EmptySpot();
  ASSERT_NE(other, at);
  scene->SetPhyProp(EPhy::Empty, at);
  hero->SetFixPosition(other);
  scene->SetPhyProp(EPhy::Tower, other);
  ASSERT_TRUE(tb.Restart());
  engine::NodePtr again = map->GetChildByTag(heroId + G_AnimTowerRangeTipTag);
  ASSERT_TRUE(again);
  EXPECT_NE(again, aura);
  EXPECT_EQ(hero->GetFixPosition(), at);
  EXPECT_EQ(PhyAt(at), EPhy::Tower);
  EXPECT_EQ(PhyAt(other), EPhy::Empty);
}

TEST_F(TimeBackTest, QuestsAndSnapshotEdits) {
  ASSERT_TRUE(Battle());
  TimeBack& tb = TimeBack::GetInstance();
  Quest& quest = Quest::GetInstance();
  QuestRecord fullHp;
  fullHp.Type = EQuest::FullHP;
  quest.m_Data = {fullHp};
  GameObject* tower = FirstOf(Kind::Tower, "HuoChai");
  GameObject* honey = FirstOf(Kind::Fruit, "Honey");
  ASSERT_TRUE(tower && honey);
  const int honeyId = honey->GetObjectId();
  const int life = scene->GetLife(), money = scene->GetMoney();
  tb.StartRecord();

  quest.m_Data[0].State = EQuestState::Failed;
  tb.SetTowerLevel(*tower, 2);
  tb.AddTreeLift(3);
  tb.RemoveGift(honeyId);
  auto honeyPtr = honey->shared_from_this();
  scene->RemoveObject(honeyPtr);
  scene->SetMoney(money + 500);
  scene->SetLife(0, false);
  tb.StartRecord();  // at life 0: the snapshot above stays
  ASSERT_TRUE(tb.Restart());
  ASSERT_EQ(quest.m_Data.size(), 1u);
  EXPECT_EQ(quest.m_Data[0].State, EQuestState::Running);
  EXPECT_EQ(tower->GetTower()->GetLevel(), 2);
  EXPECT_EQ(scene->GetLife(), life + 3);
  EXPECT_EQ(scene->GetMoney(), money);
  EXPECT_FALSE(FirstOf(Kind::Fruit, "Honey"));

  // Without a snapshot the edits do nothing.
  tb.Init();
  tb.AddTreeLift(3);
  tb.RemoveGift(1);
  EXPECT_FALSE(tb.HasSnapshot());
  EXPECT_FALSE(tb.Restart());
}

TEST_F(TimeBackTest, BossLevelReplaysTheEntrance) {
  ASSERT_TRUE(Battle(ELevelType::Boss));
  g_bossWudiEffectTag = {-1, 40};
  g_BossAimTipEffectTag = {41};
  ASSERT_TRUE(TimeBack::GetInstance().Restart());
  EXPECT_EQ(g_bossWudiEffectTag, (std::vector<int>{-1, -1}));
  EXPECT_EQ(g_BossAimTipEffectTag, (std::vector<int>{-1}));
  EXPECT_FALSE(scene->GetBorn()->GetModel()->IsVisible());
}

// ---- the replay alert ----

TEST_F(TimeBackTest, HomeFallOpensTheAlertExceptOnBossLevels) {
  ASSERT_TRUE(Battle(ELevelType::Boss));
  scene->SetResult(EResult::Lose);
  scene->SetResultStep(1);
  DialogBox_RePlaying(*scene);
  EXPECT_EQ(scene->GetResultStep(), 0);
  EXPECT_FALSE(GsMgr_GetTipUI());
  // A failed goal opens nothing there either.
  Record::GetInstance().TutorialOnFinish("PlayPreRound", true);
  DialogBox_RePlaying_Auto(*scene, kReplayReasonQuest);
  EXPECT_FALSE(GsMgr_GetTipUI());

  ASSERT_TRUE(Battle());
  scene->SetResult(EResult::Lose);
  scene->SetResultStep(1);
  DialogBox_RePlaying(*scene);
  ASSERT_TRUE(GsMgr_IsExistUI(kReplayAlertName));
  EXPECT_TRUE(scene->IsPause());
  EXPECT_EQ(LineOf("Panel_13"), DialogBox_RePlaying_ReasonText(std::nullopt));
  EXPECT_NE(LineOf("Panel_13").find("被砍倒了，闯关失败！"), std::string::npos);
  // Closed: the held loss goes on (the result screen takes the battle's place; it is held here).
  auto held = native::GsMgr::GetGameScene();
  app.Advance(0.5f);
  TapNode(Alert("Button_Close"));
  EXPECT_EQ(scene->GetResultStep(), 0);
  EXPECT_FALSE(scene->IsPause());
  EXPECT_FALSE(GsMgr_GetTipUI());
  app.StepFrames(1);
  EXPECT_EQ(ResultShown(), "Lose");
}

TEST_F(TimeBackTest, FailedGoalWaitsForTheTutorialAndOpensOnce) {
  ASSERT_TRUE(Battle());
  Record& rec = Record::GetInstance();
  rec.TutorialClear(true);
  DialogBox_RePlaying_Auto(*scene, kReplayReasonQuest);
  EXPECT_FALSE(GsMgr_GetTipUI());
  auto prewave = ui::FindNodeByPath(LevelSceneUI::Get(), "Image_Up/Button_Prewave");
  ASSERT_TRUE(prewave);
  EXPECT_TRUE(prewave->GetChildByTag(kHintTag));

  rec.TutorialOnFinish("PlayPreRound", true);
  DialogBox_RePlaying_Auto(*scene, kReplayReasonQuest);
  ASSERT_TRUE(GsMgr_IsExistUI(kReplayAlertName));
  EXPECT_EQ(LineOf("Panel_13"), "你有个任务失败了，闯关失败！\n是否重玩这一波？");
  auto first = GsMgr_GetTipUI();
  DialogBox_RePlaying_Auto(*scene, kReplayReasonQuest);
  EXPECT_EQ(GsMgr_GetTipUI(), first);
  // Closed after a goal: the battle resumes, nothing else.
  scene->SetResultStep(1);
  app.Advance(0.5f);
  TapNode(Alert("Button_Close"));
  EXPECT_FALSE(scene->IsPause());
  EXPECT_EQ(scene->GetResultStep(), 1);
}

TEST_F(TimeBackTest, ReplayWithACardOrTheOffer) {
  ASSERT_TRUE(Battle());
  const int money = scene->GetMoney();
  SetBalance(ESaveNumType::RestartNumber, 1);
  scene->SetMoney(money + 300);
  scene->SetResult(EResult::Lose);
  scene->SetResultStep(1);
  DialogBox_RePlaying(*scene);
  EXPECT_EQ(ui::As<ui::Text>(Alert("Card_Count"))->GetString(), "1");
  EXPECT_EQ(LineOf("Panel_14"), "本次消耗  重玩卡×1");
  app.Advance(0.5f);
  TapNode(Alert("Button_Replay"));
  EXPECT_EQ(Record::GetInstance().GetData(ESaveNumType::RestartNumber), 0);
  EXPECT_EQ(scene->GetMoney(), money);
  EXPECT_EQ(scene->GetResult(), 0);
  EXPECT_FALSE(scene->IsPause());
  EXPECT_FALSE(GsMgr_GetTipUI());
  EXPECT_EQ(TakeTips(), std::vector<std::string>{"重玩第1波"});
  EXPECT_EQ(ui::As<ui::Text>(ui::FindNodeByPath(LevelSceneUI::Get(), "Image_Up/Replay_Count"))
                ->GetString(),
            "0");

  // No card left: the card offer takes the alert's place and the battle stays paused.
  DialogBox_RePlaying(*scene);
  app.Advance(0.5f);
  TapNode(Alert("Button_Replay"));
  EXPECT_TRUE(GsMgr_IsExistUI(LevelSceneUI::kReplayPopupName));
  EXPECT_TRUE(Alert("Infinite"));
  EXPECT_TRUE(scene->IsPause());
  EXPECT_EQ(Stat::GetInstance().m_FightInfo.m_UseTimeBackCount, 1);
}

// A card is spent only for a rewind that happened; a failed rewind lets a held loss go on.
TEST_F(TimeBackTest, NoCardIsSpentWithoutARewind) {
  ASSERT_TRUE(Battle());
  auto held = native::GsMgr::GetGameScene();  // outlives the loss's result screen
  TimeBack::GetInstance().Init();
  SetBalance(ESaveNumType::RestartNumber, 2);
  scene->SetResult(EResult::Lose);
  scene->SetResultStep(1);
  DialogBox_RePlaying(*scene);
  app.Advance(0.5f);
  TapNode(Alert("Button_Replay"));
  EXPECT_EQ(Record::GetInstance().GetData(ESaveNumType::RestartNumber), 2);
  EXPECT_EQ(scene->GetResultStep(), 0);
  EXPECT_FALSE(GsMgr_GetTipUI());
  EXPECT_TRUE(TakeTips().empty());
  // The HUD's replay button keeps to the same rule.
  LevelSceneUI_PrewaveReal(true);
  EXPECT_EQ(Record::GetInstance().GetData(ESaveNumType::RestartNumber), 2);
}

TEST_F(TimeBackTest, UnlimitedPeriodNeedsAWholeDay) {
  Record& rec = Record::GetInstance();
  struct Case {
    const char* name;
    int hours;
    bool unlimited;
  } cases[] = {{"36 h left", 36, true}, {"20 h left", 20, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec.SetAuthorityRestart(0);
    rec.SetAuthorityRestart(1, clock->UnixSeconds(), c.hours * 3600);
    SetBalance(ESaveNumType::RestartNumber, 1);
    ASSERT_TRUE(Battle());
    DialogBox_RePlay_Alert(*scene, kReplayReasonQuest, std::nullopt);
    ASSERT_TRUE(GsMgr_IsExistUI(kReplayAlertName));
    EXPECT_EQ(Alert("Image_23")->IsVisible(), !c.unlimited);
    EXPECT_EQ(LineOf("Panel_14"),
              c.unlimited ? "无限重玩（使用中）  剩余1天" : "本次消耗  重玩卡×1");
    EXPECT_EQ(rec.GetAuthorityRestart().isBuyRestart, c.unlimited ? 1 : 0);
    app.Advance(0.5f);
    TapNode(Alert("Button_Replay"));
    EXPECT_EQ(rec.GetData(ESaveNumType::RestartNumber), c.unlimited ? 1 : 0);
    EXPECT_FALSE(GsMgr_GetTipUI());
    EXPECT_FALSE(scene->IsPause());
  }
}

TEST_F(TimeBackTest, DaysLeftRoundsDown) {
  const int64_t now = 1000000;
  struct Row {
    int64_t left;
    int64_t days;
  } rows[] = {{86400 * 2 - 1, 1}, {86400, 1}, {86399, 0}, {0, 0}, {-1, -1}};
  for (const Row& r : rows)
    EXPECT_EQ(DialogBox_RePlaying_DaysLeft({1, 0, now + r.left}, now), r.days) << r.left;
}

// The battle layer's own loss: the home falls, the loss is held, the alert's replay rewinds with a
// card and the battle plays on from the snapshot.
TEST_F(TimeBackTest, HeldLossIsReplayedThroughTheBattleLayer) {
  ASSERT_TRUE(Battle());
  SetBalance(ESaveNumType::RestartNumber, 1);
  const int life = scene->GetLife();
  scene->SetLife(1, false);
  auto monster = native::Monster::ScriptCreate(nullptr, "Mushroom", 0);
  ASSERT_TRUE(monster && scene->AddObject(monster));
  const native::WayPath* path = scene->GetWayPath(0);
  ASSERT_TRUE(path);
  monster->SetFixPosition(scene->GetPointByTilePos(*path->GetTile(path->GetTileCount() - 2)));
  monster->UpdateCurrentStep();
  for (int i = 0; i < 120 && !GsMgr_IsExistUI(kReplayAlertName); ++i) app.StepFrames(1);
  ASSERT_TRUE(GsMgr_IsExistUI(kReplayAlertName));
  EXPECT_EQ(scene->GetResult(), EResult::Lose);
  EXPECT_FALSE(scene->IsResultReported());
  app.Advance(0.5f);
  TapNode(Alert("Button_Replay"));
  EXPECT_EQ(scene->GetLife(), life);
  EXPECT_EQ(scene->GetResult(), 0);
  app.Advance(1.f);
  EXPECT_FALSE(scene->IsResultReported());
  EXPECT_EQ(ResultShown(), "");
  EXPECT_EQ(Record::GetInstance().GetData(ESaveNumType::RestartNumber), 0);
}

}  // namespace
