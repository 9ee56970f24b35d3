/*
 * Runs the level generator on a small built-in config and level description and checks what comes
 * out. The generated text is parsed back with the readers for levels, armatures and TMX maps, so
 * the tests cover the formats as well as the values. Levels() produces the description, with a
 * patch laid over a plain valid level, and Find() picks one generated file out of the result. Most
 * checks stay in memory; the last test runs the tool in a temporary folder to cover check mode and
 * exit codes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "anim/ArmatureData.h"
#include "engine/Log.h"
#include "engine/TmxData.h"
#include "levelgen/LevelGen.h"
#include "native/Level.h"

namespace fs = std::filesystem;
using levelgen::Json;

namespace {

// The tests hard-code results of these numbers, so a change here needs a matching change there.
// Each pair under "Grow" is the value at skill level 1 and the step per further level: CD [19, -1]
// runs from 19 down to 10 at level 10. The monsters' HP of 40 and 90 is repeated in the wave
// arithmetic of the plan test. Cannon, Dragon and Rock9 must stay absent, because the broken cases
// use them as unknown names.
const char* kConfig = R"({
  "towers": {"HuoChai": {"Name": "火柴", "Bullet": {"Speed": 400},
                         "Levels": [{"Money": 100, "Range": 150, "Damage": 10, "AttackCD": 1.0},
                                    {"Money": 150, "Range": 170, "Damage": 20, "AttackCD": 0.9}]},
             "Random": {"Levels": [{"Money": 120}]}},
  "heroes": {"Bear1": {"Name": "阿松", "Attack": {"Range": 200, "Damage": 15, "AttackCD": 1.0},
                       "Grow": {"Time": [3.2, 0.2], "CD": [19, -1], "AOERange": [160, 10],
                                "Damage": [50, 50], "AuraSpeed": [1.07, 0.02]}}},
  "equipment": {"Equip1": {"Name": "飞碟", "Power": [15, 5], "Life": [0.6, 0.1]}},
  "monsters": {"Mushroom": {"HP": 40, "Speed": 55, "Money": 8},
               "Beetle": {"HP": 90, "Speed": 45, "Money": 12},
               "BossRastok": {"HP": 1000, "Speed": 18, "Damage": 3, "Money": 300}},
  "buildings": {"Stone1": {"HP": 60, "Money": 20}, "Stone2": {"Width": 2, "Height": 2, "HP": 300},
                "Fort": {"Width": 2, "Height": 2, "HP": 2000}},
  "homes": {"HomeTree": {}},
  "fruits": {"Honey": {"Name": "蜂蜜"}},
  "effects": {"oneShot": {"build": 1.0}, "looping": ["select"]}
})";

// One chapter of one level; `level` is merged over a plain level.
std::string Levels(const Json& level) {
  // A map of 13 columns by 9 rows. The path starts at B, follows the = tiles and ends at H; h is
  // the hero's spot. S and G are explained by the legend, and the four G tiles together make one 2
  // x 2 stone.
  Json plain = Json::parse(R"({
    "id": 1, "money": 400, "towers": ["HuoChai"],
    "map": ["t............",
            "B===.........",
            "...=....=====",
            "...=....=...H",
            "...=..h.=....",
            "...=....=..S.",
            "...======....",
            "..GG.........",
            "t.GG........."],
    "legend": {"S": {"building": "Stone1", "Tower": "Honey,0,1"}, "G": {"building": "Stone2"}},
    "waves": ["Mushroom x5 @1.5 + Beetle x2 @2 drop=Honey,0.2", "Beetle x4 @1.8"],
    "q2": ["501"], "q3": ["102:Hero,5@60"]})");
  // The merge replaces whole top-level keys and does not go deeper, so a patch for "map" has to
  // bring its full map, and one for "legend" each letter it needs.
  for (auto it = level.begin(); it != level.end(); ++it) plain[it.key()] = it.value();
  Json root = {{"portraits", {{"gm", "res/ui/story/gm.png"}}},
               {"chapters", Json::array({{{"id", 1},
                                          {"levels", {plain["id"]}},
                                          {"map",
                                           {{"points",
                                             {{200, 200},
                                              {440, 360},
                                              {680, 200},
                                              {920, 360},
                                              {1160, 200},
                                              {1400, 360},
                                              {1640, 200}}},
                                            {"end", {2120, 280}}}}}})},
               {"levels", Json::array({plain})}};
  return root.dump();
}

// The pointer refers into `g.files`, so it is good only while `g` lives and its list is unchanged.
// It is nullptr when no file has that exact path.
const levelgen::OutputFile* Find(const levelgen::Generated& g, const std::string& path) {
  for (const auto& f : g.files)
    if (f.path == path) return &f;
  return nullptr;
}

}  // namespace

TEST(LevelGen, LevelDataMapAndTreesFromADescription) {
  const levelgen::Generated g = levelgen::Generate(kConfig, Levels(Json::object()));
  // The streamed text is evaluated only when the assertion fails, so front() is not called on the
  // empty error list of a good run.
  ASSERT_TRUE(g.ok()) << g.errors.front();
  for (const char* path : {"res/Data/Tower.json", "res/Data/Monster.json", "res/Data/Building.json",
                           "res/Data/Home.json", "res/Data/Fruit.json", "res/Data/Effect.json",
                           "res/Level/Level1.json", "res/Level/Level1.tmx", "res/Level/CMap1.tmx"})
    EXPECT_TRUE(Find(g, path)) << path;

  // The battle layer reads the level back: the traced path, the objects and the tile kinds.
  auto level = native::ParseLevel(Find(g, "res/Level/Level1.json")->text,
                                  Find(g, "res/Level/Level1.tmx")->text, "Level1");
  ASSERT_TRUE(level);
  const auto& tiles = level->paths[0].GetTiles();
  // Tiles along the path: 4 from (0,1) to (3,1), 5 down to (3,6), 5 right to (8,6), 4 up to (8,2),
  // 4 right to (12,2), and the home at (12,3), which makes 23. It is an ASSERT because front() and
  // back() below need a non-empty list.
  ASSERT_EQ(tiles.size(), 23u);
  EXPECT_EQ(tiles.front().x, 0);
  EXPECT_EQ(tiles.front().y, 1);
  EXPECT_EQ(tiles.back().x, 12);  // the home's tile closes the path
  EXPECT_EQ(tiles.back().y, 3);
  const engine::TmxLayer* phy = level->map.Layer("phy");
  // Home and stone tiles share the kind 3, while open ground such as (4,4) is left at 0.
  EXPECT_EQ(phy->GidAt(12, 3), 3u);  // home
  EXPECT_EQ(phy->GidAt(6, 4), 4u);   // the hero's spot
  EXPECT_EQ(phy->GidAt(2, 8), 3u);   // a stone of 2 x 2
  EXPECT_EQ(phy->GidAt(4, 4), 0u);
  // The S tile gives one building and the four G tiles give one more, so a block counted tile by
  // tile would show up as 5.
  int buildings = 0;
  for (const auto& o : level->objects)
    if (o.kind == native::LevelObjectKind::Building) {
      ++buildings;
      if (o.source->properties.at("Type") == "Stone2") {
        // Stone2 is 2 x 2 tiles and its object is 140 on each side, which is 70 for one tile.
        EXPECT_EQ(o.source->width, 140);
        EXPECT_EQ(o.source->height, 140);
      } else {
        EXPECT_EQ(o.source->properties.at("Tower"), "Honey,0,1");
      }
    }
  EXPECT_EQ(buildings, 2);

  const Json data = Json::parse(Find(g, "res/Level/Level1.json")->text);
  // Indices are wave first, then group within the wave: [0][1] is the "Beetle x2" part after the
  // plus sign, and [1][0] is the single group of the second wave.
  EXPECT_EQ(data["Monsters"][0][1]["Drop"], "Honey,0.2");
  EXPECT_EQ(data["Monsters"][1][0]["Count"], 4);
  // A quest row without "@" gets Time 0. In "102:Hero,5@60" the part after the colon becomes Args,
  // commas included, and the number after "@" becomes Time.
  EXPECT_EQ(data["Quest2"], Json::parse(R"([{"Type": 501, "Time": 0}])"));
  EXPECT_EQ(data["Quest3"], Json::parse(R"([{"Type": 102, "Args": "Hero,5", "Time": 60}])"));
  EXPECT_EQ(data["Home"]["Name"], "HomeTree");

  // Trees: keys derived from the type name, growth over the skill levels.
  const Json towers = Json::parse(Find(g, "res/Data/Tower.json")->text);
  // The config gives no icon or animation names. The type name is put in lower case, and the
  // level's number, counted from 1, is appended for AnimName, so index 1 gives "huochai2".
  EXPECT_EQ(towers["HuoChai"]["Icon"], "tower_huochai");
  EXPECT_EQ(towers["HuoChai"]["Levels"][1]["AnimName"], "huochai2");
  // The bullet is described once for the tower and has to appear in its levels too.
  EXPECT_EQ(towers["HuoChai"]["Levels"][1]["Bullet"]["Speed"], 400);
  EXPECT_EQ(towers["Bear1"]["Skills"].size(), 10u);
  // The aura's speed factor 1.07 + 0.02 per level becomes the attack interval's change.
  EXPECT_DOUBLE_EQ(towers["Bear1"]["AnimalBuff"][0]["Value"].get<double>(), -0.065421);
  // Both values are 1 / factor - 1. Level 1 gives 1 / 1.07 - 1 = -0.065421 at six decimals; level
  // 10 has the factor 1.07 + 9 x 0.02 = 1.25 and gives 1 / 1.25 - 1 = -0.2.
  EXPECT_DOUBLE_EQ(towers["Bear1"]["AnimalBuff"][9]["Value"].get<double>(), -0.2);
  EXPECT_FALSE(towers["Bear1"]["Skills"][0].contains("AuraValue"));
  // Index 9 is level 10, nine steps past the start: 19 - 9 x 1 = 10 for CD, and 3.2 + 9 x 0.2 =
  // 5.0 for Time.
  EXPECT_EQ(towers["Bear1"]["Skills"][9]["CD"], 10);
  EXPECT_DOUBLE_EQ(towers["Bear1"]["Skills"][9]["Time"].get<double>(), 5.0);
  EXPECT_EQ(towers["Equip1"]["Levels"].size(), 10u);
  const Json monsters = Json::parse(Find(g, "res/Data/Monster.json")->text);
  EXPECT_EQ(monsters["Beetle"]["Anim"], "res/anim/beetle/beetle.ExportJson");

  // Placeholder armatures for every model the trees name, readable by the armature reader.
  const levelgen::OutputFile* hero = Find(g, "res/anim/bear1/bear1.ExportJson");
  ASSERT_TRUE(hero);
  auto heroArmatures = anim::ParseArmatureFile(hero->text, "res/anim/bear1/bear1.ExportJson");
  ASSERT_TRUE(heroArmatures);
  ASSERT_EQ(heroArmatures->size(), 1u);
  // An index of 0 or more means the bone was found.
  EXPECT_GE(heroArmatures->front().BoneIndex("feidie"), 0);
  EXPECT_TRUE(heroArmatures->front().FindMovement("UseSkill"));
  auto tower =
      anim::ParseArmatureFile(Find(g, "res/anim/huochai/huochai.ExportJson")->text, "huochai");
  ASSERT_TRUE(tower);
  ASSERT_EQ(tower->size(), 2u);  // one armature per level
  EXPECT_EQ((*tower)[1].name, "huochai2");
  // The placeholder for level 2 is drawn larger than the one for level 1, so an upgrade can be
  // seen.
  EXPECT_GT((*tower)[1].bones[0].setup.scale, (*tower)[0].bones[0].setup.scale);
  EXPECT_TRUE(Find(g, "res/anim/effect/effect.ExportJson"));

  // The chapter map: points y up in the description, y down in the file, read back y up.
  auto cmap = engine::ParseTmx(Find(g, "res/Level/CMap1.tmx")->text, "CMap1");
  ASSERT_TRUE(cmap);
  // The objects in this group are named by number, counted from 1, so "2" is the second point of
  // the description, (440, 360).
  const engine::TmxObject* p2 = cmap->ObjectGroup("Lv")->Find("2");
  ASSERT_TRUE(p2);
  EXPECT_EQ(p2->x, 440);
  EXPECT_EQ(p2->y, 360);
  EXPECT_TRUE(cmap->ObjectGroup("Lv")->Find("100"));

  // The same description gives the same bytes.
  const levelgen::Generated again = levelgen::Generate(kConfig, Levels(Json::object()));
  // The loop below indexes both lists by the same position, so their sizes have to agree first.
  ASSERT_EQ(again.files.size(), g.files.size());
  for (size_t i = 0; i < g.files.size(); ++i) EXPECT_EQ(again.files[i].text, g.files[i].text);
}

// Each patch spoils one thing in the otherwise valid level. In the maps, the first adds a path
// tile at (2,5) beside the column at x = 3, the second stops the path at (3,6), the third leaves a
// lone path tile at (7,0), and the fourth takes one corner out of the G block.
TEST(LevelGen, BrokenDescriptionsAreReportedByLevel) {
  struct Case {
    const char* patch;
    const char* error;
  } cases[] = {
      {R"({"map": ["t............", "B===.........", "...=....=====", "...=....=...H", "...=..h.=....",
                   "..==....=..S.", "...======....", "..GG.........", "t.GG........."]})",
       "forks"},
      {R"({"map": ["t............", "B===.........", "...=.........", "...=.........", "...=..h.....H",
                   "...=.......S.", "...=.........", "..GG.........", "t.GG........."]})",
       "without reaching the home"},
      {R"({"map": ["t......=.....", "B===.........", "...=....=====", "...=....=...H", "...=..h.=....",
                   "...=....=..S.", "...======....", "..GG.........", "t.GG........."]})",
       "not on the path"},
      {R"({"map": ["t............", "B===.........", "...=....=====", "...=....=...H", "...=..h.=....",
                   "...=....=..S.", "...======....", "..GG.........", "t..G........."]})",
       "block of 2 x 2"},
      {R"({"map": ["t............"]})", "list of 9 rows"},
      {R"({"legend": {"S": {"building": "Rock9"}, "G": {"building": "Stone2"}}})",
       "unknown building"},
      {R"({"towers": ["Cannon"]})", "unknown tower type"},
      {R"({"waves": ["Dragon x3 @1"]})", "unknown monster"},
      {R"({"waves": ["Mushroom x3 @1 speed=4"]})", "cannot read"},
      {R"({"q3": ["102:Hero,,5"]})", "an empty argument"},
      {R"({"q3": ["201:Stone1"]})", "takes 2 arguments"},
      {R"({"q3": ["999"]})", "unknown kind"},
      {R"({"q3": ["303"]})", "needs a time"},
      {R"({"q3": []})", "goal 3 has no quest rows"},
      {R"({"type": "boss"})", "needs a BossRastok wave"},
      {R"({"type": "fort", "fort": {"hp": 100}})", "one Fort building"},
      {R"({"story": ["Lv1Gm1 nobody L"]})", "story line"},
      {R"({"tutorial": ["Juggle"]})", "unknown tutorial"},
      {R"({"stars": [10, -1, 30]})", "reward 'Star2'"},
      {R"({"colour": "red"})", "unknown key 'colour'"},
      {R"({"map": {"from": 99, "flip": "x"}})", "names level 99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.patch);
    const levelgen::Generated g = levelgen::Generate(kConfig, Levels(Json::parse(c.patch)));
    ASSERT_FALSE(g.ok());
    // Other errors may be reported alongside, so it is enough that one of them holds the expected
    // words and also starts with "level 1". Searching with rfind from position 0 can only match at
    // the very start of the text.
    bool found = false;
    for (const std::string& e : g.errors)
      found |= e.find(c.error) != std::string::npos && e.rfind("level 1", 0) == 0;
    EXPECT_TRUE(found) << g.errors.front();
  }
  // Text that is not JSON stops the run.
  EXPECT_FALSE(levelgen::Generate("{", Levels(Json::object())).ok());
  // This text is valid JSON, but a list where an object with chapters and levels is needed.
  EXPECT_FALSE(levelgen::Generate(kConfig, "[1, 2]").ok());
}

TEST(LevelGen, PlansGrowTheirWavesAndMirroredMapsKeepTheirPath) {
  const Json plan =
      Json::parse(R"({"plan": {"waves": 6, "roster": ["Mushroom", "Beetle"], "hp": 400,
                                             "growth": 1.2, "add": [{"wave": 4, "entry": "BossRastok x1 @1"}]},
                                    "type": "boss", "boss": {"time": 300, "skillEvery": 12}})");
  Json described = Json::parse(Levels(plan));
  // Levels() always supplies written-out waves, so they are removed here to leave the plan as the
  // one source of waves.
  described["levels"][0].erase("waves");
  const levelgen::Generated g = levelgen::Generate(kConfig, described.dump());
  ASSERT_TRUE(g.ok()) << g.errors.front();
  const Json data = Json::parse(Find(g, "res/Level/Level1.json")->text);
  const Json& waves = data["Monsters"];
  ASSERT_EQ(waves.size(), 6u);
  // Wave 1: mushrooms alone, 400 HP; Beetle's first wave brings it alone; the boss opens wave 4.
  EXPECT_EQ(waves[0].size(), 1u);
  EXPECT_EQ(waves[0][0]["Type"], "Mushroom");
  // 400 HP of mushrooms at 40 HP each makes 10. The plan counts waves from 1, so its wave 4 is
  // index 3 below.
  EXPECT_EQ(waves[0][0]["Count"], 10);
  EXPECT_EQ(waves[3][0]["Type"], "BossRastok");
  // Adds up a wave's HP without the boss, which was added by hand and is no part of the planned
  // growth. The 40 and 90 are the HP values from kConfig.
  auto hp = [&](const Json& wave) {
    double total = 0;
    for (const Json& e : wave)
      if (e["Type"] != "BossRastok")
        total += e["Count"].get<int>() * (e["Type"] == "Mushroom" ? 40 : 90);
    return total;
  };
  // Counts are whole monsters, so totals move in steps of 40 or 90 and cannot follow the growth
  // exactly. The factor 0.9 allows a small dip: after a wave of 400 HP the next must exceed 360.
  for (size_t w = 1; w < waves.size(); ++w) EXPECT_GT(hp(waves[w]), hp(waves[w - 1]) * 0.9) << w;
  EXPECT_EQ(data["GameTime"], 300);
  EXPECT_EQ(data["Type"], 2);

  // A level drawn from another level's map, mirrored left to right.
  Json root = Json::parse(Levels(Json::object()));
  // This has to be a copy. A reference into the array could be left dangling when push_back makes
  // it grow.
  Json second = root["levels"][0];
  second["id"] = 2;
  second["map"] = {{"from", 1}, {"flip", "x"}};
  second.erase("legend");
  root["levels"].push_back(second);
  // The new level is also listed in the chapter, like the first one.
  root["chapters"][0]["levels"].push_back(2);
  const levelgen::Generated m = levelgen::Generate(kConfig, root.dump());
  ASSERT_TRUE(m.ok()) << m.errors.front();
  auto mirrored = native::ParseLevel(Find(m, "res/Level/Level2.json")->text,
                                     Find(m, "res/Level/Level2.tmx")->text, "Level2");
  ASSERT_TRUE(mirrored);
  // Mirroring 13 columns turns x into 12 - x: the start moves from 0 to 12 and the home from 12 to
  // 0, while the path keeps its 23 tiles.
  EXPECT_EQ(mirrored->paths[0].GetTiles().front().x, 12);
  EXPECT_EQ(mirrored->paths[0].GetTiles().back().x, 0);
  EXPECT_EQ(mirrored->paths[0].GetTileCount(), 23);
}

// A value stays on one line if it fits the width of 90. The "long" list does not, so it is broken
// into its elements, each about 76 characters with its indent. The expected text also pins the key
// order of the input (Type before Count), 2.0 keeping its decimal, Chinese text left unescaped,
// and the closing newline.
TEST(LevelGen, JsonLayoutKeepsShortValuesOnOneLine) {
  const Json j = Json::parse(R"({"a": [1, 2], "b": {"c": "火柴"},
                                 "long": [{"Type": "Mushroom", "Count": 10, "Interval": 1.5, "Drop": "Honey,0.1"},
                                          {"Type": "Beetle", "Count": 4, "Interval": 2.0, "Drop": ""}]})");
  EXPECT_EQ(
      levelgen::DumpJson(j, 90),
      "{\n"
      "  \"a\": [1, 2],\n"
      "  \"b\": {\"c\": \"火柴\"},\n"
      "  \"long\": [\n"
      "    {\"Type\": \"Mushroom\", \"Count\": 10, \"Interval\": 1.5, \"Drop\": \"Honey,0.1\"},\n"
      "    {\"Type\": \"Beetle\", \"Count\": 4, \"Interval\": 2.0, \"Drop\": \"\"}\n"
      "  ]\n"
      "}\n");
}

TEST(LevelGen, CheckModeListsStaleFilesAndWritesNothing) {
  // The process id keeps test runs at the same time out of each other's folder, and the next line
  // clears what an earlier run with the same id may have left.
  const fs::path root = fs::temp_directory_path() / ("pw_levelgen_" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "tools/levelgen");
  // The temporary stream closes at the end of the statement, so the text is on disk before Run
  // reads it.
  std::ofstream(root / "tools/levelgen/config.json") << kConfig;
  std::ofstream(root / "tools/levelgen/levels.json") << Levels(Json::object());
  levelgen::RunOptions options;
  options.root = root.string();
  options.check = true;
  // The expected count comes from a run in memory, so it follows the generator when files are
  // added.
  const size_t files = levelgen::Generate(kConfig, Levels(Json::object())).files.size();
  levelgen::RunResult r = levelgen::Run(options);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.missing.size(), files);
  EXPECT_FALSE(fs::exists(root / "res"));

  options.check = false;
  r = levelgen::Run(options);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.written.size(), files);
  // One trailing space leaves the JSON valid and its meaning the same, so this shows that files
  // are compared by their text.
  std::ofstream(root / "res/Level/Level1.json", std::ios::app) << " ";
  options.check = true;
  r = levelgen::Run(options);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.differing, std::vector<std::string>{"res/Level/Level1.json"});
  // Generating again rewrites only that file; a broken description writes nothing (exit 2).
  options.check = false;
  EXPECT_EQ(levelgen::Run(options).written, std::vector<std::string>{"res/Level/Level1.json"});
  // Opened without app, the stream empties the file first, so the description is now just an
  // unclosed brace.
  std::ofstream(root / "tools/levelgen/levels.json") << "{";
  EXPECT_EQ(levelgen::Run(options).exitCode, 2);
  fs::remove_all(root);
}
