// The pinewold executable: runs the game's start-up under its error trap, then the main loop:
// headless for a number of fixed-step frames, or in a window with --window.
#include "Main.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "Util.h"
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
  bool framesGiven = false;
  std::optional<uint64_t> seed;
  std::string saveDir;
  std::string logFile;
  std::string dumpTree;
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
               "  --dump-tree FILE  at exit, write the running scene's node tree as JSON\n");
}

bool ParseUnsigned(const char* text, uint64_t max, uint64_t& out) {
  if (!text || *text < '0' || *text > '9') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0' || v > max) return false;
  out = v;
  return true;
}

bool ParseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--frames") {
      uint64_t n = 0;
      if (!ParseUnsigned(value(), 100000000, n)) return false;
      o.frames = static_cast<int>(n);
      o.framesGiven = true;
    } else if (a == "--window") {
      o.headless = false;
    } else if (a == "--seed") {
      uint64_t n = 0;
      if (!ParseUnsigned(value(), UINT64_MAX, n)) return false;
      o.seed = n;
    } else if (a == "--save-dir" || a == "--log" || a == "--dump-tree") {
      const char* v = value();
      if (!v || !*v) return false;
      (a == "--save-dir" ? o.saveDir : a == "--log" ? o.logFile : o.dumpTree) = v;
    } else {
      std::fprintf(stderr, "pinewold: unknown argument '%s'\n", a.c_str());
      return false;
    }
  }
  return true;
}

bool DumpTree(const std::string& path) {
  auto scene = engine::Director::GetInstance().GetRunningScene();
  nlohmann::ordered_json tree = scene ? Util::DumpNodeTree(scene.get()) : nlohmann::ordered_json();
  std::string text = tree.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  return engine::FileUtils::GetInstance().WriteFile(path, text);
}

}  // namespace

int main(int argc, char** argv) {
  Options opts;
  if (!ParseArgs(argc, argv, opts)) {
    Usage();
    return 2;
  }
  if (!opts.logFile.empty() && !Main_SetLogFile(opts.logFile)) return 1;
  if (!opts.saveDir.empty()) engine::FileUtils::GetInstance().SetWritablePath(opts.saveDir);

  auto& director = engine::Director::GetInstance();
  StartUpOptions start;
  start.seed = opts.seed;
  bool started = Main_Run(start);

  int rc = started ? 0 : 1;
  if (started && !opts.headless) {
#if PW_HAS_WINDOW
    rc = RunWindowed(opts.framesGiven ? opts.frames : 0);
#else
    gamelog("pinewold: this build has no window support");
    rc = 1;
#endif
  } else if (started) {
    int frames = 0;
    for (; frames < opts.frames && !director.IsEnding(); ++frames) director.Step(1.0f / 60.0f);
    gamelog("pinewold: ran %d frames headless", frames);
  }
  if (!opts.dumpTree.empty() && !DumpTree(opts.dumpTree)) rc = 1;
  director.Reset();
  Main_SetLogFile("");
  return rc;
}
