/*
 * Turns the dialogue lines into rich-text segments and keeps them in one map that is looked up by
 * key. Small helpers give a piece of text its style, the builder lists the lines in an array and
 * moves them into the map, and the accessor runs the builder on its first call and hands out the
 * same map from then on. The lookup goes through that accessor too, so it works before the load
 * hook has run; the hook just moves the building cost to load time.
 */
#include "StoryMsgs.h"

#include <utility>

namespace {

// Takes the segment as RichTextSegment makes it and overrides the outline flag alone, so its other
// defaults carry through to the dialogue.
RichSegment Words(const char* text, engine::Color3B colour) {
  RichSegment s = RichTextSegment(text, kStoryFontSize, colour);
  s.strokeEnabled = false;
  return s;
}
// Plain words, words that stand out, and a line break.
RichSegment P(const char* text) { return Words(text, kStoryTextColour); }
RichSegment E(const char* text) { return Words(text, kStoryEmphasisColour); }
RichSegment Br() { return RichTextLineBreak(); }

// The lines go into a plain array first because its elements can be moved from. A map built
// straight from a braced list would have to copy every segment vector.
std::map<std::string, std::vector<RichSegment>> Build() {
  // The order within a line's list is the order of its text: "Lv1Gm1" becomes five segments,
  // namely words, a break, a stressed name and two more pieces of words.
  std::pair<const char*, std::vector<RichSegment>> lines[] = {
      // 1: the first tower.
      {"Lv1Gm1",
       {P("老弟，快醒醒！"), Br(), E("Rastok"), P("带着怪物冲进林子啦，"), P("他想把大树啃光！")}},
      {"Lv1Tb1", {P("大哥别急，看我在空地上摆一根"), E("火柴！")}},
      {"Lv1Gm2", {P("点一下空地就能造塔，"), Br(), P("怪物走过来就烧它个屁股冒烟！")}},
      // 2: slowing them down.
      {"Lv2Tb1", {P("大哥，这帮家伙跑得比兔子还快，"), E("火柴"), P("都点不着它们！")}},
      {"Lv2Gm1",
       {P("别怕，试试"), E("冰冻瓶"), P("！"), Br(), P("冻得它们迈不开腿，再慢慢收拾。")}},
      // 3
      {"Lv3X1", {P("前面的路七拐八弯，"), E("回旋镖"), P("飞出去还能绕回来。")}},
      {"Lv3X2", {P("一镖打一串？"), Br(), E("Rastok"), P("这回要哭鼻子喽！")}},
      // 4
      {"Lv4X1", {P("大哥，树上结了好多苹果，能吃吗？")}},
      {"Lv4X2", {E("先别吃！做成苹果炸弹，砸它们一脸开花！")}},
      // 5
      {"Lv5X1", {P("这块空地上的塔每次都不一样，"), Br(), P("造出来是什么，"), E("全凭运气！")}},
      {"Lv5X2", {P("哈哈！运气可救不了你们，"), E("我的怪物大军"), P("马上就到！")}},
      // 6
      {"Lv6X1", {P("大哥，"), E("Rastok"), P("这次派来的怪物一波比一波多。")}},
      {"Lv6X2", {P("多造几座塔，把它们升到"), E("三级"), P("，一个也别放过！")}},
      // 7: the antagonist comes in person.
      {"Lv7X1", {P("这回我亲自出马，看你们怎么挡！")}},
      {"Lv7X2",
       {E("Rastok"), P("亲自来了！"), Br(), P("守住"), E("熊洞"), P("，它会不停地给咱们"),
        E("攒金币！")}},
      // 8
      {"Lv8X1", {P("天黑了，林子里伸手不见五指，"), Br(), P("正好点亮"), E("冷光灯！")}},
      {"Lv8X2", {P("一盏破灯有什么了不起，"), E("怪物们"), P("给我冲！")}},
      // 9: the first fort.
      {"Lv9X1", {P("嘿嘿，我盖了一座"), E("大堡垒！")}},
      {"Lv9X2", {P("点一下"), E("堡垒"), P("，所有的塔都会一起打它！")}},
      // 10
      {"Lv10X1", {P("大哥，我饿了……"), Br(), P("咦，这口"), E("火锅"), P("还能拿来打怪？")}},
      {"Lv10X2", {P("热汤泼出去，"), P("烫得怪物满地跑！")}},
      // 11
      {"Lv11X1", {P("下雨了？撑开"), E("雨伞"), P("，转起来能把怪物弹回去！")}},
      {"Lv11X2", {P("这把伞比我的还大，"), Br(), P("借我玩玩呗！")}},
      // 12
      {"Lv12X1", {P("又是那个"), E("熊洞"), P("！这回我先把它拆了！")}},
      {"Lv12X2", {P("想拆"), E("熊洞"), P("？"), Br(), P("先过了我们的塔再说，"), E("门都没有！")}},
      // 13
      {"Lv13X1", {P("大哥，怪物分"), E("两条路"), P("一起来了！")}},
      {"Lv13X2", {P("两条路都要守，"), Br(), P("塔别全挤在一边。")}},
      // 14: the second fort.
      {"Lv14X1", {P("我的"), E("新堡垒"), P("比上回的结实十倍！")}},
      {"Lv14X2", {P("结实？那就多打几下。")}},
      {"Lv14X3", {P("老办法，点一下堡垒，"), P("大家一起轰！")}},
      // 15
      {"Lv15X1", {P("这个存钱罐每一波都会给我们攒钱。")}},
      {"Lv15X2", {E("存钱罐"), P("越早造，"), Br(), P("攒的钱越多！")}},
      // 16
      {"Lv16X1", {P("大哥快看，"), E("烟花"), P("！炸得满天都是星星！")}},
      {"Lv16X2", {P("放烟花？"), Br(), P("等我的怪物把你们的大树啃光再庆祝吧！")}},
      // 17
      {"Lv17X1", {P("这台"), E("喷射器"), P("一喷一大片！")}},
      {"Lv17X2", {P("挤成一团的怪物，"), P("统统冲走！")}},
      // 18: against the clock.
      {"Lv18X1", {P("这回你们只有"), P("一点点时间"), P("，超时就算输！")}},
      {"Lv18X2", {P("时间够了，快造塔！")}},
      // 19
      {"Lv19X1", {P("大哥，这一关的空地好少啊。")}},
      {"Lv19X2", {P("打掉路边的石头和树桩，"), P("空地就有了。")}},
      // 20
      {"Lv20X1", {P("老弟，打起精神，怪物越来越凶了。")}},
      {"Lv20X2", {P("凶？"), P("这才刚开始"), P("，后面还有更厉害的！")}},
      // 21
      {"Lv21X1", {P("今天我带上了"), P("全部家当"), P("，大树一定是我的！")}},
      {"Lv21X2", {E("Rastok"), P("又吹牛了，"), P("我们哪次输过？")}},
      {"Lv21X3", {P("就是！"), Br(), P("守住大树，"), P("让他再哭一回。")}},
      // 22
      {"Lv22X1", {P("这把大木槌一锤下去，怪物晕头转向！")}},
      {"Lv22X2", {E("木槌"), P("？"), Br(), P("我的"), E("铁皮怪物"), P("可不怕敲！")}},
  };
  std::map<std::string, std::vector<RichSegment>> table;
  // emplace keeps the entry that came first, so a key listed twice would silently lose its later
  // line. Keys have to be unique in the array above.
  for (auto& [key, segments] : lines) table.emplace(key, std::move(segments));
  return table;
}

}  // namespace

const std::map<std::string, std::vector<RichSegment>>& StoryMsgs() {
  // The language runs this initialiser once, on the first call, even when several threads arrive
  // together.
  static const std::map<std::string, std::vector<RichSegment>> table = Build();
  return table;
}

const std::vector<RichSegment>& StoryMsgs_Get(const std::string& key) {
  // A static empty list gives the returned reference something lasting to point at when the key is
  // missing.
  static const std::vector<RichSegment> none;
  auto it = StoryMsgs().find(key);
  return it == StoryMsgs().end() ? none : it->second;
}

// The result is dropped on purpose: the call is made for its side effect of building the map.
void StoryMsgs_OnLoad() { (void)StoryMsgs(); }
