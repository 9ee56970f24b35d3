/*
 * Builds the table of loss tips as JSON in code, finds a level's entry in it and turns such an
 * entry into the rich-text table that labels are made from. The lookup builds the table on first
 * use and hands out pointers into it. The conversion is lenient: its helpers share one flag for
 * values of the wrong type, so a bad key costs only itself and one log line.
 */
#include "HelpLevelConfig.h"

#include <algorithm>
#include <optional>
#include <string>

#include "Main.h"

namespace {

using json = nlohmann::ordered_json;

json TipSegment(const char* text) {
  return json{{"Txt", text},
              {"fontSize", 22},
              {"strokeSize", 2},
              {"fontColor", {255, 255, 255}},
              {"strokeColor", {91, 56, 7}}};
}

// The segment {"Cl": 1} between the two hints carries no text; it separates the first hint from
// the second.
json Tips(int wrap, const char* first, const char* second) {
  return json{{"Wrap", wrap},
              {"strokeEnabled", true},
              {"Context", json::array({TipSegment(first), json{{"Cl", 1}}, TipSegment(second)})}};
}

json Build() {
  json chapter1 = json::object();
  chapter1["1"] = Tips(800, "1.把炮塔建在道路拐角旁，怪物经过时会被打得更久。",
                       "2.点击怪物或障碍物，所有炮塔会集中攻击它。");
  chapter1["2"] = Tips(800, "1.击毁障碍物能得到金币，有的障碍物里还藏着炮塔。",
                       "2.金币够用时先升级靠近入口的炮塔。");
  chapter1["3"] = Tips(800, "1.成群的小怪跑得快，多建几座能打到多个目标的炮塔。",
                       "2.大树的生命只剩几点时，在最后的拐角补一座炮塔。");
  chapter1["4"] = Tips(800, "1.长按炮塔可以把它挪到更好的位置。",
                       "2.熊的技能要花蜂蜜，留到怪物最多的时候再用。");
  chapter1["5"] = Tips(800, "1.皮厚的怪物要靠升到顶级的炮塔来对付。",
                       "2.卖掉用不上的炮塔，把金币换成更合适的炮塔。");
  chapter1["6"] = Tips(800, "1.减速的炮塔和攻击力高的炮塔放在一起，效果更好。",
                       "2.先清掉挡住好位置的障碍物，再集中建塔。");
  chapter1["107"] = Tips(600, "1.Rastok会在限定时间内出现，提前把炮塔升好级。",
                         "2.在他经过的路上多放几座炮塔，别让他靠近大树。");
  json table = json::object();
  table["1"] = std::move(chapter1);
  table["2"] = json::object();
  return table;
}

}  // namespace

const nlohmann::ordered_json& HelpLevelConfig() {
  // Built once, on the first call, and const from then on, so the pointers that
  // HelpLevelConfig_Find returns stay valid until the program ends.
  static const json table = Build();
  return table;
}

const nlohmann::ordered_json* HelpLevelConfig_Find(int chapterId, int levelId) {
  const json& table = HelpLevelConfig();
  auto chapter = table.find(std::to_string(chapterId));
  if (chapter == table.end() || !chapter->is_object()) return nullptr;
  auto level = chapter->find(std::to_string(levelId));
  if (level == chapter->end()) return nullptr;
  return &*level;
}

namespace {

// A colour is taken whole or not at all: a wrong count or one channel that is no number sets `bad`
// and gives nothing.
std::optional<engine::Color3B> Colour(const json& v, bool& bad) {
  if (!v.is_array() || v.size() != 3) {
    bad = true;
    return std::nullopt;
  }
  uint8_t c[3] = {0, 0, 0};
  for (size_t i = 0; i < 3; ++i) {
    if (!v[i].is_number()) {
      bad = true;
      return std::nullopt;
    }
    // Clamped before the cast, because a value outside 0..255 does not fit a uint8_t: 300 becomes
    // 255 and -5 becomes 0, while 12.7 is cut to 12.
    c[i] = static_cast<uint8_t>(std::clamp(v[i].get<double>(), 0.0, 255.0));
  }
  return engine::Color3B{c[0], c[1], c[2]};
}

std::optional<float> Number(const json& o, const char* key, bool& bad) {
  auto it = o.find(key);
  // A missing key is normal and leaves `bad` alone; only a key that is present with another type
  // counts as an error.
  if (it == o.end()) return std::nullopt;
  if (!it->is_number()) {
    bad = true;
    return std::nullopt;
  }
  return it->get<float>();
}

}  // namespace

RichText HelpLevelConfig_ToRichText(const nlohmann::ordered_json& tips) {
  RichText table;
  bool bad = !tips.is_object();
  if (bad) {
    gamelog("HelpLevelConfig: a tip table that is no object shows nothing");
    return table;
  }
  table.Wrap = Number(tips, "Wrap", bad);
  if (auto s = tips.find("strokeEnabled"); s != tips.end()) {
    if (s->is_boolean())
      table.strokeEnabled = s->get<bool>();
    else
      bad = true;
  }
  std::vector<RichSegment> segments;
  if (auto c = tips.find("Context"); c != tips.end() && c->is_array()) {
    for (const json& e : *c) {
      if (!e.is_object()) {
        // An entry that is no object is skipped, and the segments around it keep their order.
        bad = true;
        continue;
      }
      RichSegment seg;
      if (auto t = e.find("Txt"); t != e.end()) {
        if (t->is_string())
          seg.Txt = t->get<std::string>();
        else
          bad = true;
      }
      seg.fontSize = Number(e, "fontSize", bad);
      seg.strokeSize = Number(e, "strokeSize", bad);
      if (auto f = e.find("fontColor"); f != e.end()) seg.fontColor = Colour(*f, bad);
      if (auto f = e.find("strokeColor"); f != e.end()) seg.strokeColor = Colour(*f, bad);
      if (auto cl = Number(e, "Cl", bad)) seg.Cl = static_cast<int>(*cl);
      segments.push_back(std::move(seg));
    }
  } else if (c != tips.end()) {
    bad = true;
  }
  table.Context = std::move(segments);
  if (bad) gamelog("HelpLevelConfig: a tip table has keys of the wrong type; they are left out");
  return table;
}

void HelpLevelConfig_OnLoad() {}
