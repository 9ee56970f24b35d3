/*
 * Turns TMX XML into a checked map structure and answers tile and coordinate queries on it.
 * ParseTmx runs a Parser that walks the elements, fills its map member and moves it out on
 * success; the first failure is logged and passed up as false, and the caller gets nothing. Map
 * reads the sizes first, because layers take their defaults from them and objects need the pixel
 * height to turn y around. Layer data in XML, CSV or base64 form ends up as one row-major gid list
 * without flip bits.
 */
#include "engine/TmxData.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <pugixml.hpp>

#include "engine/Log.h"
#include "engine/Strings.h"

namespace engine {
namespace {

// The whole text must be used up, so "12px" fails, though 12 has already been written to out by
// then. That is why Int parses into a temporary. The plus sign is removed first because from_chars
// does not accept one.
bool ToInt(std::string_view s, int& out) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size();
}

// Finite numbers of a sane magnitude only, so that later arithmetic stays finite.
bool ToFloat(std::string_view s, float& out) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  double v = 0;
  // from_chars ignores the locale, so the decimal point is read the same everywhere. The result
  // goes to a local first, and out keeps the caller's default on failure.
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v) || std::abs(v) > 1e9)
    return false;
  out = static_cast<float>(v);
  return true;
}

// Text of an element: its character data and CDATA sections joined.
std::string TextOf(const pugi::xml_node& node) {
  std::string out;
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
  return out;
}

bool Is(const pugi::xml_node& node, const char* name) {
  return std::strcmp(node.name(), name) == 0;
}

// Decodes standard base64, skipping whitespace; false on any other character or bad padding.
bool DecodeBase64(std::string_view in, std::vector<uint8_t>& out) {
  out.clear();
  out.reserve(in.size() / 4 * 3 + 3);
  // acc holds the bits not yet written and bits is their number. For "TW" the values 19 and 22
  // make the twelve bits 010011010110: the top eight give byte 77 and 0110 waits for the next
  // symbol.
  uint32_t acc = 0;
  int bits = 0;
  size_t symbols = 0, padding = 0;
  for (char c : in) {
    if (IsSpace(c)) continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    if (padding > 0) return false;  // data after padding
    int v;
    if (c >= 'A' && c <= 'Z') {
      v = c - 'A';
    } else if (c >= 'a' && c <= 'z') {
      v = c - 'a' + 26;
    } else if (c >= '0' && c <= '9') {
      v = c - '0' + 52;
    } else if (c == '+') {
      v = 62;
    } else if (c == '/') {
      v = 63;
    } else {
      return false;
    }
    ++symbols;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
      // Clears the bits just written, so acc stays small however long the input is.
      acc &= (1u << bits) - 1;
    }
  }
  // A single leftover symbol carries six bits, too few for a byte. Padding may be left out, but
  // where present it must complete the last group of four: "TQ" and "TQ==" pass, "TQ=" does not.
  if (symbols % 4 == 1 || padding > 2) return false;
  if (padding > 0 && (symbols + padding) % 4 != 0) return false;
  return true;
}

// Serves one parse only, since the counters are not reset and Run moves the map out. A bool method
// that returns false has already logged the reason, so its caller just passes the result on.
class Parser {
 public:
  // Only a reference to the name is kept, so the string must outlive the parser.
  explicit Parser(const std::string& name) : name_(name) {}

  std::optional<TmxMapData> Run(std::string_view xml) {
    // Nodes and attribute text point into this document, which ends with Run; whatever goes into
    // the map is therefore copied.
    pugi::xml_document doc;
    const pugi::xml_parse_result res = doc.load_buffer(xml.data(), xml.size());
    if (!res) {
      Fail("XML error at offset %td: %s", res.offset, res.description());
      return std::nullopt;
    }
    const pugi::xml_node root = doc.document_element();
    if (!root || !Is(root, "map")) {
      Fail("the root element is not <map>");
      return std::nullopt;
    }
    if (!Map(root)) return std::nullopt;
    // A member is not moved implicitly on return, so without std::move the whole map would be
    // copied.
    return std::move(map_);
  }

 private:
  // The constant false result lets a check end in "return Fail(...)" or "ok || Fail(...)".
  // Messages longer than the buffer are cut. The format attribute counts the implicit this as
  // argument 1, which makes fmt argument 2.
  bool Fail(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    Log("tmx %s: %s", name_.c_str(), buf);
    return false;
  }

  // Reads integer attribute `attr` of `node` into `out`. An absent attribute keeps `out` (and
  // fails when `required`); a present one must be an integer within [lo, hi].
  bool Int(const pugi::xml_node& node, const char* attr, int& out, bool required, int lo, int hi) {
    const pugi::xml_attribute a = node.attribute(attr);
    if (!a) return !required || Fail("<%s> has no %s", node.name(), attr);
    int v = 0;
    if (!ToInt(a.value(), v) || v < lo || v > hi)
      return Fail("<%s> %s=\"%.32s\" is not a whole number in %d..%d", node.name(), attr, a.value(),
                  lo, hi);
    out = v;
    return true;
  }

  // An absent attribute keeps the default in out, while one that is present but unreadable fails
  // the parse.
  bool Float(const pugi::xml_node& node, const char* attr, float& out) {
    const pugi::xml_attribute a = node.attribute(attr);
    if (!a) return true;
    if (!ToFloat(a.value(), out))
      return Fail("<%s> %s=\"%.32s\" is not a number", node.name(), attr, a.value());
    return true;
  }

  static void Properties(const pugi::xml_node& node, TmxProperties& out) {
    // Without a properties element, child gives a null node and the loop does not run.
    for (pugi::xml_node p : node.child("properties").children("property")) {
      const char* key = p.attribute("name").value();
      if (!*key) continue;
      const pugi::xml_attribute value = p.attribute("value");
      // The value attribute wins; without one, the element's own text is taken, which is how
      // longer text can be stored. A repeated name replaces the earlier value.
      out[key] = value ? std::string(value.value()) : TextOf(p);
    }
  }

  bool Map(const pugi::xml_node& root) {
    const char* orientation = root.attribute("orientation").as_string("orthogonal");
    if (std::strcmp(orientation, "orthogonal") != 0)
      return Fail("orientation \"%.32s\" is not supported (only orthogonal)", orientation);
    if (root.attribute("infinite").as_int(0) != 0) return Fail("infinite maps are not supported");
    if (!Int(root, "width", map_.width, true, 1, kTmxMaxSide) ||
        !Int(root, "height", map_.height, true, 1, kTmxMaxSide) ||
        !Int(root, "tilewidth", map_.tileWidth, true, 1, kTmxMaxTileSide) ||
        !Int(root, "tileheight", map_.tileHeight, true, 1, kTmxMaxTileSide))
      return false;
    // One side is widened first so that the product is computed in 64 bits.
    if (int64_t{map_.width} * map_.height > kTmxMaxMapTiles)
      return Fail("map of %dx%d tiles is larger than %lld tiles", map_.width, map_.height,
                  static_cast<long long>(kTmxMaxMapTiles));
    // Must be set before Children runs, because ObjectGroup subtracts file y values from it.
    pixelHeight_ = static_cast<float>(map_.height) * static_cast<float>(map_.tileHeight);
    Properties(root, map_.properties);
    if (!Children(root, 0)) return false;
    // TilesetFor stops at the first tileset that starts above the gid, so it depends on this
    // ascending order. Tilesets with equal first gids keep their file order, and the lookup then
    // picks the last of them.
    std::stable_sort(
        map_.tilesets.begin(), map_.tilesets.end(),
        [](const TmxTileset& a, const TmxTileset& b) { return a.firstGid < b.firstGid; });
    return true;
  }

  // The layers, object groups and tilesets under the map or a group layer.
  bool Children(const pugi::xml_node& parent, int depth) {
    // Group layers are flattened: what they contain joins the map's own lists in document order,
    // so the position in map_.layers follows a depth-first walk.
    for (pugi::xml_node n : parent.children()) {
      if (n.type() != pugi::node_element) continue;
      if (Is(n, "tileset")) {
        if (depth > 0) continue;  // tilesets belong to the map itself
        if (!Tileset(n)) return false;
      } else if (Is(n, "layer")) {
        if (!Layer(n)) return false;
      } else if (Is(n, "objectgroup")) {
        if (!ObjectGroup(n)) return false;
      } else if (Is(n, "group")) {
        // Bounds the recursion, so that deep nesting cannot exhaust the stack.
        if (depth + 1 > kTmxMaxGroupDepth)
          return Fail("group layers nested deeper than %d", kTmxMaxGroupDepth);
        if (!Children(n, depth + 1)) return false;
      }
    }
    return true;
  }

  bool Tileset(const pugi::xml_node& n) {
    if (static_cast<int>(map_.tilesets.size()) >= kTmxMaxTilesets)
      return Fail("more than %d tilesets", kTmxMaxTilesets);
    if (n.attribute("source"))
      return Fail("external tileset \"%.64s\" is not supported", n.attribute("source").value());
    TmxTileset ts;
    ts.name = n.attribute("name").value();
    // Without an image element this is a null node. Its attributes all read as absent, so the
    // sizes keep their defaults and the image path is empty.
    const pugi::xml_node image = n.child("image");
    // ~kTmxFlipBits is the largest gid that can remain once the flip bits are stripped, so it is
    // the upper limit here.
    if (!Int(n, "firstgid", ts.firstGid, true, 1, static_cast<int>(~kTmxFlipBits)) ||
        !Int(n, "tilewidth", ts.tileWidth, true, 1, kTmxMaxTileSide) ||
        !Int(n, "tileheight", ts.tileHeight, true, 1, kTmxMaxTileSide) ||
        !Int(n, "spacing", ts.spacing, false, 0, kTmxMaxTileSide) ||
        !Int(n, "margin", ts.margin, false, 0, kTmxMaxTileSide) ||
        !Int(n, "columns", ts.columns, false, 0, kTmxMaxSide) ||
        !Int(n, "tilecount", ts.tileCount, false, 0, static_cast<int>(~kTmxFlipBits)) ||
        !Int(image, "width", ts.imageWidth, false, 0, 1 << 20) ||
        !Int(image, "height", ts.imageHeight, false, 0, 1 << 20))
      return false;
    ts.image = image.attribute("source").value();
    // Tile sides are at least 1 and spacing at least 0, so neither step can be zero in the
    // divisions below.
    const int stepX = ts.tileWidth + ts.spacing, stepY = ts.tileHeight + ts.spacing;
    // Used only when the file gives no column count. The last tile has no spacing after it, so one
    // spacing is added back: an image 272 wide with margin 1, spacing 2 and 32 pixel tiles gives
    // (272 - 2 + 2) / 34 = 8 columns, and one pixel less gives 7.
    if (!n.attribute("columns") && ts.imageWidth > 0)
      ts.columns = std::max(0, (ts.imageWidth - 2 * ts.margin + ts.spacing) / stepX);
    // Comes after the columns because it multiplies them. If the count stays 0, TilesetFor sets no
    // upper end for this tileset.
    if (!n.attribute("tilecount") && ts.imageHeight > 0)
      ts.tileCount =
          ts.columns * std::max(0, (ts.imageHeight - 2 * ts.margin + ts.spacing) / stepY);
    map_.tilesets.push_back(std::move(ts));
    return true;
  }

  // Tile layers and object groups share this one limit, at every nesting depth.
  bool CountLayer() {
    if (++layerCount_ > kTmxMaxLayers) return Fail("more than %d layers", kTmxMaxLayers);
    return true;
  }

  bool Layer(const pugi::xml_node& n) {
    if (!CountLayer()) return false;
    TmxLayer layer;
    layer.name = n.attribute("name").value();
    // A layer without its own width or height takes the map's.
    layer.width = map_.width;
    layer.height = map_.height;
    if (!Int(n, "width", layer.width, false, 1, kTmxMaxSide) ||
        !Int(n, "height", layer.height, false, 1, kTmxMaxSide) ||
        !Float(n, "opacity", layer.opacity))
      return false;
    const int64_t count = int64_t{layer.width} * layer.height;
    if (count > kTmxMaxMapTiles)
      return Fail("layer '%s' of %dx%d tiles is too large", layer.name.c_str(), layer.width,
                  layer.height);
    // The running total is checked before the data is decoded, so an oversized map is refused
    // before this layer's gids are stored.
    totalTiles_ += count;
    if (totalTiles_ > kTmxMaxTotalTiles)
      return Fail("the layers hold more than %lld tiles together",
                  static_cast<long long>(kTmxMaxTotalTiles));
    layer.visible = n.attribute("visible").as_int(1) != 0;
    layer.opacity = std::clamp(layer.opacity, 0.0f, 1.0f);
    Properties(n, layer.properties);
    const pugi::xml_node data = n.child("data");
    if (!data) return Fail("layer '%s' has no <data>", layer.name.c_str());
    if (!Data(data, layer.name, static_cast<size_t>(count), layer.gids)) return false;
    // Done once here so that it holds for all encodings. A flipped tile is therefore kept as the
    // plain tile.
    for (uint32_t& gid : layer.gids) gid &= ~kTmxFlipBits;
    map_.layers.push_back(std::move(layer));
    return true;
  }

  bool Data(const pugi::xml_node& data, const std::string& layer, size_t count,
            std::vector<uint32_t>& gids) {
    const std::string encoding = data.attribute("encoding").value();
    const std::string compression = data.attribute("compression").value();
    if (data.child("chunk")) return Fail("layer '%s' is chunked (infinite)", layer.c_str());
    // Without an encoding, each tile is an element of its own. A tile element without a gid counts
    // as 0, an empty cell.
    if (encoding.empty()) {
      for (pugi::xml_node t : data.children("tile")) {
        // Checked before the push, so the list never grows past count.
        if (gids.size() == count)
          return Mismatch(layer, count, "more than " + std::to_string(count));
        gids.push_back(t.attribute("gid").as_uint(0));
      }
      return gids.size() == count || Mismatch(layer, count, std::to_string(gids.size()));
    }
    if (encoding == "csv") {
      if (!compression.empty())
        return Fail("layer '%s': csv data cannot be compressed", layer.c_str());
      return Csv(TextOf(data), layer, count, gids);
    }
    if (encoding != "base64")
      return Fail("layer '%s': encoding \"%.32s\" is not supported", layer.c_str(),
                  encoding.c_str());
    std::vector<uint8_t> bytes;
    if (!DecodeBase64(TextOf(data), bytes))
      return Fail("layer '%s': data is not valid base64", layer.c_str());
    // Both formats take the same path because Inflate recognises the header by itself.
    if (compression == "zlib" || compression == "gzip") {
      std::vector<uint8_t> raw;
      if (!Inflate(bytes, count, layer, raw)) return false;
      bytes.swap(raw);
    } else if (!compression.empty()) {
      return Fail("layer '%s': compression \"%.32s\" is not supported", layer.c_str(),
                  compression.c_str());
    }
    // Each gid takes four bytes. The message counts bytes when they do not divide evenly and tiles
    // otherwise.
    if (bytes.size() != count * 4)
      return Mismatch(layer, count,
                      bytes.size() % 4 ? std::to_string(bytes.size()) + " bytes, not whole"
                                       : std::to_string(bytes.size() / 4));
    gids.resize(count);
    // Gids are stored low byte first. Building them with shifts gives the same result on any host:
    // bytes 5, 1, 0, 0 make 5 + 256 = 261.
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* p = bytes.data() + i * 4;
      gids[i] =
          uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
    }
    return true;
  }

  // got is text rather than a number because callers also pass phrases such as "more than 100".
  bool Mismatch(const std::string& layer, size_t count, const std::string& got) {
    return Fail("layer '%s' holds %s tiles where its width * height is %zu", layer.c_str(),
                got.c_str(), count);
  }

  bool Csv(std::string_view text, const std::string& layer, size_t count,
           std::vector<uint32_t>& gids) {
    gids.reserve(count);
    size_t p = 0;
    // Each pass reads one number and then a comma or the end. A trailing comma is accepted, since
    // the next pass finds no more text, but "1,,2" fails because a comma is not a number.
    while (true) {
      while (p < text.size() && IsSpace(text[p])) ++p;
      if (p >= text.size()) break;
      uint32_t v = 0;
      // Parsing as unsigned refuses a minus sign and any value above 32 bits.
      auto [ptr, ec] = std::from_chars(text.data() + p, text.data() + text.size(), v);
      if (ec != std::errc())
        return Fail("layer '%s': bad csv value at character %zu", layer.c_str(), p);
      if (gids.size() == count) return Mismatch(layer, count, "more than " + std::to_string(count));
      gids.push_back(v);
      p = static_cast<size_t>(ptr - text.data());
      while (p < text.size() && IsSpace(text[p])) ++p;
      if (p >= text.size()) break;
      if (text[p] != ',')
        return Fail("layer '%s': bad csv value at character %zu", layer.c_str(), p);
      ++p;
    }
    return gids.size() == count || Mismatch(layer, count, std::to_string(gids.size()));
  }

  // Inflates a zlib or gzip stream that must hold exactly `count` gids; the output never grows
  // beyond that, whatever the stream claims.
  bool Inflate(const std::vector<uint8_t>& in, size_t count, const std::string& layer,
               std::vector<uint8_t>& out) {
    // zlib counts its input in a narrower type than size_t, so a larger size would be cut by the
    // cast below.
    if (in.size() > UINT32_MAX) return Fail("layer '%s': data too large", layer.c_str());
    out.assign(count * 4, 0);
    z_stream zs{};
    // 15 is the largest window size, and adding 32 makes zlib detect a zlib or gzip header itself.
    if (inflateInit2(&zs, 15 + 32) != Z_OK)
      return Fail("layer '%s': cannot start inflating", layer.c_str());
    // The cast only satisfies the field's type; inflate does not write to its input.
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    // All input and all output space are available now, so a single call with Z_FINISH does the
    // whole job.
    const int rc = inflate(&zs, Z_FINISH);
    const size_t produced = zs.total_out;
    const bool outputFull = zs.avail_out == 0;
    // Releases the stream for every outcome, so no return may be placed between inflateInit2 and
    // this call.
    inflateEnd(&zs);
    if (rc == Z_STREAM_END) {
      if (produced == out.size()) return true;
      return Mismatch(layer, count,
                      produced % 4 ? std::to_string(produced) + " bytes, not whole"
                                   : std::to_string(produced / 4));
    }
    // A full output without the end of the stream is reported as too many tiles, unless inflate
    // found the data corrupt. With Z_FINISH, running out of space is not itself a data error.
    if (outputFull && rc != Z_DATA_ERROR)
      return Mismatch(layer, count, "more than " + std::to_string(count));
    return Fail("layer '%s': compressed data is damaged or truncated", layer.c_str());
  }

  bool ObjectGroup(const pugi::xml_node& n) {
    if (!CountLayer()) return false;
    TmxObjectGroup group;
    group.name = n.attribute("name").value();
    Properties(n, group.properties);
    for (pugi::xml_node o : n.children("object")) {
      // Counts over the whole map, not per group.
      if (++objectCount_ > kTmxMaxObjects) return Fail("more than %d objects", kTmxMaxObjects);
      TmxObject obj;
      float fileY = 0;
      obj.name = o.attribute("name").value();
      // Some files give the type in a class attribute; with neither attribute the type is empty.
      obj.type = o.attribute("type") ? o.attribute("type").value() : o.attribute("class").value();
      if (!Int(o, "id", obj.id, false, std::numeric_limits<int>::min(),
               std::numeric_limits<int>::max()) ||
          !Float(o, "x", obj.x) || !Float(o, "y", fileY) || !Float(o, "width", obj.width) ||
          !Float(o, "height", obj.height))
        return false;
      // The file measures y downwards from the top. In a map 320 pixels high, file y 96 becomes
      // 224. The object's height plays no part in this.
      obj.y = pixelHeight_ - fileY;
      // An object without a polyline keeps an empty list, but one that is present must parse
      // completely. The polygon follows the same rule.
      if (const pugi::xml_node pl = o.child("polyline"); pl && !Points(pl, obj.polyline))
        return false;
      if (const pugi::xml_node pg = o.child("polygon"); pg && !Points(pg, obj.polygon))
        return false;
      Properties(o, obj.properties);
      group.objects.push_back(std::move(obj));
    }
    map_.objectGroups.push_back(std::move(group));
    return true;
  }

  // "x,y x,y ..." relative to the object, y-down in the file; stored y-up.
  bool Points(const pugi::xml_node& n, std::vector<Vec2>& out) {
    std::string_view text = n.attribute("points").value();
    size_t p = 0;
    while (true) {
      while (p < text.size() && IsSpace(text[p])) ++p;
      if (p >= text.size()) break;
      size_t end = p;
      while (end < text.size() && !IsSpace(text[end])) ++end;
      const std::string_view token = text.substr(p, end - p);
      p = end;
      const size_t comma = token.find(',');
      Vec2 v;
      // The second number runs to the end of the token, so "1,2,3" fails when ToFloat meets the
      // second comma. The message gives the length explicitly because a view has no terminating
      // zero.
      if (comma == std::string_view::npos || !ToFloat(token.substr(0, comma), v.x) ||
          !ToFloat(token.substr(comma + 1), v.y))
        return Fail("<%s> has a bad point \"%.*s\"", n.name(),
                    static_cast<int>(std::min<size_t>(token.size(), 32)), token.data());
      if (++pointCount_ > kTmxMaxPoints) return Fail("more than %d points", kTmxMaxPoints);
      // Points are offsets from the object, so only the sign of y changes and pixelHeight_ is not
      // involved: "32,16" is stored as (32, -16).
      out.push_back({v.x, -v.y});
    }
    return true;
  }

  const std::string& name_;
  TmxMapData map_;
  float pixelHeight_ = 0;
  int layerCount_ = 0, objectCount_ = 0, pointCount_ = 0;
  int64_t totalTiles_ = 0;
};

}  // namespace

uint32_t TmxLayer::GidAt(int tx, int ty) const {
  if (tx < 0 || ty < 0 || tx >= width || ty >= height) return 0;
  // Rows follow each other from the top, so in a layer 10 wide tile (3, 2) is at index 23.
  const size_t i = static_cast<size_t>(ty) * static_cast<size_t>(width) + static_cast<size_t>(tx);
  // A parsed layer holds exactly width * height gids, but one filled in by other code may hold
  // fewer.
  return i < gids.size() ? gids[i] : 0;
}

// A position outside the layer is ignored without a message; TMXLayer::SetTileGID checks first and
// reports it.
void TmxLayer::SetGid(int tx, int ty, uint32_t gid) {
  if (tx < 0 || ty < 0 || tx >= width || ty >= height) return;
  const size_t i = static_cast<size_t>(ty) * static_cast<size_t>(width) + static_cast<size_t>(tx);
  if (i < gids.size()) gids[i] = gid & ~kTmxFlipBits;
}

// The pointer refers into objects and becomes invalid when that vector reallocates.
const TmxObject* TmxObjectGroup::Find(std::string_view name) const {
  for (const TmxObject& o : objects)
    if (o.name == name) return &o;
  return nullptr;
}

// Layer names may repeat, and the first in file order is returned. The pointer lasts until layers
// reallocates.
const TmxLayer* TmxMapData::Layer(std::string_view name) const {
  for (const TmxLayer& l : layers)
    if (l.name == name) return &l;
  return nullptr;
}

TmxLayer* TmxMapData::Layer(std::string_view name) {
  for (TmxLayer& l : layers)
    if (l.name == name) return &l;
  return nullptr;
}

const TmxObjectGroup* TmxMapData::ObjectGroup(std::string_view name) const {
  for (const TmxObjectGroup& g : objectGroups)
    if (g.name == name) return &g;
  return nullptr;
}

const TmxTileset* TmxMapData::TilesetFor(uint32_t gid) const {
  gid &= ~kTmxFlipBits;
  const TmxTileset* found = nullptr;
  // Keeps the last tileset that starts at or below the gid. With first gids 1 and 101, gid 57
  // belongs to the first. Parsed first gids are at least 1, so gid 0 finds none.
  for (const TmxTileset& ts : tilesets) {
    if (static_cast<uint32_t>(ts.firstGid) > gid) break;
    found = &ts;
  }
  // The subtraction cannot wrap because found starts at or below gid. With first gid 1 and 50
  // tiles, gid 57 has local index 56 and falls in the gap after the tileset.
  if (found && found->tileCount > 0 &&
      gid - static_cast<uint32_t>(found->firstGid) >= static_cast<uint32_t>(found->tileCount))
    return nullptr;
  return found;
}

Size TmxMapData::PixelSize() const {
  // Both factors become floats before multiplying, which avoids integer overflow.
  return {static_cast<float>(width) * static_cast<float>(tileWidth),
          static_cast<float>(height) * static_cast<float>(tileHeight)};
}

std::optional<TmxMapData> ParseTmx(std::string_view xml, const std::string& name) {
  // The parser is a temporary, so each call starts with fresh counters.
  return Parser(name).Run(xml);
}

// Turns the row around, since ty counts down from the top and y counts up from the bottom. With 10
// rows of 32 pixels, ty 0 gives y = 9 * 32 = 288 and ty 9 gives 0. Tiles outside the map are not
// refused; their positions continue the grid.
Vec2 TileOrigin(const TmxMapData& map, int tx, int ty) {
  return {static_cast<float>(tx) * static_cast<float>(map.tileWidth),
          static_cast<float>(map.height - 1 - ty) * static_cast<float>(map.tileHeight)};
}

Vec2 TileToPoint(const TmxMapData& map, int tx, int ty) {
  return TileOrigin(map, tx, ty) +
         Vec2(static_cast<float>(map.tileWidth) / 2, static_cast<float>(map.tileHeight) / 2);
}

bool PointToTile(const TmxMapData& map, Vec2 p, int& tx, int& ty) {
  // An empty map has no tiles to hit, and the divisions below need positive tile sides.
  if (map.width <= 0 || map.height <= 0 || map.tileWidth <= 0 || map.tileHeight <= 0) return false;
  const Size size = map.PixelSize();
  // Stated as a negated "inside" test so that NaN coordinates are refused too. The left and bottom
  // edges belong to the map, the right and top edges do not.
  if (!(p.x >= 0 && p.y >= 0 && p.x < size.width && p.y < size.height)) return false;
  // Float division can round a point just inside the edge up to the column count, so the result is
  // clamped to the last column. The row below is treated likewise.
  const int col =
      std::clamp(static_cast<int>(p.x / static_cast<float>(map.tileWidth)), 0, map.width - 1);
  const int rowUp =
      std::clamp(static_cast<int>(p.y / static_cast<float>(map.tileHeight)), 0, map.height - 1);
  // Both outputs are written only on success. With 10 rows of 32 pixels, y 300 is row 9 from the
  // bottom, which is ty 0.
  tx = col;
  ty = map.height - 1 - rowUp;
  return true;
}

}  // namespace engine
