// Levels played on the battle simulation by a plain player: before each wave, and every ten
// seconds, it spends its money by the autoplay's rule (the tower or upgrade that adds the most
// damage over the road per coin). It stands in for the game's scripts only as far as a battle needs
// them to run (the hero, the start animation, the fort's hit points, the flying boss leaving). The
// regular run plays the last level of every chapter; the whole campaign takes longer and is run on
// demand, best in an optimised build:
//   content_tests --gtest_also_run_disabled_tests --gtest_filter='*EveryLevel*'
// PW_LEVELS = "1,2,107" narrows it to some levels; PW_SEARCH adds the largest multiple of the
// monsters' hit points the player still beats; PW_FORT the damage forts take in four waves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "automation/Strategy.h"
#include "engine/FileUtils.h"
#include "native/Callbacks.h"
#include "native/GameScene.h"
#include "native/GsMgr.h"
#include "native/Level.h"
#include "native/MonsterCreater.h"
#include "native/NativeTestSupport.h"
#include "native/Tower.h"

namespace {

struct Outcome {
  std::string result;  // "win", "lose" or "time"
  int wave = 0, waves = 0, life = 0, towers = 0;
  double time = 0;
};

class PlaythroughTest : public nativetest::NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    engine::FileUtils::GetInstance().SetResourceRoot(PW_SOURCE_ROOT);
    engine::FileUtils::GetInstance().AddSearchPath("res");
  }

  // The autoplay's spending rule, carried out on the simulation directly.
  void Spend(native::GameScene& scene, const std::vector<std::string>& offered) {
    automation::SpendRules rules;
    rules.offered = offered;
    if (fort_) rules.fort = fort_->GetPosition();
    while (auto c = automation::ChooseSpend(scene, rules)) {
      if (!scene.DecMoney(c->cost)) return;
      if (c->kind == automation::SpendChoice::Kind::Upgrade) {
        for (const auto& o : scene.GetObjectTable(native::EGameObjectType::Tower))
          if (o->GetObjectId() == c->towerId)
            o->GetTower()->SetLevel(o->GetTower()->GetLevel() + 1);
      } else {
        scene.CreateObjectAt(native::EGameObjectType::Tower, c->towerType, c->at, 1);
        scene.SetPhyProp(static_cast<int>(native::EPhy::Tower), c->at);
      }
    }
  }

  // `hpScale` multiplies the hit points of every monster.
  Outcome Play(int levelId, double hpScale = 1) {
    ResetNative();
    fort_.reset();
    native::Callbacks callbacks;
    callbacks.GameScene_BeforeInit = [](native::GameScene& scene) {
      scene.SetUseTower("Bear1");
      scene.SetUseTowerLevel(1);
      scene.SetUseEquip("Equip1");
      scene.SetUseEquipLevel(1);
    };
    callbacks.GameScene_OnStartAnimUpdate = [](float dt) {
      auto s = native::GsMgr::GetGameScene();
      s->SetStartAnimTimer(s->GetStartAnimTimer() + dt);
    };
    callbacks.Fort_IsCanSelect = [] { return true; };
    // The flying boss crosses the map and leaves, as the game has it do.
    callbacks.Fort_OnBossFlyAway = [](const native::GameObjectPtr& boss) {
      if (auto s = native::GsMgr::GetGameScene()) s->RemoveObject(boss);
    };
    native::SetCallbacks(std::move(callbacks));
    app.Boot();
    Outcome out;
    if (!native::GsMgr::CreateLevel(1, levelId, 1)) return out;
    app.StepFrames(1);
    auto scene = native::GsMgr::GetGameScene();
    if (!scene) return out;
    app.StepFrames(1, 2.0f);
    app.StepFrames(1);
    scene->SetCountDown(false);
    scene->SetLife(5, true);
    auto data = scene->GetLevelData();
    std::vector<std::string> offered;
    for (int i = 0; i < data->GetArrayCount("Towers"); ++i)
      offered.push_back(data->GetStringFromArray("Towers", i));
    native::GameObjectPtr& fort = fort_;
    for (const auto& b : scene->GetObjectTable(native::EGameObjectType::Building))
      if (b->GetTypeName() == "Fort") {
        fort = b;
        const double hp = fortHP_ > 0 ? fortHP_ : data->GetInt("FortHP");
        if (hp > 0) {
          fort->SetHP(hp);
          fort->SetMaxHP(hp);
        }
      }
    native::MonsterCreater* creater = scene->GetMonsterCreater();
    creater->SetHPBase2(hpScale);
    out.waves = creater->GetTotalRoundCount();
    int lastRound = -1;
    double lastSpend = -10;
    constexpr double kLongest = 3000;
    while (true) {
      if (creater->GetCurRound() != lastRound || scene->GetRunningTime() - lastSpend >= 10) {
        lastRound = creater->GetCurRound();
        lastSpend = scene->GetRunningTime();
        Spend(*scene, offered);
      }
      app.StepFrames(1);
      out.time = scene->GetRunningTime();
      out.wave = creater->GetLoopCount() * creater->GetTotalRoundCount() + creater->GetCurRound();
      out.life = scene->GetLife();
      if (out.life <= 0) {
        out.result = "lose";
        break;
      }
      if (fort) fortDamage_ = fort->GetMaxHP() - fort->GetHP();
      if (fortHP_ > 0 && out.wave >= 5) {
        out.result = "survey";
        break;
      }
      if (fort && fort->GetHP() <= 0) {
        out.result = "win";
        break;
      }
      if (!fort && creater->IsFinished() &&
          scene->GetObjectCount(native::EGameObjectType::Monster) == 0) {
        out.result = "win";
        break;
      }
      if (out.time > kLongest) {
        out.result = "time";
        break;
      }
    }
    out.towers = scene->GetObjectCount(native::EGameObjectType::Tower);
    fort_.reset();
    native::GsMgr::Shutdown();
    return out;
  }

  native::GameObjectPtr fort_;
  double fortHP_ = 0;  // the fort's hit points when set (the fort survey), else the level's
  double fortDamage_ = 0;
};

class ChapterFinale : public PlaythroughTest, public ::testing::WithParamInterface<int> {};

TEST_P(ChapterFinale, IsWonByAPlainPlayer) {
  const Outcome o = Play(GetParam());
  EXPECT_EQ(o.result, "win") << "wave " << o.wave << " of " << o.waves << ", life " << o.life;
  EXPECT_GT(o.life, 0);
}

// The last level of each chapter: the first boss, the forts and bosses of the later chapters.
INSTANTIATE_TEST_SUITE_P(Chapters, ChapterFinale,
                         ::testing::Values(107, 207, 307, 407, 507, 607, 707, 807));

TEST_F(PlaythroughTest, DISABLED_EveryLevelWithAPlainPlayer) {
  std::vector<int> ids = {1,   2,   3,   4,   5,   6,   107, 7,   8,   9,   10,  11,  12,  207,
                          301, 302, 303, 304, 305, 306, 307, 401, 402, 403, 404, 405, 406, 407,
                          501, 502, 503, 504, 505, 506, 507, 601, 602, 603, 604, 605, 606, 607,
                          701, 702, 703, 704, 705, 706, 707, 801, 802, 803, 804, 805, 806, 807};
  if (const char* only = std::getenv("PW_LEVELS")) {
    ids.clear();
    std::stringstream in(only);
    std::string item;
    while (std::getline(in, item, ',')) ids.push_back(std::stoi(item));
  }
  // PW_SEARCH: also find the largest multiple of the monsters' hit points the player still beats.
  const bool search = std::getenv("PW_SEARCH") != nullptr;
  std::cout << "level result wave/waves life towers time  hp-limit\n";
  for (int id : ids) {
    const Outcome o = Play(id);
    double limit = 0;
    if (search) {
      double lo = 0.25, hi = 16;
      for (int i = 0; i < 9; ++i) {
        const double mid = std::sqrt(lo * hi);
        (Play(id, mid).result == "win" ? lo : hi) = mid;
      }
      limit = lo;
    }
    // PW_FORT: the damage a fort of endless hit points takes in the first four waves.
    double fortDamage = 0;
    if (std::getenv("PW_FORT")) {
      fortHP_ = 1e6;
      const Outcome survey = Play(id);
      fortHP_ = 0;
      fortDamage = survey.result == "survey" ? fortDamage_ : -1;
    }
    char line[200];
    std::snprintf(line, sizeof line, "%5d %6s %4d/%-4d %4d %6d %6.0f  %5.2f %8.0f\n", id,
                  o.result.c_str(), o.wave, o.waves, o.life, o.towers, o.time, limit, fortDamage);
    std::cout << line << std::flush;
    EXPECT_EQ(o.result, "win") << id;
  }
}

}  // namespace
