/*
 * Plays levels from the title screen to the result screen by queueing touches and stepping the
 * front end frame by frame. Play runs its stages in order, each needing the screen the one before
 * it left: title, level choice, preview, battle. In the battle loop the strategy names a move,
 * Carry turns it into touches, and the scene is fetched again because the stepped frames can end
 * the battle. PlayUpTo chains such plays through the lower goals, and the two run functions turn
 * the results into exit codes.
 */
#include "automation/Autoplay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include "ButtonExten.h"
#include "ChapterConfig.h"
#include "ChooseLevelUI.h"
#include "Enum.h"
#include "GameInterface.h"
#include "GsMgr.h"
#include "Quest.h"
#include "Record.h"
#include "Tower.h"
#include "Tutorial.h"
#include "Ui/LevelSceneUI.h"
#include "automation/Strategy.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "native/GameScene.h"
#include "native/GsMgr.h"
#include "native/MonsterCreater.h"
#include "native/TileMap.h"
#include "ui/Widget.h"

namespace automation {

using engine::Director;
using engine::Vec2;
using TouchPhase = engine::Director::TouchPhase;

namespace {

constexpr int kFramesPerSecond = 60;

// Rounds to the nearest whole frame for times of zero or more: 0.5 s is 30 frames, 0.6 s is 36.
int Seconds(double s) { return static_cast<int>(s * kFramesPerSecond + 0.5); }

// True when a script point lies well inside the screen, clear of the buttons along its edges.
bool InDesign(Vec2 p) {
  return p.x >= 150 && p.x <= kDesignWidth - 150 && p.y >= 100 && p.y <= kDesignHeight - 100;
}

// A point of a menu button that a finger can touch, clear of the HUD above the menu: its centre,
// else a point further down it.
std::optional<Vec2> ButtonPoint(const engine::Node& button) {
  const Vec2 c = ui::WorldCentre(button);
  const float h = button.GetContentSize().height * std::abs(button.GetScaleY());
  // The offsets are fractions of the button's scaled height, and negative goes down. A button 100
  // high is tried at its centre, then 20 and 35 below it, still short of its lower edge at 50.
  for (float dy : {0.f, -0.2f, -0.35f})
    if (FingerFree(c + Vec2(0, dy * h))) return c + Vec2(0, dy * h);
  return std::nullopt;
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
    // The menu itself is passed over even when its tag has the same number, since scene tags and
    // menu tags are separate sets.
    if (n->GetTag() == nodeTag && n != menu) return n;
    for (const auto& c : n->GetChildren()) todo.push_back(c);
  }
  return nullptr;
}

}  // namespace

// The part before the first colon is the level, the part after it the goal. "12:2" gives level 12
// at goal 2 and "all" gives level 0 at goal 1, while "0", "12:" and "12:4" give nothing.
std::optional<AutoplayTarget> ParseAutoplayTarget(std::string_view text) {
  AutoplayTarget t;
  const size_t colon = text.find(':');
  auto number = [](std::string_view s, int& out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The number must use up the whole text, so "12x" fails, and so does the "2:3" left over from
    // "12:2:3".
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

// The front end is held by reference and the transcript by plain pointer, so both must outlive
// this object.
Autoplay::Autoplay(Frontend& frontend, std::string screenshotDir, std::ostream* transcript)
    : frontend_(frontend),
      screenshotDir_(std::move(screenshotDir)),
      transcript_(transcript),
      tutorials_(frontend) {}

void Autoplay::Say(const std::string& line) {
  engine::Log("autoplay: %s", line.c_str());
  // Flushed line by line, so the transcript is complete up to the last step even if the run is cut
  // short.
  if (transcript_) *transcript_ << line << "\n" << std::flush;
}

// Steps up to `count` frames. The end of the game is checked before each one, so false can come
// after part of them has run.
bool Autoplay::Frames(int count) {
  for (int i = 0; i < count; ++i) {
    if (Director::GetInstance().IsEnding() || !frontend_.StepFrame()) return false;
  }
  return true;
}

// Tests the condition before the first frame and again after each one, so a condition that already
// holds costs no frame. False means either that the time ran out or that the run stopped; callers
// cannot tell the two apart.
bool Autoplay::WaitUntil(double seconds, const std::function<bool()>& done) {
  const int frames = Seconds(seconds);
  for (int i = 0; i <= frames; ++i) {
    if (done()) return true;
    if (!Frames(1)) return false;
  }
  return done();
}

// A node that exists but is hidden gives null as well, so callers need only one test for "the
// player can see it".
engine::NodePtr Autoplay::Visible(std::string_view path) const {
  engine::NodePtr n = FindInRunningScene(path);
  return n && n->IsVisibleInTree() ? n : nullptr;
}

// Press and release are queued one frame apart, so a tap takes two frames. If the run stops after
// the first, the release is never queued.
bool Autoplay::TapAt(Vec2 world) {
  Director& d = Director::GetInstance();
  d.QueueTouch(TouchPhase::Began, world);
  if (!Frames(1)) return false;
  d.QueueTouch(TouchPhase::Ended, world);
  return Frames(1);
}

// A null node gives false without a transcript line, which lets callers pass the result of Visible
// straight in. The touch uses world coordinates, while the transcript shows the same point in
// script coordinates.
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
  // One point is enough for the next start, so nothing is added while the record holds at least
  // that or does not use stamina up.
  if (record.IsNoDelTili() || record.GetTili() >= 1) return;
  Say("set-up: stamina topped up to " + std::to_string(g_MaxTili));
  record.AddTili(g_MaxTili, 0);
}

namespace {
// True while a node of the subtree runs an action.
bool AnyActionRunsUnder(const engine::Node& node) {
  if (node.GetNumberOfRunningActions() > 0) return true;
  for (const auto& child : node.GetChildren())
    if (AnyActionRunsUnder(*child)) return true;
  return false;
}
}  // namespace

bool Autoplay::OpenTitle() {
  // Either the title screen or the level choice is up once start-up has shown its first screen.
  if (!WaitUntil(20, [&] { return Visible("Button_Login") || Visible("ChapterRow"); }))
    return false;
  if (auto login = Visible("Button_Login")) {
    // The title's buttons pop in one after another: the picture waits for the last to settle.
    engine::Node* title = login.get();
    while (title->GetParent() && title->GetParent()->GetParent()) title = title->GetParent();
    // The result is ignored on purpose: an action that never ends costs three seconds and does not
    // fail the step.
    WaitUntil(3, [&] { return !AnyActionRunsUnder(*title); });
    Shot("1-title.png");
    if (!TapNode(login, "Button_Login")) return false;
  }
  if (!WaitUntil(20, [&] { return Visible("ChapterRow") != nullptr; })) return false;
  if (!SkipScreenTutorial()) return false;
  // The entry popups of the level choice (the 7-day award, a pack offer): closed once their
  // entrance has ended.
  for (int i = 0; i < 3; ++i) {
    // At most three popups are closed, each after 36 frames. The first pass that finds no visible
    // close button ends the loop.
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
    // The lambda keeps the label it finds in `skip` for the tap below. A label that does not show
    // in time only ends the attempts; it does not fail the step.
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
  // Filled in before any tap, so a result that gets stuck later still tells where the level lies.
  out.chapter = chapter->Id;
  out.position = chapter->PositionOf(target.levelId);
  const std::string levelName = "Level" + std::to_string(out.position);
  auto mapShowsLevel = [&] {
    // Level buttons are named by position, so position 3 is "Level3" whatever the chapter. The
    // chapter must match too, or a button on another chapter's map could be taken for the target.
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
    // The shift that would bring the button to the middle, at most 700 per drag. A button 900 to
    // the right gives -900, cut to -700; the next try measures again and drags the rest if it is
    // still too near the edge.
    const float dx = std::clamp(kDesignWidth / 2 - at.x, -700.f, 700.f);
    Director& d = Director::GetInstance();
    const Vec2 from = ScriptToWorld({kDesignWidth / 2, kDesignHeight / 2});
    d.QueueTouch(TouchPhase::Began, from);
    Frames(1);
    // The drag is spread over 20 frames, at most 35 units each. The last move already lies at the
    // end point, so the release adds no jump.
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
  // The button is looked up anew on each try. If it is not visible, TapNode returns false and the
  // try only waits its second.
  for (int tries = 0; tries < 4; ++tries) {
    if (TapNode(Visible("ChapterMap/" + levelName), levelName) && WaitUntil(3, previewShows))
      return true;
    Frames(Seconds(1));
  }
  out.where = "level choice: " + levelName + " opened no preview";
  return false;
}

// Needs the preview on screen. The reason for a failure goes to the transcript, since the caller
// records only that the preview was the place.
bool Autoplay::StartFromPreview(const AutoplayTarget& target) {
  Frames(Seconds(0.5));
  // The preview preselects the highest goal it offers: pick the target's unless it is the one.
  if (!g_Progress.Star || *g_Progress.Star != target.goal) {
    const std::string tab = "Button_Task" + std::to_string(target.goal);
    auto node = Visible(tab);
    if (!node) {
      Say("preview: goal " + std::to_string(target.goal) + " is not offered");
      return false;
    }
    TapNode(node, tab);
    Frames(Seconds(0.3));
    // The tap may leave the choice as it was, so it is read back. Without this the battle could
    // run at one goal and be reported under another.
    if (!g_Progress.Star || *g_Progress.Star != target.goal) {
      Say("preview: goal " + std::to_string(target.goal) + " cannot be chosen yet");
      return false;
    }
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
  // farthest from the menu that a finger reaches, away from the screen's sides.
  auto scene = native::GsMgr::GetGameScene();
  if (!scene) return;
  const engine::Size size = scene->GetMapSize();
  std::optional<Vec2> far;
  for (int y = 0; y < static_cast<int>(size.height); ++y)
    for (int x = 0; x < static_cast<int>(size.width); ++x) {
      const Vec2 p = scene->GetPointByTilePos({x, y});
      const Vec2 s = WorldToScript(scene->GetTmxLayer()->ConvertToWorldSpace(p));
      if (s.x < 120 || s.x > kDesignWidth - 120 || !Touchable(*scene, p)) continue;
      // Both points are map points, so the distance is measured on the map, while the side margins
      // above are checked in script coordinates. On a tie the first tile found stays.
      if (!far || p.Distance(menuAt) > far->Distance(menuAt)) far = p;
    }
  if (!far) return;
  TapAt(scene->GetTmxLayer()->ConvertToWorldSpace(*far));
  Frames(kMenuSettleFrames);
}

// Turns one move into touches and then lets a fixed number of frames pass. It does not report
// whether the move worked; PlayBattle fetches the scene afterwards and hands it to the strategy
// for that.
void Autoplay::Carry(const Move& m) {
  auto scene = native::GsMgr::GetGameScene();
  if (!scene) return;
  auto world = [&](Vec2 mapPoint) { return scene->GetTmxLayer()->ConvertToWorldSpace(mapPoint); };
  switch (m.kind) {
    case Move::Kind::Build: {
      TapAt(world(m.at));
      Frames(kMenuSettleFrames);
      std::shared_ptr<ButtonExten> pick;
      if (auto buttons = BattleMenuButtons(EMenuTag::CretTower))
        for (const auto& child : buttons->GetChildren())
          if (auto b = std::dynamic_pointer_cast<ButtonExten>(child))
            if (auto* rec = std::any_cast<MenuButtonRecord>(&b->GetProp());
                rec && rec->TowerType == m.type && !rec->Gray)
              pick = b;
      const std::optional<Vec2> at = pick ? ButtonPoint(*pick) : std::nullopt;
      if (!at) {
        Say(pick ? "  the build button lies under the HUD" : "  no build button for it there");
        // The menu must not stay open, or the next move's touch on the map would only close it.
        // The scene is checked again because the frames since the tap may have ended the battle.
        if (native::GsMgr::GetGameScene() && BattleMenuButtons(EMenuTag::CretTower))
          CloseMenu(m.at);
        return;
      }
      TapAt(*at);
      Frames(kMenuGoneFrames);
      return;
    }
    case Move::Kind::Upgrade: {
      // The quick upgrade: a finger slid up from the tower.
      Director& d = Director::GetInstance();
      // Both points are in world coordinates; the slide goes straight up by kSlideUp.
      const Vec2 from = world(m.at), to = from + Vec2(0, kSlideUp);
      d.QueueTouch(TouchPhase::Began, from);
      if (!Frames(1)) return;
      d.QueueTouch(TouchPhase::Moved, to);
      if (!Frames(1)) return;
      d.QueueTouch(TouchPhase::Ended, to);
      // Two frames of the slide have been stepped already, hence the 2. The rest is the pause that
      // also follows a plain tap.
      Frames(kSlideFrames - 2 + kTapFrames - kTouchFrames);
      return;
    }
    case Move::Kind::UseSkill: {
      auto panel = Visible("Image_Down/Panel_Skill");
      auto button = panel ? panel->GetChildByTag(LevelSceneUI::kSkillButtonTag) : nullptr;
      if (!button || !button->IsVisibleInTree()) {
        Say("  no skill button");
        return;
      }
      TapAt(ui::WorldCentre(*button));
      // kTouchFrames is taken off for the frames the touch itself has used.
      Frames(kTapFrames - kTouchFrames);
      return;
    }
    case Move::Kind::BreakShield:
    case Move::Kind::TakePickup:
    case Move::Kind::Target:
      // These three kinds differ only in why the strategy picked the point; the touch is the same.
      TapAt(world(m.at));
      Frames(kTapFrames - kTouchFrames);
      return;
  }
}

bool Autoplay::LeaveBattle() { return false; }

// Plays from the battle's start to its result screen and fills `out` on the way. On the early
// returns the result stays "stuck" and `where` tells why.
void Autoplay::PlayBattle(AutoplayResult& out) {
  if (!WaitUntil(30, [] { return native::GsMgr::GetGameScene() != nullptr; })) {
    out.where = "the battle did not start";
    return;
  }
  Say("battle: level " + std::to_string(out.target.levelId) + " goal " +
      std::to_string(out.target.goal));
  if (auto scene = native::GsMgr::GetGameScene()) strategy_.Begin(*scene);
  bool shotBattle = false;
  // -1000 means that no life has been read yet, so the first reading is stored and not reported as
  // a loss.
  int lastLife = -1000;
  // Battle time stands still while the battle is paused: the frames are capped as well.
  const int frameCap = Seconds(battleLimit_ * 2);
  const std::function<void(const std::string&)> say = [this](const std::string& line) {
    Say(line);
  };
  // With the default limit of 1800 s the cap is 1800 * 2 * 60 = 216000 passes. A pass that taps or
  // carries out moves steps several frames, so passes are not the same as frames.
  for (int frame = 0; out.battleSeconds <= battleLimit_ && frame < frameCap; ++frame) {
    // A pass in which a tutorial was answered ends here, so the strategy makes no move of its own
    // in it.
    if (tutorials_.Answer(say)) continue;
    // The screens are searched by name, a walk of the whole tree: every tenth frame is enough,
    // and only while the battle does not run freely (the intro, a popup's pause, the result).
    const auto now = native::GsMgr::GetGameScene();
    const bool look = frame % 10 == 0 && (!now || !now->IsBattleRunning() || now->IsCountDown() ||
                                          now->IsPause() || now->GetResult() != 0);
    // Leaving by break reaches the code below the loop, which stores the move counts and takes the
    // result picture; the returns inside the loop skip both.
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
        // TapNode steps frames itself, so `continue` may pass over the single frame at the end of
        // the loop.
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
        // While the close button is not visible yet, the offer is left for a later look.
        if (auto close = ui::SeekNodeByName(tip, "Button_Close");
            close && close->IsVisibleInTree()) {
          Say("battle: the replay offer is declined");
          TapNode(close, "Button_Close");
          continue;
        }
      }
    }
    // Only the look above steps frames (a skipped tutorial): else the scene is the one read.
    std::shared_ptr<native::GameScene> scene = look ? native::GsMgr::GetGameScene() : now;
    if (scene) {
      if (auto* creater = scene->GetMonsterCreater()) {
        out.waves = creater->GetTotalRoundCount();
        // Counts on across repeats of the wave list: after one full loop of 10 waves, wave 3 is
        // reported as 13. The wave can therefore be higher than `waves`.
        out.wave = creater->GetLoopCount() * creater->GetTotalRoundCount() + creater->GetCurRound();
        // Refreshed on every pass that reaches this point, so the result keeps the last values
        // read even after the scene is gone.
        out.battleSeconds = scene->GetRunningTime();
        out.life = scene->GetLife();
        if (scene->IsBattleRunning() && !scene->IsCountDown()) {
          // Life is compared only while the battle runs, past the countdown, and only once an
          // earlier reading exists.
          if (lastLife > -1000 && out.life < lastLife) {
            char line[80];
            std::snprintf(line, sizeof line, "battle %.0f s: a monster reached the home, life %d",
                          scene->GetRunningTime(), out.life);
            Say(line);
          }
          lastLife = out.life;
        }
        // The scene is read again after each move's frames.
        for (int i = 0; i < 40 && scene; ++i) {
          const std::optional<Move> m = strategy_.Next(*scene);
          if (!m) break;
          char line[300];
          std::snprintf(line, sizeof line, "battle %.0f s: %s", scene->GetRunningTime(),
                        m->why.c_str());
          Say(line);
          Carry(*m);
          scene = native::GsMgr::GetGameScene();
          if (!scene) break;
          if (std::string n = strategy_.After(*scene, *m); !n.empty()) Say(n);
        }
        if (strategy_.HasNote()) Say(strategy_.TakeNote());
        // Taken once, after 20 s of battle. The scene is tested again because the moves above may
        // have left it null.
        if (!shotBattle && scene && scene->IsBattleRunning() && scene->GetRunningTime() > 20) {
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
  out.counts = strategy_.Counts();
  // The result starts as "stuck" and only the result screen changes it, so here it means that the
  // loop ran into one of its limits.
  if (out.result == "stuck") {
    out.where =
        "the battle did not end within " + std::to_string(static_cast<int>(battleLimit_)) + " s";
    return;
  }
  // Gives the result screen 90 more frames before its picture is taken.
  Frames(Seconds(1.5));
  Shot("5-result.png");
}

void Autoplay::OpenOnRecord(const AutoplayTarget& target) {
  const ChapterRow* chapter = ChapterConfig_FindChapterOfLevel(target.levelId);
  // An unknown level is passed over quietly here; OpenLevel reports it. Once the switch is on
  // there is nothing left to set up.
  if (!chapter || g_OpenAllLevels) return;
  const int position = chapter->PositionOf(target.levelId);
  Record& record = Record::GetInstance();
  // With a pass count of 4, positions up to 4 count as open. The lower bound of 1 keeps the first
  // level open on a record with none passed.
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

// Returns at the first stage that fails, with `where` filled in. The goal conditions and the
// result line are written only once the battle stage was reached, also when that got stuck.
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
  for (const QuestRecord& q : Quest::GetInstance().m_Data) {
    static const char* const kStates[] = {"running", "achieved", "failed", "broken"};
    const std::optional<std::string> progress = Quest::GetInstance().GetProgressText(q);
    Say("goal condition " + std::to_string(q.Type) + " \"" + Quest::GetInstance().GetDesc(q) +
        "\": " + (q.State >= 0 && q.State <= 3 ? kStates[q.State] : "?") +
        (progress ? " (" + *progress + ")" : ""));
  }
  if (out.result == "win" || out.result == "lose") {
    // Read after the battle, so it includes this win. It stays 0 when no result screen was
    // reached.
    out.bestGoal = Record::GetInstance().GetLevelStar(out.chapter, target.levelId);
    Say("record: level " + std::to_string(target.levelId) + " best goal " +
        std::to_string(out.bestGoal));
  }
  const TacticCounts& c = out.counts;
  char line[400];
  std::snprintf(line, sizeof line,
                "result: %s%s%s, wave %d of %d, %.0f s, life %d, %d builds, %d upgrades, "
                "%d shields, %d pick-ups, %d skills, %d nets, %d forts, %d obstacles",
                out.result.c_str(), out.where.empty() ? "" : " at ", out.where.c_str(), out.wave,
                out.waves, out.battleSeconds, out.life, c.builds, c.upgrades, c.shields, c.pickups,
                c.skills, c.nets, c.forts, c.obstacles);
  Say(line);
  return out;
}

// Level and goal come from the game's current progress; without them the result carries level 0
// and goal 1. Chapter, position and best goal are not filled in.
AutoplayResult Autoplay::PlayRunningBattle() {
  AutoplayResult out;
  if (g_Progress.Level) out.target.levelId = g_Progress.Level->Id;
  out.target.goal = g_Progress.Star.value_or(1);
  PlayBattle(out);
  return out;
}

std::vector<AutoplayResult> Autoplay::PlayUpTo(const AutoplayTarget& target) {
  std::vector<AutoplayResult> out;
  const ChapterRow* chapter = ChapterConfig_FindChapterOfLevel(target.levelId);
  // With best goal 0 and target 3, goals 1, 2 and 3 are played. With best 3 and target 2, min(4,
  // 2) gives goal 2 alone. An unknown level gets one play, which then reports the missing chapter.
  const int best =
      chapter ? Record::GetInstance().GetLevelStar(chapter->Id, target.levelId) : target.goal;
  for (int goal = std::min(best + 1, target.goal); goal <= target.goal; ++goal) {
    if (goal < target.goal)
      Say("set-up: goal " + std::to_string(target.goal) + " of level " +
          std::to_string(target.levelId) + " opens once goal " + std::to_string(goal) +
          " is won; goal " + std::to_string(goal) + " is played first");
    if (!out.empty() && !BackToLevelChoice()) {
      // The battle just won is marked as stuck, so callers that read the last result see that the
      // target was not reached.
      out.back().result = "stuck";
      out.back().where = "the level choice could not be reached again";
      break;
    }
    out.push_back(Play({target.levelId, goal}));
    // The next goal opens only with a win, so going on after anything else would be pointless.
    if (out.back().result != "win") break;
  }
  return out;
}

bool Autoplay::BackToLevelChoice() {
  // A battle scene that already shows its result is not unfinished; it is left through its own
  // buttons further down.
  if (native::GsMgr::GetGameScene() && !Visible("Win") && !Visible("Lose")) {
    // A battle that did not end: leave it the way the in-game menu's home button does.
    if (!LeaveBattle()) {
      Say("set-up: the unfinished battle is shut down for the level choice");
      native::GsMgr::Shutdown();
      GsMgr_RunScene(ChooseLevelUI::Create());
    }
    return WaitUntil(20, [&] { return Visible("ChapterRow") != nullptr; });
  }
  // Without a result screen the level choice may already be up, for example when Play stopped
  // before a battle.
  if (!Visible("Win") && !Visible("Lose") && Visible("ChapterRow")) return true;
  // Reward cards first: each asks for its claim.
  for (int i = 0; i < 6; ++i) {
    // Buttons inside the reward cards come first, then any other claim button. Six rounds at most
    // keep a card that will not go away from holding the run.
    auto claim = Visible("RewardCards/Button_Claim");
    if (!claim) claim = Visible("Button_Claim");
    if (!claim) break;
    TapNode(claim, "Button_Claim");
    Frames(Seconds(0.8));
  }
  // The first of the two buttons that shows is used, and the wait after it decides the outcome.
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
    // With an error code a failure does not throw; it shows when the file below cannot be opened,
    // and the transcript then goes to the standard output.
    std::error_code ec;
    std::filesystem::create_directories(screenshotDir, ec);
    file.open(std::filesystem::path(screenshotDir) / "transcript.txt");
    if (!file) engine::Log("autoplay: cannot write the transcript in '%s'", screenshotDir.c_str());
  }
  Autoplay autoplay(frontend, screenshotDir, file.is_open() ? &file : &std::cout);
  const std::vector<AutoplayResult> r = autoplay.PlayUpTo(target);
  // Success needs the last battle to be the target's goal and to be won. A run that ended on a
  // lower goal gives 1.
  return !r.empty() && r.back().target.goal == target.goal && r.back().result == "win" ? 0 : 1;
}

// The columns are laid out for the heading that RunAutoplayAll prints, so the two must change
// together. `where` is added only when it is set.
std::string AutoplayTableRow(const AutoplayResult& r) {
  char line[200];
  std::snprintf(line, sizeof line, "%d-%d  %5d  %d     %-6s %2d/%-2d  %5.0f s   %d%s%s", r.chapter,
                r.position, r.target.levelId, r.target.goal, r.result.c_str(), r.wave, r.waves,
                r.battleSeconds, r.life, r.where.empty() ? "" : "  ", r.where.c_str());
  return line;
}

int RunAutoplayAll(Frontend& frontend, int goal) {
  std::vector<AutoplayTarget> targets;
  for (const ChapterRow& chapter : g_Chapters)
    for (const LevelRow& level : chapter.Levels) targets.push_back({level.Id, goal});
  // One player serves all levels, without screenshots or transcript. Its lines still go to the
  // game log, and the standard output stays free for the table.
  Autoplay autoplay(frontend, "", nullptr);
  bool all = true;
  int battles = 0, wins = 0, targetWins = 0;
  std::map<int, std::pair<int, int>> lifeByChapter;  // chapter -> (life left summed, levels)
  std::printf("level  id    goal  result  waves   time    life\n");
  for (const AutoplayTarget& t : targets) {
    const std::vector<AutoplayResult> played = autoplay.PlayUpTo(t);
    for (const AutoplayResult& r : played) {
      std::printf("%s\n", AutoplayTableRow(r).c_str());
      ++battles;
      wins += r.result == "win";
      // Lower goals count as well: one battle not won at any goal makes the exit code 1.
      all = all && r.result == "win";
    }
    // Shows each level's rows at once during a long run, even when the output goes to a file or
    // pipe.
    std::fflush(stdout);
    // Only levels that reached the asked goal enter the average, and one not won there adds 0
    // life. A win with 10 life and a loss in the same chapter give 10 / 2 = 5.0.
    if (!played.empty() && played.back().target.goal == goal) {
      const AutoplayResult& r = played.back();
      targetWins += r.result == "win";
      auto& [life, levels] = lifeByChapter[r.chapter];
      life += r.result == "win" ? r.life : 0;
      ++levels;
    } else {
      all = false;
    }
    // The next level starts from the level choice, so without it the run ends here, before the
    // summary.
    if (!autoplay.BackToLevelChoice()) {
      std::printf("stopped: the level choice could not be reached again\n");
      return 1;
    }
  }
  std::printf("won %d of %zu levels at goal %d (%d of %d battles)\n", targetWins, targets.size(),
              goal, wins, battles);
  std::printf("home life left at goal %d, by chapter:", goal);
  // The map is sorted by chapter number, so the averages come in chapter order.
  for (const auto& [chapter, sum] : lifeByChapter)
    std::printf(" %.1f", sum.second ? static_cast<double>(sum.first) / sum.second : 0.0);
  std::printf("\n");
  return all ? 0 : 1;
}

}  // namespace automation
