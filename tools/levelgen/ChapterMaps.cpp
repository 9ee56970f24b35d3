// The chapter maps "Level/CMap<n>.tmx": a wide map with a road through the seven level points
// (object group "Lv", objects "1".."7" and the chapter-end sign "100") and animated decorations
// (object group "Obj", named by building type). Points in the description are map pixels, y up
// from the map's bottom edge, as the game reads them; the file stores them y down.
#include <algorithm>
#include <cstdio>

#include "levelgen/Internal.h"

namespace levelgen {
namespace {

// Tiles of a chapter map atlas "Level/Chapter_Background/cmap<n>.png".
enum MapTile { kGrass = 0, kGrass2, kRoad, kTree, kFlowers, kRock, kMapTileCount };

constexpr int kMapPixelW = kChapterWidth * kChapterTile;
constexpr int kMapPixelH = kChapterHeight * kChapterTile;

// Gives the same value for the same tile and chapter on every run, so the scattered decoration
// stays byte for byte the same. Changing a constant reshuffles the trees, flowers and rocks of the
// maps.
unsigned Hash(int x, int y, int chapter) {
  unsigned h = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u ^
               static_cast<unsigned>(chapter) * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

// Turns a map pixel into a tile in file rows, flipping y: (100, 100) gives column 1 and row 8 - 1
// - 1 = 6. The clamp moves points on or past the border into the nearest edge tile; y = 640 would
// otherwise give row -1.
Cell TileOf(double x, double yUp) {
  int tx = static_cast<int>(x) / kChapterTile;
  int ty = kChapterHeight - 1 - static_cast<int>(yUp) / kChapterTile;
  tx = std::clamp(tx, 0, kChapterWidth - 1);
  ty = std::clamp(ty, 0, kChapterHeight - 1);
  return {tx, ty};
}

std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

}  // namespace

// A chapter with the wrong number of points is skipped. Other problems are only collected and the
// map is still added, so the caller has to look at out.ok() before using the files.
void GenerateChapterMaps(const Json& root, const Catalogue& cat, Generated& out) {
  for (const Json& c : root.value("chapters", Json::array())) {
    const int id = c.value("id", 0);
    const std::string where = "chapter " + std::to_string(id);
    const Json m = c.value("map", Json::object());
    const Json points = m.value("points", Json::array());
    const Json end = m.value("end", Json::array());
    if (!points.is_array() || points.size() != 7 || !end.is_array() || end.size() != 2) {
      out.errors.push_back(where + ": a chapter map needs 7 level points and an end point");
      continue;
    }
    std::vector<std::pair<double, double>> pts;
    for (const Json& p : points) pts.emplace_back(p[0].get<double>(), p[1].get<double>());
    // The end becomes the eighth point, so the checks, the road and the clearing cover it too.
    // Messages call it point 8, and its index 7 later selects the name "100".
    pts.emplace_back(end[0].get<double>(), end[1].get<double>());
    for (size_t i = 0; i < pts.size(); ++i) {
      const auto [x, y] = pts[i];
      // On a 2400 x 640 map this allows x from 40 to 2360 and y from 40 to 500, limits included.
      if (x < 40 || x > kMapPixelW - 40 || y < 40 || y > kMapPixelH - 140)
        out.errors.push_back(where + ": point " + std::to_string(i + 1) +
                             " leaves no room for its stars and the hero");
      // Compares each pair once, by squared distance: dx 48 and dy 64 give 6400, exactly 80 px,
      // which passes.
      for (size_t j = 0; j < i; ++j) {
        const double dx = x - pts[j].first, dy = y - pts[j].second;
        if (dx * dx + dy * dy < 80.0 * 80.0)
          out.errors.push_back(where + ": points " + std::to_string(j + 1) + " and " +
                               std::to_string(i + 1) + " are closer than 80 px");
      }
    }

    // The road: from the left edge through every point to the right edge.
    std::vector<Cell> road;
    WalkCells(road, TileOf(0, pts.front().second));
    for (const auto& [x, y] : pts) WalkCells(road, TileOf(x, y));
    WalkCells(road, TileOf(kMapPixelW - 1, pts.back().second));
    std::set<Cell> roadSet(road.begin(), road.end());
    std::set<Cell> keepClear;
    for (const auto& [x, y] : pts) {
      const Cell t = TileOf(x, y);
      // File rows count downwards, so this covers two rows above the point to one below: tile (5,
      // 4) clears columns 4 to 6 and rows 2 to 5. Cells outside the map may enter the set but are
      // not looked up.
      for (int dy = -2; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) keepClear.insert({t.x + dx, t.y + dy});
    }
    std::vector<std::pair<std::string, std::pair<double, double>>> decos;
    for (const Json& dcl : m.value("deco", Json::array())) {
      if (!dcl.is_array() || dcl.size() != 3 || !dcl[0].is_string()) {
        out.errors.push_back(where + ": a decoration is [building type, x, y]");
        continue;
      }
      const std::string type = dcl[0].get<std::string>();
      if (!cat.buildings.count(type))
        out.errors.push_back(where + ": unknown decoration type \"" + type + "\"");
      decos.push_back({type, {dcl[1].get<double>(), dcl[2].get<double>()}});
      const Cell t = TileOf(dcl[1].get<double>(), dcl[2].get<double>());
      for (int dy = -1; dy <= 0; ++dy)
        for (int dx = -1; dx <= 1; ++dx) keepClear.insert({t.x + dx, t.y + dy});
    }

    std::string csv = "\n";
    for (int y = 0; y < kChapterHeight; ++y) {
      for (int x = 0; x < kChapterWidth; ++x) {
        const Cell t{x, y};
        const unsigned h = Hash(x, y, id);
        int tile = h % 3 == 0 ? kGrass2 : kGrass;
        bool nearRoad = false;
        for (int dy = -1; dy <= 1 && !nearRoad; ++dy)
          for (int dx = -1; dx <= 1 && !nearRoad; ++dx)
            nearRoad = roadSet.count({x + dx, y + dy}) > 0;
        // The order sets the priority. For h = 41 both 41 % 5 == 1 and 41 % 13 == 2 hold: away
        // from the road the tile is a tree, beside it flowers, and inside keepClear plain grass.
        // Only flowers may touch the road.
        if (roadSet.count(t))
          tile = kRoad;
        else if (!keepClear.count(t) && !nearRoad && h % 5 == 1)
          tile = kTree;
        else if (!keepClear.count(t) && h % 13 == 2)
          tile = kFlowers;
        else if (!keepClear.count(t) && !nearRoad && h % 17 == 3)
          tile = kRock;
        // Tile numbers start at the tileset's firstgid 1, since 0 means an empty cell.
        csv += std::to_string(tile + 1);
        // Row ends need the comma too; only the last value of the map goes without.
        if (x + 1 < kChapterWidth || y + 1 < kChapterHeight) csv += ",";
      }
      csv += "\n";
    }

    // Shared by both object groups so that ids stay unique. The header is formatted after the
    // objects because it needs the next free id: 8 points and 3 decorations use 1 to 11 and leave
    // 12.
    int nextId = 1;
    auto point = [&](const std::string& name, double x, double yUp) {
      return "  <object id=\"" + std::to_string(nextId++) + "\" name=\"" + XmlEscape(name) +
             "\" x=\"" + Num(x) + "\" y=\"" + Num(kMapPixelH - yUp) +
             "\">\n   <point/>\n  </object>\n";
    };
    std::string lv, obj;
    for (size_t i = 0; i < pts.size(); ++i)
      lv += point(i < 7 ? std::to_string(i + 1) : "100", pts[i].first, pts[i].second);
    for (const auto& [type, p] : decos) obj += point(type, p.first, p.second);

    char head[512];
    std::snprintf(head, sizeof head,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" "
                  "width=\"%d\" height=\"%d\" tilewidth=\"%d\" tileheight=\"%d\" infinite=\"0\" "
                  "nextlayerid=\"4\" nextobjectid=\"%d\">\n"
                  " <tileset firstgid=\"1\" name=\"chapter\" tilewidth=\"%d\" tileheight=\"%d\" "
                  "tilecount=\"%d\" columns=\"%d\">\n"
                  "  <image source=\"Chapter_Background/cmap%d.png\" width=\"%d\" height=\"%d\"/>\n"
                  " </tileset>\n"
                  " <layer id=\"1\" name=\"ground\" width=\"%d\" height=\"%d\">\n"
                  "  <data encoding=\"csv\">",
                  kChapterWidth, kChapterHeight, kChapterTile, kChapterTile, nextId, kChapterTile,
                  kChapterTile, kMapTileCount, kMapTileCount, id, kMapTileCount * kChapterTile,
                  kChapterTile, kChapterWidth, kChapterHeight);
    std::string xml = head;
    xml += csv + "</data>\n </layer>\n";
    xml += " <objectgroup id=\"2\" name=\"Lv\">\n" + lv + " </objectgroup>\n";
    xml += " <objectgroup id=\"3\" name=\"Obj\">\n" + obj + " </objectgroup>\n</map>\n";
    out.files.push_back({"res/Level/CMap" + std::to_string(id) + ".tmx", xml});
  }
}

}  // namespace levelgen
