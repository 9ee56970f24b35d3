// Set-up shared by the benchmarks that measure the game itself: the game booted the way the app
// boots it (every module, the title screen, a save record in a folder of the benchmark's own), a
// real level of res/Level entered the way the level preview's start button enters it, and its
// intro tapped through by touches. What runs afterwards runs with the game's own callbacks.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ChapterConfig.h"
#include "ChooseLevelUI.h"
#include "GameScene.h"
#include "GsMgr.h"
#include "LoadingScene.h"
#include "Main.h"
#include "Native.h"
#include "Record.h"
#include "Tower.h"
#include "automation/ScriptRunner.h"
#include "automation/Strategy.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"
#include "native/Bullet.h"
#include "native/Callbacks.h"
#include "native/GameScene.h"
#include "native/GsMgr.h"
#include "native/Monster.h"
#include "native/ObjMgr.h"
#include "ui/Widget.h"

namespace gamebench {

inline constexpr float kFrame = 1.0f / 60.0f;

// A fresh folder for the save record under the system's temporary folder.
inline std::string FreshSaveDir(const char* what) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() /
                       ("pw_bench_" + std::string(what) + "_" + std::to_string(getpid()));
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  return dir.string();
}

// Everything the game set up goes (the game's one reset), as between two of its test cases.
inline void ResetGame() {
  Main_Reset();
  engine::Director::GetInstance().Reset();
}

inline void Frames(int n) {
  for (int i = 0; i < n; ++i) engine::Director::GetInstance().Step(kFrame);
}

inline engine::NodePtr Visible(const char* path) {
  engine::NodePtr n = automation::FindInRunningScene(path);
  return n && n->IsVisibleInTree() ? n : nullptr;
}

inline void Tap(const engine::NodePtr& node) {
  engine::Director& d = engine::Director::GetInstance();
  const engine::Vec2 at = ui::WorldCentre(*node);
  d.QueueTouch(engine::Director::TouchPhase::Began, at);
  Frames(1);
  d.QueueTouch(engine::Director::TouchPhase::Ended, at);
  Frames(1);
}

// Boots the game as the app does, with the save record in `saveDir` and seed 1, and steps until
// the title screen shows. False when start-up failed.
inline bool StartGame(const std::string& saveDir) {
  ResetGame();
  engine::FileUtils::GetInstance().SetWritablePath(saveDir);
  StartUpOptions start;
  start.seed = 1;
  if (!Main_Run(start)) return false;
  for (int i = 0; i < 600 && !Visible("Button_Login"); ++i) Frames(1);
  return Visible("Button_Login") != nullptr;
}

// Enters level `levelId` at `goal` the way the preview's start button does and taps through the
// intro (story lines, the introduction card) until the battle has started. The battle scene, or
// null.
inline native::GameScene* EnterBattle(int levelId, int goal = 1) {
  const ChapterRow* chapter = ChapterConfig_FindChapterOfLevel(levelId);
  if (!chapter) return nullptr;
  g_Progress.Chapter = chapter;
  g_Progress.Level = chapter->FindLevel(levelId);
  g_Progress.Star = goal;
  Record& record = Record::GetInstance();
  if (!record.IsNoDelTili() && record.GetTili() < 1) record.AddTili(g_MaxTili, 0);
  record.SetUseHero(record.GetUseTower());
  native::GsMgr::Shutdown();
  GsMgr_RunScene(LoadingScene::Create());
  // A battle played before in this process leaves the mark set until the new intro begins.
  bool introBegan = false;
  for (int frame = 0; frame < 60 * 60; ++frame) {
    introBegan = introBegan || !g_GameStarted;
    if (introBegan && g_GameStarted) break;
    if (frame % 10 == 0) {
      if (auto story = Visible("Panel_Touch")) {
        Tap(story);
        continue;
      }
      if (auto know = Visible("Button_Know")) {
        Tap(know);
        continue;
      }
    }
    Frames(1);
  }
  if (!introBegan || !g_GameStarted) return nullptr;
  return native::GsMgr::GetGameScene().get();
}

// Builds up to `count` towers of the level's buildable types (the hero left out) on the free
// tiles nearest the level's first path, through the game's own build call. The number built.
inline int BuildAlongPath(native::GameScene& scene, int count, int level = 1) {
  std::vector<std::string> types;
  for (const std::string& t : g_BuildTowers.Towers)
    if (!Tower_IsAnimal(t)) types.push_back(t);
  const native::WayPath* path = scene.GetWayPath(0);
  if (types.empty() || !path) return 0;
  const engine::Size map = scene.GetMapSize();
  std::vector<std::pair<int, native::Tile>> free;
  for (int y = 0; y < static_cast<int>(map.height); ++y)
    for (int x = 0; x < static_cast<int>(map.width); ++x) {
      if (scene.GetPhyPropAt({x, y}) != static_cast<int>(native::EPhy::Empty)) continue;
      int nearest = 1 << 20;
      for (int i = 0; i < path->GetTileCount(); ++i) {
        const native::Tile t = *path->GetTile(i);
        nearest = std::min(nearest, std::abs(t.x - x) + std::abs(t.y - y));
      }
      free.push_back({nearest * 10000 + y * 100 + x, native::Tile{x, y}});
    }
  std::sort(free.begin(), free.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  int built = 0;
  for (const auto& [order, tile] : free) {
    if (built >= count) break;
    if (Tower_Create(types[static_cast<size_t>(built) % types.size()], level,
                     scene.GetPointByTilePos(tile)))
      ++built;
  }
  return built;
}

// Plays the running battle for `seconds` of battle time, spending the money every five seconds
// by the autoplay's rule through the game's build and upgrade calls, and tapping away the replay
// offer. Stops early when the battle has a result.
inline void PlayFor(double seconds) {
  double lastSpend = -100;
  for (int frame = 0; frame < 60 * 60 * 30; ++frame) {
    native::GameScene* scene = native::GsMgr::GetGameScene().get();
    if (!scene || scene->GetResult() != 0 || scene->GetRunningTime() >= seconds) return;
    if (scene->IsBattleRunning() && scene->GetRunningTime() - lastSpend >= 5) {
      lastSpend = scene->GetRunningTime();
      automation::SpendRules rules;
      for (const std::string& t : g_BuildTowers.Towers)
        if (!Tower_IsAnimal(t)) rules.offered.push_back(t);
      for (int i = 0; i < 12; ++i) {
        auto c = automation::ChooseSpend(*scene, rules);
        if (!c || !scene->DecMoney(c->cost)) break;
        if (c->kind == automation::Move::Kind::Upgrade) {
          if (native::GameObjectPtr o = native::ObjMgr::GetInstance().GetObject(c->objectId))
            Tower_LevelUp(*o);
        } else if (!Tower_Create(c->type, 1, c->at)) {
          break;
        }
      }
    }
    Frames(1);
  }
}

// The level of the busy battle: chapter 1's last, with seven tower types on a long road.
inline constexpr int kBusyLevel = 12;
inline constexpr int kBusyTowers = 40;
inline constexpr int kBusyMonsters = 200;
inline constexpr int kBusyBullets = 500;

// The busy battle: level kBusyLevel entered and started as a player starts it, its waves
// replaced by none, then 40 towers built through the game's build call, 200 monsters made and
// given their HP bars the way the game's rewind makes them, spread along the road, and 500
// bullets in flight, slower than the monsters; then two seconds of battle so that the towers
// are loaded and shooting. The scene, or null.
inline native::GameScene* BuildBusyBattle(const std::string& saveDir) {
  if (!StartGame(saveDir)) return nullptr;
  native::GameScene* scene = EnterBattle(kBusyLevel);
  if (!scene) return nullptr;
  scene->SetLife(1000000, true);
  scene->SetMoney(1000000);
  scene->GetMonsterCreater()->Load(native::ConfigNode::FromText(R"({"Monsters": []})", "none"));
  scene->SetCountDown(false);
  const int towers = static_cast<int>(scene->GetObjectCount(native::EGameObjectType::Tower));
  BuildAlongPath(*scene, kBusyTowers - towers);
  const native::WayPath& path = *scene->GetWayPath(0);
  std::vector<int> monsterIds;
  const char* kinds[] = {"Mushroom", "Beetle"};
  for (int i = 0; i < kBusyMonsters; ++i) {
    auto m = native::Monster::ScriptCreate(nullptr, kinds[i % 2], 0);
    if (!m) continue;
    m->SetHP(1e12);
    m->SetMaxHP(1e12);
    m->SetSpeed(0.1f);
    m->SetFixPosition(scene->GetPointByTilePos(*path.GetTile(i % (path.GetTileCount() - 10))));
    m->UpdateCurrentStep();
    m->RegisterUpdate();
    if (!scene->AddObject(m)) continue;
    scene->AddHpBar(m);
    monsterIds.push_back(m->GetObjectId());
  }
  const auto table = scene->GetObjectTable(native::EGameObjectType::Tower);
  for (int i = 0; i < kBusyBullets && !monsterIds.empty() && !table.empty(); ++i) {
    const native::GameObjectPtr& tower = table[static_cast<size_t>(i) % table.size()];
    native::Tower& t = *tower->GetTower();
    native::GameObjectPtr b = native::Bullet::ScriptCreate(
        t.GetTowerType(), t.GetLevel(), t.GetConfig(), t.GetBulletConfig(), nullptr);
    if (!b) continue;
    b->GetBullet()->SetTargetId(monsterIds[static_cast<size_t>(i) % monsterIds.size()]);
    b->GetBullet()->SetSpeed(0.05f);
    b->GetBullet()->SetDamage(1);
    b->SetFixPosition(tower->GetPosition());
    scene->AddObject(b);
  }
  Frames(120);
  return native::GsMgr::GetGameScene().get();
}

inline void CountObjects(benchmark::State& state, const native::GameScene& scene) {
  state.counters["monsters"] = scene.GetObjectCount(native::EGameObjectType::Monster);
  state.counters["towers"] = scene.GetObjectCount(native::EGameObjectType::Tower);
  state.counters["bullets"] = scene.GetObjectCount(native::EGameObjectType::Bullet);
}

}  // namespace gamebench
