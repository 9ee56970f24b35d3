#include "HelpLevelConfig.h"

#include <string>

namespace {

using json = nlohmann::ordered_json;

json TipSegment(const char* text) {
  return json{{"Txt", text},
              {"fontSize", 22},
              {"strokeSize", 2},
              {"fontColor", {255, 255, 255}},
              {"strokeColor", {91, 56, 7}}};
}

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

void HelpLevelConfig_OnLoad() {}
