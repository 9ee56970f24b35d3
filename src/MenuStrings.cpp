/*
 * Builds a keyed caption table from fixed texts and the current buy words, then answers lookups
 * from it. The buy words are copied in, so changing them later leaves the captions as they are
 * until the table is built again.
 */
#include "MenuStrings.h"

#include "Main.h"

namespace {
struct MenuStringsState {
  std::map<std::string, RichText> g_MenuStrings;
};
MenuStringsState g_State;
}  // namespace

std::map<std::string, RichText>& g_MenuStrings = g_State.g_MenuStrings;
// Assigns into the existing state object, so the g_MenuStrings reference stays bound; pointers
// from MenuStrings_Find do not survive.
void MenuStrings_Reset() { g_State = {}; }

const RichText* MenuStrings_Find(const std::string& key) {
  auto it = g_MenuStrings.find(key);
  return it == g_MenuStrings.end() ? nullptr : &it->second;
}

std::string MenuStrings_Text(const std::string& key) {
  const RichText* t = MenuStrings_Find(key);
  if (!t || !t->Context || t->Context->empty()) return "";
  return t->Context->front().Txt.value_or("");
}

void MenuStrings_OnLoad() {
  const std::pair<const char*, std::string> rows[] = {
      {"JiXuShouJi", "继续收集"},
      {"LiKeJieSuo", "章节解锁"},
      {"GouMai", g_GouMaiInfo},
      {"TuiChuGuanKa", "退出关卡"},
      {"ChongXinKaiShi", "重新开始"},
      {"JiXuYouXi", "继续游戏"},
      {"XuanZeGuanKa", "选择关卡"},
      {"XiaKeXingXing", "下颗星星"},
      {"XiaYiGuanKa", "下一关卡"},
      {"ChongXinTiaoZhan", "重新挑战"},
      {"LiJiLingQu", g_LJGMInfo},
      {"LiJiChongWan", "立即重玩"},
      {"ChongZhiGuanKa", "重置关卡"},
      {"LingQuJiangLi", g_GouMaiInfo + "奖励"},
      {"TiShengShiLi", "提升实力"},
      {"LiJiDaKai", "立即打开"},
      {"LiJiBuChong", "立即补充"},
      {"JiXu", " 知道了"},
      {"QueDing", "确定"},
      {"QuXiao", "取消"},
      {"LingQu", "立即" + g_GouMaiInfo},
  };
  g_MenuStrings.clear();
  // The key becomes a std::string because == on two const char* would compare addresses, not text.
  for (const auto& [key, text] : rows)
    g_MenuStrings[key] = RichTextOf(text, std::string(key) == "JiXu" ? 30.0f : 31.0f, 680.0f);
}
