// Running automation scripts: each command as input through the director, checks of the running
// scene, and the files it writes.
#include "automation/ScriptRunner.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "ChapterConfig.h"
#include "Enum.h"
#include "Main.h"
#include "Record.h"
#include "Util.h"
#include "automation/Autoplay.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "ui/Widget.h"
#if PW_AUTOMATION_HAS_RENDER
#include "render/Offscreen.h"
#endif

namespace automation {

using engine::Director;
using engine::Log;
using engine::Vec2;
using TouchPhase = engine::Director::TouchPhase;

bool WriteTreeDump(const std::string& path) {
  const engine::ScenePtr scene = Director::GetInstance().GetRunningScene();
  const nlohmann::ordered_json tree =
      scene ? Util::DumpNodeTree(scene.get()) : nlohmann::ordered_json();
  // Non-ASCII text is written as it is, and bytes that are not valid UTF-8 are replaced; with the
  // library's default handler they would throw and lose the dump.
  const std::string text =
      tree.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  return engine::FileUtils::GetInstance().WriteFile(path, text);
}

// Never asks for a stop, so Frames cannot fail on this frontend.
bool HeadlessFrontend::StepFrame() {
  Director::GetInstance().Step(kFrameStep);
  return true;
}

bool HeadlessFrontend::Screenshot(const std::string& path) {
#if PW_AUTOMATION_HAS_RENDER
  const engine::ScenePtr scene = Director::GetInstance().GetRunningScene();
  return render::RenderToPng(scene.get(), path);
#else
  Log("automation: this build has no renderer; no screenshot '%s'", path.c_str());
  return false;
#endif
}

// With the output folder "out", "shots/a.png" becomes "out/shots/a.png"; an absolute path is left
// alone.
std::string ScriptRunner::ResolveOutputPath(const std::string& file) const {
  const std::filesystem::path f(file);
  if (outputDir_.empty() || f.is_absolute()) return file;
  return (std::filesystem::path(outputDir_) / f).string();
}

int ScriptRunner::RunHeadless() {
  HeadlessFrontend frontend;
  return Run(frontend);
}

// Takes the commands in order and stops at the first that fails. A runner can be run again, as the
// commands stay loaded.
int ScriptRunner::Run(Frontend& frontend) {
  if (!loaded_) {
    if (error_.empty()) Fail(0, "no script is loaded");  // else the load's message stands
    return 1;
  }
  // Errors and overlap allowances of an earlier run are dropped, so each run starts with no pairs
  // allowed.
  error_.clear();
  errorLine_ = 0;
  allowed_.clear();
  Log("script %s: %zu commands", name_.c_str(), commands_.size());
  Director& director = Director::GetInstance();
  for (const Command& c : commands_) {
    // Tested before each command, not after it, so a game that ends during the last command still
    // counts as success, and a following `quit` is accepted.
    if (director.IsEnding() && c.kind != Command::Kind::Quit) {
      Fail(c.line, c.source + ": the game has ended");
      return 1;
    }
    // Kept apart from Execute's result: false from Execute means failure, while `quit` ends the
    // loop early and still returns 0.
    bool quit = false;
    if (!Execute(c, frontend, quit)) return 1;
    if (quit) break;
  }
  Log("script %s: done after %llu frames", name_.c_str(),
      static_cast<unsigned long long>(director.GetFrameCount()));
  return 0;
}

// Each pass is one frame of the frontend. A count of 0 steps nothing and succeeds. When the
// frontend refuses a frame, the command that was running is the one reported.
bool ScriptRunner::Frames(int count, Frontend& frontend, const Command& c) {
  for (int i = 0; i < count; ++i)
    if (!frontend.StepFrame()) return Fail(c.line, c.source + ": the run was stopped");
  return true;
}

// Queues one phase and then steps one frame, so two phases never share a frame. The scene has
// therefore had a frame to react to a press before the next phase is queued.
bool ScriptRunner::Touch(TouchPhase phase, Vec2 scriptPoint, Frontend& frontend, const Command& c) {
  Director::GetInstance().QueueTouch(phase, ScriptToWorld(scriptPoint));
  return Frames(1, frontend, c);
}

// Fills `path` and makes its folder, as WriteTreeDump and Frontend::Screenshot both expect the
// folder to exist.
bool ScriptRunner::PrepareOutput(const Command& c, std::string& path) {
  path = ResolveOutputPath(c.argument);
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare file name has no parent folder, and there is nothing to create for it.
  if (!folder.empty()) {
    std::error_code ec;
    // The overload with an error code reports through `ec` and does not throw on a file system
    // error; a folder that already exists is no error.
    std::filesystem::create_directories(folder, ec);
    if (ec)
      return Fail(c.line,
                  c.source + ": cannot make the folder '" + folder.string() + "': " + ec.message());
  }
  return true;
}

// Every case returns by itself. Commands that take game time do so through Frames, directly or by
// way of Touch, except `play`, which hands the frontend to Autoplay; the others finish without
// stepping a frame.
bool ScriptRunner::Execute(const Command& c, Frontend& frontend, bool& quit) {
  using Kind = Command::Kind;
  Director& director = Director::GetInstance();
  switch (c.kind) {
    case Kind::Wait:
      return Frames(FramesFor(c.seconds), frontend, c);

    case Kind::Tap: {
      const engine::NodePtr node = FindInRunningScene(c.argument);
      if (!node) return Fail(c.line, c.source + ": not found");
      if (!node->IsVisibleInTree()) return Fail(c.line, c.source + ": not visible");
      // Turned into script coordinates because the log and Touch both use them; Touch turns the
      // point back. It is taken once, so the release lands where the press did even if the widget
      // moves in between.
      const Vec2 at = WorldToScript(ui::WorldCentre(*node));
      Log("script %s:%d: tap %s at (%.0f, %.0f)", name_.c_str(), c.line, c.argument.c_str(),
          static_cast<double>(at.x), static_cast<double>(at.y));
      // The && keeps the release from being queued when the run was stopped during the press.
      return Touch(TouchPhase::Began, at, frontend, c) && Touch(TouchPhase::Ended, at, frontend, c);
    }

    case Kind::TapIf: {
      // Taps the node when it is there and visible; otherwise the line does nothing.
      const engine::NodePtr node = FindInRunningScene(c.argument);
      // Absence is a success here, which suits popups that may or may not appear. No frame passes
      // in that case.
      if (!node || !node->IsVisibleInTree()) {
        Log("script %s:%d: tap-if %s: not there", name_.c_str(), c.line, c.argument.c_str());
        return true;
      }
      const Vec2 at = WorldToScript(ui::WorldCentre(*node));
      Log("script %s:%d: tap-if %s at (%.0f, %.0f)", name_.c_str(), c.line, c.argument.c_str(),
          static_cast<double>(at.x), static_cast<double>(at.y));
      return Touch(TouchPhase::Began, at, frontend, c) && Touch(TouchPhase::Ended, at, frontend, c);
    }

    case Kind::Touch:
      return Touch(TouchPhase::Began, c.from, frontend, c) &&
             Touch(TouchPhase::Ended, c.from, frontend, c);

    case Kind::Drag: {
      // At least one move, so that even a drag of 0 seconds reaches its end point before the
      // release.
      const int moves = std::max(1, FramesFor(c.seconds));
      if (!Touch(TouchPhase::Began, c.from, frontend, c)) return false;
      for (int i = 1; i <= moves; ++i) {
        // Runs from 1/moves up to 1. Dragging x from 0 to 100 in 0.05 s gives 3 moves, at about
        // 33.3, 66.7 and 100. With the press and the release the command takes moves + 2 frames.
        const float t = static_cast<float>(i) / static_cast<float>(moves);
        const Vec2 p(c.from.x + (c.to.x - c.from.x) * t, c.from.y + (c.to.y - c.from.y) * t);
        if (!Touch(TouchPhase::Moved, p, frontend, c)) return false;
      }
      return Touch(TouchPhase::Ended, c.to, frontend, c);
    }

    case Kind::Press: {
      // The finger is down for `hold` frames: the release is dispatched `hold` frames after
      // the press.
      const int hold = std::max(1, FramesFor(c.seconds));
      // The press uses up one frame itself, hence `hold - 1`. For 0.05 s `hold` is 3: one frame
      // with the press, two more of waiting, then the release in the next. A hold of 0 seconds is
      // raised to 1 and behaves like `touch`.
      return Touch(TouchPhase::Began, c.from, frontend, c) && Frames(hold - 1, frontend, c) &&
             Touch(TouchPhase::Ended, c.from, frontend, c);
    }

    case Kind::Down:
      // No release follows, so the finger stays down across the next commands until an `up`.
      return Touch(TouchPhase::Began, c.from, frontend, c);
    case Kind::Move:
      return Touch(TouchPhase::Moved, c.from, frontend, c);
    case Kind::Up:
      return Touch(TouchPhase::Ended, c.from, frontend, c);

    case Kind::Key:
      // Unlike a touch, press and release are queued together and share one frame.
      director.QueueKey(c.key, true);
      director.QueueKey(c.key, false);
      return Frames(1, frontend, c);

    case Kind::Expect: {
      const engine::NodePtr node = FindInRunningScene(c.argument);
      if (!node) return Fail(c.line, c.source + ": not found");
      // Existence and visibility are reported apart, so the message tells a wrong path from a
      // hidden widget.
      if (!node->IsVisibleInTree()) return Fail(c.line, c.source + ": not visible");
      return true;
    }

    case Kind::ExpectText:
      if (!IsTextShown(c.argument)) return Fail(c.line, c.source + ": not shown");
      return true;

    case Kind::Screenshot: {
      std::string path;
      if (!PrepareOutput(c, path)) return false;
      if (!frontend.Screenshot(path))
        return Fail(c.line, c.source + ": cannot write '" + path + "'");
      Log("script %s:%d: screenshot %s", name_.c_str(), c.line, path.c_str());
      return true;
    }

    case Kind::Dump: {
      std::string path;
      if (!PrepareOutput(c, path)) return false;
      if (!WriteTreeDump(path)) return Fail(c.line, c.source + ": cannot write '" + path + "'");
      Log("script %s:%d: node tree %s", name_.c_str(), c.line, path.c_str());
      return true;
    }

    case Kind::SetAwards: {
      Record& record = Record::GetInstance();
      // 86400 is the number of seconds in a day.
      const int64_t yesterday = engine::GetClock().UnixSeconds() - 86400;
      // The whole entry is replaced, so nothing of an earlier one remains. With N at 0 the time is
      // 0 as well, as no award has been taken.
      record.m_Data["m_WeekGift"] = {{"numberDay", c.number},
                                     {"getTime", c.number > 0 ? yesterday : 0}};
      record.Save();
      Log("script %s:%d: set-up: %d 7-day awards taken", name_.c_str(), c.line, c.number);
      return true;
    }

    case Kind::SetStamina: {
      Record& record = Record::GetInstance();
      const int64_t held = record.GetTili();
      // Stamina is only taken away here, never added. From 5, `set stamina 2` removes 3; a record
      // that holds less than N is left as it is and fails the check below.
      if (held > c.number) record.DelTili(held - c.number);
      if (record.GetTili() != c.number)
        return Fail(c.line, c.source + ": the record holds " + std::to_string(record.GetTili()));
      Log("script %s:%d: set-up: stamina %d", name_.c_str(), c.line, c.number);
      return true;
    }

    case Kind::SetCookies: {
      Record& record = Record::GetInstance();
      // A negative balance counts as 0 when the difference is worked out.
      const int64_t held = std::max<int64_t>(record.GetData(ESaveNumType::Diamond), 0);
      // Only the difference is booked: from 120 to 50 removes 70, from 20 to 50 adds 30, and an
      // equal balance changes nothing.
      if (held > c.number) record.DelData(ESaveNumType::Diamond, held - c.number);
      if (held < c.number)
        record.AddData(ESaveNumType::Diamond, c.number - held, EDataGetType::Free);
      // Read back from the record, so the step succeeds only if the balance really became N.
      if (record.GetData(ESaveNumType::Diamond) != c.number)
        return Fail(c.line, c.source + ": the record holds " +
                                std::to_string(record.GetData(ESaveNumType::Diamond)));
      Log("script %s:%d: set-up: cookies %lld", name_.c_str(), c.line,
          static_cast<long long>(c.number));
      return true;
    }

    case Kind::SetWon: {
      // Each level of chapters 1..N won at every goal it offers, as the result screen books a
      // win, and chapters 2..N+1 opened as the chapter preview's free unlock opens them.
      Record& record = Record::GetInstance();
      for (const ChapterRow& chapter : g_Chapters) {
        // Stopping at the first larger Id relies on the chapters being listed in rising order of
        // Id.
        if (chapter.Id > c.number) break;
        for (const LevelRow& level : chapter.Levels)
          for (int goal = 1; goal <= level.Star; ++goal)
            record.OnLevelWin(chapter.Id, level.Id, goal);
        // The chapter after the won one is opened too, so N = 2 covers chapters 1, 2 and 3. After
        // the last chapter the lookup finds nothing and is passed over. Chapters that need no
        // stars, or are open already, are left untouched.
        for (int id : {chapter.Id, chapter.Id + 1}) {
          const ChapterRow* open = g_Chapters.Get(id);
          if (open && open->NeedStarsToOpen && record.GetOpenStateOfChapter(id) <= 0)
            record.SetOpenStateOfChapter(id, 1);
        }
      }
      if (!record.Save()) return Fail(c.line, c.source + ": the record was not saved");
      Log("script %s:%d: set-up: chapters 1 to %d won at every goal", name_.c_str(), c.line,
          c.number);
      return true;
    }

    case Kind::SetEdition: {
      // The command keeps only the switch's name, so it is looked up again here, and the value is
      // written through the pointer.
      bool* on = Main_EditionSwitch(c.argument, g_Globals);
      if (!on) return Fail(c.line, c.source + ": no such edition switch");
      *on = c.number != 0;
      Log("script %s:%d: set-up: edition switch %s %s", name_.c_str(), c.line, c.argument.c_str(),
          *on ? "on" : "off");
      return true;
    }

    case Kind::Show: {
      const engine::NodePtr node = FindInRunningScene(c.argument);
      if (!node) return Fail(c.line, c.source + ": not found");
      node->SetVisible(true);
      // SetVisible affects this node alone; under a hidden ancestor it would still not be seen,
      // and that counts as a failure.
      if (!node->IsVisibleInTree()) return Fail(c.line, c.source + ": an ancestor is hidden");
      Log("script %s:%d: set-up: %s shown", name_.c_str(), c.line, c.argument.c_str());
      return true;
    }

    case Kind::Play: {
      // The player steps the same frontend as the script, so the frames of the battle go through
      // it as well.
      Autoplay player(frontend, "", nullptr);
      const AutoplayResult r = player.PlayRunningBattle();
      Log("script %s:%d: play: %s, wave %d of %d, %.0f s", name_.c_str(), c.line, r.result.c_str(),
          r.wave, r.waves, r.battleSeconds);
      // A lost battle is as good as a won one here: the command requires an ending, not a victory.
      // Any other result fails, with the place taken from `r.where`.
      if (r.result != "win" && r.result != "lose")
        return Fail(c.line, c.source + ": the battle did not end (" + r.where + ")");
      return true;
    }

    case Kind::ExpectRecord: {
      Record& record = Record::GetInstance();
      // Loading accepts only three keys, so whatever is neither stamina nor cookies is cards.
      const int64_t held = c.argument == "stamina"   ? record.GetTili()
                           : c.argument == "cookies" ? record.GetData(ESaveNumType::Diamond)
                                                     : record.GetData(ESaveNumType::RestartNumber);
      // A negative stored value counts as 0 in the comparison, while the message shows it
      // unchanged.
      if (std::max<int64_t>(held, 0) != c.number)
        return Fail(c.line, c.source + ": the record holds " + std::to_string(held));
      return true;
    }

    case Kind::AllowOverlap:
      // Takes effect for the checks that follow; a `check-screen` earlier in the script does not
      // see the pair.
      allowed_.push_back(c.pair);
      return true;

    case Kind::CheckScreen: {
      const engine::ScenePtr scene = director.GetRunningScene();
      if (!scene) return Fail(c.line, c.source + ": no running scene");
      const std::vector<std::string> faults = CheckScreen(*scene, allowed_);
      if (faults.empty()) return true;
      std::string all;
      // All faults go into one message, each on its own line, so one run shows everything that is
      // wrong with the screen.
      for (const auto& f : faults) all += "\n  " + f;
      return Fail(c.line, c.source + ": " + std::to_string(faults.size()) + " faults" + all);
    }

    case Kind::Quit:
      quit = true;
      return true;
  }
  // Reached only if `kind` holds a value outside the enum. The switch has no default label, so a
  // new kind needs its own case or it ends up here.
  return Fail(c.line, c.source + ": cannot run this command");
}

}  // namespace automation
