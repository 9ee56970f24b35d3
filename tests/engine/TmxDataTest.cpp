/*
 * Feeds map files and map texts built in memory to ParseTmx and checks the parsed data, the tile
 * and point conversions, and the log line for each refused input. One fixture map is stored in
 * four layer encodings that must give the same result. Helpers build further layers: gids go
 * through Packed, optionally Zlib, then Base64, and are wrapped by B64 and Map2x2. Tile rows count
 * from the top as in the file, while map space has y pointing up from the bottom.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "engine/TmxData.h"

using engine::TmxMapData;
using engine::Vec2;

namespace {

// Reads in binary mode so that no line ending is changed on the way. A file that cannot be opened
// gives an empty string, which ParseTmx refuses.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The encoding picks the file, for example "zlib" reads map_zlib.tmx. The bare file name goes
// along as the name for log lines.
std::optional<TmxMapData> LoadFixture(const std::string& encoding) {
  const std::string file = "map_" + encoding + ".tmx";
  return engine::ParseTmx(ReadText(PW_TEST_DATA "/readers/" + file), file);
}

// Gids of the fixture's "ground" layer, flip bits stripped.
const std::vector<uint32_t> kGround = {1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 1, 10, 11, 12, 2};

// Encodes three bytes into four characters and pads a tail of one or two bytes with "=". Four
// packed gids are 16 bytes: five full groups and one byte left, so 24 characters ending in "==".
// Empty input gives empty output.
std::string Base64(const std::string& bytes) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  // Written as i + 2 < size because size() - 2 would wrap round for inputs shorter than two bytes.
  // The casts to uint8_t stop a char above 0x7F from being sign-extended into the other bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v =
        (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
  }
  if (i + 1 == bytes.size()) {
    // One byte fills the top 8 of 24 bits, which takes two characters. The first index needs no
    // mask, since v stays below 2^24.
    const uint32_t v = uint8_t(bytes[i]) << 16;
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == bytes.size()) {
    const uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], '='};
  }
  return out;
}

// Writes each gid as four bytes, lowest first, so 1 becomes 01 00 00 00. Shifting makes the result
// independent of the byte order of the machine.
std::string Packed(const std::vector<uint32_t>& gids) {
  std::string out;
  for (uint32_t g : gids)
    for (int s = 0; s < 32; s += 8) out += static_cast<char>((g >> s) & 0xFF);
  return out;
}

// compressBound gives room for the worst case. compress2 then overwrites size with the length it
// really used, and the string is cut to that, as trailing zero bytes would otherwise follow the
// stream.
std::string Zlib(const std::string& raw) {
  uLongf size = compressBound(raw.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            raw.size(), 9);
  out.resize(size);
  return out;
}

// A 2 x 2 map of 16 x 16 tiles whose one layer is `data`, with `extra` after the layer.
std::string Map2x2(const std::string& data, const std::string& mapAttrs = "",
                   const std::string& extra = "") {
  return "<map orientation=\"orthogonal\" width=\"2\" height=\"2\" tilewidth=\"16\" "
         "tileheight=\"16\"" +
         mapAttrs + "><layer name=\"g\" width=\"2\" height=\"2\">" + data + "</layer>" + extra +
         "</map>";
}

// Takes the text as it is, so the tests can pass in malformed lists too.
std::string Csv(const std::string& text) { return "<data encoding=\"csv\">" + text + "</data>"; }
// The payload must already be base64. The compression attribute is left out when the argument is
// empty and is written unchecked otherwise, which lets a test name an unsupported one.
std::string B64(const std::string& payload, const std::string& compression = "") {
  return "<data encoding=\"base64\"" +
         (compression.empty() ? "" : " compression=\"" + compression + "\"") + ">" + payload +
         "</data>";
}

}  // namespace

TEST(TmxData, EveryLayerEncodingGivesTheSameGidsWithFlipBitsStripped) {
  for (const char* encoding : {"csv", "base64", "zlib", "gzip"}) {
    auto map = LoadFixture(encoding);
    ASSERT_TRUE(map) << encoding;
    const engine::TmxLayer* ground = map->Layer("ground");
    ASSERT_NE(ground, nullptr) << encoding;
    // Gids are stored row by row, so tile (2, 1) of this map, five tiles wide, is entry 1 * 5 + 2
    // = 7.
    EXPECT_EQ(ground->gids, kGround) << encoding;
    EXPECT_EQ(ground->GidAt(2, 1), 7u) << encoding;  // row 1 of the file, was flipped
    EXPECT_EQ(ground->GidAt(4, 2), 2u) << encoding;  // bottom-right
    EXPECT_EQ(ground->GidAt(0, 0), 1u) << encoding;  // top-left
  }
}

TEST(TmxData, ReadsMapTilesetsLayersAndProperties) {
  auto map = LoadFixture("csv");
  ASSERT_TRUE(map);
  EXPECT_EQ(map->width, 5);
  EXPECT_EQ(map->height, 3);
  EXPECT_EQ(map->tileWidth, 32);
  EXPECT_EQ(map->tileHeight, 24);
  // 5 * 32 = 160 by 3 * 24 = 72.
  EXPECT_EQ(map->PixelSize(), engine::Size(160, 72));
  EXPECT_EQ(map->properties, (engine::TmxProperties{{"music", "battle1"}}));

  ASSERT_EQ(map->tilesets.size(), 2u);  // sorted by firstGid
  const engine::TmxTileset& terrain = map->tilesets[0];
  EXPECT_EQ(terrain.name, "terrain");
  EXPECT_EQ(terrain.firstGid, 1);
  EXPECT_EQ(terrain.tileWidth, 32);
  EXPECT_EQ(terrain.tileHeight, 24);
  EXPECT_EQ(terrain.spacing, 2);
  EXPECT_EQ(terrain.margin, 1);
  EXPECT_EQ(terrain.columns, 4);
  EXPECT_EQ(terrain.tileCount, 12);
  EXPECT_EQ(terrain.image, "terrain.png");
  EXPECT_EQ(terrain.imageWidth, 134);
  EXPECT_EQ(terrain.imageHeight, 79);
  const engine::TmxTileset& deco = map->tilesets[1];
  EXPECT_EQ(deco.firstGid, 13);
  // 64 / 32 gives two columns and 48 / 24 two rows, so four tiles.
  EXPECT_EQ(deco.columns, 2);  // computed from the 64 x 48 image
  EXPECT_EQ(deco.tileCount, 4);
  // Terrain owns gids 1 to 12 and deco 13 to 16. Flip bits are ignored in the search, and both 17,
  // past the last tileset, and 0, the empty tile, belong to none.
  EXPECT_EQ(map->TilesetFor(12), &terrain);
  EXPECT_EQ(map->TilesetFor(13), &deco);
  EXPECT_EQ(map->TilesetFor(16 | 0x80000000u), &deco);
  EXPECT_EQ(map->TilesetFor(17), nullptr);
  EXPECT_EQ(map->TilesetFor(0), nullptr);

  ASSERT_EQ(map->layers.size(), 2u);
  EXPECT_EQ(map->layers[0].name, "ground");
  EXPECT_TRUE(map->layers[0].visible);
  EXPECT_FLOAT_EQ(map->layers[0].opacity, 1);
  const engine::TmxLayer* phy = map->Layer("phy");
  ASSERT_NE(phy, nullptr);
  // Layer visibility and opacity are kept as data; a hidden layer is still parsed with its gids.
  EXPECT_FALSE(phy->visible);
  EXPECT_FLOAT_EQ(phy->opacity, 0.5f);
  EXPECT_EQ(phy->width, 5);
  EXPECT_EQ(phy->height, 3);
  EXPECT_EQ(phy->properties, (engine::TmxProperties{{"collide", "true"}}));
  EXPECT_EQ(phy->GidAt(1, 0), 1u);
  EXPECT_EQ(phy->GidAt(0, 0), 0u);
}

TEST(TmxData, ReadsObjectGroupWithTheYAxisFlipped) {
  auto map = LoadFixture("zlib");
  ASSERT_TRUE(map);
  ASSERT_EQ(map->objectGroups.size(), 1u);
  const engine::TmxObjectGroup* paths = map->ObjectGroup("paths");
  ASSERT_NE(paths, nullptr);
  EXPECT_EQ(paths->properties, (engine::TmxProperties{{"kind", "path"}}));
  ASSERT_EQ(paths->objects.size(), 3u);

  // Map pixel height is 3 * 24 = 72: y = 72 - fileY.
  const engine::TmxObject* start = paths->Find("start");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->id, 1);
  EXPECT_EQ(start->type, "spawn");
  EXPECT_FLOAT_EQ(start->x, 16);
  // The object is at y 12 in the file, and 72 - 12 = 60.
  EXPECT_FLOAT_EQ(start->y, 60);
  EXPECT_FLOAT_EQ(start->width, 32);
  EXPECT_FLOAT_EQ(start->height, 24);
  EXPECT_TRUE(start->polyline.empty());
  EXPECT_EQ(start->properties, (engine::TmxProperties{{"wave", "3"}, {"note", "two\nlines"}}));

  const engine::TmxObject* road = paths->Find("road");
  ASSERT_NE(road, nullptr);
  EXPECT_EQ(road->id, 2);
  EXPECT_EQ(road->type, "");
  EXPECT_FLOAT_EQ(road->x, 0);
  EXPECT_FLOAT_EQ(road->y, 24);
  EXPECT_FLOAT_EQ(road->width, 0);
  // Points are offsets from the object, so their y is negated and not subtracted from the map
  // height: 24 here stands as -24 in the file.
  EXPECT_EQ(road->polyline, (std::vector<Vec2>{{0, 0}, {64, 24}, {96.5f, 0}}));
  EXPECT_TRUE(road->polygon.empty());

  const engine::TmxObject* zone = paths->Find("zone");
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->type, "area");  // from the newer "class" attribute
  EXPECT_FLOAT_EQ(zone->x, 100);
  // File y 10 becomes 72 - 10 = 62.
  EXPECT_FLOAT_EQ(zone->y, 62);
  EXPECT_EQ(zone->polygon, (std::vector<Vec2>{{0, 0}, {10, 0}, {10, -20}}));
}

TEST(TmxData, MissingNamesGiveNullAndOutsideTilesGiveZero) {
  auto map = LoadFixture("csv");
  ASSERT_TRUE(map);
  EXPECT_EQ(map->ObjectGroup("towers"), nullptr);
  // Layers and object groups are looked up in separate lists, so a name from one is not found in
  // the other.
  EXPECT_EQ(map->ObjectGroup("ground"), nullptr);  // a tile layer is not an object group
  EXPECT_EQ(map->Layer("paths"), nullptr);
  EXPECT_EQ(map->ObjectGroup("paths")->Find("nobody"), nullptr);

  engine::TmxLayer* ground = map->Layer("ground");
  ASSERT_NE(ground, nullptr);
  // Covers each side and the far corner. Each coordinate needs its own check: (5, 0) as a plain
  // index would be entry 5, which is a real tile of the next row.
  for (auto [tx, ty] : {std::pair{-1, 0}, {0, -1}, {5, 0}, {0, 3}, {5, 3}})
    EXPECT_EQ(ground->GidAt(tx, ty), 0u) << tx << "," << ty;
  // SetGid strips the flip bits as the parser does, so 0x80000009 is stored as 9.
  ground->SetGid(3, 2, 0x80000009u);
  EXPECT_EQ(ground->GidAt(3, 2), 9u);
  ground->SetGid(5, 0, 4);  // outside: ignored
  ground->SetGid(-1, 2, 4);
  EXPECT_EQ(ground->gids.size(), 15u);
  // The ignored write at (5, 0) would have landed on this tile if the column were not checked.
  EXPECT_EQ(ground->GidAt(0, 1), 6u);
}

TEST(TmxData, TileConversionsRoundTripAtTheCorners) {
  auto map = LoadFixture("csv");
  ASSERT_TRUE(map);
  const engine::Size px = map->PixelSize();  // 160 x 72, tiles 32 x 24
  // The file's top-left tile sits at the top of map space, its bottom-left tile at the origin.
  EXPECT_EQ(engine::TileOrigin(*map, 0, 2), Vec2(0, 0));
  // 72 less one tile of 24 gives 48, the lower edge of the top row.
  EXPECT_EQ(engine::TileOrigin(*map, 0, 0), Vec2(0, 48));
  EXPECT_EQ(engine::TileOrigin(*map, 4, 0) + Vec2(32, 24), Vec2(px.width, px.height));
  // The centre is half a tile from the origin: 0 + 16 and 48 + 12.
  EXPECT_EQ(engine::TileToPoint(*map, 0, 0), Vec2(16, 60));
  EXPECT_EQ(engine::TileToPoint(*map, 4, 2), Vec2(144, 12));

  for (auto [tx, ty] : {std::pair{0, 0}, {4, 0}, {0, 2}, {4, 2}, {2, 1}}) {
    int rx = -1, ry = -1;
    ASSERT_TRUE(engine::PointToTile(*map, engine::TileToPoint(*map, tx, ty), rx, ry));
    EXPECT_EQ(std::pair(rx, ry), std::pair(tx, ty));
    // The origin is the tile's own corner and must map back to the same tile, so left and bottom
    // edges belong to the tile they start.
    ASSERT_TRUE(engine::PointToTile(*map, engine::TileOrigin(*map, tx, ty), rx, ry));
    EXPECT_EQ(std::pair(rx, ry), std::pair(tx, ty)) << "origin of " << tx << "," << ty;
  }
  // The start object, at (16, 12) in the file, is the centre of the file's tile (0, 0).
  const engine::TmxObject* start = map->ObjectGroup("paths")->Find("start");
  int sx = -1, sy = -1;
  ASSERT_TRUE(engine::PointToTile(*map, {start->x, start->y}, sx, sy));
  EXPECT_EQ(std::pair(sx, sy), std::pair(0, 0));

  int tx = 7, ty = 7;
  const float e = 0.01f;
  // The map covers x from 0 up to but not including 160, and y likewise up to 72. NaN must be
  // refused too, and it compares false with everything, so a check for values that are too small
  // or too large would let it through.
  for (Vec2 p : {Vec2(-e, 1), Vec2(1, -e), Vec2(px.width, 1), Vec2(1, px.height),
                 Vec2(px.width, px.height), Vec2(NAN, 1)})
    EXPECT_FALSE(engine::PointToTile(*map, p, tx, ty)) << p.x << "," << p.y;
  // Failed conversions leave both outputs as they were.
  EXPECT_EQ(std::pair(tx, ty), std::pair(7, 7));
  // Just inside the top-right corner is the last column of row 0, and the origin below is column 0
  // of the last row.
  ASSERT_TRUE(engine::PointToTile(*map, {px.width - e, px.height - e}, tx, ty));
  EXPECT_EQ(std::pair(tx, ty), std::pair(4, 0));
  ASSERT_TRUE(engine::PointToTile(*map, {0, 0}, tx, ty));
  EXPECT_EQ(std::pair(tx, ty), std::pair(0, 2));
}

TEST(TmxData, AcceptsOtherValidLayerForms) {
  // The second gid has a flip bit set: 0x40000004 is the 1073741828 written in the text forms, and
  // 4 remains once it is stripped.
  const std::vector<uint32_t> gids = {3, 0x40000004u, 0, 9};
  struct Case {
    const char* what;
    std::string data;
  };
  const std::vector<Case> cases = {
      {"csv with spaces", Csv("\n 3 , 1073741828,\n0, 9 \n")},
      {"base64 with whitespace", B64("\n  " + Base64(Packed(gids)) + "\n  ")},
      {"zlib built here", B64(Base64(Zlib(Packed(gids))), "zlib")},
      {"one element per tile",
       "<data><tile gid=\"3\"/><tile gid=\"1073741828\"/><tile/><tile gid=\"9\"/></data>"},
  };
  // The forms must all give the same four gids. In the element form a <tile/> without a gid counts
  // as 0.
  for (const Case& c : cases) {
    auto map = engine::ParseTmx(Map2x2(c.data), "ok.tmx");
    ASSERT_TRUE(map) << c.what;
    EXPECT_EQ(map->layers.at(0).gids, (std::vector<uint32_t>{3, 4, 0, 9})) << c.what;
  }
  // Group layers are flattened into the map's lists.
  auto grouped = engine::ParseTmx(
      Map2x2(Csv("1,2,3,4"), "",
             "<group name=\"top\"><layer name=\"inner\">" + Csv("4,3,2,1") +
                 "</layer><objectgroup name=\"marks\"><object name=\"m\" x=\"8\" y=\"8\"/>"
                 "</objectgroup></group>"),
      "group.tmx");
  ASSERT_TRUE(grouped);
  ASSERT_NE(grouped->Layer("inner"), nullptr);
  EXPECT_EQ(grouped->Layer("inner")->GidAt(0, 0), 4u);
  ASSERT_NE(grouped->ObjectGroup("marks"), nullptr);
  // The map is 2 * 16 = 32 high, so file y 8 becomes 24. An object inside a group gets the same
  // flip as one at the top level.
  EXPECT_FLOAT_EQ(grouped->ObjectGroup("marks")->Find("m")->y, 24);
}

TEST(TmxData, RejectsBrokenAndHostileFilesWithALogLine) {
  // 16 bytes for four gids. The cases cut it: 12 bytes are three whole gids, 14 bytes are not a
  // whole number of gids, and doubled it holds eight.
  const std::string good4 = Packed({1, 2, 3, 4});
  const std::string tileset = "<tileset firstgid=\"1\" source=\"terrain.tsx\"/>";
  // Twenty groups, opened and closed in balance, so the text is well-formed XML and has to be
  // refused for its depth.
  std::string deep;
  for (int i = 0; i < 20; ++i) deep += "<group>";
  for (int i = 0; i < 20; ++i) deep += "</group>";
  // Holds a label for failure messages, the text to parse, and a piece of the log line that must
  // name the reason. The reason matters, since a case refused on other grounds would not test its
  // rule.
  struct Case {
    const char* what;
    std::string xml;
    const char* log;
  };
  // Most rows spoil one thing in an otherwise valid map. The truncated zlib row drops 6 bytes, the
  // 4-byte checksum at the end and 2 bytes of the compressed data. In the last row the map is
  // small and just the layer's own size is too large, so that size has to be checked separately.
  const std::vector<Case> cases = {
      {"not xml", "<map width=\"2\"", "XML error"},
      {"empty", "", "XML error"},
      {"wrong root", "<plist/>", "not <map>"},
      {"isometric",
       "<map orientation=\"isometric\" width=\"2\" height=\"2\" tilewidth=\"16\" "
       "tileheight=\"16\"/>",
       "orientation \"isometric\" is not supported"},
      {"infinite", Map2x2(Csv("1,2,3,4"), " infinite=\"1\""), "infinite"},
      {"no width", "<map height=\"2\" tilewidth=\"16\" tileheight=\"16\"/>", "no width"},
      {"bad width", "<map width=\"2x\" height=\"2\" tilewidth=\"16\" tileheight=\"16\"/>",
       "width=\"2x\""},
      {"zero tile size", "<map width=\"2\" height=\"2\" tilewidth=\"0\" tileheight=\"16\"/>",
       "tilewidth"},
      {"too large", "<map width=\"4096\" height=\"4096\" tilewidth=\"16\" tileheight=\"16\"/>",
       "larger than"},
      {"csv too few", Map2x2(Csv("1,2,3")), "holds 3 tiles where its width * height is 4"},
      {"csv too many", Map2x2(Csv("1,2,3,4,5")), "holds more than 4 tiles"},
      {"csv garbage", Map2x2(Csv("1,2,x,4")), "bad csv value"},
      {"csv negative", Map2x2(Csv("1,-2,3,4")), "bad csv value"},
      {"csv overflow", Map2x2(Csv("1,2,3,99999999999")), "bad csv value"},
      {"base64 short", Map2x2(B64(Base64(good4.substr(0, 12)))), "holds 3 tiles"},
      {"base64 ragged", Map2x2(B64(Base64(good4.substr(0, 14)))), "14 bytes, not whole"},
      {"base64 bad char", Map2x2(B64("AQAAAAIAAA*DAAAABAAAAA==")), "not valid base64"},
      {"base64 data after padding", Map2x2(B64("AQ==AQ==")), "not valid base64"},
      {"zlib too few", Map2x2(B64(Base64(Zlib(good4.substr(0, 8))), "zlib")), "holds 2 tiles"},
      {"zlib too many", Map2x2(B64(Base64(Zlib(good4 + good4)), "zlib")),
       "holds more than 4 tiles"},
      {"zlib truncated", Map2x2(B64(Base64(Zlib(good4).substr(0, Zlib(good4).size() - 6)), "zlib")),
       "damaged or truncated"},
      {"zlib garbage", Map2x2(B64(Base64("not compressed at all"), "zlib")),
       "damaged or truncated"},
      {"zstd", Map2x2(B64(Base64(good4), "zstd")), "compression \"zstd\" is not supported"},
      {"unknown encoding", Map2x2("<data encoding=\"hex\">00</data>"), "encoding \"hex\""},
      {"no data", Map2x2(""), "has no <data>"},
      {"external tileset", Map2x2(Csv("1,2,3,4"), "", tileset), "external tileset"},
      {"object coordinate nan",
       Map2x2(Csv("1,2,3,4"), "",
              "<objectgroup><object name=\"a\" x=\"nan\" y=\"1\"/></objectgroup>"),
       "x=\"nan\" is not a number"},
      {"bad polyline",
       Map2x2(Csv("1,2,3,4"), "",
              "<objectgroup><object x=\"1\" y=\"1\"><polyline points=\"0,0 5\"/></object>"
              "</objectgroup>"),
       "bad point \"5\""},
      {"groups too deep", Map2x2(Csv("1,2,3,4"), "", deep), "nested deeper"},
      {"layer too large",
       "<map width=\"2\" height=\"2\" tilewidth=\"16\" tileheight=\"16\"><layer width=\"4096\" "
       "height=\"4096\"><data encoding=\"csv\">1</data></layer></map>",
       "too large"},
  };
  // These tests have no fixture, so they switch log capture on themselves and off again at the
  // end.
  engine::SetLogCapture(true);
  for (const Case& c : cases) {
    // Each row must produce its own message; a line left from the row before could match by
    // chance.
    engine::ClearCapturedLog();
    EXPECT_FALSE(engine::ParseTmx(c.xml, "bad.tmx")) << c.what;
    // The name given to ParseTmx must appear in the log, so that a message can be traced to its
    // file.
    EXPECT_TRUE(engine::LogContains("bad.tmx")) << c.what;
    EXPECT_TRUE(engine::LogContains(c.log))
        << c.what << ": " << (engine::CapturedLog().empty() ? "" : engine::CapturedLog()[0]);
  }
  engine::SetLogCapture(false);
}

TEST(TmxData, BoundsTheWorkOfACompressionBomb) {
  // 64 MB of zeros squeezed into a few kilobytes, for a layer that holds four tiles.
  const std::string bomb = Zlib(std::string(64 << 20, '\0'));
  engine::SetLogCapture(true);
  engine::ClearCapturedLog();
  // The stream itself is valid zlib and unpacks to 16,777,216 zero gids, so the refusal has to
  // come from the limit of 2 * 2 tiles and not from damaged data.
  EXPECT_FALSE(engine::ParseTmx(Map2x2(B64(Base64(bomb), "zlib")), "bomb.tmx"));
  EXPECT_TRUE(engine::LogContains("holds more than 4 tiles"));
  engine::SetLogCapture(false);
}
