// The generator's runs: generate (write the files that changed) and check (compare only), and
// the command line around them.
#include <fnmatch.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/Log.h"
#include "placeholders/Placeholders.h"

namespace placeholders {
namespace {

namespace fs = std::filesystem;

// Generates the files for the manifest's entries and compares each with the one on disk, then
// either writes those that changed or just lists them. Main turns the arguments into RunOptions,
// calls Run and prints its result. Run reads and parses the manifest first and stops there if that
// fails; afterwards a problem with one file is remembered and the rest still go on. The exit code
// is settled at the end from everything collected.
std::optional<std::vector<uint8_t>> ReadBytes(const fs::path& path) {
  std::error_code ec;
  // A missing path or a folder gives no value, while an empty file gives an empty vector. Run
  // relies on this to tell missing files from differing ones.
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  // Tests the error code and not the return value, which is also false when the folder already
  // exists.
  if (ec) {
    engine::Log("cannot make the folder %s: %s", path.parent_path().c_str(), ec.message().c_str());
    return false;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so a failure may show only now; the stream must be tested
  // after it. A failed open also ends up here, since the stream stays in its failed state.
  out.close();
  if (!out) {
    engine::Log("cannot write %s", path.c_str());
    return false;
  }
  return true;
}

const char* kUsage =
    "usage: pw_placeholders [--root DIR] [--manifest FILE] [--font FILE] [--check] "
    "[--only PATTERN]\n"
    "  --root DIR       output paths are relative to DIR (default: the current folder)\n"
    "  --manifest FILE  the manifest (default: <root>/tools/placeholders/manifest.json)\n"
    "  --font FILE      TrueType font for labels and bitmap fonts\n"
    "  --check          write nothing; list files that are missing or differ, exit 1 if any\n"
    "  --only PATTERN   only entries whose path matches (a glob, or a part of the path)\n";

}  // namespace

bool MatchesOnly(const std::string& path, const std::string& pattern) {
  if (pattern.empty()) return true;
  if (pattern.find_first_of("*?[") == std::string::npos)
    return path.find(pattern) != std::string::npos;
  return fnmatch(pattern.c_str(), path.c_str(), 0) == 0;
}

RunResult Run(const RunOptions& options) {
  RunResult result;
  const fs::path root = options.root.empty() ? fs::path(".") : fs::path(options.root);
  // Only the default manifest is placed under the root; a path given explicitly is used as it
  // stands.
  const fs::path manifestPath =
      options.manifest.empty() ? root / kDefaultManifest : fs::path(options.manifest);
  const std::optional<std::vector<uint8_t>> text = ReadBytes(manifestPath);
  if (!text) {
    engine::Log("cannot read the manifest %s", manifestPath.c_str());
    result.exitCode = 2;
    return result;
  }
  const std::optional<Manifest> manifest =
      ParseManifest(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()),
                    manifestPath.string());
  if (!manifest) {
    result.exitCode = 2;
    return result;
  }
  // Counts bad entries of the whole manifest, so one outside the --only pattern still makes the
  // run exit with 2.
  result.badEntries = manifest->badEntries;
  Generator generator(options.font);
  bool writeFailed = false;
  for (const Entry& entry : manifest->entries) {
    // Tests the entry's own path, not its outputs: "*.png" skips a font even though its page is a
    // PNG, and a font that matches yields both its files.
    if (!MatchesOnly(entry.path, options.only)) continue;
    for (const GeneratedFile& file : generator.Generate(entry)) {
      // Empty bytes mean the file could not be made. This counts as a failure in check mode too,
      // and the old file is left untouched.
      if (file.bytes.empty()) {
        engine::Log("%s: nothing was made", file.path.c_str());
        writeFailed = true;
        continue;
      }
      const fs::path target = root / file.path;
      const std::optional<std::vector<uint8_t>> current = ReadBytes(target);
      // Identical files are not rewritten, so they keep their modification time and are not listed
      // as written.
      if (current && *current == file.bytes) continue;
      if (options.check) {
        (current ? result.differing : result.missing).push_back(file.path);
      } else if (WriteBytes(target, file.bytes)) {
        result.written.push_back(file.path);
      } else {
        writeFailed = true;
      }
    }
  }
  // Failures outrank stale files: a check that finds both a bad entry and a differing file exits
  // with 2, not 1.
  if (result.badEntries > 0 || writeFailed)
    result.exitCode = 2;
  else if (!result.missing.empty() || !result.differing.empty())
    result.exitCode = 1;
  return result;
}

int Main(int argc, char** argv) {
  RunOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument as the flag's value and moves i past it, so the loop does not read
    // it as a flag. It returns false when the flag is last on the line.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    bool ok = true;
    if (arg == "--check")
      options.check = true;
    else if (arg == "--root")
      ok = value(options.root);
    else if (arg == "--manifest")
      ok = value(options.manifest);
    else if (arg == "--font")
      ok = value(options.font);
    else if (arg == "--only")
      ok = value(options.only);
    else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else
      ok = false;
    if (!ok) {
      std::fprintf(stderr, "pw_placeholders: bad argument '%s'\n%s", arg.c_str(), kUsage);
      return 2;
    }
  }
  const RunResult result = Run(options);
  for (const std::string& p : result.written) std::printf("wrote %s\n", p.c_str());
  for (const std::string& p : result.missing) std::printf("missing %s\n", p.c_str());
  for (const std::string& p : result.differing) std::printf("differs %s\n", p.c_str());
  if (result.badEntries > 0)
    std::printf("%zu bad manifest entr%s left out\n", result.badEntries,
                result.badEntries == 1 ? "y" : "ies");
  // Shown only for exit code 1; with 2, the bad entries or failed files have to be dealt with
  // first.
  if (options.check && result.exitCode == 1)
    std::printf("placeholder art is out of date: run pw_placeholders (without --check)\n");
  return result.exitCode;
}

}  // namespace placeholders
