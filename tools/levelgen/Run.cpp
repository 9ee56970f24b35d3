// Reading the description, writing or checking the generated files, and the command line.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "levelgen/Internal.h"

namespace levelgen {
namespace fs = std::filesystem;

// Lists what the description defines, so that the level generators can look names up. A section
// missing from the config leaves its set or map empty without an error, while a section that is
// not an object throws a JSON exception, which Generate reports.
Catalogue MakeCatalogue(const Json& config) {
  Catalogue c;
  auto names = [&](const char* key, std::set<std::string>& into) {
    // value() returns a copy, so it is held in a local: begin() and end() must come from the same
    // object.
    const Json tree = config.value(key, Json::object());
    for (auto it = tree.begin(); it != tree.end(); ++it) into.insert(it.key());
  };
  names("towers", c.towers);
  names("heroes", c.heroes);
  names("monsters", c.monsters);
  names("buildings", c.buildings);
  names("fruits", c.fruits);
  names("homes", c.homes);
  const Json buildings = config.value("buildings", Json::object());
  for (auto it = buildings.begin(); it != buildings.end(); ++it) {
    // A size is at least 1 each way, so Width 0 with Height 3 is recorded as 1 by 3.
    c.buildingSize[it.key()] = {std::max(1, it.value().value("Width", 1)),
                                std::max(1, it.value().value("Height", 1))};
    c.buildingHp[it.key()] = it.value().value("HP", 0);
  }
  const Json monsters = config.value("monsters", Json::object());
  for (auto it = monsters.begin(); it != monsters.end(); ++it) {
    // The default 0.0 makes value() read a double, so a fraction in the config is not cut off; the
    // HP of buildings is read as an int.
    c.monsterHp[it.key()] = it.value().value("HP", 0.0);
    c.monsterSpeed[it.key()] = it.value().value("Speed", 0.0);
  }
  return c;
}

// Works in memory only; Run does the writing. The problems found are gathered in the errors of the
// result rather than thrown.
Generated Generate(std::string_view configText, std::string_view levelsText) {
  Generated g;
  // With exceptions turned off, a syntax error gives a discarded value. Both texts are tested
  // before returning, so one run reports both.
  const Json config = Json::parse(configText, nullptr, false);
  const Json levels = Json::parse(levelsText, nullptr, false);
  if (config.is_discarded() || !config.is_object()) g.errors.push_back("config: not a JSON object");
  if (levels.is_discarded() || !levels.is_object()) g.errors.push_back("levels: not a JSON object");
  if (!g.ok()) return g;
  // A value of the wrong kind deep in the description surfaces as a JSON type error; it is
  // reported like any other problem of the description.
  try {
    // This assignment replaces g as a whole, so it must come before the generators below, which
    // append to g. At this point g.files holds the configuration files alone, and the loop relies
    // on that.
    g = GenerateConfig(config);
    Json trees = Json::object();
    for (const OutputFile& f : g.files) {
      // The key is the file name without folder and extension: "a/b/Tower.json" becomes "Tower".
      // Without a slash, npos + 1 wraps to 0 and the name starts at the first character.
      const size_t slash = f.path.find_last_of('/'), dot = f.path.find_last_of('.');
      trees[f.path.substr(slash + 1, dot - slash - 1)] = Json::parse(f.text, nullptr, false);
    }
    GenerateModels(config, trees, g);
    GenerateSounds(trees, g);
    const Catalogue catalogue = MakeCatalogue(config);
    GenerateLevels(levels, catalogue, g);
    GenerateChapterMaps(levels, catalogue, g);
  } catch (const Json::exception& e) {
    g.errors.push_back(std::string("description: a value of the wrong kind: ") + e.what());
  }
  return g;
}

namespace {

// Binary mode keeps line ends as they are, so Run compares exact bytes. An unreadable file gives
// nullopt, an empty one an empty string.
std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// The exit code is 2 for unreadable input, a faulty description or a failed write, and 1 for a
// check that finds missing or differing files.
RunResult Run(const RunOptions& options) {
  RunResult r;
  const fs::path root(options.root);
  const auto config = ReadFile(root / "tools/levelgen/config.json");
  const auto levels = ReadFile(root / "tools/levelgen/levels.json");
  if (!config || !levels) {
    r.errors.push_back("cannot read tools/levelgen/config.json and levels.json under " +
                       root.string());
    r.exitCode = 2;
    return r;
  }
  const Generated g = Generate(*config, *levels);
  if (!g.ok()) {
    r.errors = g.errors;
    r.exitCode = 2;
    return r;
  }
  for (const OutputFile& f : g.files) {
    const fs::path path = root / f.path;
    const auto old = ReadFile(path);
    // Files already up to date are not touched and keep their timestamps.
    if (old && *old == f.text) continue;
    if (options.check) {
      (old ? r.differing : r.missing).push_back(f.path);
      continue;
    }
    std::error_code ec;
    // The error code is not examined: if the folder is not there, opening the file fails and the
    // test after close() reports it.
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << f.text;
    // Closing flushes the buffer, so a write that fails late, as on a full disk, still shows in
    // the stream state.
    out.close();
    if (!out) {
      r.errors.push_back("cannot write " + f.path);
      r.exitCode = 2;
      continue;
    }
    r.written.push_back(f.path);
  }
  if (options.check && (!r.missing.empty() || !r.differing.empty())) r.exitCode = 1;
  return r;
}

// A "--root" with no directory after it falls through to the usage message.
int Main(int argc, char** argv) {
  RunOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--check") == 0) {
      options.check = true;
    } else if (std::strcmp(argv[i], "--root") == 0 && i + 1 < argc) {
      options.root = argv[++i];
    } else {
      std::fprintf(stderr, "usage: levelgen [--root DIR] [--check]\n");
      return 2;
    }
  }
  const RunResult r = Run(options);
  for (const std::string& e : r.errors) std::fprintf(stderr, "levelgen: %s\n", e.c_str());
  for (const std::string& f : r.written) std::printf("wrote %s\n", f.c_str());
  for (const std::string& f : r.missing) std::printf("missing %s\n", f.c_str());
  for (const std::string& f : r.differing) std::printf("differs %s\n", f.c_str());
  if (options.check && r.exitCode == 1)
    std::printf("levelgen: the generated files are stale; run levelgen from the repository root\n");
  return r.exitCode;
}

}  // namespace levelgen
