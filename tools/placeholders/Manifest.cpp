// Reading the manifest: a JSON array of image, atlas and font entries.
#include <nlohmann/json.hpp>
#include <set>

#include "engine/Log.h"
#include "engine/Utf8.h"
#include "placeholders/Placeholders.h"

namespace placeholders {
namespace {

using nlohmann::json;

// Parses manifest text, checks every entry and builds the list that later gets drawn.
// ParseManifest wraps each JSON object in an EntryReader, picks font, atlas or image by the keys
// present, and hands the reader to the matching Read function. Those functions record problems in
// the reader instead of logging them, so ParseManifest alone decides whether an entry is kept or
// logged and counted as bad. One set of output paths runs across the whole list, so the first
// accepted entry to claim a file keeps it.
constexpr int kMaxSide = 4096;
constexpr int kMinFontSize = 4;
constexpr int kMaxFontSize = 256;
// Compared with the number of distinct characters, after repeats are dropped.
constexpr size_t kMaxFontChars = 4096;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool EndsWith(std::string_view s, std::string_view tail) {
  // The length test comes first because the subtraction would wrap for a text shorter than the
  // tail. The match is case-sensitive, so ".PNG" does not pass for ".png".
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// A relative path of plain '/'-separated names: no empty name, no "." or "..", no backslash.
bool IsSafeRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  size_t start = 0;
  // The bound is <= so that a trailing slash is caught: for "a/" the second round starts at 2,
  // equal to the size, and finds an empty name. For "a" the start moves to 2, past the size, and
  // the loop ends.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view name = path.substr(start, end - start);
    if (name.empty() || name == "." || name == "..") return false;
    start = end + 1;
  }
  return path.find('\\') == std::string_view::npos && path.find('\0') == std::string_view::npos;
}

// Collects the first problem of one entry; later reads of a failed entry are no-ops.
class EntryReader {
 public:
  EntryReader(const json& object, std::string where) : object_(object), where_(std::move(where)) {}

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // Keeps the first message only, since reads may go on after a failure and fail again. An empty
  // error_ means success, so the message must never be empty.
  void Fail(const std::string& message) {
    if (error_.empty()) error_ = message;
  }
  void Use(const char* key) { used_.insert(key); }

  // Marks the key as known even when it is absent, and returns null only for an absent key. A key
  // holding JSON null gives a non-null pointer, so "label": null fails as a wrong type instead of
  // counting as left out. The pointer refers into the parsed document.
  const json* Get(const char* key) {
    Use(key);
    auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
  }

  std::string String(const char* key, bool required) {
    const json* v = Get(key);
    if (!v) {
      if (required) Fail(std::string("'") + key + "' is missing");
      return {};
    }
    if (!v->is_string()) {
      Fail(std::string("'") + key + "' must be a string");
      return {};
    }
    return v->get<std::string>();
  }

  // An empty result has two meanings: an optional key that is absent, which is fine, or a failure
  // recorded in the reader. Callers tell them apart with ok().
  std::optional<Rgba> Colour(const char* key, bool required) {
    const json* v = Get(key);
    if (!v) {
      if (required) Fail(std::string("'") + key + "' is missing");
      return std::nullopt;
    }
    std::optional<Rgba> c = v->is_string() ? ParseColour(v->get<std::string>()) : std::nullopt;
    if (!c) Fail(std::string("'") + key + "' must be \"#RRGGBB\" or \"#RRGGBBAA\"");
    return c;
  }

  // [w, h], each a whole number in 1..kMaxSide.
  bool Size(const char* key, int& w, int& h) {
    const json* v = Get(key);
    if (!v) {
      Fail(std::string("'") + key + "' is missing");
      return false;
    }
    // Rejects fractions, including 64.0, which the parser stores as floating point. The range is
    // tested on the wide value before narrowing, so 4294967297 is refused instead of becoming 1.
    auto side = [](const json& n, int& out) {
      if (!n.is_number_integer()) return false;
      const long long x = n.get<long long>();
      if (x < 1 || x > kMaxSide) return false;
      out = static_cast<int>(x);
      return true;
    };
    // The array and length tests must precede the indexing. With [64, 0] the width is already
    // stored when the height fails, so the outputs count only when this returns true.
    if (!v->is_array() || v->size() != 2 || !side((*v)[0], w) || !side((*v)[1], h)) {
      Fail(std::string("'") + key + "' must be [w, h] with whole numbers 1.." +
           std::to_string(kMaxSide));
      return false;
    }
    return true;
  }

  // Must run after all reads of the object, because a key that has not been asked for yet would be
  // reported as unknown.
  void WarnUnknownKeys() {
    for (auto it = object_.begin(); it != object_.end(); ++it)
      if (!used_.count(it.key()))
        engine::Log("%s: unknown key '%s' ignored", where_.c_str(), it.key().c_str());
  }

 private:
  // Held by reference, so the JSON object must outlive the reader.
  const json& object_;
  std::string where_;
  std::string error_;
  std::set<std::string, std::less<>> used_;
};

// The keys a picture shares between image entries and atlas tiles.
void ReadPictureLook(EntryReader& r, Picture& p, Shape defaultShape) {
  const std::string shape = r.String("shape", false);
  p.shape = defaultShape;
  // An absent shape and an empty string both keep the caller's default: Rect for images, Tile for
  // atlas tiles.
  if (!shape.empty()) {
    if (auto s = ParseShape(shape))
      p.shape = *s;
    else
      r.Fail("unknown shape '" + shape + "' (rect, round, circle, star, frame, bar or tile)");
  }
  if (auto c = r.Colour("color", true)) p.colour = *c;
  p.border = r.Colour("border", false);
  p.label = r.String("label", false);
  p.labelColour = r.Colour("labelColor", false);
}

std::optional<ImageEntry> ReadImage(EntryReader& r) {
  ImageEntry e;
  r.Size("size", e.picture.width, e.picture.height);
  ReadPictureLook(r, e.picture, Shape::Rect);
  if (!r.ok()) return std::nullopt;
  return e;
}

// Expects the entry to have a "tiles" key, which ParseManifest checks before calling; the pointer
// from Get is used without a null test.
std::optional<AtlasEntry> ReadAtlas(EntryReader& r, const std::string& where) {
  AtlasEntry e;
  r.Size("tileSize", e.tileWidth, e.tileHeight);
  const json* tiles = r.Get("tiles");
  if (!r.ok()) return std::nullopt;
  if (!tiles->is_array() || tiles->empty()) {
    r.Fail("'tiles' must be a non-empty list");
    return std::nullopt;
  }
  // The tiles form one row, so the row's width is limited as well as each tile's. With 64-pixel
  // tiles, 64 of them make 4096 and pass, while 65 make 4160 and fail. The product is taken in
  // long long so it does not overflow an int.
  if (static_cast<long long>(tiles->size()) * e.tileWidth > kMaxSide) {
    r.Fail("the atlas would be wider than " + std::to_string(kMaxSide) + " pixels");
    return std::nullopt;
  }
  for (size_t i = 0; i < tiles->size(); ++i) {
    const json& t = (*tiles)[i];
    if (!t.is_object()) {
      r.Fail("tile " + std::to_string(i) + " is not an object");
      return std::nullopt;
    }
    // Each tile has its own reader, so its keys are tracked apart from the atlas's. Its error is
    // copied to the outer reader with the tile index, and one bad tile rejects the whole atlas.
    EntryReader tr(t, where + ": tile " + std::to_string(i));
    Picture p;
    p.width = e.tileWidth;
    p.height = e.tileHeight;
    ReadPictureLook(tr, p, Shape::Tile);
    if (!tr.ok()) {
      r.Fail("tile " + std::to_string(i) + ": " + tr.error());
      return std::nullopt;
    }
    tr.WarnUnknownKeys();
    e.tiles.push_back(std::move(p));
  }
  return e;
}

std::optional<FontEntry> ReadFont(EntryReader& r) {
  FontEntry e;
  const std::string chars = r.String("chars", true);
  if (!r.ok()) return std::nullopt;
  const std::vector<char32_t> cps = engine::DecodeUtf8(chars);
  // Encoding the decoded characters again must give back the same bytes; any difference means the
  // text did not survive decoding.
  std::string again;
  for (char32_t cp : cps) again += engine::EncodeUtf8(cp);
  if (again != chars) {
    r.Fail("'chars' is not valid UTF-8");
    return std::nullopt;
  }
  std::set<char32_t> seen;
  for (char32_t cp : cps) {
    if (cp < 0x20) {
      r.Fail("'chars' holds a control character");
      return std::nullopt;
    }
    // Drops repeats but keeps first-seen order: "ABA" gives "AB".
    if (seen.insert(cp).second) e.chars.push_back(cp);
  }
  if (e.chars.empty() || e.chars.size() > kMaxFontChars) {
    r.Fail("'chars' must hold 1.." + std::to_string(kMaxFontChars) + " characters");
    return std::nullopt;
  }
  // Without a "size" key the default in FontEntry stays.
  if (const json* size = r.Get("size")) {
    if (!size->is_number_integer() || size->get<long long>() < kMinFontSize ||
        size->get<long long>() > kMaxFontSize) {
      r.Fail("'size' must be a whole number " + std::to_string(kMinFontSize) + ".." +
             std::to_string(kMaxFontSize));
      return std::nullopt;
    }
    e.size = size->get<int>();
  }
  if (auto c = r.Colour("color", false)) e.colour = *c;
  if (!r.ok()) return std::nullopt;
  return e;
}

// Expects a path ending in ".fnt", as it cuts four characters unchecked: "fonts/a.fnt" gives
// "fonts/a.png".
std::string PagePath(const std::string& fntPath) {
  return fntPath.substr(0, fntPath.size() - 4) + ".png";
}

}  // namespace

std::optional<Rgba> ParseColour(std::string_view text) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
  uint8_t v[4] = {0, 0, 0, 255};
  // Reads one pair of digits per round, with i / 2 as the channel. For "#FF8000" the pairs at i =
  // 0, 2 and 4 give 255, 128 and 0, and alpha keeps its preset 255. Nine characters add a round at
  // i = 6 that sets alpha.
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    const int hi = HexDigit(text[i + 1]);
    const int lo = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
    if (hi < 0 || lo < 0) return std::nullopt;
    v[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return Rgba{v[0], v[1], v[2], v[3]};
}

std::optional<Shape> ParseShape(std::string_view name) {
  static constexpr std::pair<std::string_view, Shape> kShapes[] = {
      {"rect", Shape::Rect}, {"round", Shape::Round}, {"circle", Shape::Circle},
      {"star", Shape::Star}, {"frame", Shape::Frame}, {"bar", Shape::Bar},
      {"tile", Shape::Tile}};
  for (const auto& [n, s] : kShapes)
    if (n == name) return s;
  return std::nullopt;
}

std::vector<std::string> OutputPaths(const Entry& entry) {
  if (std::holds_alternative<FontEntry>(entry.item)) return {entry.path, PagePath(entry.path)};
  return {entry.path};
}

std::optional<Manifest> ParseManifest(std::string_view text, const std::string& name) {
  // The last argument turns off exceptions, so malformed text comes back as a discarded value.
  const json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    engine::Log("%s: not JSON", name.c_str());
    return std::nullopt;
  }
  if (!root.is_array()) {
    engine::Log("%s: the manifest must be a JSON list of entries", name.c_str());
    return std::nullopt;
  }
  Manifest manifest;
  std::set<std::string, std::less<>> taken;
  for (size_t i = 0; i < root.size(); ++i) {
    const json& item = root[i];
    std::string where = name + ": entry " + std::to_string(i);
    if (!item.is_object()) {
      engine::Log("%s: not an object, left out", where.c_str());
      ++manifest.badEntries;
      continue;
    }
    EntryReader r(item, where);
    Entry entry;
    entry.path = r.String("path", true);
    if (r.ok()) where += " (" + entry.path + ")";
    const bool atlas = item.contains("tiles");
    const bool font = item.contains("chars");
    // The order of this chain matters: the path is checked before any content is read, and the
    // suffix before the reader that depends on it. Each refusal goes through Fail, so all branches
    // meet at the ok() test below.
    if (!r.ok()) {
      // reported below
    } else if (!IsSafeRelativePath(entry.path)) {
      r.Fail("'path' must be a relative path of plain names");
    } else if (atlas && font) {
      r.Fail("an entry has either 'tiles' or 'chars', not both");
    } else if (font) {
      if (!EndsWith(entry.path, ".fnt"))
        r.Fail("a font's path must end in .fnt");
      else if (auto f = ReadFont(r))
        entry.item = std::move(*f);
    } else if (atlas && !EndsWith(entry.path, ".png")) {
      r.Fail("an atlas's path must end in .png");
    } else if (!EndsWith(entry.path, ".png") && !EndsWith(entry.path, ".jpg")) {
      r.Fail("an image's path must end in .png or .jpg");
    } else if (atlas) {
      if (auto a = ReadAtlas(r, where)) entry.item = std::move(*a);
    } else if (auto im = ReadImage(r)) {
      entry.item = std::move(*im);
    }
    // Runs only for accepted entries, because the page path of a font relies on the checked
    // suffix. A font "a.fnt" also claims "a.png", so a later image of that name is left out.
    if (r.ok()) {
      for (const std::string& out : OutputPaths(entry))
        if (taken.count(out)) r.Fail("'" + out + "' is already made by an earlier entry");
    }
    if (!r.ok()) {
      engine::Log("%s: %s, left out", where.c_str(), r.error().c_str());
      ++manifest.badEntries;
      continue;
    }
    r.WarnUnknownKeys();
    // Paths are claimed only once the entry is accepted, so a rejected entry does not block a
    // later one with the same path.
    for (const std::string& out : OutputPaths(entry)) taken.insert(out);
    manifest.entries.push_back(std::move(entry));
  }
  return manifest;
}

}  // namespace placeholders
