/*
 * Runs the screens and popups laid over the engine's running scene, which is looked up again on
 * each call, not kept here. A popup and its mask are found again by their tags, so opening one
 * closes the one before, and closing needs no handle. The honey popup is built on that path and
 * adds pausing, which its close button undoes. The battle start hangs the HUD, towers and tips on
 * the scene once the intro is over. The state kept between calls is the restart flag, read and
 * cleared by the intro code.
 */
#include "GsMgr.h"

#include <limits>
#include <map>

#include "Cheat.h"
#include "CompLabel.h"
#include "Enum.h"
#include "GameScene.h"
#include "Hud.h"
#include "LangBridge.h"
#include "Main.h"
#include "Model.h"
#include "Native.h"
#include "PayProcess.h"
#include "Progress.h"
#include "Quest.h"
#include "Record.h"
#include "TimeBack.h"
#include "TreeConfig.h"
#include "Tutorial.h"
#include "Util.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/LayerColor.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "ui/LayoutReader.h"
#include "ui/Text.h"

namespace {
// Kept as one struct so that a reset is a single assignment of a fresh value; a field added here
// is reset with its default initialiser.
struct GsMgrState {
  bool g_Restart = false;
};
GsMgrState g_State;
}  // namespace

// A reference to the field, bound once. The reset assigns into g_State and does not replace it, so
// this name stays valid and reads false afterwards. It must stay below g_State, which has to be
// initialised first.
bool& g_Restart = g_State.g_Restart;
void GsMgr_Reset() { g_State = {}; }

namespace {

// The action tag of a mask's fade, stopped when the mask is fixed at 180.
constexpr int kMaskFadeTag = 7001;

engine::Director& D() { return engine::Director::GetInstance(); }

// Gives a popup a child that claims and swallows every touch its own controls leave: it is drawn
// first in the popup, so every control of the popup is asked before it and nothing under the
// popup is asked at all.
void AddTouchGuard(const engine::NodePtr& popup) {
  auto guard = engine::Node::Create();
  guard->SetName(kPopupTouchGuardName);
  auto listener = std::make_shared<engine::TouchListener>();
  // Returning true claims the touch; together with swallow it ends the search for a receiver here.
  listener->onBegan = [](const engine::Touch&) { return true; };
  listener->swallow = true;
  popup->AddChild(guard, std::numeric_limits<int>::min());
  D().GetEventDispatcher().AddTouchListener(listener, guard);
}

}  // namespace

std::optional<int> TipUIConfig(std::string_view kind) {
  // The transparent comparator std::less<> lets find() take the string_view as it is, without
  // building a std::string for the lookup.
  static const std::map<std::string, int, std::less<>> table = {
      {"dialogBox", ETipAct::Down},     {"TimeBack", ETipAct::Scale},
      {"buyHoney", ETipAct::Scale},     {"giftUI", ETipAct::Left},
      {"shopUI", ETipAct::Right},       {"questUI", ETipAct::Down},
      {"buyXingGuang", ETipAct::Scale}, {"achievemenUI", ETipAct::Down},
      {"moreGameUI", ETipAct::Random},  {"chapterPreViewUI", ETipAct::Random},
      {"chooseUI", ETipAct::None},      {"equipUI", ETipAct::Right},
      {"heroUI", ETipAct::Left},        {"menuUI", ETipAct::Scale},
      {"quitAlertUI", ETipAct::Scale},  {"settingUI", ETipAct::Scale},
      {"registerUI", ETipAct::Down},    {"promoteUI", ETipAct::Scale},
      {"showTowerUI", ETipAct::Random}, {"treeUI", ETipAct::Scale},
      {"dayAward", ETipAct::Down},      {"ReplayConfigUI", ETipAct::Scale},
      {"OpenRequestUI", ETipAct::Down},
  };
  auto it = table.find(kind);
  // An unknown kind gives nothing, not Scale, so GsMgr_CreateTipUI can make the choice; there an
  // absent animation ends as Scale.
  if (it == table.end()) return std::nullopt;
  return it->second;
}

void GsMgr_CreateFullscreenUI(const engine::NodePtr& node) {
  if (!node) {
    gamelog("GsMgr_CreateFullscreenUI: no node");
    return;
  }
  auto scene = engine::Scene::Create();
  scene->AddChild(node, ESceneTag::UI, ESceneTag::UI);
  D().RunWithScene(scene);
}

void GsMgr_RunScene(const engine::ScenePtr& scene) {
  if (!scene) return;
  D().RunWithScene(scene);
}

// Looks among the direct children of the running scene, and gives null both when no scene runs and
// when no popup is open.
engine::NodePtr GsMgr_GetTipUI() {
  auto scene = D().GetRunningScene();
  return scene ? scene->GetChildByTag(ESceneTag::TipUI) : nullptr;
}

bool GsMgr_IsExistUI(const std::string& name) {
  engine::NodePtr tip = GsMgr_GetTipUI();
  // The empty name is refused first, since a popup opened without a name could otherwise match an
  // empty argument.
  return tip && !name.empty() && tip->GetName() == name;
}

void GsMgr_CloseTipUI() {
  auto scene = D().GetRunningScene();
  if (!scene) return;
  scene->RemoveChildByTag(ESceneTag::TipUI);
  scene->RemoveChildByTag(ESceneTag::Mask);
}

void GsMgr_CreateTipUI(const engine::NodePtr& node, const std::optional<std::string>& name,
                       const engine::NodePtr& parent, std::optional<int> animation, bool noMask) {
  if (!node) {
    gamelog("GsMgr_CreateTipUI: no node");
    return;
  }
  // Must come before the close below, because afterwards there is no popup left to find. A popup
  // that takes over from another one thus appears in place without an entrance.
  if (GsMgr_GetTipUI()) animation = ETipAct::None;
  GsMgr_CloseTipUI();
  if (g_CurTutorial) animation = ETipAct::None;
  // Decided after the two None rules, so a random kind also stays still during a tutorial. Int
  // draws from the range Down to Right, which relies on those enum values lying next to each
  // other.
  if (animation == ETipAct::Random)
    animation = engine::GetRandom().Int(ETipAct::Down, ETipAct::Right);

  engine::NodePtr target = parent ? parent : engine::NodePtr(D().GetRunningScene());
  if (!target) {
    gamelog("GsMgr_CreateTipUI: no running scene");
    return;
  }
  // The close above searches the running scene; a mask under a separate `parent` is out of its
  // reach and is removed here, so masks do not pile up and darken the target.
  target->RemoveChildByTag(ESceneTag::Mask);
  const engine::Vec2 centre = D().GetVisibleCenter();
  node->SetAnchorPoint({0.5f, 0.5f});
  node->SetPosition(centre);

  if (!noMask) {
    auto mask = Util_GetMaskLayer();
    // An absent animation compares unequal to None, so the mask fades in for it too, matching the
    // Scale entrance it gets below.
    if (animation != ETipAct::None) {
      mask->SetOpacity(0);
      auto fade = engine::FadeTo::Create(0.23f, 255);
      fade->SetTag(kMaskFadeTag);
      mask->RunAction(fade);
      // The callback is owned by an action that the mask runs, so a strong pointer here would make
      // the mask keep itself alive until the action ends.
      std::weak_ptr<engine::Node> weak = mask;
      mask->RunAction(engine::Sequence::Create(engine::DelayTime::Create(0.2f),
                                               engine::CallFunc::Create([weak] {
                                                 if (auto m = weak.lock()) {
                                                   // At 0.2 s the 0.23 s fade is still running, at
                                                   // about 255 × 0.2 / 0.23 = 222. It has to be stopped
                                                   // first, or its next step would overwrite the 180
                                                   // and go on to 255.
                                                   m->StopActionByTag(kMaskFadeTag);
                                                   m->SetOpacity(180);
                                                 }
                                               })));
    }
    target->AddChild(mask, ESceneTag::Mask, ESceneTag::Mask);
  }
  // The guard is looked up by name so that a node opened a second time does not gather another
  // guard and listener.
  if (!node->GetChildByName(kPopupTouchGuardName)) AddTouchGuard(node);
  target->AddChild(node, ESceneTag::TipUI, ESceneTag::TipUI);

  const int act = animation.value_or(ETipAct::Scale);
  // `from` is the start offset from the centre and a, b, c are moves along the one axis it uses.
  // Offset and moves must sum to zero for the popup to rest at the centre: Down gives 400 - 430 +
  // 50 - 20 = 0, Left gives -400 + 370 + 50 - 20 = 0. New numbers have to keep that sum.
  auto slide = [&](engine::Vec2 from, float a, float b, float c) {
    node->SetPosition(centre + from);
    const engine::Vec2 dir = from.x != 0 ? engine::Vec2(1, 0) : engine::Vec2(0, 1);
    node->RunAction(engine::Sequence::Create(engine::MoveBy::Create(0.2f, dir * a),
                                             engine::MoveBy::Create(0.13f, dir * b),
                                             engine::MoveBy::Create(0.15f, dir * c)));
  };
  switch (act) {
    case ETipAct::None:
      break;
    case ETipAct::Down:
      slide({0, 400}, -430, 50, -20);
      break;
    case ETipAct::Left:
      slide({-400, 0}, 370, 50, -20);
      break;
    case ETipAct::Right:
      slide({400, 0}, -370, -50, 20);
      break;
    default:
      // Unlisted values also open with Scale, so a wrong config still shows its popup; the log
      // line tells them apart from a real Scale.
      if (act != ETipAct::Scale) gamelog("GsMgr_CreateTipUI: animation %d opens with Scale", act);
      node->SetScale(0.5f);
      node->RunAction(engine::Sequence::Create(engine::ScaleTo::Create(0.16f, 1.1f),
                                               engine::ScaleTo::Create(0.16f, 0.9f),
                                               engine::ScaleTo::Create(0.13f, 1.0f)));
      break;
  }
  // Without a name the node keeps the one it already has, and GsMgr_IsExistUI then compares
  // against that.
  if (name) node->SetName(*name);
}

void GsMgr_ShowNodeInCenter(const engine::NodePtr& parent, const engine::NodePtr& node, int z,
                            int tag) {
  if (!node) {
    gamelog("GsMgr_ShowNodeInCenter node == nil");
    return;
  }
  engine::NodePtr target = parent ? parent : engine::NodePtr(D().GetRunningScene());
  if (!target) return;
  // The tag -1 stands for "no tag", so such nodes can stand side by side, while any other tag
  // holds a single node that the new one replaces. The "GO" of the intro relies on this
  // replacement.
  if (tag != -1) target->RemoveChildByTag(tag);
  node->SetPosition(D().GetVisibleCenter());
  target->AddChild(node, z, tag);
}

// Called by GsMgr_OnIntroEnd while the battle is still held, so the HUD, towers and tips are in
// place before play goes on.
void GsMgr_OnSceneStart(const engine::NodePtr& sceneArg) {
  engine::NodePtr scene = sceneArg ? sceneArg : engine::NodePtr(D().GetRunningScene());
  if (!scene) {
    gamelog("GsMgr_OnSceneStart: no scene");
    return;
  }
  Load("LevelSceneUI");
  engine::NodePtr hud = LevelSceneUI::Create();
  // Each lookup is nested in the one before it, so a layout lacking one of these nodes loses its
  // quest strip or keeps its background, and the start of the battle goes on.
  if (auto down = ui::SeekNodeByName(hud, "Image_Down")) {
    if (auto task = down->GetChildByName("Panel_Task")) {
      if (auto strip = Quest::GetInstance().CreateNode()) {
        strip->SetPosition(8, -5);
        task->AddChild(strip, 0, 1);
      }
    }
    if (auto bg = down->GetChildByName("bg")) bg->SetVisible(false);
  }
  scene->AddChild(hud, ESceneTag::UI, ESceneTag::UI);

#ifdef PW_CHEATS
  {
    Load("Cheat");
    auto button = Util::CreateButton(
        [](ui::Widget*, ui::TouchEventType t) {
          if (t != ui::TouchEventType::Ended) return;
          if (CheatIsOpend())
            CheatClose();
          else
            CheatOpen();
        },
        "ui/UiKit/btn1_g1.png");
    button->SetTitleText("我要作弊");
    button->SetPosition(450, 620);
    // Starts hidden, so it must be made visible before it can be used; a press then toggles the
    // cheat panel.
    button->SetVisible(false);
    scene->AddChild(button, kCheatButtonTag, kCheatButtonTag);
  }
#endif

  GameScene_ShowTower();

  GameScene* battle = dynamic_cast<GameScene*>(scene.get());
  // The scene handed in may be another kind of node, for which the cast gives null; the current
  // battle is used instead. The raw pointer is used within this call and not stored.
  if (!battle) battle = GsMgr::GetGameScene().get();
  const auto& trees = TreeConfig();
  // The number of entries in the first tree's protectValue is taken as the top level. With 5
  // entries, levels 0 to 4 can show the tip and level 5 cannot; an empty config gives 0 and so no
  // tip.
  const size_t topLevel = trees.empty() ? 0 : trees.front().protectValue.size();
  const int treeLevel = Record::GetInstance().getTree().lvl;
  if (battle && treeLevel >= 0 && static_cast<size_t>(treeLevel) < topLevel &&
      battle->GetLevel() > g_ShowLvUpTipLevel)
    Model_OnLvUpTip(battle->GetHome().get());

  TimeBack::GetInstance().StartRecord();
}

void GsMgr_ShowHoneyBuy(bool useSkillAfter) {
  auto battle = GsMgr::GetGameScene();
  // Read before the pause below, which would hide the earlier state. If the layout fails to load,
  // a battle that was already paused by someone else stays paused.
  const bool wasPaused = battle && battle->IsPause();
  GameScene_SetPause(true);
  LangBridge_Event("showshop", "游戏里购买蜂蜜", "1");
  ui::WidgetPtr root = ui::LoadLayout(kHoneyBuyLayout);
  if (!root) {
    // Without the popup the battle must not stay held.
    gamelog("GsMgr_ShowHoneyBuy: '%s' cannot be read", kHoneyBuyLayout);
    if (!wasPaused) GameScene_SetPause(false);
    return;
  }
  GsMgr_CreateTipUI(root, std::nullopt, nullptr, TipUIConfig("buyHoney"));

  // A widget missing from the layout is skipped. The action runs on Ended, so pressing down or
  // sliding off does not trigger a purchase.
  auto on = [](ui::WidgetPtr w, std::function<void()> fn) {
    if (w)
      w->AddTouchEventListener([fn = std::move(fn)](ui::Widget*, ui::TouchEventType t) {
        if (t == ui::TouchEventType::Ended) fn();
      });
  };
  auto rich = [](const std::string& text, float size, engine::Color3B colour, bool stroke) {
    RichSegment s = RichTextSegment(text, size, colour);
    if (stroke)
      s = RichTextOutlined(s, engine::Color3B::White());
    else
      s.strokeEnabled = false;
    return CompLabel::CreateWithTable(RichTextOfSegment(s, 300));
  };
  // Drops the label when its panel is missing; otherwise the draw order 100 puts it above the
  // panel's lower-ordered children. Positions are relative to that panel.
  auto put = [](const engine::NodePtr& parent, const engine::NodePtr& child, engine::Vec2 at) {
    if (!parent) return;
    child->SetPosition(at);
    parent->AddChild(child, 100);
  };

  ui::WidgetPtr center = ui::FindByPath(root, "Center");
  Util_FixButtonFontTxt(ui::FindByPath(root, "Center/Button_Get"), g_LJGMInfo);
  // The layout's own texts are emptied; the first is replaced by the outlined label added below
  // and the second stays blank.
  for (const char* name : {"Center/Buy_note", "Center/Buy_Hint"})
    if (auto text = ui::As<ui::Text>(ui::FindByPath(root, name))) text->SetString("");
  put(ui::FindByPath(root, "Center/Buy_note"), rich("蜂蜜×3", 28, {85, 0, 158}, true), {60, 10});
  if (center) {
    if (auto honey = engine::Sprite::Create(g_UiKitPath + "popup1_pfengmi.png")) {
      honey->SetScale(0.6f);
      honey->SetPosition(-90, -195);
      center->AddChild(honey);
    }
  }
  // Dark brown: the pack's lines stand on the popup's light panel.
  const engine::Color3B brown(110, 50, 0);
  put(ui::FindByPath(root, "Center/Honey/Panel_Tips1"), rich("立即补充 蜂蜜×6", 30, brown, false),
      {25, -35});
  put(ui::FindByPath(root, "Center/Honey/Panel_Tips2"), rich("额外赠送 重玩卡×1", 30, brown, false),
      {40, -10});
  Util_FixButtonFontTxt(ui::FindByPath(root, "Center/Honey/Button_LingQu"), g_LJGMInfo);

  on(ui::FindByPath(root, "Center/Button_Get"), [] { BuyGoods(1003); });
  on(ui::FindByPath(root, "Center/Honey/Button_LingQu"), [] { BuyGoods(1004); });
  // `useSkillAfter` is captured by value because the listener outlives this call. The popup goes
  // and the battle resumes before the hero skill is used.
  on(ui::FindByPath(root, "Center/Honey/Button_Close"), [useSkillAfter] {
    GsMgr_CloseTipUI();
    GameScene_SetPause(false);
    if (useSkillAfter) GameScene_UseAnimSkill();
  });
}

void GsMgr_AddScreenParticle(const std::string& file, float x, float y,
                             std::optional<int> dimAlpha) {
  gamelog("GsMgr_AddScreenParticle: %s", file.c_str());
  auto scene = D().GetRunningScene();
  if (!scene) return;
  engine::NodePtr layer = scene->GetChildByTag(ESceneTag::ScreenEffect);
  // The layer is made on first use and then shared by later effects on the same scene; a new scene
  // starts without one.
  if (!layer) {
    layer = engine::Layer::Create();
    scene->AddChild(layer, ESceneTag::ScreenEffect, ESceneTag::ScreenEffect);
  }
  const int dim = dimAlpha.value_or(0);
  if (dim > 0) {
    engine::NodePtr shade = layer->GetChildByTag(kScreenDimTag);
    if (!shade) {
      shade = engine::LayerColor::Create(engine::Color4B(0, 0, 0, 0));
      layer->AddChild(shade, 0, kScreenDimTag);
    }
    // A dim may still be running from an earlier call. Its actions are dropped first, or its
    // closing callback would hide the shade in the middle of the new dim.
    shade->StopAllActions();
    shade->SetVisible(true);
    // Limited before the cast, since a value above 255 would wrap round in a uint8_t: 300 would
    // become 44.
    const auto to = static_cast<uint8_t>(std::min(dim, 255));
    std::weak_ptr<engine::Node> weak = shade;
    shade->RunAction(
        engine::Sequence::Create(engine::FadeTo::Create(0.2f, to), engine::DelayTime::Create(1.2f),
                                 engine::FadeTo::Create(0.3f, 0), engine::CallFunc::Create([weak] {
                                   // The shade is hidden, not removed, so the next dim finds it by
                                   // its tag; that is why SetVisible(true) is needed above.
                                   if (auto s = weak.lock()) {
                                     s->SetOpacity(0);
                                     s->SetVisible(false);
                                   }
                                 })));
  }
  // An empty file name is allowed and gives the dim alone.
  if (file.empty()) return;
  if (auto particles = engine::ParticleSystem::Create(file)) {
    particles->SetPosition(x, y);
    particles->SetAutoRemoveOnFinish(true);
    layer->AddChild(particles, 1);
  }
}

// The whole word must match, so "高" and "较高" are separate entries. Any other word, such as the "无"
// the intro card uses for an empty text, gets the same brown as the card's plain text.
engine::Color3B GetDesColor1(const std::string& word) {
  static const std::map<std::string, engine::Color3B> colours = {
      {"极低", {107, 107, 107}}, {"低", {13, 189, 0}},  {"一般", {0, 150, 255}},
      {"较高", {246, 0, 255}},   {"高", {255, 114, 0}}, {"极高", {230, 0, 0}},
  };
  auto it = colours.find(word);
  return it == colours.end() ? engine::Color3B(91, 56, 7) : it->second;
}

engine::Color3B GetDesColor2(const std::string& word) {
  static const std::map<std::string, engine::Color3B> colours = {
      {"减速", {0, 150, 255}},     {"灼烧", {255, 114, 0}},    {"几率眩晕", {246, 0, 255}},
      {"熊币增加", {255, 114, 0}}, {"弹射路障", {13, 189, 0}},
  };
  auto it = colours.find(word);
  return it == colours.end() ? engine::Color3B(91, 56, 7) : it->second;
}

void GsMgr_OnLoad() {
  // The intro and floating tips (with the story texts) are the second half of this module; the
  // tutorial runner's current tutorial decides the popups' entrance.
  for (const char* name :
       {"Enum", "LevelSceneUI", "DialogBox", "GsMgrIntro", "SoundConfig", "Record", "Tutorial"})
    if (!Load(name)) return;
}
