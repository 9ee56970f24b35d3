// The levels: "Level/Level<id>.json" (level data) and "Level/Level<id>.tmx" (map) from one entry
// of the level description. The map is drawn as a grid of characters; the monster path is traced
// from the entrance along the way tiles to the home.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>

#include "levelgen/Internal.h"

namespace levelgen {
namespace {

// Tile kinds of the hidden layer "phy" (the gid is the kind).
constexpr int kEmpty = 0, kWay = 1, kBlock = 3, kTowerTile = 4;

// Tiles of a chapter's ground atlas "Level/ground<n>.png" (drawn layer "ground", firstgid 6).
constexpr int kGroundFirstGid = 6;
// Each value is an offset that ReadMap adds to kGroundFirstGid, so kWater (3) becomes gid 9. The
// order must match the tiles in the atlas image. kGroundCount stays last, because MapXml uses it
// as the tile count and width of the tileset.
enum Ground { kPath = 0, kTree, kRock, kWater, kHomePad, kEntrance, kGroundCount };

// A level's 'tutorial' list is checked against these by exact, case-sensitive text.
const char* const kTutorialNames[] = {
    "Build",     "LvUp",       "PickUpHoney",   "AnimSkill",  "AnimSkillSlideUp",
    "AtkObj",    "StopAtkObj", "AtkFort",       "PickUpGun",  "PlayPreRound",
    "MoveTower", "ChapOpen",   "ChapOpenedAll", "WelCome",    "TooMuchMoney",
    "HeroLvlUp", "EquipLvlUp", "TapShield",     "PickUpGift", "TryOutUseSkill",
    "TryOut",    "SpeedUp"};

// Argument patterns of the quest kinds: n a number, t a tower type, T a tower type or "Hero",
// b a building type, f a pick-up type, s a skill name.
const std::map<int, std::string>& QuestArgs() {
  // The length of a pattern is the exact number of arguments, and ParseQuest checks argument i
  // against letter i. Kind 201 with "bn" takes a building type and then a number; an empty pattern
  // takes no arguments at all.
  static const std::map<int, std::string> kinds = {
      {1, "n"},    {2, "tn"},   {3, "tn"},  {4, "t"},   {101, "n"},  {102, "Tn"},
      {201, "bn"}, {202, "tn"}, {203, "b"}, {204, "n"}, {301, "n"},  {302, "n"},
      {303, ""},   {402, "s"},  {501, ""},  {502, ""},  {601, "fn"}, {602, "n"}};
  return kinds;
}

// Collects messages without stopping anything: the code that reports a problem decides for itself
// whether to go on or return. It keeps a pointer to the list, so the list must outlive it, and
// copies or const references still append to the same place.
struct Problems {
  std::string where;
  std::vector<std::string>* errors;
  void operator()(const std::string& m) const { errors->push_back(where + ": " + m); }
};

// Empty pieces are dropped, so "a##b" split at '#' gives "a" and "b", and an empty text gives no
// pieces. A caller that must notice an empty piece has to look for it before splitting, as
// ParseQuest does.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  std::istringstream in(s);
  while (std::getline(in, cur, sep))
    if (!cur.empty()) out.push_back(cur);
  return out;
}

// Splits on runs of white space, so extra blanks between or around words make no difference.
std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// Merges one level deep: a key present in both takes the whole value of 'from', and nested objects
// are not combined. Anything but an object in 'from' leaves 'to' as it was.
void Overlay(Json& to, const Json& from) {
  if (!from.is_object()) return;
  for (auto it = from.begin(); it != from.end(); ++it) to[it.key()] = it.value();
}

// The text counts as a number when strtod consumes all of it, so "-2" and "1.5" pass while "3x"
// and the empty text do not. The sign and range are left to the callers.
bool IsNumber(const std::string& s) {
  if (s.empty()) return false;
  char* end = nullptr;
  std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size();
}

// A missing key arrives as null and is simply an empty list, not an error. In a list with a wrong
// element, that element is reported and skipped and the remaining names are still returned, so
// further checks can run on them.
std::vector<std::string> Strings(const Json& j, const Problems& bad, const char* key) {
  std::vector<std::string> out;
  if (j.is_null()) return out;
  if (!j.is_array()) {
    bad(std::string("'") + key + "' must be a list of names");
    return out;
  }
  for (const Json& e : j) {
    if (e.is_string())
      out.push_back(e.get<std::string>());
    else
      bad(std::string("'") + key + "' holds something that is not a name");
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Map

struct Placed {
  // The kind decides both what ReadMap writes into the hidden layer under the object and the
  // object type that MapXml gives it.
  enum Kind { Tower, Building, Fruit } kind = Building;
  std::string type;
  Cell cell;  // top-left tile
  // The size in tiles; it stays 1 x 1 except for buildings, which take it from the catalogue.
  int w = 1, h = 1;
  Json properties = Json::object();  // extra TMX properties, in description order
};

// What ReadMap hands to MapXml. The path begins with the entrance and ends with the home, and each
// of its cells occurs once. The hero spot is kept apart from the legend objects.
struct LevelMap {
  std::vector<std::string> rows;
  // In both layers 0 means that the cell holds no tile.
  std::vector<int> phy, ground;  // row-major, kMapWidth x kMapHeight
  Cell born, home;
  // Stays empty when the map has no 'h', and then no Hero object is written.
  std::optional<Cell> hero;
  std::vector<Cell> path;
  std::vector<Cell> makers;
  std::vector<Placed> objects;  // legend objects in row-major order of their first tile
};

// The home 'H' is left out on purpose: it is a blocked tile, so the path trace recognises it by
// its position instead.
bool IsWayChar(char c) { return c == '=' || c == 'm' || c == 'B'; }

// Works in three passes: classify each character, cut the legend letters into objects, then trace
// the path. Problems that make later passes meaningless return nullopt; milder ones are reported
// and the map is still returned, so a result does not mean that no error was recorded.
std::optional<LevelMap> ReadMap(const Json& d, const Catalogue& cat, const Problems& bad) {
  LevelMap m;
  const Json rows = d.value("map", Json());
  // The size is settled before anything is indexed, since the loops below read rows[y][x] without
  // further bounds checks.
  if (!rows.is_array() || rows.size() != kMapHeight) {
    bad("'map' must be a list of " + std::to_string(kMapHeight) + " rows");
    return std::nullopt;
  }
  for (const Json& r : rows) {
    if (!r.is_string() || r.get<std::string>().size() != kMapWidth) {
      bad("every map row must be a text of " + std::to_string(kMapWidth) + " characters");
      return std::nullopt;
    }
    m.rows.push_back(r.get<std::string>());
  }
  const Json legend = d.value("legend", Json::object());
  if (!legend.is_object()) {
    bad("'legend' must be an object");
    return std::nullopt;
  }
  // Both layers start empty, so '.' has nothing to write, and legend cells stay empty until their
  // objects are placed.
  m.phy.assign(kMapWidth * kMapHeight, kEmpty);
  m.ground.assign(kMapWidth * kMapHeight, 0);
  // Row-major index: the cell x = 3, y = 2 lies at 2 * kMapWidth + 3. Csv reads the layers back
  // with the same formula.
  auto at = [](Cell c) { return static_cast<size_t>(c.y * kMapWidth + c.x); };
  int borns = 0, homes = 0;
  std::map<char, std::vector<Cell>> legendCells;
  std::vector<char> legendOrder;
  // Delays the return until the whole grid has been read, so that one run reports every unknown
  // character rather than just the first.
  bool ok = true;
  for (int y = 0; y < kMapHeight; ++y) {
    for (int x = 0; x < kMapWidth; ++x) {
      const Cell c{x, y};
      const char ch = m.rows[y][x];
      switch (ch) {
        case '.':
          break;
        case '=':
          m.phy[at(c)] = kWay;
          m.ground[at(c)] = kGroundFirstGid + kPath;
          break;
        // A maker point is also an ordinary way tile, so monsters' way runs through it and it
        // counts as part of the path.
        case 'm':
          m.phy[at(c)] = kWay;
          m.ground[at(c)] = kGroundFirstGid + kPath;
          m.makers.push_back(c);
          break;
        case 'B':
          m.phy[at(c)] = kWay;
          m.ground[at(c)] = kGroundFirstGid + kEntrance;
          m.born = c;
          ++borns;
          break;
        // Blocked rather than way: the tile joins the path only as its last cell, added by the
        // trace.
        case 'H':
          m.phy[at(c)] = kBlock;
          m.ground[at(c)] = kGroundFirstGid + kHomePad;
          m.home = c;
          ++homes;
          break;
        // Gets a tower tile in the hidden layer but no ground tile. A second 'h' is reported and
        // takes the place of the first.
        case 'h':
          m.phy[at(c)] = kTowerTile;
          if (m.hero) bad("more than one hero spot 'h'");
          m.hero = c;
          break;
        case 't':
        case 'r':
        case 'w':
          m.phy[at(c)] = kBlock;
          m.ground[at(c)] = kGroundFirstGid + (ch == 't' ? kTree : ch == 'r' ? kRock : kWater);
          break;
        default: {
          const std::string key(1, ch);
          if (!legend.contains(key)) {
            bad(std::string("map character '") + ch + "' is not in the legend");
            ok = false;
            break;
          }
          // Remembers letters in the order they first appear on the map, so objects are cut and
          // errors reported in that order rather than by character code.
          if (!legendCells.count(ch)) legendOrder.push_back(ch);
          // The scan runs row by row, so each letter's cells are already in row order. The block
          // cutting below depends on this to find top-left corners.
          legendCells[ch].push_back(c);
        }
      }
    }
  }
  // The trace needs one definite start and one definite end; with two entrances, the last one read
  // would silently win.
  if (borns != 1 || homes != 1) {
    bad("the map needs exactly one entrance 'B' and one home 'H'");
    return std::nullopt;
  }
  if (!ok) return std::nullopt;

  // Legend objects: towers and pick-ups take one tile each; a building of W x H tiles is cut
  // from its letter's tiles in blocks, the first free tile in row order being a block's top left.
  std::vector<Placed> objects;
  // Builds a prototype from the letter's definition once, then stamps a copy of it onto each block
  // of that letter's tiles.
  for (char ch : legendOrder) {
    const Json& def = legend[std::string(1, ch)];
    const std::string where = std::string("legend '") + ch + "'";
    if (!def.is_object()) {
      bad(where + " must be an object");
      return std::nullopt;
    }
    Placed proto;
    // The keys are tried in the order building, tower, fruit, and the first one present decides
    // the kind.
    if (def.contains("building")) {
      proto.kind = Placed::Building;
      proto.type = def.value("building", "");
      if (!cat.buildings.count(proto.type)) {
        bad(where + ": unknown building type \"" + proto.type + "\"");
        return std::nullopt;
      }
      // This relies on buildingSize having an entry for each type listed in the catalogue's
      // buildings.
      proto.w = cat.buildingSize.at(proto.type).w;
      proto.h = cat.buildingSize.at(proto.type).h;
    } else if (def.contains("tower")) {
      proto.kind = Placed::Tower;
      proto.type = def.value("tower", "");
      // "Hero" is let through by name, since it need not be among the catalogue's towers.
      if (!cat.towers.count(proto.type) && proto.type != "Hero") {
        bad(where + ": unknown tower type \"" + proto.type + "\"");
        return std::nullopt;
      }
    } else if (def.contains("fruit")) {
      proto.kind = Placed::Fruit;
      proto.type = def.value("fruit", "");
      if (!cat.fruits.count(proto.type)) {
        bad(where + ": unknown pick-up type \"" + proto.type + "\"");
        return std::nullopt;
      }
    } else {
      bad(where + " names no building, tower or fruit");
      return std::nullopt;
    }
    // Handles what is left besides the naming key. Towers accept 'level', which is stored under
    // the output name "Level"; building properties keep their spelling, because they go into the
    // map file under that name.
    for (auto it = def.begin(); it != def.end(); ++it) {
      if (it.key() == "building" || it.key() == "tower" || it.key() == "fruit") continue;
      if (proto.kind == Placed::Tower && it.key() != "level") {
        bad(where + ": a tower takes only 'level'");
        continue;
      }
      if (proto.kind == Placed::Fruit) {
        bad(where + ": a pick-up takes no properties");
        continue;
      }
      if (proto.kind == Placed::Tower) {
        proto.properties["Level"] = it.value();
        continue;
      }
      const std::string& k = it.key();
      // Besides the three fixed names, a key passes when it is "Tower" followed by digits alone,
      // such as "Tower12".
      const bool known =
          k == "RandomTower" || k == "MoneyGet" || k == "MoneyCD" ||
          (k.rfind("Tower", 0) == 0 &&
           std::all_of(k.begin() + 5, k.end(), [](char c) { return c >= '0' && c <= '9'; }));
      if (!known) bad(where + ": unknown building property '" + k + "'");
      proto.properties[k] = it.value();
    }
    std::vector<Cell>& cells = legendCells[ch];
    // The tiles not yet claimed by a block. For a 2 x 2 building drawn as two rows of four
    // letters, the first cell claims columns 0 and 1 of both rows; the next cell is then skipped
    // as taken, and the third starts a second building.
    std::set<Cell> free(cells.begin(), cells.end());
    for (const Cell& c : cells) {
      if (!free.count(c)) continue;
      Placed p = proto;
      p.cell = c;
      for (int dy = 0; dy < p.h; ++dy)
        for (int dx = 0; dx < p.w; ++dx) {
          const Cell part{c.x + dx, c.y + dy};
          // Erasing claims the tile and tests it in one step. It fails when the tile holds another
          // character, belongs to an earlier block or lies off the map, so the index used just
          // below is within the layers.
          if (!free.erase(part)) {
            bad(where + ": the " + proto.type + " at tile (" + std::to_string(c.x) + ", " +
                std::to_string(c.y) + ") does not fill a block of " + std::to_string(p.w) + " x " +
                std::to_string(p.h) + " tiles");
            return std::nullopt;
          }
          // A pick-up leaves its tile empty in the hidden layer, unlike a building or a tower.
          m.phy[at(part)] = p.kind == Placed::Building ? kBlock
                            : p.kind == Placed::Tower  ? kTowerTile
                                                       : kEmpty;
        }
      objects.push_back(std::move(p));
    }
  }
  // The objects were gathered letter by letter. Sorting them by position makes the numbers in
  // MapXml's object names follow the map, whatever letters were used.
  std::stable_sort(objects.begin(), objects.end(), [](const Placed& a, const Placed& b) {
    return std::pair(a.cell.y, a.cell.x) < std::pair(b.cell.y, b.cell.x);
  });
  m.objects = std::move(objects);

  // The path: from the entrance along way tiles, one way on, to the home.
  std::set<Cell> visited{m.born};
  // The entrance is both the first path cell and already visited, which keeps the walk from
  // turning back on itself.
  m.path.push_back(m.born);
  Cell cur = m.born;
  // The order of the directions has no effect on the result, because more than one open neighbour
  // is an error rather than a choice.
  const Cell steps[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  while (true) {
    std::vector<Cell> next;
    bool homeNext = false;
    for (const Cell& s : steps) {
      const Cell n{cur.x + s.x, cur.y + s.y};
      if (n.x < 0 || n.y < 0 || n.x >= kMapWidth || n.y >= kMapHeight) continue;
      if (n == m.home) homeNext = true;
      if (IsWayChar(m.rows[n.y][n.x]) && !visited.count(n)) next.push_back(n);
    }
    // Two stretches of the path that touch side by side also count as a fork, since the walk sees
    // an unvisited way tile beside it. They need at least one other tile between them.
    if (next.size() > 1) {
      bad("the path forks at tile (" + std::to_string(cur.x) + ", " + std::to_string(cur.y) + ")");
      return std::nullopt;
    }
    // The home ends the path only when no unvisited way tile is left. A path that runs past the
    // home and on along more way tiles therefore continues.
    if (next.empty()) {
      if (!homeNext) {
        bad("the path ends at tile (" + std::to_string(cur.x) + ", " + std::to_string(cur.y) +
            ") without reaching the home");
        return std::nullopt;
      }
      m.path.push_back(m.home);
      break;
    }
    cur = next[0];
    // Each step marks a new cell, so the walk must end after at most as many steps as there are
    // way tiles.
    visited.insert(cur);
    m.path.push_back(cur);
  }
  // The path holds each visited way tile once plus the home: 20 way tiles, entrance and makers
  // included, give a path of 21. A larger count of way tiles means that some stand apart from the
  // path.
  size_t wayTiles = 0;
  for (const std::string& r : m.rows) wayTiles += std::count_if(r.begin(), r.end(), IsWayChar);
  if (wayTiles + 1 != m.path.size()) bad("some way tiles are not on the path");
  return m;
}

// Writes one text line per map row, with a comma after each number but the very last. The commas
// at row ends are needed because the data is one continuous list.
std::string Csv(const std::vector<int>& gids) {
  std::string s = "\n";
  for (int y = 0; y < kMapHeight; ++y) {
    for (int x = 0; x < kMapWidth; ++x) {
      s += std::to_string(gids[static_cast<size_t>(y * kMapWidth + x)]);
      if (x + 1 < kMapWidth || y + 1 < kMapHeight) s += ",";
    }
    s += "\n";
  }
  return s;
}

std::string PropertyXml(const std::string& name, const Json& value) {
  std::string type, text;
  // Integers are tested first, because is_number is also true for them and would label them float.
  // Text needs no type attribute, as string is the default in TMX; other values, such as booleans,
  // are written as their JSON text.
  if (value.is_number_integer()) {
    type = " type=\"int\"";
    text = value.dump();
  } else if (value.is_number()) {
    type = " type=\"float\"";
    text = value.dump();
  } else if (value.is_string()) {
    text = value.get<std::string>();
  } else {
    text = value.dump();
  }
  return "    <property name=\"" + XmlEscape(name) + "\"" + type + " value=\"" + XmlEscape(text) +
         "\"/>\n";
}

// Collects object elements and hands out their ids. nextId ends one past the last id used, and
// MapXml writes it into the map header, so the objects must be added before that header is built.
struct TmxObjects {
  std::string xml;
  int nextId = 1;
  void Add(const std::string& name, const std::string& type, double x, double y, double w, double h,
           const std::vector<std::pair<std::string, Json>>& props, bool point = false) {
    char head[256];
    std::snprintf(head, sizeof head, "  <object id=\"%d\" name=\"%s\"", nextId++,
                  XmlEscape(name).c_str());
    xml += head;
    if (!type.empty()) xml += " type=\"" + XmlEscape(type) + "\"";
    // Whole numbers come out without a decimal part, as "64" rather than "64.000000".
    auto num = [](double v) {
      char b[32];
      std::snprintf(b, sizeof b, "%g", v);
      return std::string(b);
    };
    xml += " x=\"" + num(x) + "\" y=\"" + num(y) + "\"";
    if (!point) xml += " width=\"" + num(w) + "\" height=\"" + num(h) + "\"";
    // With neither properties nor a point there are no child elements, so the element closes
    // itself.
    if (props.empty() && !point) {
      xml += "/>\n";
      return;
    }
    xml += ">\n";
    if (!props.empty()) {
      xml += "   <properties>\n";
      for (const auto& [k, v] : props) xml += PropertyXml(k, v);
      xml += "   </properties>\n";
    }
    if (point) xml += "   <point/>\n";
    xml += "  </object>\n";
  }
  // Turns a cell and a size in tiles into pixels; Add itself works in pixels.
  void AddTile(const std::string& name, const std::string& type, Cell c, int w, int h,
               const std::vector<std::pair<std::string, Json>>& props) {
    Add(name, type, c.x * kTile, c.y * kTile, w * kTile, h * kTile, props);
  }
};

// The objects are gathered first because the header has to state the next free object id. The text
// is then put together in file order: header, the two tilesets, the ground layer, the hidden
// layer, the objects.
std::string MapXml(const LevelMap& m, int chapter) {
  TmxObjects objs;
  objs.AddTile("Home", "Home", m.home, 1, 1, {});
  objs.AddTile("Born", "Born", m.born, 1, 1,
               {{"Anim", "res/anim/born/born.ExportJson"}, {"AnimName", "born"}});
  // The path is stored by its corners as "x,y" pairs in tiles, joined with semicolons. A path
  // going right from (0,2) to (5,2) and down to (5,4) becomes "0,2;5,2;5,4".
  std::string tiles;
  for (const Cell& c : Corners(m.path))
    tiles += (tiles.empty() ? "" : ";") + std::to_string(c.x) + "," + std::to_string(c.y);
  // The position is a mere placeholder at the origin: the path itself lies in the Tiles property.
  objs.Add("Path0", "", 0, 0, 0, 0, {{"Tiles", tiles}}, true);
  if (m.hero) objs.AddTile("Hero", "Tower", *m.hero, 1, 1, {{"Type", "Hero"}, {"Level", 1}});
  std::map<std::string, int> counts;
  for (const Placed& p : m.objects) {
    // Numbers run separately for each type from 1, so the second object of type T is named T_2
    // however many others stand before it.
    const std::string name = p.type + "_" + std::to_string(++counts[p.type]);
    std::vector<std::pair<std::string, Json>> props{{"Type", p.type}};
    for (auto it = p.properties.begin(); it != p.properties.end(); ++it)
      props.emplace_back(it.key(), it.value());
    // A tower whose legend entry gives no level gets level 1, as the hero spot does above.
    if (p.kind == Placed::Tower && !p.properties.contains("Level")) props.emplace_back("Level", 1);
    const char* kind = p.kind == Placed::Tower      ? "Tower"
                       : p.kind == Placed::Building ? "Building"
                                                    : "Fruit";
    objs.AddTile(name, kind, p.cell, p.w, p.h, props);
  }
  int maker = 0;
  // Makers are points placed at the middle of their tile, while the objects above are boxes
  // starting at the tile's top left corner.
  for (const Cell& c : m.makers)
    objs.Add("Maker" + std::to_string(++maker), "MakerPoint", c.x * kTile + kTile / 2,
             c.y * kTile + kTile / 2, 0, 0, {}, true);

  char head[512];
  // The next layer id is 4 because the two tile layers and the object group below take ids 1 to 3;
  // adding a layer means raising it.
  std::snprintf(head, sizeof head,
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" "
                "width=\"%d\" height=\"%d\" tilewidth=\"%d\" tileheight=\"%d\" infinite=\"0\" "
                "nextlayerid=\"4\" nextobjectid=\"%d\">\n",
                kMapWidth, kMapHeight, kTile, kTile, objs.nextId);
  std::string xml = head;
  // This tileset covers gids 1 to 5, which is why a tile kind can serve directly as its gid and
  // why the ground tiles start at 6.
  std::snprintf(head, sizeof head,
                " <tileset firstgid=\"1\" name=\"phy\" tilewidth=\"%d\" tileheight=\"%d\" "
                "tilecount=\"5\" columns=\"5\">\n  <image source=\"tiles.png\" width=\"%d\" "
                "height=\"%d\"/>\n </tileset>\n",
                kTile, kTile, 5 * kTile, kTile);
  xml += head;
  // The ground atlas is a single row of kGroundCount tiles, and the chapter number picks its
  // image.
  std::snprintf(head, sizeof head,
                " <tileset firstgid=\"%d\" name=\"ground\" tilewidth=\"%d\" tileheight=\"%d\" "
                "tilecount=\"%d\" columns=\"%d\">\n  <image source=\"ground%d.png\" width=\"%d\" "
                "height=\"%d\"/>\n </tileset>\n",
                kGroundFirstGid, kTile, kTile, kGroundCount, kGroundCount, chapter,
                kGroundCount * kTile, kTile);
  xml += head;
  std::snprintf(head, sizeof head, " <layer id=\"1\" name=\"ground\" width=\"%d\" height=\"%d\">\n",
                kMapWidth, kMapHeight);
  xml += std::string(head) + "  <data encoding=\"csv\">" + Csv(m.ground) + "</data>\n </layer>\n";
  std::snprintf(head, sizeof head,
                " <layer id=\"2\" name=\"phy\" width=\"%d\" height=\"%d\" visible=\"0\">\n",
                kMapWidth, kMapHeight);
  xml += std::string(head) + "  <data encoding=\"csv\">" + Csv(m.phy) + "</data>\n </layer>\n";
  xml += " <objectgroup id=\"3\" name=\"Objects\">\n" + objs.xml + " </objectgroup>\n</map>\n";
  return xml;
}

// ---------------------------------------------------------------------------------------------
// Level data

// "Type xN @I key=value ..." -> a wave entry.
std::optional<Json> ParseEntry(const Json& e, const Json& templates, const Catalogue& cat,
                               const Problems& bad) {
  Json out = Json::object();
  // A template may itself be a text, an object or the name of another template, so it goes through
  // the same parser and gets the same checks.
  if (e.is_string() && e.get<std::string>().rfind('$', 0) == 0) {
    const std::string name = e.get<std::string>().substr(1);
    if (!templates.contains(name)) {
      bad("unknown wave entry template \"$" + name + "\"");
      return std::nullopt;
    }
    return ParseEntry(templates[name], templates, cat, bad);
  }
  // The object form sets the defaults first and then copies all given keys over them, so extra
  // keys such as HP reach the output unchanged.
  if (e.is_object()) {
    out["Type"] = e.value("Type", "");
    out["Count"] = e.value("Count", 1);
    out["Interval"] = e.value("Interval", 1.0);
    out["Drop"] = e.value("Drop", "");
    out["DropOnceKey"] = e.value("DropOnceKey", "");
    for (auto it = e.begin(); it != e.end(); ++it) out[it.key()] = it.value();
  } else if (e.is_string()) {
    const std::vector<std::string> words = Words(e.get<std::string>());
    if (words.empty()) {
      bad("an empty wave entry");
      return std::nullopt;
    }
    out["Type"] = words[0];
    out["Count"] = 1;
    out["Interval"] = 1.0;
    out["Drop"] = "";
    out["DropOnceKey"] = "";
    // The words after the type may come in any order, and a repeated one replaces the earlier
    // value. For example, "T @0.756 x5 hp=120" gives Count 5, Interval 0.76 and HP 120. A word
    // that fits no form rejects the entry.
    for (size_t i = 1; i < words.size(); ++i) {
      const std::string& w = words[i];
      if (w.size() > 1 && w[0] == 'x' && IsNumber(w.substr(1))) {
        out["Count"] = std::stoi(w.substr(1));
      } else if (w.size() > 1 && w[0] == '@' && IsNumber(w.substr(1))) {
        out["Interval"] = std::round(std::stod(w.substr(1)) * 100) / 100;
      } else if (w.rfind("drop=", 0) == 0) {
        out["Drop"] = w.substr(5);
      } else if (w.rfind("once=", 0) == 0) {
        out["DropOnceKey"] = w.substr(5);
      } else if (w.rfind("hp=", 0) == 0 && IsNumber(w.substr(3)) && std::stod(w.substr(3)) > 0) {
        out["HP"] = std::stoi(w.substr(3));
      } else {
        bad("wave entry \"" + e.get<std::string>() + "\": cannot read \"" + w + "\"");
        return std::nullopt;
      }
    }
  } else {
    bad("a wave entry must be a text or an object");
    return std::nullopt;
  }
  // From here on both written forms are judged alike. An unknown type drops the entry; a bad
  // count, interval or drop is reported but the entry is still returned.
  const std::string type = out.value("Type", "");
  if (!cat.monsters.count(type)) {
    bad("unknown monster type \"" + type + "\"");
    return std::nullopt;
  }
  if (out.value("Count", 0) < 1 || out.value("Interval", 0.0) <= 0) {
    bad("monster entry " + type + " needs a count of 1 or more and an interval above 0");
  }
  // Several drops are joined with '#', each a pick-up type and a number, as in
  // "Honey,0.1#Honey,0.5". An empty Drop splits into nothing and so passes.
  for (const std::string& drop : Split(out.value("Drop", ""), '#')) {
    const std::vector<std::string> f = Split(drop, ',');
    if (f.size() != 2 || !cat.fruits.count(f[0]) || !IsNumber(f[1]))
      bad("monster entry " + type + ": bad drop \"" + drop + "\"");
  }
  return out;
}

// "Kind[:Args][@Time]" -> a quest row.
std::optional<Json> ParseQuest(const std::string& text, const Catalogue& cat, const Problems& bad) {
  // The text is taken apart from the back: "2:T,5@30" first loses "@30" as the time, then ":T,5"
  // as the arguments, which leaves "2" as the kind. A quest without '@' has time 0.
  std::string body = text, args;
  double time = 0;
  if (auto at = body.find('@'); at != std::string::npos) {
    if (!IsNumber(body.substr(at + 1))) {
      bad("quest \"" + text + "\": bad time");
      return std::nullopt;
    }
    time = std::stod(body.substr(at + 1));
    body.resize(at);
  }
  if (auto colon = body.find(':'); colon != std::string::npos) {
    args = body.substr(colon + 1);
    body.resize(colon);
  }
  if (!IsNumber(body)) {
    bad("quest \"" + text + "\": bad kind");
    return std::nullopt;
  }
  const int kind = std::stoi(body);
  auto pattern = QuestArgs().find(kind);
  if (pattern == QuestArgs().end()) {
    bad("quest \"" + text + "\": unknown kind " + body);
    return std::nullopt;
  }
  // Split drops empty pieces, so "T,,5" would pass as two arguments. It has to be caught here,
  // before splitting.
  if (args.find(",,") != std::string::npos ||
      (!args.empty() && (args.front() == ',' || args.back() == ','))) {
    bad("quest \"" + text + "\": an empty argument");
    return std::nullopt;
  }
  const std::vector<std::string> parts = Split(args, ',');
  if (parts.size() != pattern->second.size()) {
    bad("quest \"" + text + "\": kind " + body + " takes " +
        std::to_string(pattern->second.size()) + " arguments");
    return std::nullopt;
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    const char want = pattern->second[i];
    const std::string& a = parts[i];
    // Numbers must be above 0 and names must be in the matching catalogue list; a skill name only
    // has to be non-empty. A misfit is reported, and the loop goes on to check the other
    // arguments.
    const bool ok = want == 'n'   ? IsNumber(a) && std::stod(a) > 0
                    : want == 't' ? cat.towers.count(a) > 0
                    : want == 'T' ? cat.towers.count(a) > 0 || a == "Hero"
                    : want == 'b' ? cat.buildings.count(a) > 0
                    : want == 'f' ? cat.fruits.count(a) > 0
                                  : !a.empty();
    if (!ok) bad("quest \"" + text + "\": argument \"" + a + "\" does not fit kind " + body);
  }
  if (kind == 303 && time <= 0) bad("quest \"" + text + "\": kind 303 needs a time");
  Json row = {{"Type", kind}};
  if (!args.empty()) row["Args"] = args;
  // A whole number of time is written as an integer, so 30 appears as 30 and not 30.0; 2.5 stays a
  // fraction.
  row["Time"] = time == std::floor(time) ? Json(static_cast<int64_t>(time)) : Json(time);
  return row;
}

// A wave plan: N waves whose total monster HP grows by a steady factor, the roster's types
// coming in one after another (a type's first wave brings it alone), every fifth wave and the
// last one bigger. Returns the waves as description entries (texts of ParseEntry).
std::vector<Json> ExpandPlan(const Json& plan, const Catalogue& cat, const Problems& bad) {
  std::vector<Json> waves;
  const int n = plan.value("waves", 0);
  const std::vector<std::string> roster = Strings(plan.value("roster", Json()), bad, "roster");
  const double first = plan.value("hp", 0.0), growth = plan.value("growth", 1.15);
  const double spacing = plan.value("spacing", 80.0), honey = plan.value("honey", 0.1);
  // Tougher monsters of the same kinds and numbers: their HP times this, written on the entries.
  const double tough = plan.value("toughness", 1.0);
  // An unusable plan gives no waves. The checks also protect the sums below, which divide by the
  // number of waves and index into the roster.
  if (n < 1 || roster.empty() || first <= 0 || growth < 1 || tough <= 0) {
    bad("a plan needs waves, a roster, hp and a growth of 1 or more");
    return waves;
  }
  // HP and speed are both used as divisors in 'entry', so a type with zero for either cannot be
  // planned.
  for (const std::string& t : roster)
    if (!cat.monsters.count(t) || cat.monsterHp.at(t) <= 0 || cat.monsterSpeed.at(t) <= 0) {
      bad("plan roster: unknown or static monster type \"" + t + "\"");
      return waves;
    }
  const size_t kinds = roster.size();
  // Spreads the roster evenly over the waves. With 3 types and 10 waves, waves 1 to 4 give index
  // 0, waves 5 to 7 give 1 and waves 8 to 10 give 2. With more types than waves, some are passed
  // over as the newest.
  auto indexAt = [&](int k) {  // the newest roster type of wave k (1-based)
    return std::min(kinds - 1, static_cast<size_t>((k - 1) * static_cast<int>(kinds) / n));
  };
  auto entry = [&](const std::string& type, double budget, bool drop) {
    // The budget counts the monsters at the HP of their kind; toughness then raises every one's.
    const long hp = std::lround(cat.monsterHp.at(type) * tough);
    // The budget is divided by the HP of the type before toughness: 500 over 60 HP gives 8
    // monsters. At toughness 1.5 they are still 8, each with hp=90. Even a tiny budget yields one
    // monster.
    const int count = std::max(1, static_cast<int>(std::lround(budget / cat.monsterHp.at(type))));
    // Spacing is a distance, so slower types get longer intervals and keep similar gaps: 80 at
    // speed 50 gives 1.6. The limits keep extremes in hand: speed 10 would give 8 and is held at
    // 3.
    double interval = std::round(spacing / cat.monsterSpeed.at(type) * 10) / 10;
    interval = std::clamp(interval, 0.4, 3.0);
    char text[160];
    std::snprintf(text, sizeof text, "%s x%d @%g", type.c_str(), count, interval);
    std::string s = text;
    // At a toughness of exactly 1 the entry carries no HP of its own.
    if (tough != 1.0) s += " hp=" + std::to_string(hp);
    if (drop && honey > 0) {
      std::snprintf(text, sizeof text, " drop=Honey,%g", honey);
      s += text;
    }
    return s;
  };
  for (int k = 1; k <= n; ++k) {
    // The increases multiply. With hp 1000 and growth 1.15, wave 5 has 1000 * 1.15^4, about 1749,
    // times 1.3 as a fifth wave, about 2274. If it is also the last wave, the 1.4 brings it to
    // about 3183.
    double budget = first * std::pow(growth, k - 1);
    if (k % 5 == 0) budget *= 1.3;
    if (k == n && n > 1) budget *= 1.4;
    const size_t newest = indexAt(k);
    // True for the wave in which the newest type changes. The first roster type never counts as
    // introduced, so the opening waves get their full budget.
    const bool introduces = newest > 0 && (k == 1 || indexAt(k - 1) != newest);
    Json wave = Json::array();
    if (introduces || newest == 0) {
      // A type's first wave has a budget cut to 85 percent. Every third wave carries the honey
      // drop.
      wave.push_back(entry(roster[newest], budget * (introduces ? 0.85 : 1.0), k % 3 == 0));
    } else {
      // The second entry brings back the type before the newest, or the one before that.
      const size_t older = k % 2 == 0 || newest < 2 ? newest - 1 : newest - 2;
      // The newest type gets 60 percent of the budget and an older one 40. With newest 3, wave 8
      // brings back index 2 and wave 9 index 1; with newest 1 it has to be index 0, since the
      // unsigned index must not go below zero. The honey drop goes on the first entry alone.
      wave.push_back(entry(roster[newest], budget * 0.6, k % 3 == 0));
      wave.push_back(entry(roster[older], budget * 0.4, false));
    }
    waves.push_back(wave);
  }
  return waves;
}

// GenerateLevel reports any top-level key not listed here, which catches misspellings that would
// otherwise just leave a default in place. A new key has to be added here as well as read there.
const std::set<std::string>& LevelKeys() {
  static const std::set<std::string> keys = {
      "id",    "type",     "money",    "towers",     "hide",       "random",    "home",
      "map",   "legend",   "waves",    "firstDelay", "roundDelay", "roundTime", "loop",
      "boss",  "fort",     "moneyBox", "q1",         "q2",         "q3",        "questIntro",
      "story", "tutorial", "intro",    "stars",      "repeat",     "fullLife",  "clearBuild",
      "bg",    "note",     "plan",     "sadSound"};
  return keys;
}

// Checks one level description and turns it into a data file and a map file. Most problems are
// recorded and the work goes on, so one run shows many of them; it stops early only when there is
// no usable map. The files are added even if errors were recorded.
void GenerateLevel(const Json& d, const Json& root, const Catalogue& cat, int chapter,
                   const std::string& chapterBg, Generated& out) {
  const int id = d.value("id", 0);
  const Problems bad{"level " + std::to_string(id), &out.errors};
  for (auto it = d.begin(); it != d.end(); ++it)
    if (!LevelKeys().count(it.key())) bad("unknown key '" + it.key() + "'");

  const std::string typeName = d.value("type", "normal");
  // An unknown type name falls back to 1, a normal level, so that the remaining checks still have
  // a type to work with.
  const int type = typeName == "boss" ? 2 : typeName == "fort" ? 3 : 1;
  if (typeName != "normal" && typeName != "boss" && typeName != "fort")
    bad("type must be normal, boss or fort");

  // A map may be another level's map, mirrored: {"from": id, "flip": "x" | "y" | "xy"}; that
  // level's legend comes with it, and letters of this level's own legend replace its entries.
  Json drawn = d;
  // Resolves the reference into a plain map and legend in 'drawn', so ReadMap sees no difference.
  // The other settings are still read from 'd'.
  if (d.contains("map") && d["map"].is_object()) {
    const int from = d["map"].value("from", 0);
    const std::string flip = d["map"].value("flip", "");
    const Json* source = nullptr;
    if (root.contains("levels") && root["levels"].is_array())
      for (const Json& other : root["levels"])
        if (other.value("id", 0) == from) source = &other;
    // The source must have drawn rows itself. A level whose map is also a reference is refused, so
    // references never chain.
    if (!source || !source->value("map", Json()).is_array()) {
      bad("'map' names level " + std::to_string(from) + ", which has no map of its own");
      return;
    }
    if (flip != "" && flip != "x" && flip != "y" && flip != "xy") bad("'flip' is x, y or xy");
    Json rows = (*source)["map"];
    // Flipping y reverses the order of the rows and flipping x reverses the text of each row, so
    // "B==H" becomes "H==B". With "xy" both happen, which is a half turn. Rectangular building
    // blocks stay whole in either case.
    if (flip.find('y') != std::string::npos) std::reverse(rows.begin(), rows.end());
    if (flip.find('x') != std::string::npos)
      for (Json& r : rows)
        if (r.is_string()) {
          std::string t = r.get<std::string>();
          std::reverse(t.begin(), t.end());
          r = t;
        }
    Json legend = source->value("legend", Json::object());
    // The level's own letters are laid over last, so they win over the source's entries.
    Overlay(legend, d.value("legend", Json::object()));
    drawn["map"] = rows;
    drawn["legend"] = legend;
  }
  std::optional<LevelMap> map = ReadMap(drawn, cat, bad);
  if (!map) return;

  const std::vector<std::string> towers = Strings(d.value("towers", Json()), bad, "towers");
  const std::vector<std::string> hide = Strings(d.value("hide", Json()), bad, "hide");
  if (towers.empty()) bad("a level offers at least one tower");
  for (const std::string& t : towers)
    if (!cat.towers.count(t)) bad("unknown tower type \"" + t + "\" in 'towers'");
  for (const std::string& t : hide)
    if (!cat.towers.count(t)) bad("unknown tower type \"" + t + "\" in 'hide'");

  Json level = Json::object();
  level["Type"] = type;
  level["Money"] = d.value("money", 0);
  level["Bg"] = d.value("bg", chapterBg);
  level["Towers"] = towers;
  level["HideTowers"] = hide;
  // Given rates are taken as they are. Without them, a level offering "Random" gets all its other
  // towers at the equal rate 1; a level with neither gets an empty list.
  Json random = Json::array();
  if (d.contains("random")) {
    const Json r = d["random"];
    for (auto it = r.begin(); it != r.end(); ++it) {
      if (!cat.towers.count(it.key())) bad("unknown tower type \"" + it.key() + "\" in 'random'");
      random.push_back({{"Type", it.key()}, {"Rate", it.value()}});
    }
  } else if (std::count(towers.begin(), towers.end(), "Random")) {
    for (const std::string& t : towers)
      if (t != "Random") random.push_back({{"Type", t}, {"Rate", 1}});
  }
  level["RandomTowers"] = random;
  const std::string home = d.value("home", "HomeTree");
  if (!cat.homes.count(home)) bad("unknown home \"" + home + "\"");
  level["Home"] = {{"Name", home}, {"HPBarX", -25}, {"HPBarY", 45}};
  level["FirstDelay"] = d.value("firstDelay", 10);
  level["RoundDelay"] = d.value("roundDelay", 8);
  level["RoundTime"] = d.value("roundTime", 0);
  // Fort levels loop unless told otherwise; other levels do not.
  level["Loop"] = d.value("loop", type == 3 ? 1 : 0);
  // Rastok's sulk at the end of every wave: a key of the sound table.
  level["SadSound"] = d.value("sadSound", "RastokSad");

  const Json templates = root.value("entries", Json::object());
  Json waves = Json::array();
  // Set while the waves are parsed and checked against the level type further down.
  bool boss = false, fly = false;
  Json described = d.value("waves", Json::array());
  if (d.contains("plan")) {
    if (d.contains("waves")) bad("a level has either 'waves' or a 'plan'");
    const Json plan = d["plan"];
    described = ExpandPlan(plan, cat, bad);
    // Special entries open the wave they name: the boss, the flying boss, any other.
    for (const Json& add : plan.value("add", Json::array())) {
      // Waves count from 1 here, while the list is indexed from 0.
      const int at = add.value("wave", 0);
      if (at < 1 || at > static_cast<int>(described.size()) || !add.contains("entry")) {
        bad("a plan's 'add' is {\"wave\": k, \"entry\": ...} with k a wave of the plan");
        continue;
      }
      Json& w = described[static_cast<size_t>(at - 1)];
      // Each planned wave is a list, so an entry can go in at its front. If several additions name
      // the same wave, the last one described comes first.
      w.insert(w.begin(), add["entry"]);
    }
  }
  // A wave may be a text joined with " + ", a list of entries, or a single entry. Only the wave's
  // own text is split at " + ", not the items of a list or the text of a template.
  for (const Json& w : described) {
    Json wave = Json::array();
    if (w.is_string() && w.get<std::string>().find(" + ") != std::string::npos) {
      std::string rest = w.get<std::string>();
      size_t pos;
      // Parses the part before each separator and keeps the remainder: "A x3 + B" handles "A x3",
      // and the last part "B" is handled after the loop. The 3 is the length of the separator.
      while ((pos = rest.find(" + ")) != std::string::npos) {
        if (auto e = ParseEntry(rest.substr(0, pos), templates, cat, bad)) wave.push_back(*e);
        rest = rest.substr(pos + 3);
      }
      if (auto e = ParseEntry(rest, templates, cat, bad)) wave.push_back(*e);
    } else if (w.is_array()) {
      for (const Json& e : w)
        if (auto entry = ParseEntry(e, templates, cat, bad)) wave.push_back(*entry);
    } else if (auto e = ParseEntry(w, templates, cat, bad)) {
      wave.push_back(*e);
    }
    // Looks at the parsed entries and not at their text, so a boss brought in through a template
    // is found too.
    for (const Json& e : wave) {
      boss |= e.value("Type", "") == "BossRastok";
      fly |= e.value("Type", "") == "FlyRastok";
    }
    // This also catches a wave whose entries were all rejected. It is kept in the list, so later
    // waves keep their numbers.
    if (wave.empty()) bad("an empty wave");
    waves.push_back(wave);
  }
  if (waves.empty()) bad("a level has at least one wave");
  level["Monsters"] = waves;
  level["MoneyBoxFactor"] = d.value("moneyBox", 0);

  // Both default to an empty object, so the boss and fort fields below are written on each level,
  // with their defaults when nothing is described.
  const Json b = d.value("boss", Json::object());
  const Json f = d.value("fort", Json::object());
  if (type != 2 && !b.empty()) bad("'boss' belongs to boss levels");
  if (type != 3 && !f.empty()) bad("'fort' belongs to fort levels");
  if (type == 2 && (!boss || b.value("time", 0) <= 0))
    bad("a boss level needs a BossRastok wave and a boss time");
  if (type != 2 && boss) bad("BossRastok comes only on boss levels");
  if (type != 3 && fly) bad("FlyRastok comes only on fort levels");
  // Reads a [min, max] pair from the boss settings. A value of the wrong shape is reported and
  // replaced by the defaults, so the level can still be completed.
  auto range = [&](const char* key, int lo, int hi) -> std::pair<int, int> {
    const Json r = b.value(key, Json::array({lo, hi}));
    if (!r.is_array() || r.size() != 2) {
      bad(std::string("boss '") + key + "' must be [min, max]");
      return {lo, hi};
    }
    return {r[0].get<int>(), r[1].get<int>()};
  };
  level["GameTime"] = b.value("time", 0);
  level["EachSkillTime"] = b.value("skillEvery", 0);
  const auto nets = range("nets", 1, 2), shields = range("shields", 1, 3);
  level["NetMinCount"] = nets.first;
  level["NetMaxCount"] = nets.second;
  level["ShieldMinCount"] = shields.first;
  level["ShieldMaxCount"] = shields.second;
  level["ShowTouch"] = b.value("showTouch", 0);

  int forts = 0;
  // Counts the Fort buildings placed on the map; they are needed for the level type check, whose
  // rule works both ways.
  for (const Placed& p : map->objects) forts += p.kind == Placed::Building && p.type == "Fort";
  if (type == 3 && (forts != 1 || f.value("hp", 0) <= 0))
    bad("a fort level needs one Fort building and a fort HP");
  if (type != 3 && forts) bad("a Fort stands only on fort levels");
  // Ties the waves to the map: a FlyRastok entry requires at least one 'm' tile.
  if (fly && map->makers.empty()) bad("a flying boss needs monster-maker points 'm'");
  level["FortHP"] = f.value("hp", 0);
  level["HitMe"] = f.value("hitMe", type == 3 ? 1 : 0);
  level["HitMeOffY"] = f.value("hitMeOffY", type == 3 ? 90 : 0);

  Json tutorial = Json::array();
  for (const std::string& t : Strings(d.value("tutorial", Json()), bad, "tutorial")) {
    if (std::find(std::begin(kTutorialNames), std::end(kTutorialNames), t) ==
        std::end(kTutorialNames))
      bad("unknown tutorial \"" + t + "\"");
    tutorial.push_back(t);
  }
  level["Tutorial"] = tutorial;

  // The first goal is optional and, when not described, no Quest1 is written. The second and third
  // are required, and a missing list is reported in the same way as one whose rows were all
  // rejected.
  for (int star = 1; star <= 3; ++star) {
    const std::string key = "q" + std::to_string(star);
    if (star == 1 && !d.contains(key)) continue;
    Json rows = Json::array();
    for (const std::string& q : Strings(d.value(key, Json()), bad, key.c_str()))
      if (auto row = ParseQuest(q, cat, bad)) rows.push_back(*row);
    if (star > 1 && rows.empty()) bad("goal " + std::to_string(star) + " has no quest rows");
    level["Quest" + std::to_string(star)] = rows;
  }
  if (d.contains("questIntro")) level["QuestIntro"] = d["questIntro"];

  const Json portraits = root.value("portraits", Json::object());
  Json story = Json::array();
  // A line such as "Hello bear L" gives the message key, a portrait name looked up in the
  // description's shared portraits, and the side. A line that does not fit is reported and left
  // out.
  for (const std::string& s : Strings(d.value("story", Json()), bad, "story")) {
    const std::vector<std::string> w = Words(s);
    if (w.size() != 3 || !portraits.contains(w[1]) || (w[2] != "L" && w[2] != "R")) {
      bad("story line \"" + s + "\" must be: key portrait L|R");
      continue;
    }
    story.push_back({{"Msg", w[0]}, {"Snd", ""}, {"Spr", portraits[w[1]]}, {"Pos", w[2]}});
  }
  level["Story"] = story;
  const std::string intro = d.value("intro", "");
  if (!intro.empty() && !cat.towers.count(intro) && !cat.buildings.count(intro))
    bad("'intro' names no tower or building type");
  level["IntroObj"] = intro;

  if (d.contains("stars")) {
    const Json s = d["stars"];
    if (!s.is_array() || s.size() != 3) bad("'stars' must be three amounts");
    // The loop is bounded by both sizes, so a list of the wrong length still copies what it has,
    // up to three amounts.
    for (size_t i = 0; i < s.size() && i < 3; ++i) level["Star" + std::to_string(i + 1)] = s[i];
  }
  if (d.contains("repeat")) level["RepeatStar"] = d["repeat"];
  if (d.contains("fullLife")) level["FullLife"] = d["fullLife"];
  if (d.contains("clearBuild")) level["ClearBuild"] = d["clearBuild"];
  // Tests the output names after copying, so one loop covers all the reward fields. Those that
  // were not described are absent and skipped.
  for (const char* key : {"Star1", "Star2", "Star3", "RepeatStar", "FullLife", "ClearBuild"})
    if (level.contains(key) && (!level[key].is_number_integer() || level[key].get<int>() < 0))
      bad(std::string("reward '") + key + "' must be a whole number of 0 or more");

  out.files.push_back({"res/Level/Level" + std::to_string(id) + ".json", DumpJson(level)});
  out.files.push_back({"res/Level/Level" + std::to_string(id) + ".tmx", MapXml(*map, chapter)});
}

}  // namespace

// Appends each cell from the last one in the list up to 'to', first along x and then along y. From
// (2,3) to (4,4) it adds (3,3), (4,3) and (4,4). The starting cell is not repeated, and an empty
// list just receives 'to'.
void WalkCells(std::vector<Cell>& out, Cell to) {
  if (out.empty()) {
    out.push_back(to);
    return;
  }
  Cell cur = out.back();
  while (cur.x != to.x) {
    cur.x += to.x > cur.x ? 1 : -1;
    out.push_back(cur);
  }
  while (cur.y != to.y) {
    cur.y += to.y > cur.y ? 1 : -1;
    out.push_back(cur);
  }
}

// Keeps the two ends and each cell where the direction changes. Of (0,0), (1,0), (2,0), (2,1) it
// keeps (0,0), (2,0) and (2,1). It compares neighbouring steps, so it expects a path that moves
// one cell at a time.
std::vector<Cell> Corners(const std::vector<Cell>& path) {
  std::vector<Cell> out;
  for (size_t i = 0; i < path.size(); ++i) {
    if (i == 0 || i + 1 == path.size()) {
      out.push_back(path[i]);
      continue;
    }
    const Cell a = path[i - 1], b = path[i], c = path[i + 1];
    // The step into the cell is compared with the step out of it; equal steps mean a straight run,
    // and the cell can be dropped.
    if ((b.x - a.x) != (c.x - b.x) || (b.y - a.y) != (c.y - b.y)) out.push_back(b);
  }
  return out;
}

// Goes through the input once, so the '&' of an entity it has just written is not escaped again.
// It covers what double-quoted attributes need; other bytes, including those of UTF-8 text, pass
// unchanged.
std::string XmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Reads the chapters first, because a level description does not say which chapter it belongs to,
// and the chapter supplies its ground atlas and default background. It then generates the levels
// and finally reports listed ids that had no description.
void GenerateLevels(const Json& root, const Catalogue& cat, Generated& out) {
  const Json chapters = root.value("chapters", Json::array());
  std::map<int, std::pair<int, std::string>> chapterOf;  // level id -> chapter, background
  std::set<int> listed;
  for (const Json& c : chapters) {
    const int chapter = c.value("id", 0);
    for (const Json& l : c.value("levels", Json::array())) {
      const int id = l.get<int>();
      // Insertion fails for an id seen before. The error is recorded, and the later chapter
      // replaces the earlier one in chapterOf.
      if (!listed.insert(id).second)
        out.errors.push_back("level " + std::to_string(id) + " is in two chapters");
      chapterOf[id] = {chapter, c.value("bg", "")};
    }
  }
  std::set<int> made;
  for (const Json& d : root.value("levels", Json::array())) {
    const int id = d.value("id", 0);
    auto c = chapterOf.find(id);
    if (c == chapterOf.end()) {
      out.errors.push_back("level " + std::to_string(id) + " belongs to no chapter");
      continue;
    }
    // A second description of the same id is skipped, so no output file is produced twice.
    if (!made.insert(id).second) {
      out.errors.push_back("level " + std::to_string(id) + " is described twice");
      continue;
    }
    // The whole description goes along as well, since a mirrored map looks up its source there.
    // The source may therefore come later in the list than the level that uses it.
    GenerateLevel(d, root, cat, c->second.first, c->second.second, out);
  }
  // A level counts as made once its generation was started, so one that failed on its map is not
  // reported here a second time.
  for (int id : listed)
    if (!made.count(id)) out.errors.push_back("level " + std::to_string(id) + " is not described");
}

}  // namespace levelgen
