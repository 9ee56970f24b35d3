// The pinewold executable: runs the game's start-up under its error trap, then the main loop:
// headless for a number of fixed-step frames, or in a window with --window; with --script the
// automation script drives the loop instead and gives the exit code.
#include "Main.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "Record.h"
#include "audio/RecordingAudio.h"
#include "automation/Autoplay.h"
#include "automation/ScriptRunner.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#if PW_HAS_WINDOW
#include "Window.h"
#endif

namespace {

struct Options {
  bool headless = true;
  int frames = 300;
  // Tells an explicit --frames 300 from the default, since a windowed run passes 0 when no count
  // was given.
  bool framesGiven = false;
  std::optional<uint64_t> seed;
  std::string saveDir;
  std::string logFile;
  std::string dumpTree;
  std::string script;
  std::string screenshots;
  std::optional<automation::AutoplayTarget> autoplay;
};

void Usage() {
  std::fprintf(stderr,
               "usage: pinewold [options]\n"
               "  --headless        run without a window (the default)\n"
               "  --window          show the game in a window (mouse = finger, Escape = back)\n"
               "  --frames N        stop after N frames (default 300)\n"
               "  --seed N          fixed random seed instead of the clock's\n"
               "  --save-dir DIR    folder of record.dat and FightInfo.txt\n"
               "  --log FILE        also write the game's log lines to FILE\n"
               "  --dump-tree FILE  at exit, write the running scene's node tree as JSON\n"
               "  --script FILE     run the automation script FILE after start-up and exit with\n"
               "                    its result (headless unless --window; --frames is unused)\n"
               "  --screenshots DIR folder for the script's or autoplay's screenshots (made)\n"
               "  --autoplay LEVEL[:GOAL]\n"
               "                    play level LEVEL (its id) at GOAL (1-3, default 1) from the\n"
               "                    title screen through touches until its result (the goals\n"
               "                    below it first when the record has not won them); exit 0 on a\n"
               "                    win; without --save-dir on a fresh save record of its own\n"
               "  --autoplay all[:GOAL]\n"
               "                    play every campaign level in turn and print a table\n");
}

// The first character must be a digit because strtoull itself skips spaces and accepts a sign,
// turning "-1" into a huge value. errno is cleared first, as strtoull sets it on overflow but does
// not reset it. "12x" fails because parsing stops at the x, and a null, empty or too large text
// fails too; `out` is written on success only.
bool ParseUnsigned(const char* text, uint64_t max, uint64_t& out) {
  if (!text || *text < '0' || *text > '9') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0' || v > max) return false;
  out = v;
  return true;
}

// Reads the arguments left to right into `o`, so a repeated option keeps its last value and the
// later of --headless and --window wins. On false `o` may be partly filled, and the caller must
// not run with it.
bool ParseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument and moves `i` past it, or gives null at the end of the line. It does
    // not look at what it takes: in "--log --window" the log file is named --window and no window
    // is asked for.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--frames") {
      uint64_t n = 0;
      if (!ParseUnsigned(value(), 100000000, n)) return false;
      o.frames = static_cast<int>(n);
      o.framesGiven = true;
    } else if (a == "--autoplay") {
      const char* v = value();
      o.autoplay = v ? automation::ParseAutoplayTarget(v) : std::nullopt;
      if (!o.autoplay) return false;
    } else if (a == "--window") {
      o.headless = false;
    } else if (a == "--seed") {
      uint64_t n = 0;
      if (!ParseUnsigned(value(), UINT64_MAX, n)) return false;
      o.seed = n;
    } else if (a == "--save-dir" || a == "--log" || a == "--dump-tree" || a == "--script" ||
               a == "--screenshots") {
      const char* v = value();
      // An empty value is refused because main reads an empty string as an option that was not
      // given.
      if (!v || !*v) return false;
      (a == "--save-dir"    ? o.saveDir
       : a == "--log"       ? o.logFile
       : a == "--dump-tree" ? o.dumpTree
       : a == "--script"    ? o.script
                            : o.screenshots) = v;
    } else {
      std::fprintf(stderr, "pinewold: unknown argument '%s'\n", a.c_str());
      return false;
    }
  }
  return true;
}

// Succeeds when the folder is there already: create_directories then returns false without an
// error, so the error code decides and not the return value.
bool MakeFolder(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    gamelog("pinewold: cannot make the folder '%s': %s", dir.c_str(), ec.message().c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options opts;
  if (!ParseArgs(argc, argv, opts)) {
    Usage();
    return 2;
  }
  // Comes first so that the messages below can reach the log file as well.
  if (!opts.logFile.empty() && !Main_SetLogFile(opts.logFile)) return 1;
  // The autoplay plays on a fresh save record of its own unless it is given one, so that a run
  // depends on its seed only and leaves the player's record alone.
  std::string scratchSave;
  if (opts.autoplay && opts.saveDir.empty()) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    for (int n = 0; !ec && scratchSave.empty() && n < 1000; ++n) {
      const std::filesystem::path dir =
          base / ("pinewold-autoplay-" + std::to_string(getpid()) + "-" + std::to_string(n));
      // A folder that exists already gives false with no error, and the loop tries the next
      // number; a real error sets `ec` and ends the loop. For process 4242 the first name is
      // pinewold-autoplay-4242-0, then the one ending in -1, for at most 1000 tries.
      if (std::filesystem::create_directory(dir, ec) && !ec) scratchSave = dir.string();
    }
    if (scratchSave.empty()) {
      gamelog("pinewold: no folder for the autoplay's save record: %s", ec.message().c_str());
      return 1;
    }
    gamelog("pinewold: the autoplay plays on a fresh save record in %s", scratchSave.c_str());
    opts.saveDir = scratchSave;
  }
  // Must precede Main_Run, so that start-up already works on the chosen folder.
  if (!opts.saveDir.empty()) engine::FileUtils::GetInstance().SetWritablePath(opts.saveDir);

  if (!opts.screenshots.empty() && !MakeFolder(opts.screenshots)) return 1;
  // The script is read and checked before start-up, so a broken one costs nothing.
  automation::ScriptRunner script;
  script.SetOutputDir(opts.screenshots);
  if (!opts.script.empty() && !script.LoadFile(opts.script)) {
    Main_SetLogFile("");
    return 1;
  }

  // The game's own run keeps no log of the sounds it would play (the tests read that log; over a
  // long run it only grows).
  if (auto rec = std::dynamic_pointer_cast<audio::RecordingAudio>(audio::GetAudio()))
    rec->SetKeepCalls(false);

  auto& director = engine::Director::GetInstance();
  StartUpOptions start;
  start.seed = opts.seed;
  bool started = Main_Run(start);

  int rc = started ? 0 : 1;
  // One mode runs, picked in this order: autoplay, script, window, headless frames. When start-up
  // failed none of them does and the exit code stays 1.
  if (started && opts.autoplay) {
    if (!opts.headless) {
#if PW_HAS_WINDOW
      rc = RunWindowedAutoplay(*opts.autoplay, opts.screenshots);
#else
      gamelog("pinewold: this build has no window support");
      rc = 1;
#endif
    } else {
      automation::HeadlessFrontend frontend;
      // Level id 0 selects the run over all levels, which takes no screenshot folder.
      rc = opts.autoplay->levelId == 0
               ? automation::RunAutoplayAll(frontend, opts.autoplay->goal)
               : automation::RunAutoplay(frontend, *opts.autoplay, opts.screenshots);
    }
  } else if (started && script.IsLoaded()) {
    if (opts.headless) {
      rc = script.RunHeadless();
    } else {
#if PW_HAS_WINDOW
      rc = RunWindowedScript(script);
#else
      gamelog("pinewold: this build has no window support");
      rc = 1;
#endif
    }
  } else if (started && !opts.headless) {
#if PW_HAS_WINDOW
    rc = RunWindowed(opts.framesGiven ? opts.frames : 0);
#else
    gamelog("pinewold: this build has no window support");
    rc = 1;
#endif
  } else if (started) {
    int frames = 0;
    // The director can end the loop early, so the count logged is the number of steps really made.
    for (; frames < opts.frames && !director.IsEnding(); ++frames) director.Step(1.0f / 60.0f);
    gamelog("pinewold: ran %d frames headless", frames);
  }
  // Needs the running scene, so it comes before the director is reset. A failed dump turns a
  // successful exit code into 1.
  if (!opts.dumpTree.empty() && !automation::WriteTreeDump(opts.dumpTree)) rc = 1;
  // What the save record holds unwritten goes to the file before the game ends.
  if (started) Record::GetInstance().Flush();
  director.Reset();
  Main_SetLogFile("");
  // The folder goes last, after the flush above has had its chance to write into it. An error here
  // is dropped, so a folder left behind does not change the exit code.
  if (!scratchSave.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(scratchSave, ec);
  }
  return rc;
}
