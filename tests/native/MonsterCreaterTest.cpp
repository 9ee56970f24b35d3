#include <gtest/gtest.h>

#include "SimTestSupport.h"
#include "native/MonsterCreater.h"

using native::EGameObjectType;
using native::GameObjectPtr;

namespace {

const std::vector<std::string> kWaveCallbacks = {"MonsterCreater_OnOneRoundFinish",
                                                 "MonsterCreater_OnRoundChanged",
                                                 "MonsterCreater_BeginCreateMonster",
                                                 "Monster_OnCreate",
                                                 "Util_AddHpBar",
                                                 "Model_FixHpBarPos",
                                                 "MonsterCreater_OnNewTypeMonster",
                                                 "MonsterCreater_OnCreateBoss",
                                                 "MonsterCreater_OnCreateMonster",
                                                 "MonsterCreater_OnOnRoundMonsterFinish",
                                                 "GameScene_OnMonsterAttack"};

}  // namespace

class MonsterCreaterTest : public nativetest::SimTest {};

// Two waves (two beetles a second apart, then one), 2 s before the first wave and 3 s between
// waves, on a path of 9 tiles walked in 9 s: the exact callbacks with their wave numbers.
TEST_F(MonsterCreaterTest, TwoWavesGiveTheWaveCallbacksInOrder) {
  native::GetCallbacks().Util_AddHpBar = [](const GameObjectPtr&, engine::Node* parent) {
    parent->AddChild(engine::Node::Create(), 1, native::Model::kHpTag);
  };
  ASSERT_TRUE(StartBattle(950));
  native::MonsterCreater* gen = scene->GetMonsterCreater();
  EXPECT_EQ(gen->GetTotalRoundCount(), 2);
  EXPECT_EQ(gen->GetCurRound(), 0);
  Run(26, kWaveCallbacks);
  const std::vector<std::string> expected = {
      "MonsterCreater_OnOneRoundFinish(2, 0)",
      "MonsterCreater_OnRoundChanged(1)",
      "MonsterCreater_BeginCreateMonster(1)",
      "Monster_OnCreate(#3)",
      "Util_AddHpBar(#3, node)",
      "Model_FixHpBarPos(node, #3)",
      "MonsterCreater_OnNewTypeMonster(Beetle, beetle)",
      "MonsterCreater_OnCreateMonster(#3)",
      "Monster_OnCreate(#4)",
      "Util_AddHpBar(#4, node)",
      "Model_FixHpBarPos(node, #4)",
      "MonsterCreater_OnCreateMonster(#4)",
      "MonsterCreater_OnOnRoundMonsterFinish()",
      "GameScene_OnMonsterAttack(#3, 1)",
      "GameScene_OnMonsterAttack(#4, 1)",
      "MonsterCreater_OnOneRoundFinish(3, 1)",
      "MonsterCreater_OnRoundChanged(2)",
      "MonsterCreater_BeginCreateMonster(2)",
      "Monster_OnCreate(#5)",
      "Util_AddHpBar(#5, node)",
      "Model_FixHpBarPos(node, #5)",
      "MonsterCreater_OnCreateMonster(#5)",
      "MonsterCreater_OnOnRoundMonsterFinish()",
      "GameScene_OnMonsterAttack(#5, 1)",
  };
  EXPECT_EQ(Lines(), expected);
  const double frame = 1.0 / 60 + 1e-6;
  EXPECT_NEAR(TimeOf("MonsterCreater_OnOneRoundFinish(2, 0)"), 0, frame);
  EXPECT_NEAR(TimeOf("MonsterCreater_OnRoundChanged(1)"), 2, frame);
  EXPECT_NEAR(TimeOf("Monster_OnCreate(#4)"), 3, frame);
  EXPECT_NEAR(TimeOf("GameScene_OnMonsterAttack(#3, 1)"), 11, 2 * frame);
  EXPECT_NEAR(TimeOf("MonsterCreater_OnOneRoundFinish(3, 1)"), 12, 3 * frame);
  EXPECT_NEAR(TimeOf("MonsterCreater_OnRoundChanged(2)"), 15, 3 * frame);
  EXPECT_EQ(gen->GetCurRound(), 2);
  EXPECT_TRUE(gen->IsFinished());
  EXPECT_EQ(scene->GetLife(), 7);
}

// A monster's HP comes from the entry or the type, scaled by HP base 2 and the loops done; the
// extra configuration is its wave entry.
TEST_F(MonsterCreaterTest, SpawnedMonstersTakeTheirHpAndEntry) {
  ASSERT_TRUE(StartBattle(950));
  native::MonsterCreater* gen = scene->GetMonsterCreater();
  gen->SetHPBase2(2);
  EXPECT_DOUBLE_EQ(gen->GetMonsterFinalHP(10), 20);
  Run(2.1);
  ASSERT_EQ(scene->GetObjectCount(EGameObjectType::Monster), 1);
  GameObjectPtr m = scene->GetObjectByIndex(EGameObjectType::Monster, 0);
  EXPECT_DOUBLE_EQ(m->GetHP(), 60);
  EXPECT_DOUBLE_EQ(m->GetMaxHP(), 60);
  ASSERT_TRUE(m->GetExtraConfig());
  EXPECT_EQ(m->GetExtraConfig()->GetInt("Count"), 2);
  EXPECT_EQ(m->GetMonsterType(), "Beetle");
  EXPECT_EQ(m->GetTypeName(), "Beetle");
}

// OnTimeBack drops the wave in progress and starts the recorded wave again after the wave delay,
// without a wave-end callback; the first wave again after the first delay.
TEST_F(MonsterCreaterTest, OnTimeBackStartsTheRecordedWaveAgain) {
  ASSERT_TRUE(StartBattle(950));
  native::MonsterCreater* gen = scene->GetMonsterCreater();
  Run(2.5);
  ASSERT_EQ(gen->GetCurRound(), 1);
  for (const GameObjectPtr& m : scene->GetObjectTable(EGameObjectType::Monster))
    scene->RemoveObject(m);
  native::ClearCallTrace();
  seen = 0;
  timeline.clear();
  gen->OnTimeBack(1, 0, 1.0);
  EXPECT_EQ(gen->GetCurRound(), 0);
  EXPECT_TRUE(native::GetCallTrace().empty());
  Run(2.5, kWaveCallbacks);
  EXPECT_NEAR(TimeOf("MonsterCreater_OnRoundChanged(1)"), 4.5, 2.0 / 60);
  EXPECT_EQ(Count("MonsterCreater_OnOneRoundFinish"), 0);
  EXPECT_EQ(Count("MonsterCreater_OnNewTypeMonster"), 0);  // once per battle
  EXPECT_EQ(scene->GetObjectCount(EGameObjectType::Monster), 1);

  // A rewind into wave 2 waits the wave delay, then starts wave 2.
  gen->OnTimeBack(2, 1, 1.5);
  EXPECT_EQ(gen->GetCurRound(), 1);
  EXPECT_EQ(gen->GetLoopCount(), 1);
  EXPECT_DOUBLE_EQ(gen->GetHPBase2(), 1.5);
  EXPECT_FLOAT_EQ(gen->GetWaitLeft(), 3);
  native::ClearCallTrace();
  Run(3.1);
  EXPECT_EQ(native::GetCallTraceLines({"MonsterCreater_OnRoundChanged"}),
            std::vector<std::string>{"MonsterCreater_OnRoundChanged(2)"});
}

// A looping level starts again at wave 1 after its last wave, one loop more, with stronger
// monsters; a level without waves is finished at once.
TEST_F(MonsterCreaterTest, LoopsAndEmptyLevels) {
  ASSERT_TRUE(StartBattle(951));
  native::MonsterCreater* gen = scene->GetMonsterCreater();
  EXPECT_TRUE(gen->IsLoop());
  EXPECT_FALSE(gen->IsFinished());
  gen->OnTimeBack(2, 0, 1.0);  // past the only wave
  Run(5.1);
  EXPECT_EQ(gen->GetCurRound(), 1);
  EXPECT_EQ(gen->GetLoopCount(), 1);
  EXPECT_DOUBLE_EQ(gen->GetMonsterFinalHP(100), 150);
  EXPECT_FALSE(gen->IsFinished());

  native::MonsterCreater empty(*scene);
  empty.Load(native::ConfigNode::FromText(R"({"Monsters": []})", "empty"));
  EXPECT_TRUE(empty.IsFinished());
  empty.Step(1);
  EXPECT_EQ(empty.GetCurRound(), 0);
}
