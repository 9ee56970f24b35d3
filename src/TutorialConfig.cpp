/*
 * Builds the catalogue of tutorials: each row pairs a start condition with a run function and the
 * data that function works on. Rows run by TutorialInUi_Run carry a list of Steps made with Speech
 * and Point, while rows with a machine of their own carry map positions, item types or tips in
 * separate fields and leave Steps empty. BuildRows makes the whole list, g_Config keeps it, and
 * Tutorials and Tutorials_Get hand out references and pointers into it, so those hold only until
 * the next build.
 */
#include "TutorialConfig.h"

#include <initializer_list>

#include "Enum.h"
#include "GsMgr.h"
#include "Hud.h"
#include "TutorialBattle.h"
#include "TutorialFun.h"

namespace {

// Plain words are brown, emphasised words magenta and larger.
constexpr engine::Color3B kPlain{91, 56, 7};
constexpr engine::Color3B kEmphasis{255, 0, 210};

// One piece of a tip: words, emphasised or not; "\n" alone breaks the line.
struct Piece {
  // Must not be null, since Tip builds a std::string from it.
  const char* text;
  bool emphasis = false;
};

// Makes one segment per piece, in order, with the last two arguments as font sizes for plain and
// emphasised words. The AtkObj tip, for instance, becomes three segments of sizes 24, 26 and 24;
// some rows pass a smaller pair such as 22 and 24.
TutorialTip Tip(std::initializer_list<Piece> pieces, float plain = 24, float emphasis = 26) {
  std::vector<RichSegment> out;
  for (const Piece& p : pieces) {
    // Only a piece that is exactly one line feed becomes a break; a line feed inside longer words
    // would stay in that segment's text.
    if (std::string(p.text) == "\n") {
      out.push_back(RichTextLineBreak());
      continue;
    }
    RichSegment seg =
        RichTextSegment(p.text, p.emphasis ? emphasis : plain, p.emphasis ? kEmphasis : kPlain);
    seg.strokeEnabled = false;
    out.push_back(seg);
  }
  return out;
}

// Sizes and colours are fixed here, so a change to kPlain, kEmphasis or Tip's defaults does not
// reach the money texts.
std::vector<RichSegment> MoneyText(const char* first, const char* second) {
  RichSegment a = RichTextSegment(first, 18, engine::Color3B{110, 60, 150});
  RichSegment b = RichTextSegment(second, 20, engine::Color3B{255, 0, 0});
  a.strokeEnabled = b.strokeEnabled = false;
  return {a, b};
}

// A step of words alone. With PosUi empty the runner looks up no widget and shows no finger, and
// with PosFun empty an answer just moves the cursor on.
TutorialStep Speech(TutorialTip tip, const char* side = "") {
  TutorialStep s;
  s.Tip = std::move(tip);
  s.HeroPos = side;
  return s;
}

// A step that points at a widget and runs the action once answered. It has no tip unless the row
// adds one, and that matters: the runner shows a following step without a tip only on a later run,
// after the previous action, so the path may name a widget that action brings up. An empty finger
// name means the runner's default, and a null action is skipped.
TutorialStep Point(TutorialUiPath path, std::function<void()> action, const char* finger = "") {
  TutorialStep s;
  s.PosUi = std::move(path);
  s.PosFun = std::move(action);
  s.Finger = finger;
  return s;
}

// Widget paths start at the running scene: the HUD or screen root, the popup, the chapter row.
constexpr int kUI = ESceneTag::UI;
constexpr int kTipUI = ESceneTag::TipUI;
constexpr int kMainChapChooseTag = 4;

// Names are the lookup keys and Tutorials_Get stops at the first match, so a second row with the
// same name could not be reached by name. The unnamed row must stay first.
std::vector<TutorialRow> BuildRows() {
  std::vector<TutorialRow> rows;
  auto add = [&rows](TutorialRow row) { rows.push_back(std::move(row)); };

  // The row no name reaches: the win panel's walk to the second and third stars.
  {
    TutorialRow r;
    r.name = "";
    r.ConditionFun = TutorialStarsOpen_Condition;
    r.RunFun = TutorialInUi_Run;
    TutorialStep s1 = Point({kUI, std::string("Button_Chooes")}, TuTo_GotoChooseLevelUI);
    // Adding a tip to a Point changes how it is shown: when it follows another step, the runner
    // puts it up at once and without its finger. In this row only the first step gets a finger;
    // the second to fourth show their tips alone.
    s1.Tip = Tip({{"你真棒！去拿更多的"}, {"星星", true}, {"吧"}, {"\n"}, {"看看其他星星的条件"}});
    s1.HeroPos = "R";
    TutorialStep s2 = Point({std::string("MainMapTag"), 10001}, TuTo_ChooseLevelUI_OpenPreView);
    s2.Tip = Tip({{"点击查看第一章的"}, {"星星", true}});
    s2.HeroPos = "R";
    // There is no action here, so the popup stays open for the next step, whose action closes it.
    TutorialStep s3 = Point({kTipUI, std::string("Center"), std::string("Label_Quest")}, nullptr);
    s3.Tip = Tip({{"要拿到第二颗星，这些"}, {"条件", true}, {"都要达成"}});
    s3.HeroPos = "R";
    s3.AnyTouch = true;
    TutorialStep s4 =
        Point({kTipUI, std::string("Center"), std::string("Button_Task3")}, GsMgr_CloseTipUI);
    s4.Tip = Tip({{"拿到第二颗星后才能挑战"}, {"第三颗星", true}});
    s4.HeroPos = "R";
    s4.AnyTouch = true;
    TutorialStep s5 = Speech(Tip({{"星星", true}, {"够了就能打开新的章节"}}), "R");
    s5.AnyTouch = true;
    r.Steps = {s1, s2, s3, s4, s5};
    add(std::move(r));
  }
  {
    TutorialRow r;
    r.name = "Build";
    r.ConditionFun = TutorialBuild_Condition;
    r.RunFun = TutorialBuild_Run;
    r.m_TowerType = "HuoChai";
    r.m_PosInMap = {385, 175};
    r.tip1 = Tip({{"我们先来建造一个"}, {"超级火柴", true}, {"吧！"}});
    add(std::move(r));
  }
  {
    TutorialRow r;
    r.name = "LvUp";
    r.ConditionFun = TutorialLvUp_Condition;
    r.RunFun = TutorialLvUp_Run;
    // The same position as in the Build row, so that the tower built there is the one upgraded;
    // move both together.
    r.m_PosInMap = {385, 175};
    r.tip = Tip({{"熊币够了，按住火柴"}, {"向上滑动", true}, {"就能升级它"}});
    add(std::move(r));
  }
  {
    TutorialRow r;
    r.name = "PickUpHoney";
    r.ConditionFun = TutorialPickUpHoney_Condition;
    r.RunFun = TutorialPickUp_Run;
    r.m_ItemType = {"Honey"};
    r.tip = Tip({{"掉下来一罐"}, {"蜂蜜", true}, {"！"}});
    r.tip2 = Tip({{"快捡起来，有了蜂蜜英雄才能使用"}, {"技能", true}});
    add(std::move(r));
  }
  {
    TutorialRow r;
    r.name = "AnimSkill";
    r.ConditionFun = TutorialAnimSkill_Condition;
    r.RunFun = TutorialInUi_Run;
    // Makes the runner pass false as the second argument of Tutorial_Finished, where a row that
    // cannot repeat passes true.
    r.m_CanRepeat = true;
    r.Steps = {
        Speech(Tip({{"怪物太多了？英雄还可以释放"}, {"技能", true}}, 22, 24)),
        Speech(Tip({{"点击右下角的"}, {"技能按钮", true}, {"，每次消耗1罐蜂蜜"}}, 22, 24)),
        Point({kUI, std::string("Image_Down"), std::string("Panel_Skill")},
              TutorialAnimSkill_UseSkill, "tutorial_touch2"),
    };
    add(std::move(r));
  }
  {
    TutorialRow r;
    r.name = "AnimSkillSlideUp";
    // Shares its condition with AnimSkill but has its own run function, so a change to that
    // condition affects both rows.
    r.ConditionFun = TutorialAnimSkill_Condition;
    r.RunFun = TutorialAnimSkill_Run;
    r.tip =
        Tip({{"在英雄身上"}, {"向上滑动", true}, {"就能释放技能"}, {"\n"}, {"没有蜂蜜可不行哦"}});
    add(std::move(r));
  }
  {
    TutorialRow r;
    r.name = "AtkObj";
    r.ConditionFun = TutorialAtkObj_Condition;
    r.RunFun = TutorialAtkObj_Run;
    r.m_PosInMap = {315, 245};
    r.tip = Tip({{"打掉草地上的"}, {"障碍物", true}, {"也能赚熊币"}});
    add(std::move(r));
  }
  {
    TutorialRow r;
    r.name = "StopAtkObj";
    r.ConditionFun = TutorialStopAtkObj_Condition;
    r.RunFun = TutorialStopAtkObj_Run;
    // Must match AtkObj's position, since this row releases the obstacle chosen there.
    r.m_PosInMap = {315, 245};
    r.tip = Tip({{"再点一下正在攻击的障碍物，就能"}, {"停止攻击", true}});
    add(std::move(r));
  }
  {
    TutorialRow r;
    r.name = "AtkFort";
    r.ConditionFun = TutorialAtkFort_Condition;
    r.RunFun = TutorialAtkFort_Run;
    r.m_PosInMap = {525, 315};
    r.tip = Tip({{"点击"}, {"堡垒", true}, {"，让所有炮塔一起攻击它"}});
    add(std::move(r));
  }
  {
    TutorialRow r;
    r.name = "PickUpGun";
    r.ConditionFun = TutorialPickUpGrape_Condition;
    r.RunFun = TutorialPickUp_Run;
    // Either type will do: the pick-up search accepts an item whose type is in this list.
    r.m_ItemType = {"Pill", "Gun"};
    r.tip = Tip({{"捡起这个"}, {"道具", true}, {"：道具越多，英雄越强"}});
    add(std::move(r));
  }
  {
    TutorialRow r;
    r.name = "PlayPreRound";
    r.ConditionFun = TutorialPlayPreRound_Condition;
    r.RunFun = TutorialInUi_Run;
    r.Steps = {
        Speech(Tip({{"大树被砍了？右上角的"}, {"重玩按钮", true}, {"可以重玩这一波"}}, 23, 25)),
        Point({kUI, std::string("Image_Up"), std::string("Button_Prewave")},
              [] { LevelSceneUI_Prewave(); }),
    };
    add(std::move(r));
  }
  {
    TutorialRow r;
    r.name = "MoveTower";
    r.ConditionFun = TutorialMoveTower_Condition;
    r.RunFun = TutorialMoveTower_Run;
    r.m_PosInMap = {525, 315};
    // Relative to m_PosInMap above, the move is 280 less in x and 70 less in y.
    r.m_DestPosInMap = engine::Vec2{245, 245};
    r.tip1 = Tip({{"英雄周围的"}, {"闪电", true}, {"能增强范围内的炮塔"}}, 22, 23);
    r.tip2 = Tip({{"把英雄移过去增强火柴吧，"}, {"只需少量熊币", true}}, 22, 23);
    add(std::move(r));
  }
  {
    TutorialRow r;
    r.name = "ChapOpen";
    r.ConditionFun = TutorialChapOpen_Condition;
    r.RunFun = TutorialInUi_Run;
    r.Steps = {
        Speech(Tip({{"集齐足够的"}, {"星星", true}, {"就能开启下一季的关卡"}}), "L"),
        Speech(Tip({{"也可以"}, {"直接解锁", true}, {"这一章"}}), "L"),
        Point({kMainChapChooseTag, 1002}, TutorialGotoChapPreview),
    };
    add(std::move(r));
  }
  {
    TutorialRow r;
    r.name = "ChapOpenedAll";
    r.ConditionFun = TutorialChapOpenedAll_Condition;
    r.RunFun = TutorialInUi_Run;
    // The order matters: the second step's action opens the chapter preview, and the third step's
    // path leads to a button inside a popup.
    r.Steps = {
        Speech(Tip({{"星星够了！"}, {"下一季", true}, {"可以解锁了"}}), "R"),
        Point({kMainChapChooseTag, 1002}, TutorialGotoChapPreview),
        Point({kTipUI, std::string("Center"), std::string("Panel_OpenTip"),
               std::string("Button_UnLock")},
              TutorialBuyChapter),
    };
    add(std::move(r));
  }
  {
    TutorialRow r;
    r.name = "WelCome";
    r.ConditionFun = TutorialWelcome_Condition;
    r.RunFun = TutorialInUi_Run;
    // Traced through the runner: the two speeches follow each other directly, the third step waits
    // for the next run to find its widget, and its action opens the level preview. Button_Start is
    // looked up only on the run after that, when the preview can be there.
    r.Steps = {
        Speech(Tip({{"不好了，"}, {"伐木工", true}, {"又来砍树了！"}}), "R"),
        Speech(Tip({{"点击路上的"}, {"绿色按钮", true}, {"，一起赶走他"}}), "R"),
        Point({kUI, 1, 10001}, TuTo_ChooseLevelUI_OpenPreView),
        Point({kTipUI, std::string("Center"), std::string("Button_Start")},
              TuTo_ChooseLevelUI_StartGame),
    };
    add(std::move(r));
  }
  {
    TutorialRow r;
    r.name = "TooMuchMoney";
    r.ConditionFun = TutorialTooMuchMoney_Condition;
    r.RunFun = TutorialInUi_Run;
    r.Money = 1000;
    r.Wrap = 300;
    r.TxtBuild = MoneyText("熊币太多，请", "建造更多炮塔！");
    r.TxtUpgrade = MoneyText("熊币太多，请为", "炮塔升级！");
    // With a single step, the first answer already takes the cursor past the end and finishes the
    // tutorial.
    r.Steps = {
        Speech(Tip({{"熊币太多了："}, {"多建炮塔", true}, {"或者"}, {"升级炮塔", true}}), "L")};
    add(std::move(r));
  }
  {
    TutorialRow r;
    r.name = "HeroLvlUp";
    r.ConditionFun = TutorialHeroLvlUp_Condition;
    r.RunFun = TutorialInUi_Run;
    // After the speech comes a chain of three taps: a button on the screen, an entry in a popup's
    // list, then the level-up button. Each path depends on what the tap before it opened, so steps
    // cannot be swapped or dropped alone.
    r.Steps = {
        Speech(Tip({{"太棒了，"}, {"熊大", true}, {"可以升级了"}, {"\n"}, {"升级后更厉害哦"}}),
               "R"),
        Point({kUI, 2, TutorialSceneWidget{10003, "Button_Partner"}}, OpenHeroUI),
        Point({kTipUI, std::string("Center"), std::string("ScrollView"), 100, 0}, OpenInfoUI),
        Point({kTipUI, std::string("Center"), std::string("lvlUp1")}, OnClickLvlUp),
    };
    add(std::move(r));
  }
  {
    TutorialRow r;
    r.name = "EquipLvlUp";
    r.ConditionFun = TutorialEquipLvlUp_Condition;
    r.RunFun = TutorialInUi_Run;
    // The same chain as HeroLvlUp with the equipment actions; the popup paths are identical, so a
    // layout change there may concern both rows.
    r.Steps = {
        Speech(Tip({{"太棒了，"}, {"飞碟", true}, {"可以升级了"}, {"\n"}, {"升级后攻击更强"}}),
               "R"),
        Point({kUI, 2, TutorialSceneWidget{10003, "Button_Ufo"}}, OpenEquipUI),
        Point({kTipUI, std::string("Center"), std::string("ScrollView"), 100, 0}, OpenEquipInfoUI),
        Point({kTipUI, std::string("Center"), std::string("lvlUp1")}, OnClickEquipLvlUp),
    };
    add(std::move(r));
  }
  {
    TutorialRow r;
    r.name = "TapShield";
    r.ConditionFun = TutorialTapShield_Condition;
    r.RunFun = TutorialTapShield_Run;
    r.tip = Tip({{"首领躲进了"}, {"护盾", true}, {"，炮塔打不到他"}});
    r.tip2 = Tip({{"轻轻"}, {"点击护盾", true}, {"就能打破它"}});
    add(std::move(r));
  }
  {
    TutorialRow r;
    r.name = "PickUpGift";
    r.ConditionFun = TutorialPickUpGift_Condition;
    r.RunFun = TutorialPickUpGift_Run;
    r.m_ItemType = {"Gift"};
    r.tip = Tip({{"掉下来一个"}, {"礼盒", true}, {"！"}});
    r.tip2 = Tip({{"点开它，有"}, {"超棒的道具", true}});
    add(std::move(r));
  }
  {
    TutorialRow r;
    r.name = "TryOutUseSkill";
    r.ConditionFun = TutorialTryoutSkill_Condition;
    r.RunFun = TutorialInUi_Run;
    r.m_CanRepeat = true;
    // The button path, action and finger repeat those of AnimSkill's last step; keep the two in
    // line.
    r.Steps = {
        Speech(Tip({{"试试这个"}, {"强大的技能", true}, {"吧"}}, 22, 24)),
        Point({kUI, std::string("Image_Down"), std::string("Panel_Skill")},
              TutorialAnimSkill_UseSkill, "tutorial_touch2"),
    };
    add(std::move(r));
  }
  {
    TutorialRow r;
    r.name = "TryOut";
    r.ConditionFun = TutorialPickUpTryOut_Condition;
    r.RunFun = TutorialPickUpTryOut_Run;
    r.m_ItemType = {"Bear3TryOut"};
    r.tip = Tip({{"掉下来一个"}, {"试用宝箱", true}, {"！"}});
    add(std::move(r));
  }
  {
    TutorialRow r;
    r.name = "SpeedUp";
    r.ConditionFun = TutorialSpeedUp_Condition;
    r.RunFun = TutorialInUi_Run;
    r.m_CanRepeat = false;
    r.Steps = {
        Speech(Tip({{"点击"}, {"加速按钮", true}, {"，游戏会变快"}}, 22, 24)),
        Point({kUI, std::string("Image_Up"), std::string("Button_Up")}, TutorialSpeedUp_WorkOn,
              "tutorial_touch"),
    };
    add(std::move(r));
  }
  return rows;
}

// The rows are held by value and stay writable, because a battle machine may rewrite a row's
// position. A rebuild brings the catalogue values back.
struct TutorialConfigState {
  std::vector<TutorialRow> rows;
};
TutorialConfigState g_Config;

}  // namespace

// Replaces the whole vector, which destroys the old rows: a TutorialRow pointer or reference taken
// earlier must not be used afterwards.
void TutorialConfig_Build() { g_Config.rows = BuildRows(); }

std::vector<TutorialRow>& Tutorials() {
  // Builds on first use, so a caller need not wait for the module's load; the catalogue is never
  // empty once built.
  if (g_Config.rows.empty()) TutorialConfig_Build();
  return g_Config.rows;
}

TutorialRow* Tutorials_Get(const std::string& name) {
  // Without this test an empty name would match the unnamed first row.
  if (name.empty()) return nullptr;
  for (TutorialRow& row : Tutorials())
    if (row.name == name) return &row;
  return nullptr;
}
