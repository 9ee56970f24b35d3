/*
 * Checks how a level is built from its JSON wave data and its tile map, and how map points and
 * tiles convert into each other. Most tests feed ParseLevel small texts put together here, while
 * LoadLevel reads a numbered level from the test data. Refusal tests go through tables whose rows
 * pair a faulty input with a piece of the expected log line. A faulty half is mostly paired with a
 * sound one, so that the row fails for the reason it names.
 */
#include <gtest/gtest.h>

#include <string>

#include "NativeTestSupport.h"
#include "engine/Log.h"
#include "native/Level.h"
#include "native/TileMap.h"

using engine::Vec2;
using native::Tile;

namespace {

// A 3 x 2 map of 10 x 20 px tiles with a "phy" layer; `objects` goes into the group "Objects".
std::string Map3x2(const std::string& objects, const std::string& phy = "0,1,0,\n3,0,4") {
  // With the default layer the top row holds tile ids 0, 1, 0 and the bottom row 3, 0, 4. Object
  // coordinates are in map pixels with y pointing down, unlike the points of TileMap.
  return R"(<map orientation="orthogonal" width="3" height="2" tilewidth="10" tileheight="20">
 <tileset firstgid="1" name="phy" tilewidth="10" tileheight="20" tilecount="5" columns="5">
  <image source="phy.png" width="50" height="20"/></tileset>
 <layer name="phy" width="3" height="2" visible="0"><data encoding="csv">)" +
         phy + R"(</data></layer>
 <objectgroup name="Objects">)" +
         objects + "</objectgroup></map>";
}

// Level data of one wave of one monster: the least a level needs.
const char* kOneWave = R"({"Monsters": [[{"Type": "Rat"}]]})";

// Polyline points are relative to their object, so this path runs from pixel (5, 10) to (25, 10),
// the centres of the first and last tile of the top row.
const char* kHomeAndPath =
    R"(<object name="Home" type="Home" x="20" y="20" width="10" height="20"/>
       <object name="Path0" x="5" y="10"><polyline points="0,0 20,0"/></object>)";

}  // namespace

// Adds nothing to its base; it gives these tests their suite name.
class LevelTest : public nativetest::NativeTest {};

// Tile centres are y-up points; tiles keep the .tmx rows; off-map points give nothing.
TEST_F(LevelTest, TilePointRoundTripOnSmallMap) {
  auto level = native::ParseLevel(kOneWave, Map3x2(kHomeAndPath), "small");
  ASSERT_TRUE(level);
  // The map is moved out of the level, so from here on only the TileMap may be used to reach it.
  auto map = native::TileMap::Create(std::move(level->map), "");
  EXPECT_EQ(map->GetSizePix(), engine::Size(30, 40));
  EXPECT_EQ(map->GetMapSize(), engine::Size(3, 2));
  // Row 0 is the top row: its centres have the larger y.
  EXPECT_EQ(map->GetPointByTilePos({0, 0}), Vec2(5, 30));
  // Column 2 has its centre at 2 * 10 + 5 = 25; row 1 is the bottom row, so its centre lies half a
  // tile up, at 10.
  EXPECT_EQ(map->GetPointByTilePos({2, 1}), Vec2(25, 10));
  for (int ty = 0; ty < 2; ++ty)
    for (int tx = 0; tx < 3; ++tx) {
      auto back = map->GetTilePosByPoint(map->GetPointByTilePos({tx, ty}));
      ASSERT_TRUE(back);
      EXPECT_EQ(*back, (Tile{tx, ty}));
    }
  // Tiles own their bottom and left edges; the map's top and right edges lie outside.
  EXPECT_EQ(*map->GetTilePosByPoint({0, 0}), (Tile{0, 1}));
  // Both values lie exactly on an edge: x = 10 starts column 1, and y = 20 is the bottom edge of
  // the upper row.
  EXPECT_EQ(*map->GetTilePosByPoint({10, 20}), (Tile{1, 0}));
  // The point at -0.1 catches a conversion that rounds towards zero and would put it in column 0.
  // 30 and 40 are the exact width and height, already outside.
  for (Vec2 off : {Vec2(-0.1f, 5), Vec2(30, 5), Vec2(5, 40), Vec2(5, -1)})
    EXPECT_FALSE(map->GetTilePosByPoint(off)) << off.x << "," << off.y;

  // The phy layer as read, then written through points; off-map points change nothing.
  const engine::TmxLayer* phy = map->GetLayer("phy");
  EXPECT_EQ(phy->GidAt(1, 0), 1u);
  EXPECT_EQ(map->GetPhyProp({2, 1}), 4);
  EXPECT_TRUE(map->SetPhyProp(5, {25, 30}));  // tile (2, 0)
  // The layer pointer was fetched before the write, so it must refer to the map's live layer and
  // not to a copy.
  EXPECT_EQ(phy->GidAt(2, 0), 5u);
  // A copy of the whole layer, so that a refused write which lands on some other tile is noticed
  // too.
  const std::vector<uint32_t> before = phy->gids;
  EXPECT_FALSE(map->SetPhyProp(5, {31, 5}));
  EXPECT_FALSE(map->SetPhyProp(5, {5, -3}));
  EXPECT_EQ(phy->gids, before);
  // Reading off the map gives 0, the same value as an empty tile, so callers cannot tell the two
  // apart.
  EXPECT_EQ(map->GetPhyProp({7, 7}), 0);
}

TEST_F(LevelTest, LoadsObjectsPathsAndMakers) {
  auto level = native::LoadLevel(901);
  ASSERT_TRUE(level);
  EXPECT_EQ(level->data->GetInt("Money"), 400);
  ASSERT_EQ(level->paths.size(), 2u);
  // Path0: a polyline along row 1, joined tile by tile.
  std::vector<Tile> row1;
  for (int x = 0; x < 6; ++x) row1.push_back({x, 1});
  EXPECT_EQ(level->paths[0].GetTiles(), row1);
  // Path1: "Tiles" corners (0,3) (2,3) (2,2).
  EXPECT_EQ(level->paths[1].GetTiles(), (std::vector<Tile>{{0, 3}, {1, 3}, {2, 3}, {2, 2}}));
  // Valid indexes are 0 to 3 for these four tiles; the one past the end and a negative one give no
  // tile instead of the nearest.
  EXPECT_EQ(level->paths[1].GetTile(3), (Tile{2, 2}));
  EXPECT_FALSE(level->paths[1].GetTile(4));
  EXPECT_FALSE(level->paths[1].GetTile(-1));
  ASSERT_EQ(level->makerPoints.size(), 1u);
  EXPECT_EQ(level->makerPoints[0], Vec2(100, 20));
  using K = native::LevelObjectKind;
  std::vector<K> kinds;
  for (const auto& o : level->objects) kinds.push_back(o.kind);
  // Compares the order of the objects as well as their kinds.
  EXPECT_EQ(kinds, (std::vector<K>{K::Home, K::Born, K::Fruit, K::Building, K::Tower}));
}

TEST_F(LevelTest, DiagonalPathCornersAreJoinedWithoutDiagonalSteps) {
  auto level = native::ParseLevel(kOneWave, Map3x2(R"(<object name="Home" type="Home" x="0" y="0"/>
                <object name="Path0" x="0" y="0"><properties>
                <property name="Tiles" value="0,0; 2,1; 9,9; bad"/></properties></object>)"),
                                  "diag");
  ASSERT_TRUE(level);
  const auto& tiles = level->paths[0].GetTiles();
  // Going from (0,0) to (2,1) takes 2 + 1 = 3 single steps, which makes 4 tiles with the start.
  ASSERT_EQ(tiles.size(), 4u);  // (9,9) off the map and "bad" are skipped
  EXPECT_EQ(tiles.front(), (Tile{0, 0}));
  EXPECT_EQ(tiles.back(), (Tile{2, 1}));
  // Each step may change one coordinate by one, so the sum of both differences is exactly 1; a
  // diagonal step would give 2. The tiles in between are left open.
  for (size_t i = 1; i < tiles.size(); ++i)
    EXPECT_EQ(std::abs(tiles[i].x - tiles[i - 1].x) + std::abs(tiles[i].y - tiles[i - 1].y), 1);
  EXPECT_TRUE(engine::LogContains("off the map"));
  EXPECT_TRUE(engine::LogContains("bad path tile"));
}

// Each damaged level gives nothing and a line that says what is wrong.
TEST_F(LevelTest, DamagedLevelsGiveNothingAndALogLine) {
  struct Case {
    const char* what;
    std::string json, tmx;
    const char* log;
  };
  // The rows with a faulty map use "{}", which has no waves and would be refused for that as well.
  // They pass only if the fault of the map is logged all the same.
  const Case cases[] = {
      {"broken json", "{\"Money\": ", Map3x2(kHomeAndPath), "level data is broken"},
      {"json array", "[1, 2]", Map3x2(kHomeAndPath), "not an object"},
      {"broken map", "{}", "<map orientation=\"orthogonal\"", "map cannot be read"},
      {"no phy", "{}",
       R"(<map orientation="orthogonal" width="1" height="1" tilewidth="8" tileheight="8">
          <objectgroup name="Objects"/></map>)",
       "no layer \"phy\""},
      {"no objects", "{}",
       R"(<map orientation="orthogonal" width="1" height="1" tilewidth="8" tileheight="8">
          <layer name="phy" width="1" height="1"><data encoding="csv">0</data></layer></map>)",
       "no object group"},
      {"no home", "{}",
       Map3x2(R"(<object name="Path0" x="5" y="10"><polyline points="0,0"/></object>)"), "no home"},
      {"no path", "{}", Map3x2(R"(<object name="Home" type="Home" x="0" y="0"/>)"), "Path0"},
      {"path off map", "{}", Map3x2(R"(<object name="Home" type="Home" x="0" y="0"/>
                 <object name="Path0" x="500" y="10"><polyline points="0,0 10,0"/></object>)"),
       "Path0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Two rows expect "Path0", so without clearing, the line of the earlier one could satisfy the
    // later one.
    engine::ClearCapturedLog();
    EXPECT_FALSE(native::ParseLevel(c.json, c.tmx, "bad"));
    EXPECT_TRUE(engine::LogContains(c.log));
  }
  EXPECT_FALSE(native::LoadLevel(12345));
  // A level without files is refused like a damaged one, and the log names the file that was
  // looked for.
  EXPECT_TRUE(engine::LogContains("Level/Level12345.json"));
}

// Waves that would make a free win, a battle that never ends or one that grows without bound
// are refused with a line that names the fault; sane ones at the edges of the ranges load.
TEST_F(LevelTest, WavesOutsideTheirSaneRangesAreRefused) {
  struct Case {
    const char* json;
    const char* log;  // nullptr: the level loads
  };
  // Waves are counted from 1 in the messages. Large numbers are logged with six significant
  // digits, so 2147483647 shows as 2.14748e+09. The long row has 20 waves of 1000 and one of 1:
  // each count is allowed by itself, as the first loading row shows, so only the total of 20001
  // can refuse it. Path 3 fails because the map has Path0 alone.
  const Case cases[] = {
      {"{}", "no waves"},
      {R"({"Money": 400})", "no waves"},
      {R"({"Monsters": "Rat"})", "no waves"},
      {R"({"Monsters": []})", "no waves"},
      {R"({"Monsters": [[]]})", "wave 1 is not a list"},
      {R"({"Monsters": [{"Type": "Rat"}]})", "wave 1 is not a list"},
      {R"({"Monsters": [[{"Count": 3}]]})", "names no monster type"},
      {R"({"Monsters": [[{"Type": ""}]]})", "names no monster type"},
      {R"({"Monsters": [[7]]})", "names no monster type"},
      {R"({"FirstDelay": -1e308, "RoundDelay": 1e308, "Monsters": [[{"Type": "Rat"}]]})",
       "FirstDelay"},
      {R"({"RoundDelay": 1e308, "Monsters": [[{"Type": "Rat"}]]})", "RoundDelay"},
      {R"({"RoundTime": -1, "Monsters": [[{"Type": "Rat"}]]})", "RoundTime"},
      {R"({"FirstDelay": "10", "Monsters": [[{"Type": "Rat"}]]})", "FirstDelay is not a number"},
      {R"({"Monsters": [[{"Type": "Rat", "Count": 0}]]})", "Count 0 is outside"},
      {R"({"Monsters": [[{"Type": "Rat", "Count": -5}]]})", "Count -5 is outside"},
      {R"({"Monsters": [[{"Type": "Rat", "Count": 2147483647, "Interval": 0}]]})",
       "Count 2.14748e+09 is outside"},
      {R"({"Monsters": [[{"Type": "Rat", "Interval": -0.5}]]})", "Interval"},
      {R"({"Monsters": [[{"Type": "Rat", "Delay": 1e9}]]})", "Delay"},
      {R"({"Monsters": [[{"Type": "Rat", "HP": -1}]]})", "HP"},
      {R"({"Monsters": [[{"Type": "Rat", "HP": 1e300}]]})", "HP"},
      {R"({"Monsters": [[{"Type": "Rat", "Path": 3}]]})", "Path 3 is not a path of the map"},
      {R"({"Monsters": [[{"Type": "Boss", "MoveCount": 2,
           "Skill": [{"MonsterTime": 0, "MonsterCount": 3}]}]]})",
       "MonsterTime"},
      {R"({"Monsters": [[{"Type": "Boss", "Skill": [{"MonsterCount": 0}]}]]})", "MonsterCount"},
      {R"({"Monsters": [[{"Type": "Boss", "Skill": [{"Speed": -3}]}]]})", "Speed"},
      {R"({"Monsters": [[{"Type": "Boss", "Skill": "fast"}]]})", "Skill is not a list"},
      {R"({"Monsters": [[{"Type": "Rat", "Count": 1000}], [{"Type": "Rat", "Count": 1000}],
           [{"Type": "Rat", "Count": 1000}], [{"Type": "Rat", "Count": 1000}],
           [{"Type": "Rat", "Count": 1000}], [{"Type": "Rat", "Count": 1000}],
           [{"Type": "Rat", "Count": 1000}], [{"Type": "Rat", "Count": 1000}],
           [{"Type": "Rat", "Count": 1000}], [{"Type": "Rat", "Count": 1000}],
           [{"Type": "Rat", "Count": 1000}], [{"Type": "Rat", "Count": 1000}],
           [{"Type": "Rat", "Count": 1000}], [{"Type": "Rat", "Count": 1000}],
           [{"Type": "Rat", "Count": 1000}], [{"Type": "Rat", "Count": 1000}],
           [{"Type": "Rat", "Count": 1000}], [{"Type": "Rat", "Count": 1000}],
           [{"Type": "Rat", "Count": 1000}], [{"Type": "Rat", "Count": 1000}],
           [{"Type": "Rat", "Count": 1}]]})",
       "20001 monsters"},
      {R"({"FirstDelay": 0, "RoundDelay": 3600, "RoundTime": 0, "Monsters": [[{"Type": "Rat",
           "Count": 1000, "Interval": 0, "Delay": 3600, "HP": 1e9, "Path": 0}]]})",
       nullptr},
      {R"({"Monsters": [[{"Type": "Boss", "MoveCount": 4, "Skill": [{"SkillType": 1,
           "MonsterTime": 2.5, "MonsterCount": 3, "HP": 0, "Speed": 0}]}]]})",
       nullptr},
  };
  for (const Case& c : cases) {
    // The JSON text itself serves as the label of a failing row.
    SCOPED_TRACE(c.json);
    engine::ClearCapturedLog();
    // The map is the same sound one for each row, so a refusal can only come from the waves.
    auto level = native::ParseLevel(c.json, Map3x2(kHomeAndPath), "waves");
    // Rows at the edges of the ranges must load, which keeps the limits from being drawn too
    // tight; the refusal checks below do not apply to them.
    if (!c.log) {
      EXPECT_TRUE(level);
      continue;
    }
    EXPECT_FALSE(level);
    EXPECT_TRUE(engine::LogContains(c.log));
    EXPECT_TRUE(engine::LogContains("refused"));
  }
}
