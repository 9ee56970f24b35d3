// The markers over the battle map on the real level 1: level-up tips (one per object, gone when
// cleared), the selection marker that follows its target and goes when the target dies, the HP
// bars of buildings, and the last wave's banner.
#include <memory>

#include "BattleTest.h"
#include "CompLabel.h"
#include "Enum.h"
#include "Model.h"
#include "Tower.h"
#include "engine/Director.h"
#include "native/Combat.h"
#include "native/Level.h"
#include "native/ObjMgr.h"

namespace {

using native::EGameObjectType;
using pwtest::BattleTest;

class ModelMarkersTest : public BattleTest {
 protected:
  // Level 1 after its start animation, the count-down over, the battle held still.
  GameScene* Running() {
    GameScene* scene = StartBattle();
    if (!scene) return nullptr;
    app.Advance(2.f);
    scene->SetCountDown(false);
    GameScene_SetPause(true);
    return scene;
  }
  static engine::NodePtr RunningScene() {
    return engine::Director::GetInstance().GetRunningScene();
  }
  static engine::Vec2 WorldOfMap(engine::Vec2 p) {
    return native::GsMgr::GetGameScene()->GetTmxLayer()->ConvertToWorldSpace(p);
  }
  static engine::Vec2 AboveModel(const GameObject& obj) {
    return obj.GetModel()->ConvertToWorldSpace({0, 60});
  }
  static size_t SelTips() {
    size_t n = 0;
    for (const auto& c : RunningScene()->GetChildren()) n += c->GetTag() == ESceneTag::SelTip;
    return n;
  }
  static void ExpectNear(engine::Vec2 a, engine::Vec2 b, float tolerance = 0.01f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
  }
};

TEST_F(ModelMarkersTest, OneTipPerObjectUntilCleared) {
  GameScene* scene = Running();
  ASSERT_TRUE(scene);
  GameObject* home = scene->GetHome().get();
  GameObject* tower = scene->GetObjectByIndex(EGameObjectType::Tower, 0).get();
  ASSERT_TRUE(home && tower);
  const int homeId = home->GetObjectId(), towerId = tower->GetObjectId();
  Model_ClearLvUpTip(homeId);  // no container yet: nothing happens

  Model_OnLvUpTip(home);
  auto box = RunningScene()->GetChildByTag(ESceneTag::LvUpTip);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->GetLocalZOrder(), ESceneTag::LvUpTip);
  engine::NodePtr tip = Model_GetLvUpTip(homeId);
  ASSERT_TRUE(tip);
  ExpectNear(tip->GetPosition(), WorldOfMap(home->GetPosition() + engine::Vec2{0, 50}));

  // A second call, even with another offset, keeps the first tip where it was.
  Model_OnLvUpTip(home, 100);
  EXPECT_EQ(Model_GetLvUpTip(homeId), tip);
  EXPECT_EQ(box->GetChildrenCount(), 1u);

  // Two objects, two tips; clearing one leaves the other.
  Model_OnLvUpTip(tower, 100);
  EXPECT_EQ(box->GetChildrenCount(), 2u);
  Model_ClearLvUpTip(home);
  EXPECT_FALSE(Model_GetLvUpTip(homeId));
  ASSERT_TRUE(Model_GetLvUpTip(towerId));
  ExpectNear(Model_GetLvUpTip(towerId)->GetPosition(),
             WorldOfMap(tower->GetPosition() + engine::Vec2{0, 100}));
  Model_ClearLvUpTip(home);  // no tip: nothing happens

  // After the clear the next call shows a new tip, at the new offset.
  Model_OnLvUpTip(home, 100);
  ASSERT_TRUE(Model_GetLvUpTip(homeId));
  ExpectNear(Model_GetLvUpTip(homeId)->GetPosition(),
             WorldOfMap(home->GetPosition() + engine::Vec2{0, 100}));

  // Clearing by object id (as the towers do) reaches the same tips; the result star takes them
  // all away.
  Model_ClearLvUpTip(towerId);
  EXPECT_FALSE(Model_GetLvUpTip(towerId));
  GameScene_EndStar();
  EXPECT_FALSE(RunningScene()->GetChildByTag(ESceneTag::LvUpTip));
}

TEST_F(ModelMarkersTest, SelectionMarkerFollowsItsTargetAndGoesWhenItDies) {
  GameScene* scene = Running();
  ASSERT_TRUE(scene);
  auto m = scene->CreateObjectAt(EGameObjectType::Monster, "Mushroom", {224, 544});
  auto other = scene->CreateObjectAt(EGameObjectType::Monster, "Mushroom", {480, 544});
  ASSERT_TRUE(m && other);
  m->SetPosition({224, 544});
  other->SetPosition({480, 544});

  // A tap on the monster's tile marks it; the marker sits 60 px above its model.
  app.Tap(WorldOfMap({224, 544}));
  ASSERT_EQ(scene->GetSelectTargetId(), m->GetObjectId());
  engine::NodePtr tip = Model_GetSelTip();
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->GetLocalZOrder(), ESceneTag::SelTip);
  // (The model breathes: the timer's step lags a frame behind it.)
  ExpectNear(tip->GetPosition(), AboveModel(*m), 3);
  ASSERT_NE(g_SelTipUpdatePosScheduler, 0u);

  // It follows the monster, also while the battle is paused.
  m->SetPosition({300, 580});
  app.StepFrames(3);
  ExpectNear(tip->GetPosition(), AboveModel(*m), 3);
  Model_UpdateSelTipPos();
  ExpectNear(tip->GetPosition(), AboveModel(*m));

  // Picking another target leaves one marker and one follow timer.
  engine::ScheduleId first = g_SelTipUpdatePosScheduler;
  scene->SetSelectTargetId(other->GetObjectId());
  Model_OnSelected(other->GetModel().get());
  EXPECT_EQ(SelTips(), 1u);
  EXPECT_FALSE(g_Scheduler->IsScheduled(first));
  EXPECT_TRUE(g_Scheduler->IsScheduled(g_SelTipUpdatePosScheduler));
  tip = Model_GetSelTip();
  ExpectNear(tip->GetPosition(), AboveModel(*other));

  // The target dies: the marker and its timer go.
  engine::ScheduleId timer = g_SelTipUpdatePosScheduler;
  native::Combat::Kill(*scene, other, "HuoChai");
  EXPECT_FALSE(Model_GetSelTip());
  EXPECT_EQ(g_SelTipUpdatePosScheduler, 0u);
  EXPECT_FALSE(g_Scheduler->IsScheduled(timer));
}

TEST_F(ModelMarkersTest, MarkerOfAVanishedTargetStaysUntilUnselected) {
  GameScene* scene = Running();
  ASSERT_TRUE(scene);
  auto m = scene->CreateObjectAt(EGameObjectType::Monster, "Mushroom", {224, 544});
  ASSERT_TRUE(m);
  m->SetPosition({224, 544});
  scene->SetSelectTargetId(m->GetObjectId());
  Model_OnSelected(m->GetModel().get());
  engine::NodePtr tip = Model_GetSelTip();
  ASSERT_TRUE(tip);
  engine::Vec2 last = tip->GetPosition();
  scene->RemoveObject(m);  // gone without dying
  app.StepFrames(5);
  ASSERT_EQ(Model_GetSelTip(), tip);
  ExpectNear(tip->GetPosition(), last);
  Model_DisSelected();
  EXPECT_FALSE(Model_GetSelTip());
  EXPECT_EQ(g_SelTipUpdatePosScheduler, 0u);
  Model_DisSelected();  // twice is no harm
  Model_UpdateSelTipPos();
}

TEST_F(ModelMarkersTest, BuildingBarsTakeTheirConfiguredHeight) {
  GameScene* scene = Running();
  ASSERT_TRUE(scene);
  // Level 1's obstacles, through the battle layer's callback.
  auto& fix = native::GetCallbacks().Model_FixHpBarPos;
  ASSERT_TRUE(fix);
  auto buildings = scene->GetObjectTable(EGameObjectType::Building);
  ASSERT_FALSE(buildings.empty());
  for (const auto& b : buildings) {
    auto bar = engine::Node::Create();
    bar->SetPosition({3, 5});
    fix(*bar, b);
    const int y = b->GetBuildingConfig()->GetInt("HPBarY");
    ASSERT_NE(y, 0) << b->GetTypeName();
    EXPECT_EQ(bar->GetPosition(), engine::Vec2(3, static_cast<float>(y))) << b->GetTypeName();
  }
  // A monster's bar stays where the monster put it.
  auto m = scene->CreateObjectAt(EGameObjectType::Monster, "Mushroom", {224, 544});
  ASSERT_TRUE(m);
  auto bar = engine::Node::Create();
  bar->SetPosition({3, 17});
  Model_FixHpBarPos(*bar, *m);
  EXPECT_EQ(bar->GetPosition(), engine::Vec2(3, 17));
}

TEST_F(ModelMarkersTest, LastWaveBannerAndTheShieldHint) {
  // Level 1 as a level whose tutorials name "TapShield", played for goal 1.
  if (!app.Scene()) app.Boot();
  auto level = native::LoadLevel(1);
  ASSERT_TRUE(level);
  native::ConfigNode::Json data = level->data->GetJson();
  data["Tutorial"] = native::ConfigNode::Json::array({"TapShield"});
  level->data = native::ConfigNode::FromJson(std::move(data));
  ASSERT_TRUE(native::GsMgr::CreateLevelWith(1, 1, std::move(*level)));
  app.StepFrames(1);
  // The hint bubble logs what it is asked to show.
  const std::string shown = "TutorialTooMuchMoney_Create(1, 在倒计时结束前消灭所有怪物！)";

  GameScene_DoAction();
  auto label = RunningScene()->GetChildByTag(kDoActionLabelTag);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->GetLocalZOrder(), 1000);
  EXPECT_FLOAT_EQ(label->GetScale(), 0.2f);
  app.Advance(0.4f);
  EXPECT_FLOAT_EQ(label->GetScale(), 1.f);
  app.Advance(1.3f);  // 1.7 s
  EXPECT_TRUE(RunningScene()->GetChildByTag(kDoActionLabelTag));
  EXPECT_FALSE(app.LogContains("TutorialTooMuchMoney_Create"));
  app.Advance(0.2f);  // 1.9 s: the label has flown off and is gone, the hint is up
  EXPECT_FALSE(RunningScene()->GetChildByTag(kDoActionLabelTag));
  EXPECT_TRUE(app.LogContains(shown));
  EXPECT_FALSE(app.LogContains("TutorialTooMuchMoney_Del"));
  app.Advance(10.f);
  EXPECT_TRUE(app.LogContains("TutorialTooMuchMoney_Del"));
}

TEST_F(ModelMarkersTest, NoShieldHintOnAnOrdinaryLevel) {
  ASSERT_TRUE(Running());
  GameScene_DoAction();
  GameScene_DoAction();  // a second banner replaces the first
  size_t labels = 0;
  for (const auto& c : RunningScene()->GetChildren()) labels += c->GetTag() == kDoActionLabelTag;
  EXPECT_EQ(labels, 1u);
  app.Advance(12.f);
  EXPECT_FALSE(RunningScene()->GetChildByTag(kDoActionLabelTag));
  EXPECT_FALSE(app.LogContains("TutorialTooMuchMoney_Create"));
}

TEST_F(ModelMarkersTest, HeroIdlesAgainAfterAMovementAndShowsItsUpgradeHint) {
  ASSERT_TRUE(StartBattle(7));
  GameScene* scene = native::GsMgr::GetGameScene().get();
  app.Advance(2.f);
  scene->SetCountDown(false);
  int id = Tower_Create("Bear1", 1, scene->GetPointByTilePos({3, 1}));
  ASSERT_GT(id, 0);
  // Bear1 at skill level 1 of 10 on level 7: the hint, 100 px above the hero.
  GameObject* hero = ObjMgr::GetInstance().GetObject(id).get();
  ASSERT_TRUE(Model_GetLvUpTip(id));
  ExpectNear(Model_GetLvUpTip(id)->GetPosition(),
             WorldOfMap(hero->GetPosition() + engine::Vec2{0, 100}));

  auto model = hero->GetModel();
  auto arm = model->GetArmature();
  ASSERT_TRUE(arm);
  ASSERT_TRUE(arm->GetAnimation().HasMovement("win"));
  model->RunAnim("win", -1, 0);
  EXPECT_EQ(arm->GetAnimation().GetCurrentMovementId(), "win");
  app.Advance(5.f);
  EXPECT_EQ(arm->GetAnimation().GetCurrentMovementId(), "I");
  EXPECT_EQ(model->GetAnimName(), "I");
}

}  // namespace
