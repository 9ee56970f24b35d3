#include "automation/Autoplay.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "ButtonExten.h"
#include "ChapterConfig.h"
#include "ChooseLevelUI.h"
#include "Enum.h"
#include "GameInterface.h"
#include "GameScene.h"
#include "GsMgr.h"
#include "Native.h"
#include "Record.h"
#include "Tower.h"
#include "Tutorial.h"
#include "automation/Strategy.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "native/Building.h"
#include "native/GameObject.h"
#include "native/GsMgr.h"
#include "native/MonsterCreater.h"
#include "native/Tower.h"
#include "ui/Widget.h"

namespace automation {

using engine::Director;
using engine::Vec2;
using TouchPhase = engine::Director::TouchPhase;

namespace {

constexpr int kFramesPerSecond = 60;
// The heights of the HUD's bars along the top and the bottom of the screen (design px).
constexpr float kHudTop = 85, kHudBottom = 100;
// Frames a menu's pop-in takes before its buttons sit where they are drawn.
constexpr int kMenuSettle = 20;

int Seconds(double s) { return static_cast<int>(s * kFramesPerSecond + 0.5); }

// True when a script point lies well inside the screen, clear of the buttons along its edges.
bool InDesign(Vec2 p) {
  return p.x >= 150 && p.x <= kDesignWidth - 150 && p.y >= 100 && p.y <= kDesignHeight - 100;
}

engine::NodePtr BattleMenuButtons(int nodeTag) {
  auto running = Director::GetInstance().GetRunningScene();
  auto menu = running ? running->GetChildByTag(ESceneTag::InterfaceUi) : nullptr;
  if (!menu) return nullptr;
  // The buttons node lies under the menu's root.
  std::vector<engine::NodePtr> todo{menu};
  while (!todo.empty()) {
    auto n = todo.back();
    todo.pop_back();
    if (n->GetTag() == nodeTag && n != menu) return n;
    for (const auto& c : n->GetChildren()) todo.push_back(c);
  }
  return nullptr;
}

}  // namespace

std::optional<AutoplayTarget> ParseAutoplayTarget(std::string_view text) {
  AutoplayTarget t;
  const size_t colon = text.find(':');
  auto number = [](std::string_view s, int& out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
  };
  const std::string_view level = text.substr(0, colon);
  if (level == "all")
    t.levelId = 0;
  else if (!number(level, t.levelId) || t.levelId <= 0)
    return std::nullopt;
  if (colon != std::string_view::npos &&
      (!number(text.substr(colon + 1), t.goal) || t.goal < 1 || t.goal > 3))
    return std::nullopt;
  return t;
}

Autoplay::Autoplay(Frontend& frontend, std::string screenshotDir, std::ostream* transcript)
    : frontend_(frontend), screenshotDir_(std::move(screenshotDir)), transcript_(transcript) {}

void Autoplay::Say(const std::string& line) {
  engine::Log("autoplay: %s", line.c_str());
  if (transcript_) *transcript_ << line << "\n" << std::flush;
}

bool Autoplay::Frames(int count) {
  for (int i = 0; i < count; ++i) {
    if (Director::GetInstance().IsEnding() || !frontend_.StepFrame()) return false;
  }
  return true;
}

bool Autoplay::WaitUntil(double seconds, const std::function<bool()>& done) {
  const int frames = Seconds(seconds);
  for (int i = 0; i <= frames; ++i) {
    if (done()) return true;
    if (!Frames(1)) return false;
  }
  return done();
}

engine::NodePtr Autoplay::Visible(std::string_view path) const {
  engine::NodePtr n = FindInRunningScene(path);
  return n && n->IsVisibleInTree() ? n : nullptr;
}

bool Autoplay::TapAt(Vec2 world) {
  Director& d = Director::GetInstance();
  d.QueueTouch(TouchPhase::Began, world);
  if (!Frames(1)) return false;
  d.QueueTouch(TouchPhase::Ended, world);
  return Frames(1);
}

bool Autoplay::TapNode(const engine::NodePtr& node, std::string_view what) {
  if (!node) return false;
  const Vec2 at = ui::WorldCentre(*node);
  const Vec2 s = WorldToScript(at);
  char line[160];
  std::snprintf(line, sizeof line, "tap %.*s at (%.0f, %.0f)", static_cast<int>(what.size()),
                what.data(), static_cast<double>(s.x), static_cast<double>(s.y));
  Say(line);
  return TapAt(at);
}

void Autoplay::Shot(const std::string& name) {
  if (screenshotDir_.empty()) return;
  const std::string path = (std::filesystem::path(screenshotDir_) / (shotPrefix_ + name)).string();
  if (frontend_.Screenshot(path))
    Say("screenshot " + path);
  else
    Say("screenshot " + path + " could not be written");
}

void Autoplay::EnsureStamina() {
  Record& record = Record::GetInstance();
  if (record.IsNoDelTili() || record.GetTili() >= 1) return;
  Say("set-up: stamina topped up to " + std::to_string(g_MaxTili));
  record.AddTili(g_MaxTili, 0);
}

bool Autoplay::OpenTitle() {
  // Either the title screen or the level choice is up once start-up has shown its first screen.
  if (!WaitUntil(20, [&] { return Visible("Button_Login") || Visible("ChapterRow"); }))
    return false;
  if (auto login = Visible("Button_Login")) {
    Shot("1-title.png");
    if (!TapNode(login, "Button_Login")) return false;
  }
  if (!WaitUntil(20, [&] { return Visible("ChapterRow") != nullptr; })) return false;
  if (!SkipScreenTutorial()) return false;
  // The entry popups of the level choice (the 7-day award, a pack offer): closed once their
  // entrance has ended.
  for (int i = 0; i < 3; ++i) {
    if (!Frames(Seconds(0.6))) return false;
    engine::NodePtr tip = GsMgr_GetTipUI();
    auto close = tip && tip->IsVisibleInTree() ? ui::SeekNodeByName(tip, "Button_Close") : nullptr;
    if (!close || !close->IsVisibleInTree()) break;
    Say("level choice: the entry popup is closed");
    if (!TapNode(close, "Button_Close")) return false;
  }
  return true;
}

bool Autoplay::SkipScreenTutorial() {
  // In a battle only the wave-replay tutorial is skipped; the battle's own tutorials are played.
  auto skippable = [] {
    return g_CurTutorial && (!GsMgr::GetGameScene() || g_CurTutorialName == "PlayPreRound");
  };
  for (int i = 0; i < 3 && skippable(); ++i) {
    // The guide's bubble grows before its labels show.
    engine::NodePtr skip;
    if (!WaitUntil(2, [&] { return (skip = Visible(kTutorialSkipName)) != nullptr; })) break;
    Say("the tutorial " + g_CurTutorialName + " is skipped");
    if (!TapNode(skip, kTutorialSkipName)) return false;
  }
  return true;
}

bool Autoplay::OpenLevel(const AutoplayTarget& target, AutoplayResult& out) {
  if (!SkipScreenTutorial()) return false;
  const ChapterRow* chapter = ChapterConfig_FindChapterOfLevel(target.levelId);
  if (!chapter) {
    out.where = "no chapter holds level " + std::to_string(target.levelId);
    return false;
  }
  out.chapter = chapter->Id;
  out.position = chapter->PositionOf(target.levelId);
  const std::string levelName = "Level" + std::to_string(out.position);
  auto mapShowsLevel = [&] {
    return g_Progress.Chapter == chapter && Visible("ChapterMap/" + levelName) != nullptr;
  };
  if (!mapShowsLevel()) {
    const std::string chapterButton = "Button_Chapter" + std::to_string(chapter->Id);
    if (!WaitUntil(5, [&] { return Visible(chapterButton) != nullptr; })) {
      out.where = "level choice: no " + chapterButton;
      return false;
    }
    if (!TapNode(Visible(chapterButton), chapterButton) || !WaitUntil(5, mapShowsLevel)) {
      out.where = "level choice: chapter " + std::to_string(chapter->Id) + " shows no " + levelName;
      return false;
    }
  }
  Frames(Seconds(0.5));
  // Bring the level's button into view: drag the map the way a finger would.
  for (int tries = 0; tries < 4; ++tries) {
    auto button = Visible("ChapterMap/" + levelName);
    if (!button) break;
    const Vec2 at = WorldToScript(ui::WorldCentre(*button));
    if (InDesign(at)) break;
    const float dx = std::clamp(kDesignWidth / 2 - at.x, -700.f, 700.f);
    Director& d = Director::GetInstance();
    const Vec2 from = ScriptToWorld({kDesignWidth / 2, kDesignHeight / 2});
    d.QueueTouch(TouchPhase::Began, from);
    Frames(1);
    for (int i = 1; i <= 20; ++i) {
      d.QueueTouch(TouchPhase::Moved, from + Vec2(dx * static_cast<float>(i) / 20, 0));
      Frames(1);
    }
    d.QueueTouch(TouchPhase::Ended, from + Vec2(dx, 0));
    Frames(Seconds(0.5));
  }
  // A level tap without stamina opens the stamina offer instead of the preview.
  EnsureStamina();
  Shot("2-level-choice.png");
  // The screen may still be busy (a new level's walk, a star flying in): a tap then does nothing,
  // so tap again once it has settled.
  auto previewShows = [&] { return Visible("Button_Start") || Visible("Button_Start2"); };
  for (int tries = 0; tries < 4; ++tries) {
    if (TapNode(Visible("ChapterMap/" + levelName), levelName) && WaitUntil(3, previewShows))
      return true;
    Frames(Seconds(1));
  }
  out.where = "level choice: " + levelName + " opened no preview";
  return false;
}

bool Autoplay::StartFromPreview(const AutoplayTarget& target) {
  Frames(Seconds(0.5));
  if (target.goal > 1) {
    const std::string tab = "Button_Task" + std::to_string(target.goal);
    auto node = Visible(tab);
    if (!node) {
      Say("preview: goal " + std::to_string(target.goal) + " is not offered");
      return false;
    }
    TapNode(node, tab);
    Frames(Seconds(0.3));
  }
  // Pick an owned hero: Start shows only for one.
  for (int i = 0; i < 8 && !Visible("Button_Start"); ++i) {
    TapNode(Visible("Button_Right"), "Button_Right");
    Frames(Seconds(0.3));
  }
  auto start = Visible("Button_Start");
  if (!start) {
    Say("preview: no owned hero to start with");
    return false;
  }
  EnsureStamina();
  Shot("3-preview.png");
  return TapNode(start, "Button_Start");
}

void Autoplay::CloseMenu(Vec2 menuAt) {
  // A touch on the map while a battle menu is open only closes it. The tile taken is the one
  // farthest from the menu that lies clear of the HUD's bars along the screen's edges.
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return;
  const engine::Size size = scene->GetMapSize();
  std::optional<Vec2> far;
  for (int y = 0; y < static_cast<int>(size.height); ++y)
    for (int x = 0; x < static_cast<int>(size.width); ++x) {
      const Vec2 p = scene->GetPointByTilePos({x, y});
      const Vec2 s = WorldToScript(scene->GetTmxLayer()->ConvertToWorldSpace(p));
      if (s.x < 120 || s.x > kDesignWidth - 120 || s.y < kHudTop + 45 ||
          s.y > kDesignHeight - kHudBottom - 30)
        continue;
      if (!far || p.Distance(menuAt) > far->Distance(menuAt)) far = p;
    }
  if (!far) return;
  TapAt(scene->GetTmxLayer()->ConvertToWorldSpace(*far));
  Frames(kMenuSettle);
}

bool Autoplay::SpendThroughMenus() {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return false;
  SpendRules rules;
  for (const std::string& type : g_BuildTowers.Towers)
    if (!Tower_IsAnimal(type) && !GameInterface::IsHideTower(type)) rules.offered.push_back(type);
  rules.avoid = avoid_;
  // Tiles under the HUD's bars cannot be tapped: a touch there reaches the HUD.
  const engine::Size size = scene->GetMapSize();
  for (int y = 0; y < static_cast<int>(size.height); ++y)
    for (int x = 0; x < static_cast<int>(size.width); ++x) {
      const Vec2 at = WorldToScript(
          scene->GetTmxLayer()->ConvertToWorldSpace(scene->GetPointByTilePos({x, y})));
      if (at.y < kHudTop || at.y > kDesignHeight - kHudBottom) rules.avoid.push_back({x, y});
    }
  for (const auto& b : scene->GetObjectTable(native::EGameObjectType::Building))
    if (b->GetTypeName() == "Fort") rules.fort = b->GetPosition();
  const std::optional<SpendChoice> c = ChooseSpend(*scene, rules);
  if (!c) return false;
  auto world = [&](Vec2 mapPoint) { return scene->GetTmxLayer()->ConvertToWorldSpace(mapPoint); };
  const std::optional<native::Tile> tile = scene->GetTilePosByPoint(c->at);
  if (!tile) return false;
  char line[200];
  if (c->kind == SpendChoice::Kind::Build) {
    std::snprintf(line, sizeof line, "battle %.0f s, money %d: build %s on tile (%d, %d)",
                  scene->GetRunningTime(), scene->GetMoney(), c->towerType.c_str(), tile->x,
                  tile->y);
    Say(line);
    TapAt(world(c->at));
    Frames(kMenuSettle);
    std::shared_ptr<ButtonExten> pick;
    if (auto buttons = BattleMenuButtons(EMenuTag::CretTower))
      for (const auto& child : buttons->GetChildren())
        if (auto b = std::dynamic_pointer_cast<ButtonExten>(child))
          if (auto* rec = std::any_cast<MenuButtonRecord>(&b->GetProp());
              rec && rec->TowerType == c->towerType && !rec->Gray)
            pick = b;
    scene = GsMgr::GetGameScene().get();
    if (!pick || !scene) {
      Say("  no build button for it there; the tile is given up");
      avoid_.push_back(*tile);
      if (scene && BattleMenuButtons(EMenuTag::CretTower)) CloseMenu(c->at);
      return scene != nullptr;
    }
    TapAt(ui::WorldCentre(*pick));
    Frames(2);
    scene = GsMgr::GetGameScene().get();
    if (!scene) return false;
    if (scene->GetPhyPropAt(*tile) == static_cast<int>(native::EPhy::Tower)) {
      ++builds_;
    } else {
      Say("  nothing was built; the tile is given up");
      avoid_.push_back(*tile);
    }
    return true;
  }
  GameObject* tower = ObjMgr::GetInstance().GetObject(c->towerId).get();
  const int before = tower && tower->GetTower() ? tower->GetTower()->GetLevel() : 0;
  std::snprintf(line, sizeof line, "battle %.0f s, money %d: upgrade %s on tile (%d, %d) to %d",
                scene->GetRunningTime(), scene->GetMoney(), c->towerType.c_str(), tile->x, tile->y,
                before + 1);
  Say(line);
  TapAt(world(c->at));
  Frames(kMenuSettle);
  auto buttons = BattleMenuButtons(EMenuTag::OptTower);
  auto up = buttons ? std::dynamic_pointer_cast<ui::Widget>(buttons->GetChildByTag(2)) : nullptr;
  if (!up || !up->IsVisibleInTree()) {
    Say("  the operate menu offered no upgrade");
    if (buttons) CloseMenu(c->at);
    return false;
  }
  TapAt(ui::WorldCentre(*up));
  Frames(2);
  tower = ObjMgr::GetInstance().GetObject(c->towerId).get();
  if (tower && tower->GetTower() && tower->GetTower()->GetLevel() > before) {
    ++upgrades_;
    return true;
  }
  Say("  the upgrade did not happen");
  return false;
}

bool Autoplay::LeaveBattle() { return false; }

bool Autoplay::AnswerTutorial() {
  auto running = Director::GetInstance().GetRunningScene();
  engine::NodePtr layer = running ? running->GetChildByTag(ESceneTag::Tutorial) : nullptr;
  if (!g_CurTutorial) lastTutorial_.clear();
  if (!layer) return false;
  if (g_CurTutorial && g_CurTutorialName != lastTutorial_) {
    lastTutorial_ = g_CurTutorialName;
    Say("tutorial " + lastTutorial_);
  }
  auto shown = [&](const char* name) {
    engine::NodePtr n = ui::SeekNodeByName(layer, name);
    return n && n->IsVisibleInTree() ? n : nullptr;
  };
  Director& d = Director::GetInstance();
  if (layer->GetChildByTag(TutoTag::Hero)) {
    // The bubble grows or refills before its continue label shows.
    auto next = shown(kTutorialContinueName);
    if (!next) return Frames(1);
    TapNode(next, kTutorialContinueName);
  } else if (auto finger = shown(kTutorialFingerName)) {
    // A press at the finger answers a tap step; the slide up from it answers a slide-up step.
    engine::Node* parent = finger->GetParent();
    const Vec2 at = parent ? parent->ConvertToWorldSpace(finger->GetPosition()) : Vec2{};
    const Vec2 s = WorldToScript(at);
    char line[120];
    std::snprintf(line, sizeof line, "press and slide up at %s (%.0f, %.0f)", kTutorialFingerName,
                  static_cast<double>(s.x), static_cast<double>(s.y));
    Say(line);
    d.QueueTouch(TouchPhase::Began, at);
    if (!Frames(1)) return false;
    for (int i = 1; i <= 4; ++i) {
      d.QueueTouch(TouchPhase::Moved, at + Vec2(0, 10.f * static_cast<float>(i)));
      if (!Frames(1)) return false;
    }
    d.QueueTouch(TouchPhase::Ended, at + Vec2(0, 40));
  } else {
    Say("tap the tutorial overlay");
    TapAt(ScriptToWorld({kDesignWidth / 2, kDesignHeight / 2}));
  }
  // The next step shows at the battle's next tick.
  return Frames(2);
}

bool Autoplay::TargetTheFort() {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return true;
  int standing = 0;
  for (const auto& o : scene->GetObjectTable(native::EGameObjectType::Tower))
    if (const native::Tower* t = o->GetTower(); t && !t->IsAnimal()) ++standing;
  for (const auto& b : scene->GetObjectTable(native::EGameObjectType::Building)) {
    if (b->GetTypeName() != "Fort") continue;
    // Towers guard the road first; once four stand the fort becomes their common target.
    if (standing < 4) return false;
    if (scene->GetSelectTargetId() == b->GetObjectId()) return true;
    Say("battle: the fort is made the towers' target");
    TapAt(scene->GetTmxLayer()->ConvertToWorldSpace(b->GetPosition()));
    Frames(2);
    scene = GsMgr::GetGameScene().get();
    if (scene && scene->GetSelectTargetId() != b->GetObjectId()) Say("  the fort was not selected");
    return true;
  }
  return true;
}

void Autoplay::TargetANet() {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return;
  auto isNet = [](const std::string& name) { return name == "Net" || name == "Net2"; };
  if (GameObject* chosen = ObjMgr::GetInstance().GetObject(scene->GetSelectTargetId()).get())
    if (isNet(chosen->GetTypeName())) return;
  for (const auto& b : scene->GetObjectTable(native::EGameObjectType::Building)) {
    if (!isNet(b->GetTypeName()) || b->GetExtraArg(0) <= 0) continue;
    Say("battle: a net is made the towers' target");
    TapAt(scene->GetTmxLayer()->ConvertToWorldSpace(b->GetPosition()));
    Frames(2);
    return;
  }
}

void Autoplay::PlayBattle(AutoplayResult& out) {
  if (!WaitUntil(30, [] { return GsMgr::GetGameScene() != nullptr; })) {
    out.where = "the battle did not start";
    return;
  }
  Say("battle: level " + std::to_string(out.target.levelId) + " goal " +
      std::to_string(out.target.goal));
  avoid_.clear();
  builds_ = upgrades_ = 0;
  bool shotBattle = false;
  int lastRound = -1;
  double lastSpend = -100;
  int spendFailures = 0;
  bool fortTried = false;
  // A level that teaches the first build keeps its money for the guide until that lesson is over,
  // as a player being shown round would.
  bool guided = false;
  if (GameScene* scene = GsMgr::GetGameScene().get(); scene && scene->GetStar() == 1)
    if (auto data = scene->GetLevelData())
      for (int i = 0, n = data->GetArrayCount("Tutorial"); i < n; ++i)
        guided = guided || data->GetStringFromArray("Tutorial", i) == "Build";
  if (guided) Say("battle: the money waits for the first build's lesson");
  // Battle time stands still while the battle is paused: the frames are capped as well.
  const int frameCap = Seconds(battleLimit_ * 2);
  for (int frame = 0; out.battleSeconds <= battleLimit_ && frame < frameCap; ++frame) {
    if (AnswerTutorial()) continue;
    // The screens are searched by name, a walk of the whole tree: every tenth frame is enough.
    const bool look = frame % 10 == 0;
    if (look && (Visible("Win") || Visible("Lose"))) {
      out.result = Visible("Win") ? "win" : "lose";
      break;
    }
    if (look && !SkipScreenTutorial()) {
      out.where = "the run was stopped";
      return;
    }
    if (look) {
      // The intro: story lines, then the introduction card.
      if (auto story = Visible("Panel_Touch")) {
        TapNode(story, "Panel_Touch");
        continue;
      }
      if (auto know = Visible("Button_Know")) {
        TapNode(know, "Button_Know");
        continue;
      }
      // The replay offer after a lost wave or a failed goal: a plain player declines it.
      if (engine::NodePtr tip = GsMgr_GetTipUI();
          tip && tip->IsVisibleInTree() && ui::SeekNodeByName(tip, "Button_Replay")) {
        if (auto close = ui::SeekNodeByName(tip, "Button_Close");
            close && close->IsVisibleInTree()) {
          Say("battle: the replay offer is declined");
          TapNode(close, "Button_Close");
          continue;
        }
      }
    }
    if (GameScene* scene = GsMgr::GetGameScene().get()) {
      if (auto* creater = scene->GetMonsterCreater()) {
        out.waves = creater->GetTotalRoundCount();
        out.wave = creater->GetLoopCount() * creater->GetTotalRoundCount() + creater->GetCurRound();
        out.battleSeconds = scene->GetRunningTime();
        out.life = scene->GetLife();
        const bool running = scene->IsBattleRunning() && !scene->IsCountDown() &&
                             scene->GetResult() == 0 && !scene->IsPause() &&
                             g_CurTutorial == nullptr;
        // The lesson is over, or it did not come in the first wave.
        if (guided && (Record::GetInstance().TutorialHasFinished("Build", false) ||
                       creater->GetCurRound() >= 2))
          guided = false;
        if (running && !guided &&
            (creater->GetCurRound() != lastRound || scene->GetRunningTime() - lastSpend >= 5)) {
          lastRound = creater->GetCurRound();
          lastSpend = scene->GetRunningTime();
          // Spend until nothing more is worth buying (a few tries at most per turn).
          for (int i = 0; i < 12 && GsMgr::GetGameScene(); ++i)
            if (!SpendThroughMenus()) {
              ++spendFailures;
              break;
            }
        }
        if (running && !fortTried) fortTried = TargetTheFort();
        if (running && frame % 30 == 0) TargetANet();
        if (!shotBattle && running && scene->GetRunningTime() > 20) {
          Shot("4-battle.png");
          shotBattle = true;
        }
      }
    }
    if (!Frames(1)) {
      out.where = "the run was stopped";
      return;
    }
  }
  out.builds = builds_;
  out.upgrades = upgrades_;
  if (out.result == "stuck") {
    out.where =
        "the battle did not end within " + std::to_string(static_cast<int>(battleLimit_)) + " s";
    return;
  }
  Frames(Seconds(1.5));
  Shot("5-result.png");
}

void Autoplay::OpenOnRecord(const AutoplayTarget& target) {
  const ChapterRow* chapter = ChapterConfig_FindChapterOfLevel(target.levelId);
  if (!chapter || g_OpenAllLevels) return;
  const int position = chapter->PositionOf(target.levelId);
  Record& record = Record::GetInstance();
  const bool open = ChooseLevelUI_GetChapterOpenState(*chapter) == EChapterOpenState::Open &&
                    position <= std::max(1, record.GetPassLevelCount(chapter->Id));
  if (open) return;
  Say("set-up: level " + std::to_string(target.levelId) +
      " is not open on this record; every level is opened");
  g_OpenAllLevels = true;
  if (Visible("ChapterRow")) {
    // The level choice on screen was built without the switch: build it anew.
    Say("set-up: the level choice is built again");
    GsMgr_RunScene(ChooseLevelUI::Create());
    Frames(2);
  }
}

AutoplayResult Autoplay::Play(const AutoplayTarget& target) {
  AutoplayResult out;
  out.target = target;
  // Before the level choice is built, so that it shows the level.
  OpenOnRecord(target);
  if (!OpenTitle()) {
    out.where = "no title screen or level choice";
    return out;
  }
  if (!OpenLevel(target, out)) return out;
  if (!StartFromPreview(target)) {
    out.where = "preview";
    return out;
  }
  PlayBattle(out);
  if (out.result == "win" || out.result == "lose") {
    out.bestGoal = Record::GetInstance().GetLevelStar(out.chapter, target.levelId);
    Say("record: level " + std::to_string(target.levelId) + " best goal " +
        std::to_string(out.bestGoal));
  }
  char line[200];
  std::snprintf(line, sizeof line, "result: %s%s%s, wave %d of %d, %.0f s, %d builds, %d upgrades",
                out.result.c_str(), out.where.empty() ? "" : " at ", out.where.c_str(), out.wave,
                out.waves, out.battleSeconds, out.builds, out.upgrades);
  Say(line);
  return out;
}

bool Autoplay::BackToLevelChoice() {
  if (GsMgr::GetGameScene() && !Visible("Win") && !Visible("Lose")) {
    // A battle that did not end: leave it the way the in-game menu's home button does.
    if (!LeaveBattle()) {
      Say("set-up: the unfinished battle is shut down for the level choice");
      native::GsMgr::Shutdown();
      GsMgr_RunScene(ChooseLevelUI::Create());
    }
    return WaitUntil(20, [&] { return Visible("ChapterRow") != nullptr; });
  }
  if (!Visible("Win") && !Visible("Lose") && Visible("ChapterRow")) return true;
  // Reward cards first: each asks for its claim.
  for (int i = 0; i < 6; ++i) {
    auto claim = Visible("RewardCards/Button_Claim");
    if (!claim) claim = Visible("Button_Claim");
    if (!claim) break;
    TapNode(claim, "Button_Claim");
    Frames(Seconds(0.8));
  }
  for (const char* way : {"Button_Chooes", "Button_Home"})
    if (auto b = Visible(way)) {
      TapNode(b, way);
      return WaitUntil(20, [&] { return Visible("ChapterRow") != nullptr; });
    }
  return false;
}

int RunAutoplay(Frontend& frontend, const AutoplayTarget& target,
                const std::string& screenshotDir) {
  // With a folder the transcript goes there beside the screenshots; else to the standard output.
  std::ofstream file;
  if (!screenshotDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(screenshotDir, ec);
    file.open(std::filesystem::path(screenshotDir) / "transcript.txt");
    if (!file) engine::Log("autoplay: cannot write the transcript in '%s'", screenshotDir.c_str());
  }
  Autoplay autoplay(frontend, screenshotDir, file.is_open() ? &file : &std::cout);
  const AutoplayResult r = autoplay.Play(target);
  return r.result == "win" ? 0 : 1;
}

int RunAutoplayAll(Frontend& frontend, int goal) {
  std::vector<AutoplayTarget> targets;
  for (const ChapterRow& chapter : g_Chapters)
    for (const LevelRow& level : chapter.Levels) targets.push_back({level.Id, goal});
  Autoplay autoplay(frontend, "", nullptr);
  std::vector<AutoplayResult> results;
  bool all = true;
  std::printf("level  id    goal result  waves   time\n");
  for (const AutoplayTarget& t : targets) {
    AutoplayResult r = autoplay.Play(t);
    std::printf("%d-%d  %5d  %d    %-6s  %2d/%-2d  %5.0f s%s%s\n", r.chapter, r.position, t.levelId,
                t.goal, r.result.c_str(), r.wave, r.waves, r.battleSeconds,
                r.where.empty() ? "" : "  ", r.where.c_str());
    std::fflush(stdout);
    all = all && r.result == "win";
    if (!autoplay.BackToLevelChoice()) {
      std::printf("stopped: the level choice could not be reached again\n");
      return 1;
    }
    results.push_back(std::move(r));
  }
  return all ? 0 : 1;
}

}  // namespace automation
