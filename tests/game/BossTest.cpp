// Boss levels on level 1 made a boss level: the time limit and its bonus, the countdown on the
// HUD, when the boss casts, and its nets and shields, with the random draws pinned.
#include <algorithm>

#include "BattleTest.h"
#include "Boss.h"
#include "Enum.h"
#include "Record.h"
#include "engine/LabelBMFont.h"
#include "engine/Random.h"
#include "native/Building.h"
#include "native/GsMgr.h"
#include "native/Monster.h"
#include "native/ObjMgr.h"
#include "native/Tower.h"

namespace {

using native::GameObjectPtr;
using pwtest::BattleTest;

// Int gives its lower bound (or `intValue` kept within the bounds) and Uniform01 `unit`.
class PinnedRandom : public engine::Random {
 public:
  int Int(int lo, int hi) override {
    if (lo > hi) std::swap(lo, hi);
    return intValue ? std::clamp(*intValue, lo, hi) : lo;
  }
  double Uniform01() override { return unit; }
  std::optional<int> intValue;
  double unit = 0;
};

class BossTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    random = std::make_shared<PinnedRandom>();
    engine::SetRandom(random);
  }
  void TearDown() override {
    engine::SetRandom(nullptr);
    BattleTest::TearDown();
  }
  // Level 1 as a boss level with `edit`'s level data, running, with the boss on the map (not yet
  // walking) at `bossAt`.
  GameScene* StartBoss(const std::function<void(native::ConfigNode::Json&)>& edit,
                       engine::Vec2 bossAt = {480, 320}) {
    GameScene* scene = StartBattleWith([&](native::ConfigNode::Json& d) {
      d["Type"] = ELevelType::Boss;
      d["Story"] = native::ConfigNode::Json::array();
      d["FirstDelay"] = 1000;
      d["GameTime"] = 100;
      d["EachSkillTime"] = 10;
      if (edit) edit(d);
    });
    if (!scene || !PlayThroughIntro()) return nullptr;
    // The plane drops the entrance and the battle resumes.
    for (int i = 0; i < 600 && scene->IsPause(); ++i) app.StepFrames(1);
    if (scene->IsPause()) return nullptr;
    auto boss = native::Monster::ScriptCreate(nullptr, "BossRastok", 0);
    if (!boss) return nullptr;
    boss->SetFixPosition(bossAt);
    scene->AddObject(boss);
    bossId = boss->GetObjectId();
    return scene;
  }
  GameObject* Boss() const { return ObjMgr::GetInstance().GetObject(bossId).get(); }
  // One update at running time `t`.
  void UpdateAt(GameScene& scene, double t) {
    scene.SetRunningTime(t);
    Boss_TimeUpdate();
  }
  GameObjectPtr AddTower(GameScene& scene, engine::Vec2 at, const std::string& type = "HuoChai") {
    return scene.CreateObjectAt(native::EGameObjectType::Tower, type, at, 1);
  }
  float BossDelay() { return Boss()->GetMove()->GetDelayTime(); }

  std::shared_ptr<PinnedRandom> random;
  int bossId = 0;
};

TEST_F(BossTest, RandomCountFavoursSmallCounts) {
  struct Row {
    int min, max;
    double unit;
    int expected;
  } rows[] = {
      {1, 3, 0.0, 1},  {1, 3, 0.49, 1}, {1, 3, 0.5, 2},  {1, 3, 0.83, 2},
      {1, 3, 0.84, 3}, {3, 1, 0.84, 3},                                    // swapped
      {0, 2, 0.0, 0},  {0, 2, 0.66, 0}, {0, 2, 0.67, 1}, {0, 2, 0.99, 1},  // never 2
      {2, 2, 0.5, 2},  {0, 0, 0.5, 0},                                     // no weight: min
  };
  for (const Row& r : rows) {
    random->unit = r.unit;
    EXPECT_EQ(Boss_GetRandomData(r.min, r.max), r.expected)
        << r.min << ".." << r.max << " at " << r.unit;
  }
}

TEST_F(BossTest, TimeLimitCountsBonusSecondsAndTheCountdownTints) {
  GameScene* scene = StartBoss({});
  ASSERT_TRUE(scene);
  EXPECT_EQ(Boss_GetGameTime(), 100);
  Boss_AddTime(15);
  EXPECT_EQ(Boss_GetGameTime(), 115);
  EXPECT_EQ(scene->GetHome()->GetExtraArg(0), 15);
  engine::NodePtr bar = Boss_GetHudHpBar();
  ASSERT_TRUE(bar);
  struct Row {
    double t;
    const char* number;
    engine::Color3B tint;
    bool pulses;
  } rows[] = {{84, "31", {255, 255, 255}, false},
              {85, "30", {200, 0, 255}, false},
              {104.5, "10", {255, 0, 0}, true}};
  for (const Row& r : rows) {
    UpdateAt(*scene, r.t);
    engine::NodePtr node = bar->GetChildByTag(105);
    ASSERT_TRUE(node) << r.t;
    std::shared_ptr<engine::LabelBMFont> label;
    for (const auto& c : node->GetChildren())
      if (auto l = std::dynamic_pointer_cast<engine::LabelBMFont>(c)) label = l;
    ASSERT_TRUE(label);
    EXPECT_EQ(label->GetString(), r.number);
    EXPECT_EQ(label->GetColor(), r.tint) << r.t;
    EXPECT_EQ(node->GetNumberOfRunningActions() > 0, r.pulses) << r.t;
  }
  // Past the limit the last number stays.
  UpdateAt(*scene, 116);
  EXPECT_TRUE(bar->GetChildByTag(105));
  // A paused battle does nothing.
  bar->RemoveChildByTag(105);
  scene->SetPause(true);
  UpdateAt(*scene, 90);
  EXPECT_FALSE(bar->GetChildByTag(105));
}

TEST_F(BossTest, CastsAtMultiplesOfTheSkillTimeOnly) {
  GameScene* scene = StartBoss({});
  ASSERT_TRUE(scene);
  for (double t : {0.0, 0.5, 9.0, 10.0, 10.4, 11.0, 19.9, 20.0, 30.0}) UpdateAt(*scene, t);
  EXPECT_EQ(CountLog("Boss skill roll"), 3);  // 10, 20, 30
  // Hidden (its plane has not landed): no cast.
  Boss()->GetModel()->SetVisible(false);
  UpdateAt(*scene, 40);
  EXPECT_EQ(CountLog("Boss skill roll"), 3);
  native::GsMgr::Shutdown();

  engine::ClearCapturedLog();
  scene = StartBoss([](native::ConfigNode::Json& d) { d.erase("EachSkillTime"); });
  ASSERT_TRUE(scene);
  for (double t : {10.0, 20.0}) UpdateAt(*scene, t);
  EXPECT_EQ(CountLog("Boss skill roll"), 0);
}

// Five eligible towers and three nets drawn: two nets fly, the third finds only three towers.
TEST_F(BossTest, NetsGoToTowersNearTheBossWhileFourStand) {
  GameScene* scene = StartBoss(
      [](native::ConfigNode::Json& d) {
        d["NetMinCount"] = 3;
        d["NetMaxCount"] = 3;
      },
      {224, 160});
  ASSERT_TRUE(scene);
  std::vector<GameObjectPtr> towers;
  for (int x : {1, 2, 3, 4, 6})
    towers.push_back(AddTower(*scene, scene->GetPointByTilePos({x, 8})));
  AddTower(*scene, scene->GetPointByTilePos({14, 9}));  // too far
  for (auto& t : towers) ASSERT_TRUE(t);
  const std::vector<GameObjectPtr> existing = scene->GetObjectTable(native::EGameObjectType::Tower);
  for (auto& t : existing)
    if (Boss()->GetPosition().Distance(t->GetPosition()) <= kBossNetRange &&
        std::find(towers.begin(), towers.end(), t) == towers.end())
      scene->RemoveObject(t);
  random->intValue = 1;  // roll 1: the net skill; the first candidate each time
  random->unit = 0;
  UpdateAt(*scene, 10);
  int aimed = 0;
  for (auto& t : towers) aimed += t->GetExtraArg(3) == kBossNetMark;
  EXPECT_EQ(aimed, 2);
  EXPECT_FLOAT_EQ(BossDelay(), 3);
  app.Advance(4.5f);
  int held = 0, nets = 0;
  for (const auto& b : scene->GetObjectTable(native::EGameObjectType::Building))
    if (b->GetTypeName() == "Net2") {
      ++nets;
      GameObject* t = ObjMgr::GetInstance().GetObject(static_cast<int>(b->GetExtraArg(0))).get();
      if (t && !t->GetTower()->IsEnable() && scene->GetPhyProp(b->GetPosition()) == EPhy::Block)
        ++held;
    }
  EXPECT_EQ(nets, 2);
  EXPECT_EQ(held, 2);
  EXPECT_EQ(g_bossNetTag, -1);
}

// Three eligible towers: no net, and the shield skill in the same update.
TEST_F(BossTest, TooFewTowersFallBackToShields) {
  GameScene* scene = StartBoss([](native::ConfigNode::Json& d) {
    d["ShieldMinCount"] = 1;
    d["ShieldMaxCount"] = 1;
    d["ShowTouch"] = 1;
  });
  ASSERT_TRUE(scene);
  for (auto& t : scene->GetObjectTable(native::EGameObjectType::Tower)) scene->RemoveObject(t);
  for (int x : {1, 2, 3}) AddTower(*scene, scene->GetPointByTilePos({x, 8}));
  auto minion = native::Monster::ScriptCreate(nullptr, "Mushroom", 0);
  ASSERT_TRUE(minion);
  scene->AddObject(minion);
  scene->SetSelectTargetId(minion->GetObjectId());
  random->intValue = 1;
  UpdateAt(*scene, 10);
  EXPECT_FLOAT_EQ(BossDelay(), 3);
  EXPECT_TRUE(Boss()->GetModel()->GetChildByTag(kBossShieldTag));
  app.Advance(3.7f);  // 2.5 lead, 0.5 flight, 0.5 growth
  EXPECT_TRUE(Boss()->HasBuff(EBuffType::CantBeAttack));
  EXPECT_TRUE(minion->HasBuff(EBuffType::CantBeAttack));
  EXPECT_EQ(scene->GetSelectTargetId(), 0);
  EXPECT_TRUE(minion->GetModel()->GetChildByTag(kBossTapHintTag));
  for (int tag : g_bossWudiEffectTag) EXPECT_FALSE(scene->GetTmxLayer()->GetChildByTag(tag));
}

TEST_F(BossTest, ShieldWithoutTargetsCoversOnlyAnOpenBoss) {
  GameScene* scene = StartBoss([](native::ConfigNode::Json& d) {
    d["ShieldMinCount"] = 0;
    d["ShieldMaxCount"] = 0;
  });
  ASSERT_TRUE(scene);
  random->intValue = 10000;  // the shield
  UpdateAt(*scene, 10);
  EXPECT_FLOAT_EQ(BossDelay(), 3);
  app.Advance(3.2f);
  EXPECT_TRUE(Boss()->HasBuff(EBuffType::CantBeAttack));
  // Already shielded and no one else: nothing, and no halt.
  Boss()->GetMove()->SetDelayTime(0);
  UpdateAt(*scene, 20);
  EXPECT_FLOAT_EQ(BossDelay(), 0);
}

TEST_F(BossTest, FirstSkillOfATapShieldLevelIsTheShieldOncePerSave) {
  ASSERT_TRUE(Record::GetInstance().IsFirstSkill());
  GameScene* scene = StartBoss([](native::ConfigNode::Json& d) {
    d["Tutorial"] = {"TapShield"};
    d["ShieldMinCount"] = 0;
    d["ShieldMaxCount"] = 0;
  });
  ASSERT_TRUE(scene);
  random->intValue = 1;  // would be the net skill
  UpdateAt(*scene, 10);
  EXPECT_GE(IndexOf("Boss skill roll 10000"), 0);
  EXPECT_FALSE(Record::GetInstance().IsFirstSkill());
  UpdateAt(*scene, 20);
  EXPECT_EQ(std::count(Lines().begin(), Lines().end(), "Boss skill roll 1"), 1);
}

}  // namespace
