// The placeholder-art generator: reads a manifest of images, tile atlases and bitmap fonts and
// draws each as a simple, recognisable picture (a shape in a colour, a short label) into res/.
// Drawing runs on software surfaces only (no window, no display). The same manifest and font
// give byte-identical files, so a check run can tell whether the committed files are current.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace placeholders {

// Straight (not premultiplied) colour.
struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
};

// Reads "#RRGGBB" or "#RRGGBBAA".
std::optional<Rgba> ParseColour(std::string_view text);

enum class Shape { Rect, Round, Circle, Star, Frame, Bar, Tile };
std::optional<Shape> ParseShape(std::string_view name);

// One picture: a shape filling `width` x `height`, an optional border and a centred label.
struct Picture {
  int width = 0, height = 0;
  Shape shape = Shape::Rect;
  Rgba colour;
  std::optional<Rgba> border;
  std::string label;                // UTF-8; empty draws none
  std::optional<Rgba> labelColour;  // default: black or white, whichever reads on `colour`
};

struct ImageEntry {
  Picture picture;
};

// Tiles of one size laid out left to right in one row.
struct AtlasEntry {
  int tileWidth = 0, tileHeight = 0;
  std::vector<Picture> tiles;  // each with the tile size; shape defaults to Tile
};

// A bitmap font (.fnt text) and its one page, written beside it with the extension ".png".
struct FontEntry {
  std::u32string chars;  // distinct, in manifest order
  int size = 32;         // point size of the glyphs
  Rgba colour{255, 255, 255, 255};
};

struct Entry {
  std::string path;  // relative to the root, '/'-separated
  std::variant<ImageEntry, AtlasEntry, FontEntry> item;
};

struct Manifest {
  std::vector<Entry> entries;
  size_t badEntries = 0;  // entries that were logged and left out
};

// Parses the manifest text: a JSON array of entries. Text that is not a JSON array is logged
// with `name` and gives nothing; a bad entry is logged, counted and left out, and the rest load.
std::optional<Manifest> ParseManifest(std::string_view text, const std::string& name);

// The files an entry stands for: one PNG (or, for an image named .jpg, one JPEG) for an image or
// an atlas, the .fnt and its page PNG for a font.
std::vector<std::string> OutputPaths(const Entry& entry);

// An RGBA image, 4 bytes a pixel, rows top to bottom.
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  Rgba At(int x, int y) const;
};

std::vector<uint8_t> EncodePng(const Image& image);
// Baseline JPEG at kJpegQuality, the picture composed over white (JPEG has no alpha).
inline constexpr int kJpegQuality = 90;
std::vector<uint8_t> EncodeJpg(const Image& image);
std::optional<Image> DecodePng(const std::vector<uint8_t>& bytes);

struct GeneratedFile {
  std::string path;
  std::vector<uint8_t> bytes;
};

// Draws entries with the TrueType font at `fontPath` (a .ttc takes its first face). When the
// font cannot be opened, labels are drawn as nothing, font glyphs as plain boxes, and one line
// is logged.
class Generator {
 public:
  explicit Generator(std::string fontPath);
  ~Generator();
  Generator(const Generator&) = delete;
  Generator& operator=(const Generator&) = delete;

  bool HasFont() const;
  Image Draw(const Picture& picture);
  // The files of `entry` with their contents, in OutputPaths order.
  std::vector<GeneratedFile> Generate(const Entry& entry);

 private:
  struct Impl;
  Impl* impl_;
};

inline constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
inline constexpr const char* kDefaultManifest = "tools/placeholders/manifest.json";

struct RunOptions {
  std::string root = ".";  // output paths are relative to it
  std::string manifest;    // empty: <root>/tools/placeholders/manifest.json
  std::string font = kDefaultFont;
  bool check = false;  // compare with the files on disk, write nothing
  std::string only;    // empty: every entry
};

struct RunResult {
  int exitCode = 0;  // 0 fine, 1 check found stale files, 2 bad manifest, entry or flag
  std::vector<std::string> written;    // files written (generate mode: only those that changed)
  std::vector<std::string> missing;    // check mode
  std::vector<std::string> differing;  // check mode
  size_t badEntries = 0;
};

// True when `path` matches `pattern`: a glob ('*', '?', "[...]"; '*' crosses '/') against the
// whole path, or, for a pattern without wildcards, any path containing it.
bool MatchesOnly(const std::string& path, const std::string& pattern);

RunResult Run(const RunOptions& options);

// The command line: pw_placeholders [--root DIR] [--manifest FILE] [--font FILE] [--check]
// [--only PATTERN]. Prints what it wrote or found stale and gives the exit code.
int Main(int argc, char** argv);

}  // namespace placeholders
