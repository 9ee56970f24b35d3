#include <gtest/gtest.h>

#include <functional>

#include "SimTestSupport.h"
#include "engine/Actions.h"
#include "engine/Random.h"
#include "native/Bullet.h"
#include "native/MonsterCreater.h"
#include "native/Simulation.h"

using native::EBuffType;
using native::EGameObjectType;
using native::GameObjectPtr;
using native::GsMgr;
using native::ObjMgr;

class SimulationTest : public nativetest::SimTest {};

namespace {

void AddBuff(native::GameObject& o, EBuffType type, double value, double life = 10000) {
  o.AddBuffScript(static_cast<int>(type), value, life, 0, 0, 0, "", 0, "", 0, 0, 0, 0);
}

}  // namespace

// A monster walks its path at its speed; a halt, Speed, CantMove and SpeedImmune buffs and double
// speed change how far it gets in one second.
TEST_F(SimulationTest, MonstersWalkAtTheirSpeed) {
  struct Case {
    const char* name;
    std::function<void(native::Monster&)> setUp;
    bool doubleSpeed;
    float expected;
    float tolerance;
  };
  const Case cases[] = {
      {"plain", [](native::Monster&) {}, false, 40, 0.01f},
      {"halted half a second", [](native::Monster& m) { m.GetMove()->SetDelayTime(0.5f); }, false,
       20, 0.7f},
      {"slowed", [](native::Monster& m) { AddBuff(m, EBuffType::Speed, 0.5); }, false, 20, 0.01f},
      {"slowed twice",
       [](native::Monster& m) {
         AddBuff(m, EBuffType::Speed, 0.5);
         AddBuff(m, EBuffType::Speed, 0.5);
       },
       false, 10, 0.01f},
      {"slow ignored",
       [](native::Monster& m) {
         AddBuff(m, EBuffType::Speed, 0.5);
         AddBuff(m, EBuffType::SpeedImmune, 0);
       },
       false, 40, 0.01f},
      {"held", [](native::Monster& m) { AddBuff(m, EBuffType::CantMove, 0); }, false, 0, 0},
      {"hold ignored",
       [](native::Monster& m) {
         AddBuff(m, EBuffType::CantMove, 0);
         AddBuff(m, EBuffType::SpeedImmune, 0);
       },
       false, 40, 0.01f},
      {"held for half a second",
       [](native::Monster& m) { AddBuff(m, EBuffType::CantMove, 0, 0.5); }, false, 20, 0.7f},
      {"double speed", [](native::Monster&) {}, true, 80, 0.01f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(StartBattle(950));
    auto m = AddMonster("Beetle");
    ASSERT_TRUE(m);
    c.setUp(*m);
    scene->SetSpeedUp(c.doubleSpeed);
    const float x0 = m->GetPosition().x;
    Run(1);
    EXPECT_NEAR(m->GetPosition().x - x0, c.expected, c.tolerance);
    EXPECT_FLOAT_EQ(m->GetPosition().y, scene->GetPointByTilePos({0, 2}).y);
  }
}

// A monster put down between two tiles takes up its path from there and walks on to the home.
TEST_F(SimulationTest, MonsterPutDownGoesOnFromThere) {
  ASSERT_TRUE(StartBattle(950));
  auto m = AddMonster("Beetle");
  ASSERT_TRUE(m);
  const engine::Vec2 at = scene->GetPointByTilePos({4, 2}) + engine::Vec2(10, 0);
  m->SetFixPosition(at);
  m->UpdateCurrentStep();
  EXPECT_EQ(m->GetMove()->GetCurrentStep(), 4);
  EXPECT_NEAR(m->GetMove()->GetProgress(), 0.25f, 1e-5);
  Run(0.5);
  EXPECT_NEAR(m->GetPosition().x, at.x + 20, 0.05f);
  EXPECT_EQ(m->GetMove()->GetCurrentStep(), 4);
  EXPECT_NEAR(m->GetMove()->GetProgress(), 0.75f, 1e-3);
  Run(0.5);
  EXPECT_EQ(m->GetMove()->GetCurrentStep(), 5);
  // Off the path: the nearest segment, and the way back onto it first.
  m->SetFixPosition(scene->GetPointByTilePos({6, 2}) + engine::Vec2(20, 30));
  m->UpdateCurrentStep();
  EXPECT_EQ(m->GetMove()->GetCurrentStep(), 6);
  EXPECT_NEAR(m->GetMove()->GetProgress(), 0.5f, 1e-5);
  Run(1.5);
  EXPECT_EQ(m->GetMove()->GetCurrentStep(), 7);
  EXPECT_NEAR(m->GetPosition().y, scene->GetPointByTilePos({7, 2}).y, 1e-3);
}

// The home bite takes the monster's "Damage" in lives; at life 0 the loss is held with result
// step 1: DialogBox_RePlaying once, the battle frozen, and GameScene_OnResult only once the step
// is 0 again. A boss time-out released by DialogBox_RePlaying at once reaches OnResult too.
TEST_F(SimulationTest, LossIsHeldUntilTheResultStepIsZero) {
  struct Case {
    const char* name;
    bool timeOut;        // the loss comes from GameScene_CheckIsWin, not from the home bite
    bool releaseAtOnce;  // DialogBox_RePlaying sets the result step to 0
  };
  for (const Case& c :
       {Case{"home bite, released later", false, false},
        Case{"home bite, released at once", false, true}, Case{"boss time-out", true, true}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(StartBattle(950, c.timeOut ? 5 : 2));
    native::GetCallbacks().DialogBox_RePlaying = [&](native::GameScene& s) {
      if (c.releaseAtOnce) s.SetResultStep(0);
    };
    if (c.timeOut) {
      native::GetCallbacks().GameScene_CheckIsWin = [this] {
        if (scene->GetRunningTime() > 1.0) {
          scene->SetResultStep(1);
          scene->SetResult(static_cast<int>(native::EResult::Lose));
        }
      };
    } else {
      auto m = AddMonsterAt("Tank", 8);  // "Damage" 2, one tile from home
      ASSERT_TRUE(m);
    }
    Run(3);
    EXPECT_EQ(scene->GetResult(), static_cast<int>(native::EResult::Lose));
    EXPECT_EQ(Count("DialogBox_RePlaying"), 1);
    if (!c.timeOut) {
      EXPECT_EQ(native::GetCallTraceLines({"GameScene_OnMonsterAttack"}),
                std::vector<std::string>{"GameScene_OnMonsterAttack(#3, 2)"});
      EXPECT_EQ(scene->GetLife(), 0);
    }
    const double frozenAt = scene->GetRunningTime();
    const int checks = Count("GameScene_CheckIsWin");
    if (!c.releaseAtOnce) {
      EXPECT_EQ(Count("GameScene_OnResult"), 0);
      EXPECT_EQ(scene->GetResultStep(), 1);
      scene->SetResultStep(0);
      Run(0.5);
    }
    EXPECT_EQ(Count("GameScene_OnResult"), 1);
    EXPECT_EQ(Count("DialogBox_RePlaying"), 1);
    EXPECT_EQ(scene->GetRunningTime(), frozenAt);
    EXPECT_EQ(Count("GameScene_CheckIsWin"), checks);  // no win test once decided
  }
}

// The game's win test runs every step while undecided; a decided battle reports its result once
// and stops.
TEST_F(SimulationTest, WinIsReportedOnce) {
  ASSERT_TRUE(StartBattle(950));
  native::GetCallbacks().GameScene_CheckIsWin = [this] {
    if (scene->GetMonsterCreater()->IsFinished() &&
        scene->GetObjectCount(EGameObjectType::Monster) == 0)
      scene->SetResult(static_cast<int>(native::EResult::Win));
  };
  Run(30);
  EXPECT_EQ(scene->GetResult(), static_cast<int>(native::EResult::Win));
  EXPECT_NEAR(scene->GetRunningTime(), 24, 0.1);
  EXPECT_EQ(Count("GameScene_OnResult"), 1);
  EXPECT_EQ(Count("DialogBox_RePlaying"), 0);
  const auto trace = native::GetCallTraceLines();
  const auto lastCheck = std::find(trace.rbegin(), trace.rend(), "GameScene_CheckIsWin()");
  const auto result = std::find(trace.rbegin(), trace.rend(), "GameScene_OnResult()");
  EXPECT_LT(result, lastCheck);  // the result comes after the last win test
}

// Scene pause stops battle time and movement; the object hold stops movement while battle time
// goes on; holding the scheduler's battle timers holds them only; node actions always run.
TEST_F(SimulationTest, PauseAndHoldMatrix) {
  ASSERT_TRUE(StartBattle(950));
  auto m = AddMonster("Beetle");
  ASSERT_TRUE(m);
  engine::Scheduler& sched = engine::Director::GetInstance().GetScheduler();
  int battleTicks = 0, plainTicks = 0;
  sched.Schedule([&](float) { ++battleTicks; }, 0, true);
  sched.Schedule([&](float) { ++plainTicks; }, 0, false);
  auto node = engine::Node::Create();
  scene->AddChild(node);
  node->RunAction(engine::MoveBy::Create(100, {100, 0}));

  struct Case {
    const char* name;
    bool pause, hold, timersHeld;
    bool timeRuns, walks;
  };
  for (const Case& c : {Case{"running", false, false, false, true, true},
                        Case{"scene paused", true, false, false, false, false},
                        Case{"objects held", false, true, false, true, false},
                        Case{"timers held", false, false, true, true, true},
                        Case{"all held", true, true, true, false, false}}) {
    SCOPED_TRACE(c.name);
    scene->SetPause(c.pause);
    ObjMgr::GetInstance().OnPause(c.hold);
    sched.SetBattlePause(c.timersHeld);
    const double t0 = scene->GetRunningTime();
    const float x0 = m->GetPosition().x, n0 = node->GetPosition().x;
    const int battle0 = battleTicks, plain0 = plainTicks;
    Run(0.5);
    EXPECT_EQ(scene->GetRunningTime() > t0 + 0.49, c.timeRuns);
    EXPECT_EQ(m->GetPosition().x > x0 + 19, c.walks);
    EXPECT_EQ(battleTicks - battle0, c.timersHeld ? 0 : 30);
    EXPECT_EQ(plainTicks - plain0, 30);
    EXPECT_NEAR(node->GetPosition().x - n0, 0.5f, 1e-3f);
  }
}

// GameScene_OnUpdate(1) comes once a battle second (twice a second at double speed, never while
// paused); Tutorial_Run comes every frame, also while paused.
TEST_F(SimulationTest, UpdateAndTutorialTicks) {
  ASSERT_TRUE(StartBattle(950));
  Run(3);
  EXPECT_EQ(native::GetCallTraceLines({"GameScene_OnUpdate"}),
            std::vector<std::string>(3, "GameScene_OnUpdate(1)"));
  EXPECT_EQ(Count("Tutorial_Run"), 180);
  native::ClearCallTrace();
  scene->SetSpeedUp(true);
  Run(3);
  EXPECT_EQ(Count("GameScene_OnUpdate"), 6);
  native::ClearCallTrace();
  scene->SetPause(true);
  Run(2);
  EXPECT_EQ(Count("GameScene_OnUpdate"), 0);
  EXPECT_EQ(Count("Tutorial_Run"), 120);
}

// Money: DecMoney refuses to go below 0 and calls nothing then.
TEST_F(SimulationTest, DecMoneyRefusesNegativeMoney) {
  ASSERT_TRUE(StartBattle(950));
  EXPECT_FALSE(scene->DecMoney(101));
  EXPECT_EQ(scene->GetMoney(), 100);
  EXPECT_TRUE(scene->DecMoney(100));
  EXPECT_EQ(scene->GetMoney(), 0);
  EXPECT_EQ(native::GetCallTraceLines({"GameScene_OnDecMoney"}),
            std::vector<std::string>{"GameScene_OnDecMoney(100)"});
}

namespace {

// FNV-1a over the battle's state: time, money, life, result, every object of every table (id,
// kind, type, position, HP, slots, buffs, tower and bullet values) and the callback trace.
class Digest {
 public:
  void Add(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 1099511628211ULL;
  }
  template <typename T>
  void Add(const T& v) {
    Add(&v, sizeof v);
  }
  void Add(const std::string& s) { Add(s.data(), s.size()); }
  uint64_t Value() const { return h_; }

 private:
  uint64_t h_ = 1469598103934665603ULL;
};

uint64_t BattleDigest(const native::GameScene& scene) {
  Digest d;
  d.Add(scene.GetRunningTime());
  d.Add(scene.GetMoney());
  d.Add(scene.GetLife());
  d.Add(scene.GetResult());
  d.Add(scene.GetMonsterCreater()->GetCurRound());
  for (EGameObjectType kind :
       {EGameObjectType::Tower, EGameObjectType::Bullet, EGameObjectType::Building,
        EGameObjectType::Monster, EGameObjectType::Object}) {
    for (const GameObjectPtr& o : scene.GetObjectTable(kind)) {
      d.Add(o->GetObjectId());
      d.Add(static_cast<int>(o->GetObjectType()));
      d.Add(o->GetTypeName());
      d.Add(o->GetFixPosition().x);
      d.Add(o->GetFixPosition().y);
      d.Add(o->GetHP());
      for (int i = 0; i < native::GameObject::kSlotCount; ++i) d.Add(o->GetExtraArg(i));
      for (int i = 0; i < o->GetBuffCount(); ++i) {
        d.Add(o->GetBuffByIndex(i)->GetType());
        d.Add(o->GetBuffByIndex(i)->GetLife());
      }
      if (const native::Tower* t = o->GetTower()) {
        d.Add(t->GetAttackCounter());
        d.Add(t->GetAttackTargetId());
      }
      if (const native::Bullet* b = o->GetBullet()) d.Add(b->GetTargetId());
      if (native::MonsterMove* m = o->GetMove()) d.Add(m->GetPathProgress());
    }
  }
  for (const std::string& line : native::GetCallTraceLines()) d.Add(line);
  return d.Value();
}

}  // namespace

// The same level, seed and inputs give the same battle to the bit: a game stand-in that draws
// random numbers (spawn halts, drops) runs a long level twice; another seed gives another battle.
TEST_F(SimulationTest, SameSeedSameBattle) {
  auto run = [this](uint64_t seed) -> uint64_t {
    engine::SetRandom(std::make_shared<engine::Random>(seed));
    if (!StartBattle(952, 1000)) return 0;
    native::GetCallbacks().MonsterCreater_OnCreateMonster = [](const native::MonsterPtr& m) {
      m->GetMove()->SetDelayTime(static_cast<float>(engine::GetRandom().Real(0, 0.5)));
    };
    native::GetCallbacks().GameObject_OnDead = [this](const GameObjectPtr& o, int,
                                                      const std::string&) {
      if (o->GetObjectType() == EGameObjectType::Monster && engine::GetRandom().Uniform01() < 0.3)
        scene->CreateObjectAt(EGameObjectType::Fruit, "Honey", o->GetFixPosition());
    };
    native::GetCallbacks().Fruit_OnTimeout = [this](const native::FruitPtr& f) {
      scene->RemoveObject(f);
    };
    scene->SetSpeedUp(true);
    Run(60);
    EXPECT_GT(scene->GetMonsterCreater()->GetCurRound(), 3);
    EXPECT_GT(Count("GameObject_OnDead"), 50);
    return BattleDigest(*scene);
  };
  const uint64_t first = run(1234);
  const uint64_t second = run(1234);
  const uint64_t other = run(99);
  engine::SetRandom(nullptr);
  EXPECT_EQ(first, second);
  EXPECT_NE(first, other);
}
