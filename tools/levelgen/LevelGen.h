// The level generator: expands the hand-written content description (tools/levelgen/config.json
// and tools/levelgen/levels.json, format in tools/levelgen/README.md) into the battle resources
// under res/: the configuration trees "Data/*.json", the 56 levels "Level/Level<id>.json" and
// "Level/Level<id>.tmx", and the chapter maps "Level/CMap<n>.tmx". The output is a pure function
// of the description, byte for byte, so a check run can tell whether the committed files are
// current.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace levelgen {

using Json = nlohmann::ordered_json;

struct OutputFile {
  std::string path;  // relative to the repository root, e.g. "res/Level/Level1.json"
  std::string text;
};

// What a generation gives: the files, or the problems of the description (each a line naming
// the level or entry). With any problem the files are not to be written.
struct Generated {
  std::vector<OutputFile> files;
  std::vector<std::string> errors;
  bool ok() const { return errors.empty(); }
};

// Map geometry shared by every level: 70-pixel tiles, 13 x 9 of them (910 x 630, inside the
// 960 x 640 design screen).
inline constexpr int kTile = 70;
inline constexpr int kMapWidth = 13;
inline constexpr int kMapHeight = 9;

// Chapter maps: 80-pixel tiles, 30 x 8 of them (2400 x 640).
inline constexpr int kChapterTile = 80;
inline constexpr int kChapterWidth = 30;
inline constexpr int kChapterHeight = 8;

// Expands the two description texts. Broken JSON, unknown keys of the level description, maps
// that do not trace, unknown type names and malformed quest rows are reported in `errors`.
Generated Generate(std::string_view configText, std::string_view levelsText);

// The configuration trees alone, from the config description (used by Generate).
Generated GenerateConfig(const Json& config);

// Writes `json` the way every generated JSON file is written: objects and arrays on one line
// when they fit in `width` columns at their indentation, else one member per line; UTF-8 kept
// as is; a final newline at the top level.
std::string DumpJson(const Json& json, int width = 100);

struct RunOptions {
  std::string root = ".";  // the repository root: the description and res/ are found there
  bool check = false;      // compare with the files on disk, write nothing
};

struct RunResult {
  int exitCode = 0;  // 0 fine, 1 check found stale files, 2 a broken description or a write error
  std::vector<std::string> written;    // generate mode: the files whose bytes changed
  std::vector<std::string> missing;    // check mode
  std::vector<std::string> differing;  // check mode
  std::vector<std::string> errors;
};

RunResult Run(const RunOptions& options);

// The command line: levelgen [--root DIR] [--check]. Prints what it wrote, what is stale or what
// is wrong with the description, and gives the exit code.
int Main(int argc, char** argv);

}  // namespace levelgen
