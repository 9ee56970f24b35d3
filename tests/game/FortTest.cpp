// Fort levels on a small fort map (tests/data/game/fort: level 1's road with a 2 x 2 fort, two
// monster-maker points and one tower) on the real battle layer: the fort's hit points, the flying
// boss's take-over, its moves (a net on a tower, a monster maker, a plain crossing) and its flight
// away, the end of the battle when the fort or the flying boss falls, and the nets' release.
#include "BattleTest.h"
#include "Enum.h"
#include "Fort.h"
#include "GameObject.h"
#include "Quest.h"
#include "native/Building.h"
#include "native/Combat.h"
#include "native/FlyBossMove.h"
#include "native/GsMgr.h"
#include "native/Model.h"
#include "native/Monster.h"
#include "native/MonsterCreater.h"
#include "native/ObjMgr.h"
#include "native/Tower.h"

namespace {

using native::GameObjectPtr;
using pwtest::BattleTest;

class FortTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    engine::FileUtils::GetInstance().AddSearchPath(PW_TEST_DATA "/game/fort");
  }

  // The fort level with its data changed by `edit`, past its start and count-down.
  GameScene* StartFort(const std::function<void(native::ConfigNode::Json&)>& edit = {}) {
    if (!app.Scene()) app.Boot();
    auto level = native::LoadLevel(9003);
    if (!level) return nullptr;
    native::ConfigNode::Json data = level->data->GetJson();
    if (edit) edit(data);
    level->data = native::ConfigNode::FromJson(std::move(data));
    if (!native::GsMgr::CreateLevelWith(2, 1, std::move(*level))) return nullptr;
    app.StepFrames(1);
    GameScene* scene = native::GsMgr::GetGameScene().get();
    if (!scene) return nullptr;
    app.Advance(2.f);
    scene->SetCountDown(false);
    return scene;
  }
  static GameObjectPtr Find(GameScene& scene, native::EGameObjectType kind,
                            const std::string& type) {
    for (const auto& o : scene.GetObjectTable(kind))
      if (o->GetTypeName() == type) return o;
    return nullptr;
  }
  static GameObjectPtr Fort(GameScene& scene) {
    return Find(scene, native::EGameObjectType::Building, "Fort");
  }
  static GameObjectPtr Tower(GameScene& scene) {
    auto towers = scene.GetObjectTable(native::EGameObjectType::Tower);
    return towers.empty() ? nullptr : towers.front();
  }
  // A flying boss made here (not by a wave) with the wave entry `entry`, on the map.
  static GameObjectPtr AddFlyBoss(GameScene& scene, native::ConfigNode::Json entry) {
    auto boss = native::Monster::ScriptCreate(native::ConfigNode::FromJson(std::move(entry)),
                                              "FlyRastok", 0);
    if (boss) scene.AddObject(boss);
    return boss;
  }
  // Steps until `done` holds or `seconds` of frames have passed.
  bool RunUntil(float seconds, const std::function<bool()>& done) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      if (done()) return true;
      app.StepFrames(1);
    }
    return done();
  }
};

TEST_F(FortTest, FortTakesTheLevelsHitPointsAndCanBeChosen) {
  GameScene* scene = StartFort();
  ASSERT_TRUE(scene);
  GameObjectPtr fort = Fort(*scene);
  ASSERT_TRUE(fort);
  EXPECT_EQ(scene->GetFortId(), fort->GetObjectId());
  EXPECT_EQ(fort->GetHP(), 900);
  EXPECT_EQ(fort->GetMaxHP(), 900);
  EXPECT_TRUE(Fort_IsCanSelect());
  EXPECT_TRUE(native::GetCallbacks().Fort_IsCanSelect());
}

TEST_F(FortTest, FlyingBossTakesOverTheFort) {
  GameScene* scene = StartFort();
  ASSERT_TRUE(scene);
  GameObjectPtr fort = Fort(*scene), tower = Tower(*scene);
  ASSERT_TRUE(fort && tower);
  fort->SetHP(360);  // 40 %
  scene->SetSelectTargetId(fort->GetObjectId());
  tower->GetTower()->SetAttackTargetId(fort->GetObjectId());
  g_LastAttTime = 0;
  ASSERT_TRUE(RunUntil(5, [&] { return scene->GetFlyBossId() > 0; }));
  GameObject* boss = ObjMgr::GetInstance().GetObject(scene->GetFlyBossId()).get();
  ASSERT_TRUE(boss);
  EXPECT_EQ(boss->GetTypeName(), "FlyRastok");
  EXPECT_EQ(boss->GetMaxHP(), 900);
  EXPECT_EQ(boss->GetModel()->GetAnimName(), "2bq");
  EXPECT_TRUE(boss->HasBuff(EBuffType::DamageReduce));
  EXPECT_TRUE(boss->HasBuff(EBuffType::SpeedImmune));
  EXPECT_EQ(boss->GetMoveFlyBoss()->GetTotalMoveCount(), 3);
  EXPECT_TRUE(fort->HasBuff(EBuffType::CantBeAttack));
  EXPECT_FALSE(fort->GetModel()->GetChildByTag(native::Model::kHpTag));
  EXPECT_EQ(scene->GetSelectTargetId(), 0);
  EXPECT_NE(tower->GetTower()->GetAttackTargetId(), fort->GetObjectId());
  EXPECT_FALSE(Fort_IsCanSelect());
  EXPECT_EQ(scene->GetBorn()->GetModel()->GetAnimName(), "A2");
  // The fort's "HitMe" hint was cleared: its idle clock restarted now.
  EXPECT_GT(g_LastAttTime, 0);

  // The face follows the share of hit points it takes over.
  struct Row {
    double hp;
    const char* face;  // "" for its normal face
  } rows[] = {{900, ""}, {601, ""}, {600, "2bq"}, {301, "2bq"}, {300, "3bq"}, {180, "3bq"}};
  for (const Row& row : rows) {
    fort->SetHP(row.hp);
    GameObjectPtr other = AddFlyBoss(*scene, {{"MoveCount", 1}});
    ASSERT_TRUE(other);
    Fort_OnCreateFlyBoss(other->GetObjectId());
    const std::string face = other->GetModel()->GetAnimName();
    EXPECT_EQ(face == "2bq" || face == "3bq" ? face : "", row.face) << row.hp;
    scene->RemoveObject(other);
  }
}

// The fixture's boss: move 1 nets the tower, move 2 drops a maker of three monsters, move 3 only
// crosses the map; then it flies away and the fort gets its hit points back.
TEST_F(FortTest, FlightNetsATowerDropsAMakerAndFliesAway) {
  GameScene* scene = StartFort();
  ASSERT_TRUE(scene);
  GameObjectPtr fort = Fort(*scene), tower = Tower(*scene);
  ASSERT_TRUE(fort && tower);
  const engine::Vec2 towerAt = tower->GetPosition();
  ASSERT_TRUE(RunUntil(5, [&] { return scene->GetFlyBossId() > 0; }));
  const int bossId = scene->GetFlyBossId();
  double bossHp = 0;
  GameObjectPtr net;
  bool makerSeen = false, aimSeen = false;
  ASSERT_TRUE(RunUntil(120, [&] {
    if (GameObject* b = ObjMgr::GetInstance().GetObject(bossId).get()) bossHp = b->GetHP();
    if (!net) net = Find(*scene, native::EGameObjectType::Building, "Net");
    makerSeen |= scene->GetObjectCount(native::EGameObjectType::MonsterCreater) > 0;
    aimSeen |= g_AimTipEffectTag >= 0;
    return scene->GetFlyBossId() == 0;
  }));
  EXPECT_TRUE(aimSeen);
  // The net landed on the tower's tile and holds it.
  ASSERT_TRUE(net);
  EXPECT_EQ(net->GetPosition(), towerAt);
  EXPECT_EQ(net->GetExtraArg(0), tower->GetObjectId());
  EXPECT_FALSE(tower->GetTower()->IsEnable());
  EXPECT_EQ(scene->GetPhyProp(towerAt), EPhy::Block);
  // The fort is back, with the boss's hit points and its bar; the boss left without dying.
  EXPECT_EQ(fort->GetHP(), bossHp);
  EXPECT_EQ(fort->GetMaxHP(), 900);
  EXPECT_FALSE(fort->HasBuff(EBuffType::CantBeAttack));
  EXPECT_TRUE(fort->GetModel()->GetChildByTag(native::Model::kHpTag));
  EXPECT_TRUE(Fort_IsCanSelect());
  EXPECT_FALSE(ObjMgr::GetInstance().GetObject(bossId));
  EXPECT_EQ(scene->GetBorn()->GetModel()->GetAnimName(), "I");
  EXPECT_EQ(CountLog("Fort_OnDestroy"), 0);
  EXPECT_EQ(scene->GetResult(), 0);
  // The maker spawned its three monsters and went.
  EXPECT_TRUE(makerSeen);
  ASSERT_TRUE(RunUntil(10, [&] { return CountLog("Fort_OnCreateMonster") == 3; }));
  app.StepFrames(2);
  EXPECT_EQ(scene->GetObjectCount(native::EGameObjectType::MonsterCreater), 0);
  EXPECT_EQ(CountLog("Skill == nil"), 0);
}

TEST_F(FortTest, MakerSpawnsItsTypeWithItsHitPointsAndSpeed) {
  GameScene* scene = StartFort();
  ASSERT_TRUE(scene);
  auto maker = native::GameObject::Create(native::EGameObjectType::MonsterCreater,
                                          "res/anim/pixiang/pixiang.ExportJson", "pixiang", true);
  ASSERT_TRUE(maker);
  maker->SetFixPosition(scene->GetPointByTilePos({7, 3}));
  scene->AddObject(maker);
  maker->SetTypeName("Mushroom");
  maker->SetExtraArg(2, 1);
  maker->SetExtraArg(3, 100);
  maker->SetExtraArg(4, 30);
  Fort_OnCreateMonster(maker);
  GameObjectPtr m = Find(*scene, native::EGameObjectType::Monster, "Mushroom");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetMaxHP(), scene->GetMonsterCreater()->GetMonsterFinalHP(100));
  EXPECT_EQ(m->GetHP(), m->GetMaxHP());
  EXPECT_FLOAT_EQ(static_cast<native::Monster&>(*m).GetSpeed(), 30);
  EXPECT_EQ(m->GetFixPosition(), maker->GetFixPosition());
  EXPECT_FALSE(maker->IsRemoved());  // one monster still to come

  // The last one: the maker goes; an unknown type spawns nothing.
  maker->SetTypeName("NoSuchMonster");
  maker->SetExtraArg(2, 0);
  const int before = scene->GetObjectCount(native::EGameObjectType::Monster);
  Fort_OnCreateMonster(maker);
  EXPECT_EQ(scene->GetObjectCount(native::EGameObjectType::Monster), before);
  EXPECT_TRUE(maker->IsRemoved());
}

TEST_F(FortTest, FallOfTheFortOrTheFlyingBossDecidesByTheGoals) {
  struct Row {
    const char* name;
    bool flyBoss;  // kill the flying boss rather than the fort
    bool goals;
    int result;
    const char* line;
  } rows[] = {
      {"fort, goals met", false, true, EResult::Win, "win"},
      {"fort, goal failed", false, false, EResult::Lose, "lose:quest failed"},
      {"flying boss, goals met", true, true, EResult::Win, "win"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    engine::ClearCapturedLog();
    GameScene* scene = StartFort();
    ASSERT_TRUE(scene);
    // One full-life goal: still open, which the clearing of the map completes, or failed.
    QuestRecord goal;
    goal.Type = EQuest::FullHP;
    goal.State = row.goals ? EQuestState::Running : EQuestState::Failed;
    Quest::GetInstance().m_Data = {goal};
    GameObjectPtr victim = Fort(*scene);
    if (row.flyBoss) {
      ASSERT_TRUE(RunUntil(5, [&] { return scene->GetFlyBossId() > 0; }));
      victim = ObjMgr::GetInstance().GetObject(scene->GetFlyBossId());
    }
    ASSERT_TRUE(victim);
    native::Combat::Kill(*scene, victim, "HuoChai");
    EXPECT_EQ(scene->GetResult(), row.result);
    EXPECT_EQ(Quest::GetInstance().m_Data[0].State,
              row.goals ? EQuestState::Achieved : EQuestState::Failed);
    EXPECT_GE(IndexOf(row.line), 0);
    EXPECT_GE(IndexOf("Fort_OnDestroy"), 0);
    EXPECT_FALSE(scene->GetBorn()->GetModel()->IsVisible());
    native::GsMgr::Shutdown();
  }
}

TEST_F(FortTest, NetsHoldTheTowerUnderThemUntilDestroyed) {
  GameScene* scene = StartFort();
  ASSERT_TRUE(scene);
  GameObjectPtr tower = Tower(*scene);
  ASSERT_TRUE(tower);
  const engine::Vec2 towerAt = tower->GetPosition();
  GameObjectPtr boss = AddFlyBoss(*scene, {{"MoveCount", 1}});
  ASSERT_TRUE(boss);
  boss->SetFixPosition({100, 500});
  boss->GetMoveFlyBoss()->SetTargetPos(towerAt + engine::Vec2(7, -9));  // inside the tile
  tower->SetExtraArg(3, 100);
  Fort_BossExecuteSkill(boss, ESkillType::CreateBuilding, 1);
  app.Advance(0.6f);
  GameObjectPtr net = Find(*scene, native::EGameObjectType::Building, "Net");
  ASSERT_TRUE(net);
  EXPECT_EQ(net->GetPosition(), towerAt);  // the tile's centre
  EXPECT_EQ(net->GetExtraArg(0), tower->GetObjectId());
  EXPECT_FALSE(tower->GetTower()->IsEnable());
  EXPECT_EQ(scene->GetPhyProp(towerAt), EPhy::Block);
  native::Combat::Kill(*scene, net, "HuoChai");
  EXPECT_TRUE(tower->GetTower()->IsEnable());
  EXPECT_EQ(tower->GetExtraArg(3), 0);
  EXPECT_EQ(scene->GetPhyProp(towerAt), EPhy::Tower);
  EXPECT_GE(IndexOf("Fort_OnDestroyNet towerObjId=" + std::to_string(tower->GetObjectId())), 0);

  // The tower was sold while the net fell: the net holds nothing and leaves the tile free.
  Fort_BossExecuteSkill(boss, ESkillType::CreateBuilding, 1);
  scene->RemoveObject(tower);
  scene->SetPhyProp(EPhy::Empty, towerAt);
  app.Advance(0.6f);
  net = Find(*scene, native::EGameObjectType::Building, "Net");
  ASSERT_TRUE(net);
  EXPECT_EQ(net->GetExtraArg(0), 0);
  native::Combat::Kill(*scene, net, "HuoChai");
  EXPECT_EQ(scene->GetPhyProp(towerAt), EPhy::Empty);
  EXPECT_GE(IndexOf("Fort_OnDestroyNet towerObjId=0"), 0);
}

TEST_F(FortTest, PrepareChoosesTargetsAndStartPoints) {
  GameScene* scene = StartFort();
  ASSERT_TRUE(scene);
  GameObjectPtr tower = Tower(*scene);
  ASSERT_TRUE(tower);
  const float width = scene->GetSizePix().width, height = scene->GetSizePix().height;
  native::ConfigNode::Json entry = {
      {"MoveCount", 3}, {"Skill", {{{"SkillType", 1}}, {{"SkillType", 2}}, {{"SkillType", 3}}}}};
  GameObjectPtr boss = AddFlyBoss(*scene, entry);
  ASSERT_TRUE(boss);
  native::FlyBossMove* fly = boss->GetMoveFlyBoss();

  // A net: the only tower is the target; the boss starts off the left side at its height.
  boss->SetFixPosition({100, 300});
  Fort_BossPrepareSkill(boss, 1);
  EXPECT_EQ(fly->GetSkillType(), ESkillType::CreateBuilding);
  EXPECT_EQ(fly->GetTargetPoint(), tower->GetPosition());
  EXPECT_EQ(fly->GetDelayTime(), 2);
  EXPECT_EQ(boss->GetFixPosition(), engine::Vec2(-200, tower->GetPosition().y));
  EXPECT_GE(g_AimTipEffectTag, 0);

  // A maker: one of the two points; from the right half the start lies right of the map.
  fly->SetSkillType(0);
  boss->SetFixPosition({width - 10, 300});
  Fort_BossPrepareSkill(boss, 2);
  EXPECT_EQ(fly->GetSkillType(), ESkillType::CreateMonster);
  const engine::Vec2 p = fly->GetTargetPoint();
  EXPECT_TRUE(p == *scene->GetMonsterCreaterPoint(0) || p == *scene->GetMonsterCreaterPoint(1));
  EXPECT_EQ(boss->GetFixPosition(), engine::Vec2(width + 200, p.y));

  // Without an enabled tower the boss crosses at a height around the middle, with no skill.
  tower->GetTower()->SetEnable(false);
  GameObjectPtr plain = AddFlyBoss(*scene, entry);
  plain->SetFixPosition({100, 300});
  Fort_BossPrepareSkill(plain, 1);
  EXPECT_EQ(plain->GetMoveFlyBoss()->GetSkillType(), 0);
  EXPECT_FALSE(plain->GetMoveFlyBoss()->HasTarget());
  EXPECT_EQ(plain->GetFixPosition().x, -200);
  EXPECT_GE(plain->GetFixPosition().y, height / 2 - 200);
  EXPECT_LE(plain->GetFixPosition().y, height / 2 + 200);

  // A fly-away row does nothing; missing rows are logged.
  const engine::Vec2 before = plain->GetFixPosition();
  Fort_BossPrepareSkill(plain, 3);
  EXPECT_EQ(plain->GetFixPosition(), before);
  Fort_BossPrepareSkill(plain, 9);
  EXPECT_GE(IndexOf("Fort_BossPrepareSkill curSkillConfig == nil curMoveCount=9"), 0);
  GameObjectPtr bare = AddFlyBoss(*scene, {{"MoveCount", 1}});
  Fort_BossPrepareSkill(bare, 1);
  EXPECT_GE(IndexOf("Fort_BossPrepareSkill Skill == nil"), 0);
  Fort_BossExecuteSkill(bare, ESkillType::CreateMonster, 1);
  EXPECT_GE(IndexOf("Fort_BossExecuteSkill Skill == nil"), 0);
  EXPECT_EQ(g_AimTipEffectTag, -1);
  EXPECT_EQ(scene->GetObjectCount(native::EGameObjectType::MonsterCreater), 0);
}

}  // namespace
