// The content linter: the levels, chapter maps and configuration trees under res/ decode, join
// up and name only what exists, and every level offers what it takes to win it.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "Balance.h"
#include "Main.h"
#include "StoryMsgs.h"
#include "anim/ArmatureData.h"
#include "engine/FileUtils.h"
#include "engine/ImageInfo.h"
#include "engine/Log.h"
#include "engine/TmxData.h"
#include "native/ConfigTrees.h"
#include "native/Level.h"
#include "support/GameEffects.h"

namespace {

using native::ConfigNodePtr;

// The campaign: chapters in play order (the level ids are never derived by arithmetic).
const std::vector<std::vector<int>>& Chapters() {
  // A row's index plus one is the chapter number used by Presented and by the tests that go
  // chapter by chapter, so rows must stay in play order.
  static const std::vector<std::vector<int>> chapters = {{1, 2, 3, 4, 5, 6, 107},
                                                         {7, 8, 9, 10, 11, 12, 207},
                                                         {301, 302, 303, 304, 305, 306, 307},
                                                         {401, 402, 403, 404, 405, 406, 407},
                                                         {501, 502, 503, 504, 505, 506, 507},
                                                         {601, 602, 603, 604, 605, 606, 607},
                                                         {701, 702, 703, 704, 705, 706, 707},
                                                         {801, 802, 803, 804, 805, 806, 807}};
  return chapters;
}

// Flattens the chapters without sorting, so an index is a position in play order: index 6 is level
// 107 and index 7 is level 7. The story test relies on this.
std::vector<int> AllLevels() {
  std::vector<int> ids;
  for (const auto& c : Chapters()) ids.insert(ids.end(), c.begin(), c.end());
  return ids;
}

// The towers and monster each chapter presents in its preview.
const std::map<int, std::pair<std::vector<std::string>, std::string>>& Presented() {
  // Chapter 1 has no entry, so the boss and fort test finds nothing to compare for it and moves
  // on.
  static const std::map<int, std::pair<std::vector<std::string>, std::string>> p = {
      {2, {{"LengGuang", "HuoGuo", "YuSan"}, "FlyRastok"}},
      {3, {{"MoneyBox", "YanHua", "PenSheQi"}, "Rastok"}},
      {4, {{"MuChui", "LengDong", "HuiXuanBiao"}, "FortRastok"}},
      {5, {{"ZuQiu", "LengDong", "HuoChai"}, "Rastok"}},
      {6, {{"HuoGuo", "PingGuoZhaDan", "YanHua"}, "FlyRastok"}},
      {7, {{"HuoChai", "YuSan", "LengGuang"}, "Rastok"}},
      {8, {{"HuoGuo", "MuChui", "YanHua"}, "FlyRastok"}}};
  return p;
}

// The keys of the game's story table (StoryMsgs), which the levels' "Story" rows name.
std::set<std::string> StoryKeys() {
  std::set<std::string> keys;
  for (const auto& [key, segments] : StoryMsgs()) keys.insert(key);
  return keys;
}

// A closed list: a tutorial name used by a level but absent here fails the story test, so a new
// tutorial has to be added here as well.
const std::set<std::string>& TutorialNames() {
  static const std::set<std::string> names = {
      "Build",     "LvUp",       "PickUpHoney",   "AnimSkill",  "AnimSkillSlideUp",
      "AtkObj",    "StopAtkObj", "AtkFort",       "PickUpGun",  "PlayPreRound",
      "MoveTower", "ChapOpen",   "ChapOpenedAll", "WelCome",    "TooMuchMoney",
      "HeroLvlUp", "EquipLvlUp", "TapShield",     "PickUpGift", "TryOutUseSkill",
      "TryOut",    "SpeedUp"};
  return names;
}

// Keys of the sound table that a monster's "NewSound" may name.
const std::set<std::string>& SoundTableKeys() {
  static const std::set<std::string> keys = {"MonstorDie", "RastokHappy", "RastokSad",
                                             "RastokDead", "RastokTouch", "RastokBoss",
                                             "RastokFawei"};
  return keys;
}

// Drops empty fields, so "a,,b" gives two parts and an empty string gives none. A caller that
// counts fields cannot see a doubled separator this way and has to look for it in the text itself.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  std::istringstream in(s);
  while (std::getline(in, cur, sep))
    if (!cur.empty()) out.push_back(cur);
  return out;
}

// The whole text must be consumed: "3" and "0.5" pass, "3x" does not. The empty string is turned
// away first, because strtod would stop at its start, which is also its end, and that would look
// like success. Callers test this before std::stod or std::stoi, which throw on text that holds no
// number.
bool IsNumber(const std::string& s) {
  if (s.empty()) return false;
  char* end = nullptr;
  std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size();
}

// A missing property and an empty one give the same answer, so a caller that must tell them apart
// has to search the properties itself.
std::string Prop(const engine::TmxObject& o, const std::string& key) {
  auto it = o.properties.find(key);
  return it == o.properties.end() ? "" : it->second;
}

// Loads the configuration trees and the whole campaign afresh for each test, so each test also
// proves that the levels load. The helpers below read only these members and change nothing.
class ContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Main_Reset();
    engine::SetLogCapture(true);
    engine::ClearCapturedLog();
    auto& files = engine::FileUtils::GetInstance();
    // The source tree is the root and res/ is searched as well, which lets the tests name files
    // both as "Level/..." and as "res/...".
    files.SetResourceRoot(PW_SOURCE_ROOT);
    files.AddSearchPath("res");
    // The trees are needed by the tests and the level list is only worth reading with them. A
    // fatal failure in SetUp keeps the test body from running, so the bodies use the trees and
    // levels without checking them again.
    ASSERT_TRUE(native::ConfigTrees::GetInstance().Load());
    auto& trees = native::ConfigTrees::GetInstance();
    towers = trees.GetTowerTree();
    monsters = trees.GetMonsterTree();
    buildings = trees.GetBuildingTree();
    fruits = trees.GetFruitTree();
    homes = trees.GetHomeTree();
    effects = trees.GetEffectTree();
    for (int id : AllLevels()) {
      auto level = native::LoadLevel(id);
      ASSERT_TRUE(level) << "level " << id << " does not load";
      levels.emplace(id, std::move(*level));
    }
  }
  void TearDown() override {
    Main_Reset();
    engine::SetLogCapture(false);
  }

  bool Exists(const std::string& path) const {
    return engine::FileUtils::GetInstance().IsFileExist(path);
  }
  // This rules out equipment but not heroes, which live in the same tree. Where a hero is not
  // allowed, the caller asks IsHero too.
  bool IsTower(const std::string& t) const {
    ConfigNodePtr c = towers->GetChildByName(t);
    return c && c->GetInt("IsEquip") == 0;
  }
  bool IsHero(const std::string& t) const {
    ConfigNodePtr c = towers->GetChildByName(t);
    return c && c->GetInt("IsAnimal") == 1;
  }
  // The buildings of a level of one type name.
  std::vector<const engine::TmxObject*> BuildingsOf(const native::LevelData& l,
                                                    const std::string& type = "") const {
    // The pointers lead into objects held by the levels member and stay good while the fixture
    // keeps them. An empty type name selects the buildings of all types.
    std::vector<const engine::TmxObject*> out;
    for (const auto& o : l.objects)
      if (o.kind == native::LevelObjectKind::Building &&
          (type.empty() || Prop(*o.source, "Type") == type))
        out.push_back(o.source.get());
    return out;
  }
  // Every entry of the release lists of a level's obstacles: {type, level, weight}.
  std::vector<std::vector<std::string>> Releases(const native::LevelData& l) const {
    // Only keys that begin with "Tower" count, so the lists under "RandomTower" are left out and
    // the result holds no releases drawn from those. A value of "Honey,0,1#LengDong,1,1" gives two
    // entries of three strings each. The strings are not checked here, so an entry may have
    // another length.
    std::vector<std::vector<std::string>> out;
    for (const engine::TmxObject* b : BuildingsOf(l))
      for (const auto& [key, value] : b->properties)
        if (key.rfind("Tower", 0) == 0 && key != "Type")
          for (const std::string& entry : Split(value, '#')) out.push_back(Split(entry, ','));
    return out;
  }
  // The level's waves as (entry node) lists.
  std::vector<ConfigNodePtr> Entries(const native::LevelData& l) const {
    // Joins the waves into one list, so the wave an entry belongs to is lost. Tests that need the
    // wave, such as the quest test, walk the tree themselves.
    std::vector<ConfigNodePtr> out;
    ConfigNodePtr waves = l.data->GetChildByName("Monsters");
    for (int w = 0; waves && w < waves->GetChildCount(); ++w)
      for (int e = 0; e < waves->GetChildByIndex(w)->GetChildCount(); ++e)
        out.push_back(waves->GetChildByIndex(w)->GetChildByIndex(e));
    return out;
  }
  // Throws std::out_of_range for an id that is not in the campaign list, since SetUp loads no
  // others.
  const native::LevelData& Level(int id) const { return levels.at(id); }

  ConfigNodePtr towers, monsters, buildings, fruits, homes, effects;
  // Sorted by id, not by play order: a loop over this map meets 8 before 107. Use AllLevels or
  // Chapters where the order of play matters.
  std::map<int, native::LevelData> levels;
};

// Null nodes stop the test through ASSERT before they are used, while a missing key is only
// reported through EXPECT, so one run can list several gaps of the same type.
TEST_F(ContentTest, ConfigurationTreesHoldEveryTypeWithTheKeysTheGameReads) {
  // Every tower type the chapters present, the special towers, heroes and equipment.
  std::set<std::string> need = {"HuoChai",       "LengDong", "HuiXuanBiao",
                                "PingGuoZhaDan", "Random",   "Bomb"};
  // A set, so a tower presented in several chapters, as HuoChai is in 5 and 7, is checked once.
  for (const auto& [c, p] : Presented()) need.insert(p.first.begin(), p.first.end());
  for (const std::string& t : need) {
    ConfigNodePtr c = towers->GetChildByName(t);
    ASSERT_TRUE(c) << t;
    for (const char* key : {"Name", "Descp", "Descp1", "Descp2", "Descp3", "Icon", "Sound"}) {
      EXPECT_TRUE(c->HasKey(key)) << t << " " << key;
    }
    // Every real tower has a collectible piece; the random tower and the bomb have none.
    EXPECT_EQ(c->HasKey("ShiPing"), t != "Random" && t != "Bomb") << t;
    ASSERT_GT(c->GetArrayCount("Levels"), 0) << t;
    for (int i = 0; i < c->GetArrayCount("Levels"); ++i) {
      ConfigNodePtr l = c->GetChildByIndex("Levels", i);
      // The comparison adds 1 for the bomb, so a bomb priced at 0 passes while any other type
      // needs a price of at least 1.
      EXPECT_GT(l->GetInt("Money") + (t == "Bomb"), 0) << t;
      for (const char* key : {"Scale", "BgScale", "Anim", "AnimName"}) {
        EXPECT_TRUE(l->HasKey(key)) << t << key;
      }
      // These two are excused from the weapon keys. The balance estimate leaves the same two out
      // of the towers it buys, since it rates by range and damage.
      if (t != "Random" && t != "MoneyBox")
        for (const char* key : {"Range", "Damage", "AttackCD", "Bullet"}) {
          EXPECT_TRUE(l->HasKey(key)) << t << key;
        }
    }
  }
  // What the money box needs instead of a weapon is at least one row of MoneyRound.
  EXPECT_GT(towers->GetChildByName("MoneyBox")->GetArrayCount("MoneyRound"), 0);
  // Heroes and equipment are matched by number, Bear1 with Equip1 up to Bear5 with Equip5, and
  // each has ten levels of its own lists.
  for (int i = 1; i <= 5; ++i) {
    const std::string hero = "Bear" + std::to_string(i), equip = "Equip" + std::to_string(i);
    ConfigNodePtr h = towers->GetChildByName(hero);
    ASSERT_TRUE(h) << hero;
    EXPECT_EQ(h->GetInt("IsAnimal"), 1);
    for (const char* key : {"SkillIcon", "SkillSound", "PreSound", "SkillAnim", "MoveCost",
                            "FruitCost", "Anim", "AnimName", "FuShi", "AnimalBuffRange"})
      EXPECT_TRUE(h->HasKey(key)) << hero << " " << key;
    EXPECT_EQ(h->GetArrayCount("Skills"), 10) << hero;
    EXPECT_EQ(h->GetArrayCount("AnimalBuff"), 10) << hero;
    // Each level's aura shortens the attack interval, a little more than the level below.
    double previous = 0;
    for (int lv = 0; lv < h->GetArrayCount("AnimalBuff"); ++lv) {
      const double v = h->GetChildByIndex("AnimalBuff", lv)->GetDouble("Value");
      // Starting from 0, each value must be below the one before and above -1. So -0.05 then -0.08
      // passes, while two equal values in a row fail, as does a positive first value.
      EXPECT_TRUE(v > -1 && v < previous) << hero << " level " << lv + 1 << ": " << v;
      previous = v;
    }
    for (int s = 0; s < h->GetArrayCount("Skills"); ++s)
      for (const char* key : {"Time", "AttackCD", "CD", "AOERange", "ExplodeTarget", "Particle",
                              "ParticlePosX", "ParticlePosY", "MaskColor", "Damage", "Bullet"})
        EXPECT_TRUE(h->GetChildByIndex("Skills", s)->HasKey(key)) << hero << " " << key;
    ConfigNodePtr e = towers->GetChildByName(equip);
    ASSERT_TRUE(e) << equip;
    EXPECT_EQ(e->GetInt("IsEquip"), 1);
    EXPECT_EQ(e->GetArrayCount("Levels"), 10);
    // Only the first level's buff is looked at, and it must add life.
    EXPECT_GT(e->GetChildByIndex("Levels", 0)->GetChildByName("Buff")->GetFloat("Life"), 0);
  }

  for (const std::string& m : monsters->GetKeys()) {
    ConfigNodePtr c = monsters->GetChildByName(m);
    for (const char* key :
         {"HP", "Speed", "Damage", "Money", "HPBarY", "HPBar", "Scale", "BossEffectOffsetY",
          "BackOffsetY", "Anim", "AnimName", "Collide", "NewSound"})
      EXPECT_TRUE(c->HasKey(key)) << m << " " << key;
    EXPECT_GT(c->GetInt("HP"), 0) << m;
    EXPECT_GT(c->GetInt("Money"), 0) << m;
    const std::string sound = c->GetString("NewSound");
    // An empty sound is allowed and means the key is there but names nothing. Anything else has to
    // be one of the listed keys.
    EXPECT_TRUE(sound.empty() || SoundTableKeys().count(sound)) << m << " " << sound;
  }
  // The linter and the balance estimate look for these monsters by name, so renaming one in the
  // tree would break more than this check.
  for (const char* m : {"Rastok", "FlyRastok", "FortRastok", "BossRastok"}) {
    EXPECT_TRUE(monsters->GetChildByName(m)) << m;
  }

  std::set<std::string> categories;
  for (const std::string& b : buildings->GetKeys()) {
    ConfigNodePtr c = buildings->GetChildByName(b);
    for (const char* key :
         {"Type", "Width", "Height", "HP", "Money", "MoneyGet", "MoneyCD", "HPBarY", "Name",
          "Descp1", "Descp2", "Icon", "AnimName", "ActName", "Scale", "TaskIcon"})
      EXPECT_TRUE(c->HasKey(key)) << b << " " << key;
    // Collects the Type values so that the check after the loop can ask for two categories without
    // fixing which building supplies them.
    categories.insert(c->GetString("Type"));
  }
  // These are fetched by exact name, not by category. The balance estimate reads the HP of "Fort"
  // without a null check when a level gives the fort no HP of its own.
  for (const char* b : {"Net", "Net2", "Fort"}) {
    EXPECT_TRUE(buildings->GetChildByName(b)) << b;
  }
  EXPECT_TRUE(categories.count("Cage"));
  EXPECT_TRUE(categories.count("XiongDong"));

  for (const char* f : {"Honey", "AddTime", "Pill", "Bullet", "Telescope", "Gun", "Gift", "Gift2",
                        "Gift3", "Bear3TryOut", "Bear5TryOut", "Equip4TryOut", "Equip5TryOut"}) {
    ConfigNodePtr c = fruits->GetChildByName(f);
    ASSERT_TRUE(c) << f;
    for (const char* key :
         {"Name", "ShowText", "TowerType", "TryOutRound", "TaskIcon", "Life", "Collide"}) {
      EXPECT_TRUE(c->HasKey(key)) << f << " " << key;
    }
    // A pick-up is drawn either from an icon or from a model, and a model needs both its file and
    // its armature name.
    EXPECT_TRUE(c->HasKey("Icon") || (c->HasKey("Anim") && c->HasKey("AnimName"))) << f;
    // Optional. When given, it may be a tower, hero or equipment, since all of them are kept in
    // the tower tree.
    const std::string tried = c->GetString("TowerType");
    if (!tried.empty()) {
      EXPECT_TRUE(towers->GetChildByName(tried)) << f;
    }
  }
  for (const std::string& h : homes->GetKeys()) {
    for (const char* key : {"BitedSnd", "ClickedSnd", "ClickedAnim", "Anim", "AnimName"}) {
      EXPECT_TRUE(homes->GetChildByName(h)->HasKey(key)) << h << " " << key;
    }
  }
  EXPECT_TRUE(homes->GetChildByName("HomeTree"));

  // Every effect the battle, the campaign and the tutorials create by name (the tutorials' arrow
  // too, which only the game's own content carries).
  std::vector<const char*> named(std::begin(pwtest::kGameEffectNames),
                                 std::end(pwtest::kGameEffectNames));
  named.push_back("tutorial_moveup");
  for (const char* name : named) {
    ConfigNodePtr c = effects->GetChildByName(name);
    ASSERT_TRUE(c) << name;
    for (const char* key : {"File", "Armature", "Movement", "Loop", "Duration"}) {
      EXPECT_TRUE(c->HasKey(key)) << name;
    }
  }
  // Splash effects of bullets are effects too.
  for (const std::string& t : towers->GetKeys())
    for (int i = 0; i < towers->GetChildByName(t)->GetArrayCount("Levels"); ++i) {
      ConfigNodePtr b =
          towers->GetChildByName(t)->GetChildByIndex("Levels", i)->GetChildByName("Bullet");
      // No bullet or an empty name means no splash effect; a name that is given has to be in the
      // effect tree.
      if (b && !b->GetString("SplashEffect").empty()) {
        EXPECT_TRUE(effects->GetChildByName(b->GetString("SplashEffect"))) << t;
      }
    }
}

// Each path is checked from end to end against the "phy" layer, whose tile ids decide where
// monsters walk and where towers may stand.
TEST_F(ContentTest, EveryPathJoinsTheEntranceToTheHomeOverWayTiles) {
  for (const auto& [id, l] : levels) {
    SCOPED_TRACE("level " + std::to_string(id));
    // 70-pixel tiles, and the whole map inside the 960 x 640 design screen.
    EXPECT_EQ(l.map.tileWidth, 70);
    EXPECT_EQ(l.map.tileHeight, 70);
    // With 70-pixel tiles this leaves room for at most 13 columns (910 pixels) and 9 rows (630
    // pixels).
    EXPECT_LE(l.map.PixelSize().width, 960);
    EXPECT_LE(l.map.PixelSize().height, 640);
    const engine::TmxLayer* phy = l.map.Layer("phy");
    ASSERT_TRUE(phy);
    // The layer carries rules, not pictures, so it must not be drawn.
    EXPECT_FALSE(phy->visible);
    for (uint32_t gid : phy->gids) {
      EXPECT_TRUE(gid == 0 || gid == 1 || gid == 3 || gid == 4 || gid == 5) << gid;
    }
    const engine::TmxObject *home = nullptr, *born = nullptr;
    // Counted separately because the pointer only keeps the last entrance found and would hide a
    // second one.
    int borns = 0;
    for (const auto& o : l.objects) {
      if (o.kind == native::LevelObjectKind::Home) home = o.source.get();
      if (o.kind == native::LevelObjectKind::Born) {
        born = o.source.get();
        ++borns;
      }
    }
    ASSERT_TRUE(home);
    ASSERT_TRUE(born);
    EXPECT_EQ(borns, 1);
    int hx = 0, hy = 0, bx = 0, by = 0;
    // The tile coordinates are compared with the path's ends below, so a point off the map has to
    // stop the test here.
    ASSERT_TRUE(engine::PointToTile(l.map, native::ObjectCentre(*home), hx, hy));
    ASSERT_TRUE(engine::PointToTile(l.map, native::ObjectCentre(*born), bx, by));
    EXPECT_EQ(phy->GidAt(hx, hy), 3u) << "the home's tile is Block";
    ASSERT_FALSE(l.paths.empty());
    for (size_t p = 0; p < l.paths.size(); ++p) {
      // The tiles run from the entrance to the home. A level may have several paths, and they all
      // share these two ends.
      const auto& tiles = l.paths[p].GetTiles();
      ASSERT_GE(tiles.size(), 3u);
      EXPECT_EQ(tiles.front().x, bx);
      EXPECT_EQ(tiles.front().y, by);
      EXPECT_EQ(tiles.back().x, hx);
      EXPECT_EQ(tiles.back().y, hy);
      std::set<std::pair<int, int>> seen;
      for (size_t i = 0; i < tiles.size(); ++i) {
        // insert reports false for a tile already in the set, which is how a second visit to the
        // same tile shows up.
        EXPECT_TRUE(seen.insert({tiles[i].x, tiles[i].y}).second) << "the path crosses itself";
        // The last tile is the home's, which is Block, so only the tiles before it must be way
        // tiles. Each step must go to a direct neighbour: from (4,2) to (5,2) the sum is 1, while
        // a diagonal step to (5,3) gives 2.
        if (i + 1 < tiles.size()) {
          EXPECT_EQ(phy->GidAt(tiles[i].x, tiles[i].y), 1u)
              << "tile " << tiles[i].x << "," << tiles[i].y;
          EXPECT_EQ(std::abs(tiles[i + 1].x - tiles[i].x) + std::abs(tiles[i + 1].y - tiles[i].y),
                    1);
        }
      }
    }
    // The tileset images of the drawn layers are there.
    for (const engine::TmxTileset& ts : l.map.tilesets) {
      EXPECT_TRUE(Exists("Level/" + ts.image)) << ts.image;
    }
  }
}

// Follows each name used in a level's data and map to the tree or file it should be found in, so
// that a misspelt name fails here and not in the middle of a battle.
TEST_F(ContentTest, EveryTypeALevelNamesResolves) {
  for (const auto& [id, l] : levels) {
    SCOPED_TRACE("level " + std::to_string(id));
    const ConfigNodePtr d = l.data;
    const int type = d->GetInt("Type");
    // The other tests treat 2 as a boss level and 3 as a fort level.
    EXPECT_TRUE(type >= 1 && type <= 3);
    ASSERT_GT(d->GetArrayCount("Towers"), 0);
    for (const char* key : {"Towers", "HideTowers"})
      for (int i = 0; i < d->GetArrayCount(key); ++i) {
        const std::string t = d->GetStringFromArray(key, i);
        // "Random" passes as a tower of its own; its pool is checked separately below. A hero may
        // not be offered for building.
        EXPECT_TRUE(IsTower(t) && !IsHero(t)) << key << " " << t;
      }
    ConfigNodePtr random = d->GetChildByName("RandomTowers");
    // The pool may be absent, and then nothing is checked here. Rates only have to be above zero;
    // they need not add up to a fixed total.
    for (int i = 0; random && i < random->GetChildCount(); ++i) {
      EXPECT_TRUE(IsTower(random->GetChildByIndex(i)->GetString("Type")));
      EXPECT_GT(random->GetChildByIndex(i)->GetInt("Rate"), 0);
    }
    bool offersRandom = false;
    for (int i = 0; i < d->GetArrayCount("Towers"); ++i)
      offersRandom |= d->GetStringFromArray("Towers", i) == "Random";
    if (offersRandom) {
      // A level that offers the random tower needs something to draw from, and a missing pool
      // counts as an empty one.
      EXPECT_GT(random ? random->GetChildCount() : 0, 0);
    }
    EXPECT_TRUE(homes->GetChildByName(d->GetChildByName("Home")->GetString("Name")));
    const std::string sad = d->GetString("SadSound");
    EXPECT_TRUE(sad.empty() || SoundTableKeys().count(sad)) << sad;
    const std::string intro = d->GetString("IntroObj");
    if (!intro.empty()) {
      // The introduced object may be a tower or a building, so both trees are tried.
      EXPECT_TRUE(IsTower(intro) || buildings->GetChildByName(intro)) << intro;
    }
    if (!d->GetString("Bg").empty()) {
      EXPECT_TRUE(Exists(d->GetString("Bg"))) << d->GetString("Bg");
    }

    ASSERT_GT(Entries(l).size(), 0u);
    for (const ConfigNodePtr& e : Entries(l)) {
      EXPECT_TRUE(monsters->GetChildByName(e->GetString("Type"))) << e->GetString("Type");
      EXPECT_GT(e->GetInt("Count"), 0);
      EXPECT_GT(e->GetFloat("Interval"), 0);
      // A drop list such as "Honey,0.5#Pill,1" is split into pairs of pick-up and chance. The
      // chance must be above 0 and at most 1. The number test stands first in the condition so
      // that std::stod is not reached for other text.
      for (const std::string& drop : Split(e->GetString("Drop"), '#')) {
        const auto f = Split(drop, ',');
        ASSERT_EQ(f.size(), 2u) << drop;
        EXPECT_TRUE(fruits->GetChildByName(f[0])) << drop;
        EXPECT_TRUE(IsNumber(f[1]) && std::stod(f[1]) > 0 && std::stod(f[1]) <= 1) << drop;
      }
      ConfigNodePtr skills = e->GetChildByName("Skill");
      for (int s = 0; skills && s < skills->GetChildCount(); ++s) {
        ConfigNodePtr row = skills->GetChildByIndex(s);
        const int kind = row->GetInt("SkillType");
        // Kind 2 brings further monsters, so it also needs a known type, a count, a time and
        // places on the map to come from. Kind 1 needs none of these here.
        EXPECT_TRUE(kind == 1 || kind == 2) << kind;
        if (kind == 2) {
          EXPECT_TRUE(monsters->GetChildByName(row->GetString("MonsterType")))
              << row->GetString("MonsterType");
          EXPECT_GT(row->GetInt("MonsterCount"), 0);
          EXPECT_GT(row->GetFloat("MonsterTime"), 0);
          EXPECT_FALSE(l.makerPoints.empty()) << "monster makers need maker points";
        }
      }
    }
    for (const auto& o : l.objects) {
      const engine::TmxObject& src = *o.source;
      const std::string t = Prop(src, "Type");
      if (o.kind == native::LevelObjectKind::Tower) {
        EXPECT_TRUE(t == "Hero" || IsTower(t)) << t;
      }
      if (o.kind == native::LevelObjectKind::Fruit) {
        EXPECT_TRUE(fruits->GetChildByName(t)) << t;
      }
      if (o.kind == native::LevelObjectKind::Born) {
        // The entrance needs both its model file and its armature name; one alone fails.
        EXPECT_FALSE(Prop(src, "Anim").empty() || Prop(src, "AnimName").empty());
      }
      // What follows concerns obstacles and forts only, so other objects leave the loop here.
      if (o.kind != native::LevelObjectKind::Building) continue;
      ConfigNodePtr b = buildings->GetChildByName(t);
      ASSERT_TRUE(b) << t;
      // The object on the map has to match the footprint in the tree: a Width of 2 means 140
      // pixels, and a Width of 0 counts as one tile. The tolerance is there for floating-point
      // values.
      EXPECT_NEAR(src.width, 70.0f * std::max(1, b->GetInt("Width")), 0.01f) << t;
      EXPECT_NEAR(src.height, 70.0f * std::max(1, b->GetInt("Height")), 0.01f) << t;
      for (const auto& [key, value] : src.properties) {
        if (key == "Type" || key == "MoneyGet" || key == "MoneyCD") continue;
        // Apart from the three keys skipped above, a property must be a release list. That catches
        // a misspelt key, which would otherwise just be ignored by Releases.
        ASSERT_TRUE(key == "RandomTower" || key.rfind("Tower", 0) == 0) << key;
        for (const std::string& entry : Split(value, '#')) {
          const auto f = Split(entry, ',');
          // Three fields: type, level and weight, as in "LengDong,1,1". The fields are read by
          // index on the next lines, hence the ASSERT.
          ASSERT_EQ(f.size(), 3u) << key << "=" << value;
          EXPECT_TRUE(IsTower(f[0]) || fruits->GetChildByName(f[0])) << entry;
          EXPECT_TRUE(IsNumber(f[1]) && IsNumber(f[2]) && std::stoi(f[2]) > 0) << entry;
        }
      }
    }
  }
}

// For each level this first adds up what the level can give (towers, releases, money, spawn times)
// and then holds the conditions of goals 2 and 3 against these sums. The limits leave a margin,
// since a player will not collect or kill everything.
TEST_F(ContentTest, QuestRowsAreWellFormedAndAchievable) {
  // Argument patterns: n a number, t a tower type, T a tower type or "Hero", b a building type,
  // f a pick-up type.
  const std::map<int, std::string> kinds = {
      {1, "n"},    {2, "tn"},   {3, "tn"},  {4, "t"},    {101, "n"}, {102, "Tn"},
      {201, "bn"}, {202, "tn"}, {203, "b"}, {204, "n"},  {301, "n"}, {302, "n"},
      {303, ""},   {501, ""},   {502, ""},  {601, "fn"}, {602, "n"}};
  for (const auto& [id, l] : levels) {
    SCOPED_TRACE("level " + std::to_string(id));
    const ConfigNodePtr d = l.data;
    // The hero is always in the set, so a condition that names "Hero" counts as offered. This also
    // adds one to the set's size, which matters for kind 4 below.
    std::set<std::string> offered = {"Hero"};
    for (int i = 0; i < d->GetArrayCount("Towers"); ++i)
      offered.insert(d->GetStringFromArray("Towers", i));
    std::map<std::string, int> released;  // tower or pick-up type -> obstacles sure to release it
    int releasesTowers = 0, releasesFruits = 0;
    for (const auto& release : Releases(l)) {
      // Malformed entries are passed over because EveryTypeALevelNamesResolves reports them; here
      // they would only break the indexing.
      if (release.size() != 3) continue;
      released[release[0]]++;
      (IsTower(release[0]) ? releasesTowers : releasesFruits)++;
    }
    // Pick-ups already lying on the map add to the count of their own type, but not to
    // releasesFruits, which covers obstacles only.
    for (const auto& o : l.objects)
      if (o.kind == native::LevelObjectKind::Fruit) released[Prop(*o.source, "Type")]++;
    // Money earned over one pass of the waves (kills and obstacles; the starting money is not
    // earned), and when each monster comes out: a wave starts when the one before has spawned,
    // walked half the path and paused.
    double money = 0;
    std::vector<double> spawnTimes;
    {
      // The path has one step fewer than it has tiles, so 11 tiles are 700 pixels. Only the first
      // path is measured.
      const double pathPixels = 70.0 * std::max(1, l.paths[0].GetTileCount() - 1);
      double t = d->GetFloat("FirstDelay");
      ConfigNodePtr waves = d->GetChildByName("Monsters");
      for (int w = 0; waves && w < waves->GetChildCount(); ++w) {
        double slowest = 1e9;
        for (int i = 0; i < waves->GetChildByIndex(w)->GetChildCount(); ++i) {
          ConfigNodePtr e = waves->GetChildByIndex(w)->GetChildByIndex(i);
          ConfigNodePtr m = monsters->GetChildByName(e->GetString("Type"));
          if (!m) continue;
          // Added before the flyers are skipped, so a flying boss brings its money even though it
          // has no place in spawnTimes.
          money += e->GetInt("Count") * m->GetInt("Money");
          if (e->GetInt("MoveCount") > 0) continue;
          for (int k = 0; k < e->GetInt("Count"); ++k) {
            // The time is noted first and then moved on, so the next entry of the wave starts one
            // interval after the last monster of this one.
            spawnTimes.push_back(t);
            t += e->GetFloat("Interval");
          }
          slowest = std::min(slowest, static_cast<double>(m->GetFloat("Speed")));
        }
        // With a path of 700 pixels and the slowest monster at 70 per second, half the walk adds 5
        // s before the pause. A wave without walkers adds the pause alone. This sets when the next
        // wave starts.
        t += (slowest < 1e9 ? 0.5 * pathPixels / slowest : 0) + d->GetFloat("RoundDelay");
      }
    }
    // Counts walkers of one pass only, so flying bosses are not part of what a kill condition may
    // ask for.
    const int monstersTotal = static_cast<int>(spawnTimes.size());
    for (const engine::TmxObject* b : BuildingsOf(l))
      if (ConfigNodePtr c = buildings->GetChildByName(Prop(*b, "Type")))
        money += c->GetInt("Money");

    EXPECT_FALSE(d->HasKey("Quest1")) << "goal 1 has no conditions of its own";
    for (const char* goal : {"Quest2", "Quest3"}) {
      ConfigNodePtr rows = d->GetChildByName(goal);
      // Both goals must be there and hold at least one condition.
      ASSERT_TRUE(rows && rows->GetChildCount() > 0) << goal;
      for (int r = 0; r < rows->GetChildCount(); ++r) {
        ConfigNodePtr row = rows->GetChildByIndex(r);
        const int kind = row->GetInt("Type");
        const std::string args = row->GetString("Args");
        SCOPED_TRACE(std::string(goal) + " kind " + std::to_string(kind) + " args \"" + args +
                     "\"");
        auto pattern = kinds.find(kind);
        // The row's kind has to be in the table, because its pattern is read through this iterator
        // from here on.
        ASSERT_NE(pattern, kinds.end()) << "a kind that can be achieved";
        // No empty field: SplitString drops it and shifts the later arguments.
        EXPECT_EQ(args.find(",,"), std::string::npos);
        EXPECT_TRUE(args.empty() || (args.front() != ',' && args.back() != ','));
        const auto a = Split(args, ',');
        // One pattern letter per argument: "tn" takes exactly two, such as "HuoChai,2", and an
        // empty pattern takes none.
        ASSERT_EQ(a.size(), pattern->second.size());
        for (size_t i = 0; i < a.size(); ++i) {
          const char want = pattern->second[i];
          if (want == 'n') {
            EXPECT_TRUE(IsNumber(a[i]) && std::stod(a[i]) > 0) << a[i];
          }
          if (want == 't') {
            EXPECT_TRUE(IsTower(a[i])) << a[i];
          }
          if (want == 'T') {
            EXPECT_TRUE(a[i] == "Hero" || IsTower(a[i])) << a[i];
          }
          if (want == 'b') {
            EXPECT_TRUE(buildings->GetChildByName(a[i])) << a[i];
          }
          if (want == 'f') {
            EXPECT_TRUE(fruits->GetChildByName(a[i])) << a[i];
          }
        }
        const double time = row->GetFloat("Time");
        EXPECT_GE(time, 0);
        // The number is the last argument when the pattern ends in n, so "HuoChai,2" gives 2. For
        // kinds without a number it is 0, and their cases do not use it.
        const double n = !a.empty() && pattern->second.back() == 'n' ? std::stod(a.back()) : 0;
        // Each case asks whether this level can meet the condition at all. Kinds that depend only
        // on how the player plays, such as 3 and 501, fall through to the default with no further
        // check.
        switch (kind) {
          case 1:
            EXPECT_GE(n, 5) << "enough towers to win";
            break;
          case 2:
          case 102:
            // A tower also counts if an obstacle on the map releases it, even when the level does
            // not offer it for building.
            EXPECT_TRUE(offered.count(a[0]) || released.count(a[0])) << a[0] << " is not offered";
            break;
          case 4:
            // As "Hero" is always in the set, a size of 3 means two different tower types: the
            // forbidden one, if offered, and at least one other.
            EXPECT_GE(offered.size(), 3u) << "other towers to win with";
            break;
          case 101: {
            // Enough monsters come out in time to be killed: four in five of those out by then.
            int out = 0;
            // A monster counts only if at least 10 s are left to kill it: with a limit of 60 s one
            // that comes out at 50 s counts and one at 51 s does not. A time of 0 means no limit,
            // and then all of them count.
            for (double at : spawnTimes) out += time <= 0 || at + 10 <= time;
            EXPECT_LE(n, monstersTotal);
            // If 25 come out in time, the condition may ask for 20 at most.
            EXPECT_LE(n, 0.8 * out) << out << " come out in " << time << " s";
            break;
          }
          case 201: {
            // There must be as many buildings of the type on the map as the condition asks for,
            // and the type needs HP above zero so that it can be shot down.
            int count = 0;
            for (const engine::TmxObject* b : BuildingsOf(l, a[0])) count += b != nullptr;
            EXPECT_GE(count, n);
            EXPECT_GT(buildings->GetChildByName(a[0])->GetInt("HP"), 0);
            break;
          }
          case 203:
            EXPECT_FALSE(BuildingsOf(l, a[0]).empty());
            break;
          case 202:
            // A type that no obstacle releases and that does not lie on the map reads as 0 here,
            // so it fails the comparison.
            EXPECT_GE(released[a[0]], n);
            break;
          case 204:
            // Any tower type counts, so this compares with the sum over all types instead of a
            // single one.
            EXPECT_GE(releasesTowers, n);
            break;
          case 301:
          case 302:
            // Of 1000 coins earned in one pass, at most 800 may be asked for. The starting money
            // is not in the sum.
            EXPECT_LE(n, 0.8 * money) << "of " << money;
            break;
          case 303:
            // This kind has no arguments, so its time is the only thing that gives it content.
            EXPECT_GT(time, 0);
            break;
          case 502:
            for (const engine::TmxObject* b : BuildingsOf(l)) {
              // The fort is left out; its HP is checked with the fort levels. Any other building
              // has to have HP, or it could not be cleared away.
              if (Prop(*b, "Type") != "Fort") {
                EXPECT_GT(buildings->GetChildByName(Prop(*b, "Type"))->GetInt("HP"), 0)
                    << Prop(*b, "Type");
              }
            }
            break;
          case 601:
            // The count includes pick-ups lying on the map as well as those released by obstacles.
            EXPECT_GE(released[a[0]], n);
            EXPECT_NE(a[0], "Honey");
            break;
          case 602:
            // Only what obstacles release counts here, whatever its type.
            EXPECT_GE(releasesFruits, n);
            break;
          default:
            break;
        }
      }
    }
    for (const char* key : {"Star1", "Star2", "Star3", "RepeatStar", "FullLife", "ClearBuild"}) {
      EXPECT_GE(d->GetInt(key), 0) << key;
    }
  }
}

// Ties three things together in both directions: the level's type number, the monsters in its
// waves and the buildings on its map. The counts per chapter are then compared with the monster
// the chapter presents.
TEST_F(ContentTest, BossAndFortLevelsAreWhereThePresentedMonsterCallsForThem) {
  std::vector<int> boss, fort;
  for (size_t c = 0; c < Chapters().size(); ++c) {
    const int chapter = static_cast<int>(c) + 1;
    int bosses = 0, forts = 0;
    for (int id : Chapters()[c]) {
      const native::LevelData& l = Level(id);
      const int type = l.data->GetInt("Type");
      bool bossWave = false, flyBoss = false;
      for (const ConfigNodePtr& e : Entries(l)) {
        bossWave |= e->GetString("Type") == "BossRastok";
        if (e->GetString("Type") == "FlyRastok") {
          flyBoss = true;
          EXPECT_GT(e->GetInt("MoveCount"), 0) << id;
          // Each of the flying boss's moves has its own row in Skill, so the two counts must be
          // equal.
          EXPECT_EQ(e->GetArrayCount("Skill"), e->GetInt("MoveCount")) << id;
        }
      }
      // The boss wave and the type must agree both ways: a boss level without the boss fails, and
      // so does the boss in a level of another type.
      if (type == 2) {
        boss.push_back(id);
        ++bosses;
        EXPECT_TRUE(bossWave) << id;
        EXPECT_GT(l.data->GetInt("GameTime"), 0) << id;
        EXPECT_GT(l.data->GetInt("EachSkillTime"), 0) << id;
      } else {
        EXPECT_FALSE(bossWave) << id;
      }
      if (type == 3) {
        fort.push_back(id);
        ++forts;
        // Exactly one fort, with its HP given by the level, and waves that repeat until it falls.
        // A level of another type may have neither a fort nor a flying boss.
        EXPECT_EQ(BuildingsOf(l, "Fort").size(), 1u) << id;
        EXPECT_GT(l.data->GetInt("FortHP"), 0) << id;
        EXPECT_EQ(l.data->GetInt("Loop"), 1) << id;
        EXPECT_TRUE(flyBoss) << id;
      } else {
        EXPECT_TRUE(BuildingsOf(l, "Fort").empty()) << id;
        EXPECT_FALSE(flyBoss) << id;
      }
    }
    auto presented = Presented().find(chapter);
    if (presented == Presented().end()) continue;
    // "Rastok" stands for a chapter with boss levels and no fort. The other two presented
    // monsters, FlyRastok and FortRastok, call for a fort and no boss level.
    if (presented->second.second == "Rastok") {
      EXPECT_GT(bosses, 0) << "chapter " << chapter;
      EXPECT_EQ(forts, 0) << "chapter " << chapter;
    } else {
      EXPECT_GT(forts, 0) << "chapter " << chapter;
      EXPECT_EQ(bosses, 0) << "chapter " << chapter;
    }
    // The presented towers are offered in the chapter.
    for (const std::string& t : presented->second.first) {
      // One level of the chapter offering the tower is enough; it need not be the first.
      bool offered = false;
      for (int id : Chapters()[c])
        for (int i = 0; i < Level(id).data->GetArrayCount("Towers"); ++i)
          offered |= Level(id).data->GetStringFromArray("Towers", i) == t;
      EXPECT_TRUE(offered) << t << " in chapter " << chapter;
    }
  }
  // Printed as information for whoever reads the test log; nothing is checked with it.
  std::cout << "boss levels:";
  for (int id : boss) std::cout << " " << id;
  std::cout << "\nfort levels:";
  for (int id : fort) std::cout << " " << id;
  std::cout << "\n";
}

// Story lines are checked in both directions: each key a level names must be in the table, and at
// the end each key of the table must have been used once.
TEST_F(ContentTest, StoriesAndTutorialsFindWhatTheyNeed) {
  const std::set<std::string> keys = StoryKeys();
  std::set<std::string> used;
  const std::vector<int> order = AllLevels();
  for (size_t i = 0; i < order.size(); ++i) {
    const native::LevelData& l = Level(order[i]);
    SCOPED_TRACE("level " + std::to_string(order[i]));
    ConfigNodePtr story = l.data->GetChildByName("Story");
    const int lines = story ? story->GetChildCount() : 0;
    // Position in play order, not level id: indexes 0 to 21 are the first three chapters and level
    // 401.
    if (i < 22) {
      EXPECT_GT(lines, 0) << "the early levels tell the story";
    }
    for (int s = 0; s < lines; ++s) {
      ConfigNodePtr line = story->GetChildByIndex(s);
      EXPECT_TRUE(keys.count(line->GetString("Msg"))) << line->GetString("Msg");
      // The set lives across all levels, so a message used again in a later level fails as well.
      EXPECT_TRUE(used.insert(line->GetString("Msg")).second) << "told twice";
      EXPECT_TRUE(Exists(line->GetString("Spr"))) << line->GetString("Spr");
      EXPECT_TRUE(line->GetString("Pos") == "L" || line->GetString("Pos") == "R");
    }
    for (int t = 0; t < l.data->GetArrayCount("Tutorial"); ++t) {
      const std::string name = l.data->GetStringFromArray("Tutorial", t);
      EXPECT_TRUE(TutorialNames().count(name)) << name;
      if (name == "TapShield") {
        // This lesson needs a boss level.
        EXPECT_EQ(l.data->GetInt("Type"), 2);
      }
      if (name == "AtkFort") {
        // Bound to level 8 because the lesson points at a fixed place, which is checked against
        // that level's fort at the end of this test.
        EXPECT_EQ(order[i], 8);
      }
    }
  }
  EXPECT_EQ(used, keys) << "every story line is told";

  // The tutorials point at tile centres of particular levels.
  auto tileAt = [](const native::LevelData& l, float x, float y) {
    // Converts the point to a tile and back, and the result must be the same point. So only tile
    // centres pass, such as 385 = 5 * 70 + 35 and 175 = 2 * 70 + 35.
    int tx = -1, ty = -1;
    EXPECT_TRUE(engine::PointToTile(l.map, {x, y}, tx, ty));
    EXPECT_EQ(engine::TileToPoint(l.map, tx, ty).x, x);
    EXPECT_EQ(engine::TileToPoint(l.map, tx, ty).y, y);
    return std::pair(tx, ty);
  };
  auto phyAt = [](const native::LevelData& l, std::pair<int, int> t) {
    return l.map.Layer("phy")->GidAt(t.first, t.second);
  };
  auto buildingOn = [&](const native::LevelData& l, std::pair<int, int> t,
                        const std::string& type) {
    for (const engine::TmxObject* b : BuildingsOf(l, type)) {
      int bx = 0, by = 0;
      engine::PointToTile(l.map, {b->x + 35, b->y - b->height + 35}, bx, by);  // bottom-left tile
      const int w = static_cast<int>(b->width / 70), h = static_cast<int>(b->height / 70);
      // Rows are counted downwards and the start is the bottom row, so a building reaches up to
      // smaller row numbers. With 2 by 2 tiles and the bottom-left tile at (4,6) it covers columns
      // 4 and 5 and rows 5 and 6.
      if (t.first >= bx && t.first < bx + w && t.second <= by && t.second > by - h) return true;
    }
    return false;
  };
  // Build and upgrade the first tower on (385, 175) of level 1, next to the road.
  const auto build = tileAt(Level(1), 385, 175);
  // 0 is the tile id on which the balance estimate also lets towers be built.
  EXPECT_EQ(phyAt(Level(1), build), 0u);
  bool nearRoad = false;
  // One path tile centre within 150 pixels is enough, which is a little over two tiles.
  for (const native::Tile& t : Level(1).paths[0].GetTiles())
    nearRoad |= engine::TileToPoint(Level(1).map, t.x, t.y).Distance({385, 175}) <= 150;
  EXPECT_TRUE(nearRoad);
  EXPECT_GE(Level(1).data->GetChildByName("Monsters")->GetChildCount(), 7)
      << "the skill lesson waits for wave 7";
  // Knock down the obstacle on (315, 245) of level 3.
  EXPECT_TRUE(buildingOn(Level(3), tileAt(Level(3), 315, 245), ""));
  // The hero of level 4 stands on (525, 315) and moves to (245, 245).
  bool heroThere = false;
  for (const auto& o : Level(4).objects)
    heroThere |= o.kind == native::LevelObjectKind::Tower && Prop(*o.source, "Type") == "Hero" &&
                 native::ObjectCentre(*o.source).Distance({525, 315}) < 1;
  EXPECT_TRUE(heroThere);
  // The place the hero is sent to must be a free tile.
  EXPECT_EQ(phyAt(Level(4), tileAt(Level(4), 245, 245)), 0u);
  // The fort of level 8 covers (525, 315).
  EXPECT_TRUE(buildingOn(Level(8), tileAt(Level(8), 525, 315), "Fort"));
  // The item lesson of level 2 finds a pill or a gun.
  EXPECT_TRUE(Releases(Level(2)).size() > 0 || BuildingsOf(Level(2)).size() > 0);
}

// Chapter maps are read through ParseTmx directly, as they are not battle levels and LoadLevel is
// not used for them.
TEST_F(ContentTest, ChapterMapsHaveTheirLevelPointsAndDecorations) {
  for (int n = 1; n <= 8; ++n) {
    SCOPED_TRACE("chapter map " + std::to_string(n));
    const std::string name = "Level/CMap" + std::to_string(n) + ".tmx";
    auto text = engine::FileUtils::GetInstance().ReadText(name);
    ASSERT_TRUE(text);
    auto map = engine::ParseTmx(*text, name);
    ASSERT_TRUE(map);
    EXPECT_GE(map->PixelSize().width, 960) << "wider than the screen";
    EXPECT_EQ(map->PixelSize().height, 640) << "as high as the screen";
    const engine::TmxObjectGroup* lv = map->ObjectGroup("Lv");
    ASSERT_TRUE(lv);
    std::vector<engine::Vec2> points;
    // The points are found by name, and the same eight names are required on all maps. The null
    // check comes first because the position is read right after it.
    for (const char* p : {"1", "2", "3", "4", "5", "6", "7", "100"}) {
      const engine::TmxObject* o = lv->Find(p);
      ASSERT_TRUE(o) << p;
      // Room above for the star slots and the hero.
      EXPECT_GE(o->y, 0);
      // On a map 640 pixels high a point may be at 540 at most.
      EXPECT_LE(o->y + 100, map->PixelSize().height) << p;
      for (const engine::Vec2& q : points) {
        // Comparing with the earlier points alone covers each pair once; the point is added after
        // the loop so that it is not measured against itself.
        EXPECT_GE(q.Distance({o->x, o->y}), 80) << p;
      }
      points.push_back({o->x, o->y});
    }
    // The group of decorations may be absent. When it is there, the names of its objects are
    // building types, and each needs a model to show.
    if (const engine::TmxObjectGroup* obj = map->ObjectGroup("Obj"))
      for (const engine::TmxObject& o : obj->objects) {
        ConfigNodePtr b = buildings->GetChildByName(o.name);
        ASSERT_TRUE(b) << o.name;
        EXPECT_FALSE(b->GetString("Icon").empty());
        EXPECT_FALSE(b->GetString("AnimName").empty());
      }
    for (const engine::TmxTileset& ts : map->tilesets) {
      EXPECT_TRUE(Exists("Level/" + ts.image)) << ts.image;
    }
  }
  EXPECT_TRUE(Exists("res/Level/Chapter_Background/Rastok.png"));
}

TEST_F(ContentTest, EveryImageTheContentNamesExistsAndSoundsAreListed) {
  // The names are gathered in a set first, so an image shared by several types is looked for and
  // reported once.
  std::set<std::string> images;
  for (int c = 1; c <= 8; ++c) images.insert("Level/Chapter_" + std::to_string(c) + ".jpg");
  for (const std::string& t : towers->GetKeys()) {
    ConfigNodePtr cfg = towers->GetChildByName(t);
    // The names in the trees are not all written alike: Icon and TaskIcon get their ending added
    // here, the ShiPing icon and HPBar bring their own, and SkillIcon is already a full path.
    images.insert("res/ui/Icon/" + cfg->GetString("Icon") + ".png");
    if (cfg->HasKey("SkillIcon")) images.insert(cfg->GetString("SkillIcon"));
    if (ConfigNodePtr s = cfg->GetChildByName("ShiPing"))
      images.insert("res/ui/UiKit/" + s->GetString("Icon"));
  }
  for (const std::string& f : fruits->GetKeys())
    images.insert("res/ui/UiKit/" + fruits->GetChildByName(f)->GetString("TaskIcon") + ".png");
  for (const std::string& b : buildings->GetKeys())
    images.insert("res/ui/UiKit/" + buildings->GetChildByName(b)->GetString("TaskIcon") + ".png");
  for (const std::string& m : monsters->GetKeys())
    if (!monsters->GetChildByName(m)->GetString("HPBar").empty())
      images.insert("res/ui/UiKit/" + monsters->GetChildByName(m)->GetString("HPBar"));
  for (const std::string& path : images) {
    EXPECT_TRUE(Exists(path)) << path;
  }
  // Chapter backgrounds are large enough for the chapter preview's crop.
  for (int c = 1; c <= 8; ++c) {
    auto bytes =
        engine::FileUtils::GetInstance().ReadBytes("Level/Chapter_" + std::to_string(c) + ".jpg");
    ASSERT_TRUE(bytes);
    auto info = engine::ReadImageInfo(*bytes, "chapter background");
    ASSERT_TRUE(info);
    // These are minimum sizes in pixels; larger pictures pass.
    EXPECT_GE(info->width, 1116);
    EXPECT_GE(info->height, 606);
  }

  // Sounds: checked once the sound folder exists in res/; until then listed as a known gap.
  std::set<std::string> sounds;
  for (const std::string& t : towers->GetKeys()) {
    ConfigNodePtr cfg = towers->GetChildByName(t);
    for (const char* key : {"Sound", "SkillSound", "PreSound"}) {
      // An empty name means that the type has no such sound, and there is no file to look for.
      if (!cfg->GetString(key).empty()) sounds.insert(cfg->GetString(key));
    }
    for (int i = 0; i < cfg->GetArrayCount("Levels"); ++i) {
      ConfigNodePtr b = cfg->GetChildByIndex("Levels", i)->GetChildByName("Bullet");
      for (const char* key : {"Sound", "HitSound"}) {
        if (b && !b->GetString(key).empty()) sounds.insert(b->GetString(key));
      }
    }
  }
  for (const std::string& h : homes->GetKeys()) {
    sounds.insert(homes->GetChildByName(h)->GetString("BitedSnd"));
    sounds.insert(homes->GetChildByName(h)->GetString("ClickedSnd"));
  }
  for (const auto& [id, l] : levels) {
    ConfigNodePtr story = l.data->GetChildByName("Story");
    for (int s = 0; story && s < story->GetChildCount(); ++s) {
      if (!story->GetChildByIndex(s)->GetString("Snd").empty()) {
        sounds.insert(story->GetChildByIndex(s)->GetString("Snd"));
      }
    }
  }
  std::vector<std::string> missingSounds;
  for (const std::string& s : sounds) {
    // Missing files are gathered instead of failing at once, because whether they count as
    // failures depends on the folder test below.
    if (!Exists("res/sound/win32/" + s)) missingSounds.push_back(s);
  }
  if (std::filesystem::is_directory(PW_SOURCE_ROOT "/res/sound/win32")) {
    // The message is built only when the check fails, so the first element is not read from an
    // empty list.
    EXPECT_TRUE(missingSounds.empty())
        << missingSounds.size() << " sounds missing, first " << missingSounds[0];
  } else if (!missingSounds.empty()) {
    std::cout << "known gap: " << missingSounds.size()
              << " sounds the content names are not in res/sound/win32/ yet:";
    for (const std::string& s : missingSounds) std::cout << " " << s;
    std::cout << "\n";
  }
}

TEST_F(ContentTest, EveryModelTheContentNamesHasItsArmatureAndMovements) {
  // (file, armature) -> the movements that are played on it.
  std::map<std::pair<std::string, std::string>, std::set<std::string>> models;
  // Merges requests: when two types share an armature, their movements end up in one set and are
  // checked together. An empty file name means that the type has no model and is ignored.
  auto need = [&](const std::string& file, const std::string& armature,
                  std::set<std::string> moves = {}) {
    if (file.empty()) return;
    models[{file, armature}].insert(moves.begin(), moves.end());
  };
  for (const std::string& t : towers->GetKeys()) {
    ConfigNodePtr cfg = towers->GetChildByName(t);
    const bool hero = cfg->GetInt("IsAnimal") == 1, equip = cfg->GetInt("IsEquip") == 1;
    // A hero is asked for these movements on its own model and on each level's model, equipment
    // only on its own. An ordinary tower just needs the armature to exist.
    const std::set<std::string> heroMoves = {"I", "UseSkill", "win"};
    need(cfg->GetString("Anim"), cfg->GetString("AnimName"),
         hero || equip ? heroMoves : std::set<std::string>{});
    for (int i = 0; i < cfg->GetArrayCount("Levels"); ++i) {
      ConfigNodePtr l = cfg->GetChildByIndex("Levels", i);
      need(l->GetString("Anim"), l->GetString("AnimName"),
           hero ? heroMoves : std::set<std::string>{});
      if (ConfigNodePtr b = l->GetChildByName("Bullet"))
        need(b->GetString("Anim"), b->GetString("AnimName"));
    }
  }
  for (const std::string& m : monsters->GetKeys()) {
    ConfigNodePtr cfg = monsters->GetChildByName(m);
    // FortRastok is not in this list, so it only needs its armature.
    const bool rastok = m == "Rastok" || m == "FlyRastok" || m == "BossRastok";
    need(cfg->GetString("Anim"), cfg->GetString("AnimName"),
         rastok ? std::set<std::string>{"2bq", "3bq"} : std::set<std::string>{});
  }
  for (const std::string& b : buildings->GetKeys()) {
    ConfigNodePtr cfg = buildings->GetChildByName(b);
    // For buildings, Icon holds the model's file, while the picture for the task list comes from
    // TaskIcon.
    need(cfg->GetString("Icon"), cfg->GetString("AnimName"), {cfg->GetString("ActName")});
  }
  for (const std::string& h : homes->GetKeys()) {
    ConfigNodePtr cfg = homes->GetChildByName(h);
    need(cfg->GetString("Anim"), cfg->GetString("AnimName"), {cfg->GetString("ClickedAnim")});
  }
  for (const std::string& f : fruits->GetKeys())
    need(fruits->GetChildByName(f)->GetString("Anim"),
         fruits->GetChildByName(f)->GetString("AnimName"));
  for (const std::string& e : effects->GetKeys()) {
    ConfigNodePtr cfg = effects->GetChildByName(e);
    need(cfg->GetString("File"), cfg->GetString("Armature"), {cfg->GetString("Movement")});
  }
  for (const auto& [id, l] : levels) {
    for (const auto& o : l.objects) {
      if (o.kind == native::LevelObjectKind::Born) {
        // The entrance models are named by the maps, not by a tree, so they are collected from the
        // levels.
        need(Prop(*o.source, "Anim"), Prop(*o.source, "AnimName"), {"A", "A2", "I", "R", "L"});
      }
    }
  }
  // Models the battle names by file.
  need("res/anim/flyrastok/flyrastok.ExportJson", "flyrastok", {"M"});
  need("res/anim/pixiang/pixiang.ExportJson", "pixiang", {"Drop", "pixiang"});
  need("res/anim/Effect/tx_peloskill/tx_peloskill.ExportJson", "tx_peloskill", {"tx_peloskill"});
  need("res/anim/wuya/wuya.ExportJson", "wuya", {"A", "I"});
  need("res/anim/net/net.ExportJson", "net", {"net"});
  need("res/anim/ui_star/ui_star.ExportJson", "ui_star", {"chu", "shan"});
  need("res/anim/gift/gift.ExportJson", "gift", {"I"});

  // Holds each parsed file, so one that contains several of the wanted armatures is read and
  // parsed once.
  std::map<std::string, std::vector<anim::ArmatureData>> files;
  for (const auto& [key, moves] : models) {
    const auto& [file, armature] = key;
    SCOPED_TRACE(file + " " + armature);
    if (!files.count(file)) {
      auto text = engine::FileUtils::GetInstance().ReadText(file);
      ASSERT_TRUE(text);
      // The parser gets the full path of the file as well as its text. The bones' images are later
      // tested with std::filesystem, which knows nothing of the search paths.
      auto parsed = anim::ParseArmatureFile(
          *text, engine::FileUtils::GetInstance().FullPathForFilename(file));
      ASSERT_TRUE(parsed);
      files[file] = std::move(*parsed);
    }
    const anim::ArmatureData* found = nullptr;
    for (const anim::ArmatureData& a : files[file]) {
      if (a.name == armature) found = &a;
    }
    // A known file without the wanted armature stops the test here, before the pointer is used.
    ASSERT_TRUE(found);
    for (const std::string& m : moves) EXPECT_TRUE(found->FindMovement(m)) << m;
    for (const anim::BoneData& b : found->bones) {
      if (!b.image.empty()) {
        EXPECT_TRUE(std::filesystem::exists(b.image)) << b.image;
      }
    }
    // A hero shows its weapon and costume bones and carries its equipment on "feidie".
    if (file.rfind("res/anim/bear", 0) == 0 && std::isdigit(static_cast<unsigned char>(file[13]))) {
      // The prefix "res/anim/bear" is 13 characters long, so file[13] is the character right after
      // it. A digit there marks a hero's file, as in "bear1", and other names that begin with
      // "bear" are left alone.
      for (const char* bone : {"hz", "hz1", "hz2", "hz3", "hz4", "hz5", "feidie"}) {
        EXPECT_GE(found->BoneIndex(bone), 0) << bone;
      }
    }
  }
}

// Whether a plain player wins is the playthrough's to tell (PlaythroughTest.cpp); the estimate
// here is quick and checks the shape of the content: waves that grow, time limits that leave room
// over a good defence's pace, and more monster HP from chapter to chapter.
TEST_F(ContentTest, WavesGrowAndBossTimeLimitsLeaveRoom) {
  // Sorted by chapter number, which the rising comparison at the end depends on.
  std::map<int, std::vector<double>> hpByChapter;
  std::cout << "level type money waves   total-HP  estimate: leaks pressure  time: "
               "expected/worst/limit\n";
  for (size_t c = 0; c < Chapters().size(); ++c) {
    for (int id : Chapters()[c]) {
      const native::LevelData& l = Level(id);
      const contenttest::LevelEstimate e =
          contenttest::EstimateLevel(l, towers, monsters, buildings);
      char line[220];
      std::snprintf(line, sizeof line, "%5d %4d %5d %5zu %10.0f  %15d %8.2f  %8.0f/%5.0f/%5d\n", id,
                    e.type, e.startMoney, e.waves.size(), e.totalHp, e.leaks, e.pressure,
                    e.expectedTime, e.worstCaseTime, l.data->GetInt("GameTime"));
      std::cout << line;
      SCOPED_TRACE("level " + std::to_string(id));
      // Waves grow: none is smaller than half the one before (the boss aside), and the last is
      // among the largest.
      double prev = 0, largest = 0;
      for (const contenttest::WaveEstimate& w : e.waves) {
        const double size = w.needed - w.boss;
        // The comparison is with the wave just before, not with the largest so far: after 1000 HP
        // a wave of 500 passes and one of 499 fails. The first wave is compared with 0 and passes.
        EXPECT_GE(size, prev * 0.5) << "wave " << w.wave;
        prev = size;
        largest = std::max(largest, size);
      }
      // The last wave must reach 60 percent of the largest, the boss left out of both. Fort levels
      // are excused, as their last wave is followed by the first again.
      if (e.type != 3) {
        EXPECT_GE(e.waves.back().needed - e.waves.back().boss, 0.6 * largest);
      }
      // A boss level's time limit leaves room over a good defence's pace, and still matters.
      if (e.type == 2) {
        // If the estimate expects 200 s, the limit must be at least 240 s. It may not be above the
        // worst case, or it could not run out in that reckoning.
        EXPECT_GE(l.data->GetInt("GameTime"), 1.2 * e.expectedTime);
        EXPECT_LE(l.data->GetInt("GameTime"), e.worstCaseTime);
      }
      // Fort levels repeat their waves until the fort falls, so their one pass is no measure.
      if (e.type != 3) hpByChapter[static_cast<int>(c) + 1].push_back(e.totalHp);
    }
  }
  // Difficulty rises from chapter to chapter: more monster HP to beat per level.
  double before = 0;
  for (const auto& [chapter, hps] : hpByChapter) {
    double sum = 0;
    for (double hp : hps) sum += hp;
    // A mean and not a sum, because the fort levels are left out and the chapters therefore add
    // different numbers of levels.
    const double mean = sum / static_cast<double>(hps.size());
    std::cout << "chapter " << chapter << ": mean monster HP per level " << static_cast<int>(mean)
              << "\n";
    EXPECT_GT(mean, before) << "chapter " << chapter;
    before = mean;
  }
}

}  // namespace
