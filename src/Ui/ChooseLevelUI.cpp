/*
 * Runs the level-choice screen: its chapter tabs, the scrolling map with level buttons, and the
 * animated change between chapters. Entering the scene runs CreateReal, which sets the one-shot
 * flags and builds layout, tabs and map in that order. ChooseLevelUI_CreateMap makes its chapter
 * the current one, places buttons up to the player's progress, uses up the walk and star flags and
 * opens or delays the automatic preview. A chapter switch shrinks the layout, swaps the map and
 * grows it again through timed actions, with s_changingChapter set throughout. Open states are
 * derived from the save record and cached on the chapter rows.
 */
#include "ChooseLevelUI.h"

#include <algorithm>
#include <cstdio>

#include "BuyUI.h"
#include "ChapterPreViewUI.h"
#include "CompLabel.h"
#include "Enum.h"
#include "GsMgr.h"
#include "LangBridge.h"
#include "LoginUI.h"
#include "Main.h"
#include "Record.h"
#include "Tili.h"
#include "Util.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/LabelBMFont.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "engine/TMXTiledMap.h"
#include "native/Building.h"
#include "native/Effect.h"
#include "native/Model.h"
#include "native/ScriptFunc.h"
#include "ui/Layout.h"
#include "ui/SceneReader.h"

namespace {

// The module's state (the level preview keeps its part in ChooseLevelUI_Preview.cpp).
struct ChooseLevelUIState {
  // Null means the screen is not up; taps, switches and the automatic preview check it before
  // acting.
  ui::WidgetPtr g_ChooseLvUiWidget;
  // Asks the next map to show the hero walking to the newly reached level; CreateMap clears it
  // after use.
  bool g_IsShowLv = false;
  // Asks the next map to let the earned star of the played level fly to its slot; CreateMap clears
  // it after use.
  bool g_IsShowStar = false;
  // While set, the map refuses touches and the tabs are built hidden. AutoPreviewStep clears it.
  bool g_AutoShowPreView = false;
  // A chapter switch is running (chapter taps are ignored until it ends).
  bool s_changingChapter = false;
  // How many chapters beyond the last marked one still show their level advice; -1 shows it for
  // every chapter.
  int g_ChapterSuggestShow = 2;
};
ChooseLevelUIState g_State;
bool& s_changingChapter = g_State.s_changingChapter;

}  // namespace

// These references are bound to members of g_State, so the reset, which assigns into the same
// object, leaves them valid.
ui::WidgetPtr& g_ChooseLvUiWidget = g_State.g_ChooseLvUiWidget;
bool& g_IsShowLv = g_State.g_IsShowLv;
bool& g_IsShowStar = g_State.g_IsShowStar;
bool& g_AutoShowPreView = g_State.g_AutoShowPreView;
int& g_ChapterSuggestShow = g_State.g_ChapterSuggestShow;

void ChooseLevelUI_Reset() {
  g_State = {};
  ChooseLevelUI_ResetPreview();
  ChooseLevelUI_ResetHub();
}

namespace {

// A touch that ends nearer than this to where it began is a tap; otherwise it is a drag.
constexpr float kTapDistance = 10;
constexpr float kButtonRadius = 40;
constexpr float kLastButtonRadius = 80;
constexpr float kCloudSpeed = 18;  // points per second
constexpr float kStarScale = 0.28f;

// startMap is in the map's own coordinates and startScreen in screen coordinates; dragging needs
// the first, telling a tap from a drag the second.
struct MapTouchState {
  engine::Vec2 startMap;
  engine::Vec2 startScreen;
  bool active = false;
};

engine::Size Visible() { return engine::Director::GetInstance().GetVisibleSize(); }

// Looked up by tag on the running scene at each call, so it gives null until CreateReal has added
// the layout.
engine::NodePtr Layout() {
  auto scene = engine::Director::GetInstance().GetRunningScene();
  return scene ? scene->GetChildByTag(ESceneTag::UI) : nullptr;
}

engine::NodePtr Map() {
  auto layout = Layout();
  return layout ? layout->GetChildByTag(kChooseMapTag) : nullptr;
}

const char* ButtonImage(bool full, bool clear) {
  // The case for both goals comes first, since the test for full alone would also catch it.
  if (full && clear) return "btncl_guanqia4.png";
  if (full) return "btncl_guanqia2.png";
  if (clear) return "btncl_guanqia3.png";
  return "btncl_guanqia1.png";
}

engine::Vec2 StarSlot(const engine::Size& button, int slots, int s) {
  // For a button 100 wide, three slots stand at x = 22, 50 and 78 with the middle one raised to y
  // = 83. A single slot takes x = 50 and the raised height.
  const float first = slots == 1 ? button.width / 2 : button.width / 2 - 28;
  const float x = first + 28.f * static_cast<float>(s - 1);
  const float y = (s == 2 || slots == 1) ? 83.f : 70.f;
  return {x, y};
}

void AddStars(const engine::NodePtr& button, int slots, int best) {
  const engine::Size size = button->GetContentSize();
  // Empty stars get tags from 11 and earned ones from 101. CreateMap finds the star to animate by
  // 100 + best, so this numbering must stay in step with it.
  for (int s = 1; s <= slots; ++s) {
    const engine::Vec2 at = StarSlot(size, slots, s);
    auto empty = engine::Sprite::Create(g_UiKitPath + "star3.png");
    empty->SetScale(kStarScale);
    empty->SetPosition(at);
    button->AddChild(empty, 10, 10 + s);
    if (s <= best) {
      auto full = engine::Sprite::Create(g_UiKitPath + "star1.png");
      full->SetScale(kStarScale);
      full->SetPosition(at);
      button->AddChild(full, 100, 100 + s);
    }
  }
}

// Opens the level preview that the screen was asked to open by itself, once.
void AutoPreviewStep() {
  if (!g_AutoShowPreView) return;
  // Cleared before the checks, so a second call does nothing and the map accepts touches again
  // even when there is no level to preview.
  g_AutoShowPreView = false;
  if (!g_ChooseLvUiWidget) return;
  if (!g_Progress.Level) {
    gamelog("ChooseLevelUI: no level to preview");
    return;
  }
  ChooseLevelUI_ShowLevelPreView(*g_Progress.Level);
}

// A one-shot map effect at `at` (order 90); `onEnd` runs when it has played.
void PlayMapEffect(const engine::NodePtr& map, const char* name, engine::Vec2 at,
                   std::function<void()> onEnd = nullptr) {
  if (!map) return;
  // Id 0 stands for no callback here; the id is made before the effect because the effect takes it
  // at creation.
  const int callback = onEnd ? native::GetScriptFuncId(std::move(onEnd)) : 0;
  auto effect = native::Effect::Create(name, 0, 0, callback, false);
  if (!effect) {
    // No effect to carry the callback: run it now so the button does not stay hidden.
    if (callback) native::CallScriptFunc(callback);
    return;
  }
  effect->SetPosition(at);
  map->AddChild(effect, kMapEffectOrder);
}

// The first level button whose circle holds the map point (a tap), or nothing.
ButtonExtenPtr HitLevelButton(const engine::NodePtr& map, engine::Vec2 p) {
  for (int pos = 1; pos <= 7; ++pos) {
    auto button = std::dynamic_pointer_cast<ButtonExten>(map->GetChildByTag(kLevelButtonTag + pos));
    if (!button) continue;
    const auto* prop = std::any_cast<LevelButtonProp>(&button->GetProp());
    // Level buttons are recognised by their prop type, so other nodes under these tags are
    // skipped.
    if (!prop) continue;
    engine::Vec2 centre = button->GetPosition();
    float r = kButtonRadius;
    // The furthest level has a larger circle with its centre raised. For a button at (200, 100) it
    // is centred on (200, 140) with radius 80.
    if (prop->LastLv) {
      centre = centre + engine::Vec2(0, 40);
      r = kLastButtonRadius;
    }
    if ((p - centre).Length() <= r) return button;
  }
  return nullptr;
}

float MapMinX(const engine::NodePtr& map) {
  // The leftmost position that keeps the view covered: a map 2000 wide in a view of 1280 gives
  // -720. A map narrower than the view gives 0 and cannot be dragged.
  return std::min(0.f, -(map->GetContentSize().width - Visible().width));
}

void AttachMapTouches(const engine::NodePtr& map) {
  auto listener = std::make_shared<engine::TouchListener>();
  listener->swallow = true;
  auto state = std::make_shared<MapTouchState>();
  // The listener belongs to the map, so its callbacks hold the map weakly; a shared pointer could
  // keep the map alive through its own listener.
  std::weak_ptr<engine::Node> weak = map;
  listener->onBegan = [weak, state](const engine::Touch& t) {
    auto m = weak.lock();
    // Returning false leaves the touch unclaimed while the automatic preview is pending.
    if (!m || g_AutoShowPreView) return false;
    state->startScreen = t.location;
    state->startMap = m->ConvertToNodeSpace(t.location);
    state->active = true;
    return true;
  };
  listener->onMoved = [weak, state](const engine::Touch& t) {
    auto m = weak.lock();
    if (!m || g_AutoShowPreView || !state->active) return;
    // Keep the map point where the touch began under the finger, sideways only.
    const float x = t.location.x - state->startMap.x * m->GetScaleX();
    // With the touch begun at map x = 500 and the finger now at 300, an unscaled map moves to
    // -200. MapMinX never exceeds 0, so the clamp bounds are in order.
    m->SetPositionX(std::clamp(x, MapMinX(m), 0.f));
  };
  listener->onEnded = [weak, state](const engine::Touch& t) {
    auto m = weak.lock();
    if (!m || g_AutoShowPreView || !state->active) return;
    state->active = false;
    // Copied out because the state is emptied before the hit test uses it.
    const engine::Vec2 startMap = state->startMap;
    // Compares just the start and end points, so a drag that comes back to its start also counts
    // as a tap.
    const bool tap = (t.location - state->startScreen).Length() < kTapDistance;
    state->startMap = state->startScreen = {};
    if (!tap) return;
    // Tests the map point where the touch began, so slight finger movement does not change the
    // button chosen.
    auto button = HitLevelButton(m, startMap);
    if (!button) return;
    Util_PlaySoundEffect("anniu.wav");
    const auto* prop = std::any_cast<LevelButtonProp>(&button->GetProp());
    if (!prop || !prop->isOpened || g_AutoShowPreView || !prop->lv) return;
    // At 0 or less the tap leads to BuyUI_BuyTili in place of the level preview.
    if (Record::GetInstance().GetTili() <= 0) {
      BuyUI_BuyTili();
      return;
    }
    ChooseLevelUI_ShowLevelPreView(*prop->lv);
  };
  // After a cancel, the move and end callbacks ignore the touch because active is false.
  listener->onCancelled = [state](const engine::Touch&) { state->active = false; };
  engine::Director::GetInstance().GetEventDispatcher().AddTouchListener(listener, map);
}

// Weather on the root widget's "Button_Partner", or the drifting sprite over the map.
void AddWeather(const engine::NodePtr& map, const ChapterRow& row) {
  engine::NodePtr partner =
      g_ChooseLvUiWidget ? ui::SeekNodeByName(g_ChooseLvUiWidget, "Button_Partner") : nullptr;
  // Particles hang on the root widget, which outlives a map, so the previous chapter's weather has
  // to be removed here. The drifting sprite is a child of its map and leaves with it.
  if (partner) partner->RemoveChildByTag(kWeatherTag);
  const std::string file = ChooseLevelUI_WeatherFile(row.ParticlesType);
  if (file.empty()) {
    ChooseLevelUI_CreateClouds(map);
    return;
  }
  if (!partner) return;
  auto particles = engine::ParticleSystem::Create(file);
  if (!particles) return;  // logged by the engine
  particles->SetAutoRemoveOnFinish(true);
  const engine::Size vis = Visible();
  particles->SetPosition(vis.width / 2, -vis.height / 2);
  partner->AddChild(particles, 10, kWeatherTag);
}

// The animated models named by the map's object group "Obj" (building types).
void AddDecorations(const engine::NodePtr& map, const engine::TmxObjectGroup* group) {
  if (!group) return;
  native::ConfigNodePtr tree = native::Building::GetBuildingConfigTree();
  int i = 0;
  for (const engine::TmxObject& object : group->objects) {
    // Counts skipped objects too, so a decoration's tag follows its place in the group.
    ++i;
    native::ConfigNodePtr config = tree ? tree->GetChildByName(object.name) : nullptr;
    const std::string icon = config ? config->GetString("Icon") : "";
    const std::string armature = config ? config->GetString("AnimName") : "";
    native::ModelPtr model;
    if (!icon.empty() && engine::FileUtils::GetInstance().IsFileExist(icon))
      model = native::Model::Create(icon, armature, true);
    if (!model || !model->GetArmature()) {
      gamelog("ChooseLevelUI: no map decoration model for %s (%s, %s)", object.name.c_str(),
              icon.c_str(), armature.c_str());
      continue;
    }
    // config cannot be null here: a model needs a non-empty icon, and that comes from config.
    std::string act = config->GetString("ActName");
    // An action name that is empty or a single space falls back to the armature's name.
    if (act.empty() || act == " ") act = armature;
    model->SetPosition(object.x, object.y);
    model->RunAnim(act, -1, -1);
    map->AddChild(model, 1, kMapDecorationTag + i);
  }
}

void CreateReal(std::optional<bool> autoShowPreView, std::optional<bool> showOpenLv,
                std::optional<bool> showStar) {
  auto scene = engine::Director::GetInstance().GetRunningScene();
  if (!scene) return;
  LangBridge_Event("useract", "selectlevel", "1");
  // Leaving the screen in the middle of a switch can leave this set, and taps on the new screen
  // would then be ignored.
  s_changingChapter = false;
  g_IsShowLv = g_IsShowStar = g_AutoShowPreView = false;
  if (autoShowPreView) g_AutoShowPreView = *autoShowPreView;
  if (showOpenLv) g_IsShowLv = *showOpenLv;
  if (showStar) g_IsShowStar = *showStar;
  Record& record = Record::GetInstance();
  if (!record.IsAlreadyLogin()) {
    FirstEnterGame();
    record.SetAlreadyLogin();
  }
  // A chapter chosen earlier is kept; otherwise the screen starts with the last open chapter in
  // the table.
  if (!g_Progress.Chapter) g_Progress.Chapter = ChooseLevelUI_GetFirstChapter();
  if (!g_Progress.Chapter) {
    gamelog("ChooseLevelUI: no chapter to show");
    return;
  }
  ChooseLevelUI_RunEntryChain();

  auto sceneNode = ui::LoadScene(kLevelChooseScene);
  if (!sceneNode) return;
  Util_RegBackAction(sceneNode, ChooseLevelUI_BackToTitle);
  const engine::Size vis = Visible();
  auto layout = ui::Layout::Create();
  layout->SetName("ChooseLevelLayout");
  layout->SetContentSize(vis);
  layout->SetClippingEnabled(true);
  layout->SetAnchorPoint({0.5f, 0.5f});
  layout->SetPosition(vis.width / 2, vis.height / 2);
  // The old layout goes before the new one is added under the same tag, so Layout() finds the new
  // one.
  scene->RemoveChildByTag(ESceneTag::UI);
  scene->AddChild(layout, ESceneTag::UI, ESceneTag::UI);
  layout->AddChild(sceneNode, kChooseSceneNodeTag, kChooseSceneNodeTag);
  // Set before the tabs, the treasure count and the map are built, since those steps read it.
  g_ChooseLvUiWidget = ui::GetSceneComponentWidget(sceneNode);
  if (g_ChooseLvUiWidget) g_ChooseLvUiWidget->SetTouchEnabled(false);
  ChooseLevelUI_WireButtons(sceneNode);

  // CreateMap rebuilds the tabs at its end, but it returns early when the map file cannot be
  // loaded. This call makes sure the tabs exist in that case too.
  ChooseLevelUI_SetChapterChooseMenu(g_ChooseLvUiWidget, scene, false);
  ChooseLevelUI_UpdateTreasure(nullptr);
  ChooseLevelUI_CreateMap(scene, g_Progress.Chapter, false);

  if (auto power =
          g_ChooseLvUiWidget ? ui::SeekNodeByName(g_ChooseLvUiWidget, "Image_power") : nullptr) {
    auto node = Tili::GetInstance().CreateNode();
    node->SetRotation(90);
    power->RemoveChildByTag(kTiliNodeTag);
    power->AddChild(node, 100, kTiliNodeTag);
  }
  g_ChangeTili = true;
  TiliUpdate(true);
  ChooseLevelUI_AddHubDecorations(sceneNode);
  // Actions that fire after the screen has gone then find null and stop.
  sceneNode->SetOnExitCallback([] { g_ChooseLvUiWidget = nullptr; });
  // The flag may already be cleared, because CreateMap opens the preview itself when there is
  // nothing to wait for. It stays set while the hero's walk or the star's flight has yet to
  // finish.
  if (g_AutoShowPreView) sceneNode->SetVisible(false);
}

}  // namespace

namespace ChooseLevelUI {

engine::ScenePtr Create(std::optional<bool> ignored, std::optional<bool> autoShowPreView,
                        std::optional<bool> showOpenLv, std::optional<bool> showStar) {
  (void)ignored;
  auto scene = engine::Scene::Create();
  scene->SetName("ChooseLevelUI");
  // Building waits for the enter callback because CreateReal works on the running scene. The
  // options are captured by value, as the caller's arguments are gone by then.
  scene->SetOnEnterCallback([=] { CreateReal(autoShowPreView, showOpenLv, showStar); });
  return scene;
}

}  // namespace ChooseLevelUI

engine::NodePtr ChooseLevelUI_GetLayout() { return Layout(); }

void ChooseLevelUI_SetChapterChooseMenu(const engine::NodePtr& rootWidget,
                                        const engine::NodePtr& sceneArg, bool pop) {
  // The tabs hang on the scene and not on the layout, so they stay still while the layout spins
  // and shrinks during a switch.
  engine::NodePtr scene = sceneArg ? sceneArg : engine::Director::GetInstance().GetRunningScene();
  if (!scene || !g_Progress.Chapter) return;
  Record& record = Record::GetInstance();
  const ChapterRow& current = *g_Progress.Chapter;
  if (auto center = rootWidget ? rootWidget->GetChildByName("Center") : nullptr) {
    if (auto bg = center->GetChildByName("Image_Background")) {
      bg->RemoveChildByTag(100);
      auto title = engine::Sprite::Create(g_UiKitPath + current.NameIcon);
      title->SetPosition(CenterPos(bg.get()));
      bg->AddChild(title, 100, 100);
      if (auto count = bg->GetChildByName("Star_Count")) {
        Util::ReplaceWithBMFont("ui/font/num1.fnt", count,
                                std::to_string(record.GetStarOfChapter(current.Id)) + "/" +
                                    std::to_string(record.GetTotalStarOfChapter(current.Id)));
      }
    }
  }
  auto row = engine::Node::Create();
  row->SetName("ChapterRow");
  float x = 0;
  int i = 0;
  ButtonExtenPtr currentButton;
  for (const ChapterRow& chapter : g_Chapters) {
    ++i;
    // The prop must hold exactly a const ChapterRow*, because any_cast in the tap handler matches
    // the stored type and would give null for another.
    const ChapterRow* target = &chapter;
    auto button = Util::CreateButton(
        ChooseLevelUI_ChangeChapterAct, g_UiKitPath + "btncl_diyizhang.png",
        g_UiKitPath + "btncl_diyizhang1.png", g_UiKitPath + "btncl_diyizhang.png", false);
    button->SetProp(target);
    button->SetName("Button_Chapter" + std::to_string(i));
    if (auto caption = CompLabel::CreateStrokeFont(chapter.BtnName, 24, {255, 255, 255}, true, 2)) {
      caption->SetPosition(CenterPos(button.get()));
      button->AddChild(caption, 100);
    }
    // Also refreshes the OpenState cached on the row, which the tap handler reads without
    // computing it again.
    const int state = ChooseLevelUI_GetChapterOpenState(chapter);
    if (state != EChapterOpenState::Open) {
      // The lock marks the tab's corner, clear of the chapter's caption.
      auto lock = Util_GetLockedIcon();
      const engine::Size tab = button->GetContentSize();
      lock->SetScale(0.6f);
      lock->SetPosition(tab.width - 14, tab.height - 14);
      button->AddChild(lock, 101);
      // These tabs are greyed and disabled. The other two locked states stay enabled, so a tap on
      // them can open the chapter preview.
      if (state == EChapterOpenState::PrevNotPassed) {
        Util_GraySprite(button.get(), true);
        button->SetEnabled(false);
      }
    }
    button->SetHighlighted(target == g_Progress.Chapter);
    if (target == g_Progress.Chapter) currentButton = button;
    const float w = button->GetContentSize().width;
    button->SetPosition(x + w / 2, 0);
    // x collects the widths with a gap of 5, including one after the last tab.
    x += w + 5;
    // Tags follow the position in the table and not the chapter id; ChapterButton below counts the
    // same way to find a tab.
    row->AddChild(button, 1000, kChapterButtonTag + i);
  }
  // In a view 1280 wide, five tabs of 100 give x = 525, so the row starts at (1280 - 525 + 90) / 2
  // = 422.5.
  row->SetPosition((Visible().width - x + 90) / 2, 50);
  scene->RemoveChildByTag(MainChapChooseTag);
  scene->AddChild(row, MainChapChooseTag, MainChapChooseTag);
  if (pop && currentButton)
    currentButton->RunAction(engine::Sequence::Create(engine::DelayTime::Create(0.1f),
                                                      engine::ScaleTo::Create(0.1f, 1.5f),
                                                      engine::ScaleTo::Create(0.1f, 1.0f)));
  if (g_AutoShowPreView) row->SetVisible(false);
}

// Serves both the tabs and the sign at the end of a map; each carries its target chapter as the
// prop.
void ChooseLevelUI_ChangeChapterAct(ui::Widget* sender, ui::TouchEventType type) {
  if (type != ui::TouchEventType::Ended || !g_ChooseLvUiWidget) return;
  if (s_changingChapter) {
    gamelog("ChooseLevelUI: chapter tap ignored during the chapter switch");
    return;
  }
  // A switch started by a tap must not replay the walk, the star or the automatic preview on the
  // next map.
  g_IsShowLv = g_IsShowStar = g_AutoShowPreView = false;
  auto* button = dynamic_cast<ButtonExten*>(sender);
  const ChapterRow* const* prop =
      button ? std::any_cast<const ChapterRow*>(&button->GetProp()) : nullptr;
  const ChapterRow* target = prop ? *prop : nullptr;
  // The end sign carries a null chapter when no chapter follows, and the tap ends here.
  if (!target) return;
  if (target == g_Progress.Chapter) {
    // Sets the highlight again, so the current chapter's tab still looks selected after being
    // tapped.
    button->SetHighlighted(true);
    return;
  }
  // Compares the cached state. A row with no state yet is not equal to Open and goes to the
  // preview, which computes it.
  if (target->OpenState == EChapterOpenState::Open)
    ChooseLevelUI_ChangeChapter(*target);
  else
    ChooseLevelUI_ShowChapterPreView(*target);
}

bool ChooseLevelUI_IsChangingChapter() { return s_changingChapter; }

namespace {

engine::NodePtr ChapterButton(const ChapterRow* chapter) {
  auto scene = engine::Director::GetInstance().GetRunningScene();
  auto row = scene ? scene->GetChildByTag(MainChapChooseTag) : nullptr;
  if (!row || !chapter) return nullptr;
  int pos = 0;
  for (const ChapterRow& r : g_Chapters) {
    // Counts table positions from 1, matching the tags given when the tabs were built.
    ++pos;
    if (&r == chapter) return row->GetChildByTag(kChapterButtonTag + pos);
  }
  return nullptr;
}

engine::Vec2 ScreenCentre() {
  const engine::Size vis = Visible();
  return {vis.width / 2, vis.height / 2};
}

// The end of the switch: the layout stands still, upright, full size, centred.
void FinishChapterSwitch(const std::weak_ptr<engine::Node>& weakLayout) {
  // Cleared before the layout is looked up, so taps work again even if the layout has gone.
  s_changingChapter = false;
  auto layout = weakLayout.lock();
  if (!layout) return;
  // Ends the endless rotation begun in ChooseLevelUI_ChangeChapter. It can stop at any angle,
  // which is why the rotation is then set to 0.
  layout->StopAllActions();
  layout->SetRotation(0);
  layout->SetScale(1);
  layout->SetPosition(ScreenCentre());
}

// The middle of the switch: the new chapter's map, and the layout growing out of its button.
void GrowIntoChapter(const std::weak_ptr<engine::Node>& weakLayout, int chapterId) {
  auto layout = weakLayout.lock();
  const ChapterRow* chapter = g_Chapters.Get(chapterId);
  if (!layout || !chapter || !g_ChooseLvUiWidget) {
    // The chain ends here without reaching FinishChapterSwitch, so the flag has to be released at
    // this point.
    s_changingChapter = false;
    return;
  }
  // Comes before the tab lookup because it rebuilds the tab row; the button found next belongs to
  // the new row.
  ChooseLevelUI_CreateMap(engine::Director::GetInstance().GetRunningScene(), chapter, true);
  engine::Vec2 target = ScreenCentre();
  if (auto button = ChapterButton(chapter)) target = button->ConvertToWorldSpace({0, 0});
  layout->SetPosition(target);
  layout->SetScale(0.05f);
  // Moving and scaling run side by side and both take 0.6 s: the layout stays small on its way to
  // the centre and reaches full size during the last 0.1 s.
  layout->RunAction(engine::Sequence::Create(
      engine::MoveTo::Create(0.5f, ScreenCentre()), engine::DelayTime::Create(0.1f),
      engine::CallFunc::Create([weakLayout] { FinishChapterSwitch(weakLayout); })));
  layout->RunAction(engine::Sequence::Create(engine::ScaleTo::Create(0.5f, 0.15f),
                                             engine::ScaleTo::Create(0.1f, 1.f)));
}

}  // namespace

void ChooseLevelUI_ChangeChapter(const ChapterRow& row) {
  auto layout = Layout();
  if (!layout || !g_ChooseLvUiWidget) return;
  if (s_changingChapter) {
    gamelog("ChooseLevelUI: a chapter switch is running; chapter %d ignored", row.Id);
    return;
  }
  // Set before the actions start and released in FinishChapterSwitch or when GrowIntoChapter gives
  // up.
  s_changingChapter = true;
  engine::Vec2 source = ScreenCentre();
  // The layout shrinks into the tab of the chapter being left; without such a tab it shrinks into
  // the middle of the screen.
  if (auto button = ChapterButton(g_Progress.Chapter))
    source = button->ConvertToWorldSpace({45, 45});
  // The callback runs 0.8 s later, so it holds the layout weakly and the chapter by id.
  std::weak_ptr<engine::Node> weak = layout;
  const int chapterId = row.Id;
  layout->RunAction(engine::Sequence::Create(
      engine::DelayTime::Create(0.3f), engine::MoveTo::Create(0.3f, source),
      engine::DelayTime::Create(0.2f),
      engine::CallFunc::Create([weak, chapterId] { GrowIntoChapter(weak, chapterId); })));
  // Runs beside the movement and reaches scale 0 after 0.6 s, so the map is swapped at 0.8 s while
  // nothing is visible. With the 0.6 s of growing, a full switch takes 1.4 s.
  layout->RunAction(engine::Sequence::Create(engine::ScaleTo::Create(0.3f, 0.2f),
                                             engine::ScaleTo::Create(0.3f, 0.f)));
  // One turn in 0.2 s, repeated until FinishChapterSwitch stops it.
  layout->RunAction(engine::RepeatForever::Create(engine::RotateBy::Create(0.2f, 360)));
}

void ChooseLevelUI_CreateMap(const engine::NodePtr& scene, const ChapterRow* chapter, bool pop) {
  auto layout = Layout();
  // A null chapter means rebuilding the map of the current one.
  const ChapterRow* rowPtr = chapter ? chapter : g_Progress.Chapter;
  if (!scene || !layout || !rowPtr) return;
  const ChapterRow& row = *rowPtr;
  // Set before the rest is built, because the tab row made at the end takes its title and
  // highlight from it.
  g_Progress.Chapter = rowPtr;
  Record& record = Record::GetInstance();
  char path[64];
  std::snprintf(path, sizeof path, "Level/CMap%d.tmx", row.Id);
  auto map = engine::TMXTiledMap::Create(path);
  if (!map) return;
  map->SetName("ChapterMap");
  for (const auto& layer : map->GetLayers())
    layer->SetBlendFunc(engine::BlendFunc::Premultiplied());
  // The chapter map is drawn in perspective while it is on the stage.
  map->SetOnEnterCallback(
      [] { engine::Director::GetInstance().SetProjection(engine::Projection::Perspective3D); });
  map->SetOnExitCallback(
      [] { engine::Director::GetInstance().SetProjection(engine::Projection::Default2D); });

  const int levelCount = static_cast<int>(row.Levels.size());
  int next = record.GetPassLevelCount(row.Id);
  // 0 means levels are left to play, 1 that the chapter is finished but the following one is not
  // open or does not exist, 2 that the following one is open.
  int endState = 0;
  // The count is the 1-based position of the next level to play. With 7 levels a value of 8 means
  // finished, and next is brought back to 7 so that it indexes a real level.
  if (next > levelCount) {
    endState = 1;
    const ChapterRow* following = g_Chapters.Get(row.Id + 1);
    if (following && ChooseLevelUI_GetChapterOpenState(*following) == EChapterOpenState::Open)
      endState = 2;
    next = levelCount;
  }
  const int shown = g_OpenAllLevels ? levelCount : next;
  // This default gives an offset of 0, the left end of the map.
  float focus = Visible().width / 2;
  std::optional<engine::Vec2> heroAt, walkTarget;
  std::optional<float> scrollTarget;
  ButtonExtenPtr flightButton;  // the played level's button, for the new star

  AddWeather(map, row);
  AddDecorations(map, map->GetObjectGroup("Obj"));

  const engine::TmxObjectGroup* group = map->GetObjectGroup("Lv");
  for (int p = 1; p <= shown; ++p) {
    const engine::TmxObject* object = group ? group->Find(std::to_string(p)) : nullptr;
    if (!object) {
      gamelog("Map Pos Object Not FOund！！！！");
      // The loop stops at the first missing position, so the levels after it get no buttons
      // either.
      break;
    }
    const engine::Vec2 point{object->x, object->y};
    const LevelRow& level = row.Levels[static_cast<size_t>(p - 1)];
    const bool full = record.IsFullLife(row.Id, level.Id);
    const bool clear = record.IsClearBuild(row.Id, level.Id);
    auto button = Util::CreateButton(nullptr, g_UiKitPath + ButtonImage(full, clear));
    // The map's listener handles taps on level buttons; if they took touches themselves, a drag
    // could not start on them.
    button->SetTouchEnabled(false);
    button->SetName("Level" + std::to_string(p));
    button->SetPosition(point);

    if (g_IsShowLv) {
      // The hero starts at the level before the new one and walks from there. When the new level
      // is the first there is no such point, so no hero is placed.
      if (p == next - 1) {
        heroAt = point;
        focus = point.x;
      }
      if (p == next) {
        // The offset is added here because the walk ends at this exact point; heroAt gets the same
        // offset when the hero is placed.
        walkTarget = point + kMapHeroOffset;
        scrollTarget = point.x;
        // Hidden until the first effect has played; its callback shows the button and starts the
        // second effect.
        button->SetVisible(false);
        std::weak_ptr<engine::Node> weakButton = button;
        PlayMapEffect(map, "Newjump", point, [weakButton] {
          auto b = weakButton.lock();
          if (!b) return;
          b->SetVisible(true);
          auto parent = b->GetParent();
          PlayMapEffect(parent ? parent->shared_from_this() : nullptr, "OpenLv", b->GetPosition());
        });
      }
    } else if (g_IsShowStar) {
      // Levels are compared by address, so g_Progress.Level must point into this chapter's own
      // Levels.
      if (&level == g_Progress.Level) focus = point.x;
      if (p == next) heroAt = point;
    } else if (p == next && endState == 0) {
      heroAt = point;
      focus = point.x;
      PlayMapEffect(map, "OpenLv", point);
    }

    // Writes the level's map position back to its row.
    level.Index = p;
    // The level at next is the furthest one reached, and HitLevelButton gives it the larger
    // circle.
    button->SetProp(LevelButtonProp{&level, p == next, true});
    if (auto caption = engine::LabelBMFont::Create(level.Name, "ui/font/numgq.fnt")) {
      caption->SetPosition(button->GetContentSize().width / 2 - 9, 18);
      button->AddChild(caption, 100);
    }
    const GoalChoice goals = ChooseLevelUI_GetGoalChoice(row, level);
    AddStars(button, goals.shown, goals.best);
    // Kept so that the star can be animated once the map is on the stage.
    if (g_IsShowStar && &level == g_Progress.Level) flightButton = button;
    map->AddChild(button, 99, kLevelButtonTag + p);
  }

  if (endState != 0 && group) {
    // The object named "100" in the same group marks where the end sign stands.
    if (const engine::TmxObject* sign = group->Find("100")) {
      auto button =
          Util::CreateButton(ChooseLevelUI_ChangeChapterAct, g_UiKitPath + "btncl_guanqia5.png");
      button->SetName("EndSign");
      button->SetPosition(sign->x, sign->y);
      const ChapterRow* following = g_Chapters.Get(row.Id + 1);
      button->SetProp(following);
      map->AddChild(button, 99, kEndSignTag);
      if (endState == 1) {
        // Replaces a place chosen in the loop: after a finished chapter the hero waits at the
        // sign.
        heroAt = engine::Vec2(sign->x, sign->y);
        if (!g_IsShowStar) focus = sign->x;
      }
    }
  }

  engine::NodePtr hero;
  // With the following chapter open, the hero is left off this map.
  if (endState < 2 && heroAt) {
    hero = Uitl_GetHeroModel("win");
    if (hero) {
      hero->SetPosition(*heroAt + kMapHeroOffset);
      map->AddChild(hero, 100, MainMapHeroTag);
    }
  }

  // The old map is replaced after the new one is complete. GoToFocusPos finds the map by this tag,
  // so the exchange must come before it.
  layout->RemoveChildByTag(kChooseMapTag);
  layout->AddChild(map, kChooseMapTag, kChooseMapTag);
  AttachMapTouches(map);
  ChooseLevelUI_GoToFocusPos(scene, focus, 0);

  // Turns false when an animation below takes over opening the preview.
  bool previewPending = g_AutoShowPreView;
  if (g_IsShowLv && hero && walkTarget) {
    // The hero waits 1 s and walks for 2 s, so the preview opens after 3 s. The scroll started
    // below takes 1 s and ends as the walk begins.
    hero->RunAction(engine::Sequence::Create(engine::DelayTime::Create(1.f),
                                             engine::MoveTo::Create(2.f, *walkTarget),
                                             engine::CallFunc::Create(AutoPreviewStep)));
    ChooseLevelUI_GoToFocusPos(scene, scrollTarget.value_or(focus), 1);
    previewPending = false;
  }
  if (g_IsShowStar && flightButton) {
    const int best = record.GetLevelStar(row.Id, g_Progress.Level->Id);
    const GoalChoice goals = ChooseLevelUI_GetGoalChoice(row, *g_Progress.Level);
    // Earned stars have tags from 101 up to the slots shown, so a best above that finds no star
    // and no flight starts.
    auto star = best > 0 ? flightButton->GetChildByTag(100 + best) : nullptr;
    if (star && best <= goals.shown) {
      const engine::Vec2 slot = StarSlot(flightButton->GetContentSize(), goals.shown, best);
      // The star starts at the button's lower edge at half size, rises to 20 above its slot at
      // double size, then settles. With the closing pause the preview opens after 1.3 s.
      star->SetPosition(flightButton->GetContentSize().width / 2, 0);
      star->SetScale(kStarScale / 2);
      star->RunAction(engine::Sequence::Create(
          engine::MoveTo::Create(0.3f, slot + engine::Vec2(0, 20)),
          engine::MoveTo::Create(0.5f, slot), engine::DelayTime::Create(0.5f),
          engine::CallFunc::Create(AutoPreviewStep)));
      star->RunAction(engine::Sequence::Create(engine::ScaleTo::Create(0.3f, kStarScale * 2),
                                               engine::ScaleTo::Create(0.5f, kStarScale)));
      previewPending = false;
    }
  }

  // Rebuilding reads the save record again, so a chapter that was just opened loses its lock.
  ChooseLevelUI_SetChapterChooseMenu(g_ChooseLvUiWidget, scene, pop);
  // Used up here, so the next map is drawn without replaying them.
  g_IsShowLv = g_IsShowStar = false;
  // Without a walk or a star to wait for, the asked-for preview opens at once, so the screen
  // never stays hidden.
  if (previewPending) AutoPreviewStep();
}

void ChooseLevelUI_GoToFocusPos(const engine::NodePtr& scene, float x, float seconds) {
  (void)scene;
  auto map = Map();
  if (!map) return;
  const engine::Size vis = Visible();
  // In a view of 1280 with a map of 2000, x = 900 gives -260. x = 1900 would give -1260 and is
  // held at -720, the map's right end.
  const float offset = std::clamp(vis.width / 2 - x, MapMinX(map), 0.f);
  // Stops an earlier scroll, which would otherwise go on pulling the map to its old target.
  map->StopActionByTag(kMapScrollActionTag);
  if (seconds <= 0) {
    map->SetPosition(offset, 0);
    return;
  }
  auto move = engine::MoveTo::Create(seconds, {offset, 0});
  move->SetTag(kMapScrollActionTag);
  map->RunAction(move);
}

void ChooseLevelUI_ShowChapterPreView(const ChapterRow& row) {
  gamelog("ChooseLevelUI_ShowChapterPreView: chapter %d", row.Id);
  ChapterPreViewUI::Show(row);
}

// A given widget is used as the start of the path; null means the screen's own root.
void ChooseLevelUI_UpdateTreasure(engine::Node* widget) {
  engine::NodePtr root = g_ChooseLvUiWidget;
  if (!widget && !root) return;
  engine::NodePtr cookies =
      ui::FindNodeByPath(widget ? widget->shared_from_this() : root, "Center/Cooking/Cookies");
  if (!cookies) return;
  // A negative balance is shown as 0.
  const int64_t balance =
      std::max<int64_t>(Record::GetInstance().GetData(ESaveNumType::Diamond), 0);
  // The count ends at the text's place and grows to the left, away from the cookie button.
  if (auto label = Util::ReplaceWithBMFont("ui/font/num1.fnt", cookies, std::to_string(balance)))
    label->SetAnchorPoint({1, 0.5f});
}

void ChooseLevelUI_UpdateHeroModel() {
  auto map = Map();
  auto old = map ? map->GetChildByTag(MainMapHeroTag) : nullptr;
  // There is nothing to replace on a map without a hero, such as one whose following chapter is
  // open.
  if (!old) return;
  // Read before the old model is removed, so the new one stands in the same place.
  const engine::Vec2 at = old->GetPosition();
  auto hero = Uitl_GetHeroModel("win");
  map->RemoveChildByTag(MainMapHeroTag);
  if (!hero) return;
  hero->SetPosition(at);
  map->AddChild(hero, 100, MainMapHeroTag);
}

namespace {

// One crossing of the drifting sprite to the map's right end, then back to the left and again.
void DriftCloud(const std::weak_ptr<engine::Node>& weakSprite, float endX) {
  auto sprite = weakSprite.lock();
  // The weak pointer ends the chain once the map and its sprite are gone.
  if (!sprite) return;
  // The margin of 1 absorbs rounding in the movement; without it a sprite stopping just short of
  // endX would creep on instead of returning to -80.
  if (sprite->GetPositionX() >= endX - 1) sprite->SetPositionX(-80);
  const float dx = endX - sprite->GetPositionX();
  sprite->RunAction(engine::Sequence::Create(
      engine::MoveBy::Create(dx / kCloudSpeed, {dx, 0}),
      engine::CallFunc::Create([weakSprite, endX] { DriftCloud(weakSprite, endX); })));
}

}  // namespace

void ChooseLevelUI_CreateClouds(const engine::NodePtr& map) {
  if (!map) return;
  auto sprite = engine::Sprite::Create(kMapCloudImage);
  if (!sprite) return;
  sprite->SetName("Cloud");
  sprite->SetPosition(380, 470);
  map->RemoveChildByTag(kMapCloudTag + 1);
  map->AddChild(sprite, 1, kMapCloudTag + 1);
  // The slow rise and fall runs on its own beside the sideways drift. Both use relative moves, so
  // neither fixes the other's coordinate.
  sprite->RunAction(engine::RepeatForever::Create(engine::Sequence::Create(
      engine::MoveBy::Create(3, {0, 30}), engine::DelayTime::Create(1.f / 3),
      engine::MoveBy::Create(3, {0, -30}), engine::DelayTime::Create(1.f / 3))));
  DriftCloud(sprite, map->GetContentSize().width + 100);
}

std::string ChooseLevelUI_WeatherFile(int particlesType) {
  static const char* const kSmall = "res/particles/particle_snowsmall.plist";
  static const char* const kBig = "res/particles/particle_snowBig.plist";
  switch (particlesType) {
    case 1:
      return kSmall;
    case 2:
      return kBig;
    case 3: {
      // Drawn at each call, so the same chapter can get different weather next time. 0 gives an
      // empty name, for which AddWeather uses the drifting sprite.
      const int pick = engine::GetRandom().Int(0, 2);
      return pick == 0 ? "" : pick == 1 ? kBig : kSmall;
    }
    default:
      return "";
  }
}

void ChooseLevelUI_OnLoad() {
  // Without Enum nothing else is loaded or cleared; the results of the other loads are not
  // checked.
  if (!Load("Enum")) return;
  Load("Record");
  Load("ChapterConfig");
  Load("ChapterInfoConfig");
  Load("HelpLevelConfig");
  Load("Tili");
  Load("TreeUI");
  Load("RegisterUI");
  Load("DayAward");
  g_ChooseLvUiWidget = nullptr;
  g_UnLockChapter = nullptr;
  s_changingChapter = false;
}

// ---- campaign state and progress rules ----

int ChooseLevelUI_GetChapterOpenState(const ChapterRow& row) {
  Record& record = Record::GetInstance();
  // Stays in force when none of the tests below applies: the previous chapter is passed, but there
  // is no mark and too few stars.
  int state = EChapterOpenState::TooFewStars;
  const int prevId = row.Id - 1;
  // Comes first because the star test further down reads NeedStarsToOpen and needs it to be
  // present.
  if (!row.NeedStarsToOpen || g_OpenAllLevels) {
    state = EChapterOpenState::Open;
  } else if (prevId < 1) {
    state = EChapterOpenState::Open;
  } else if (!record.IsChapterPass(prevId) && prevId != 1) {
    // Tested before the open mark, so a marked chapter still counts as closed while its previous
    // one is not passed. Chapter 2 is exempt: with chapter 1 unfinished it goes on to the mark and
    // star tests.
    state = EChapterOpenState::PrevNotPassed;
  } else if (record.GetOpenStateOfChapter(row.Id) > 0) {
    state = EChapterOpenState::Open;
  } else if (record.GetStarOfChapter(prevId) >= *row.NeedStarsToOpen) {
    // With 20 stars needed and no mark, 22 stars in the previous chapter give this state, while 18
    // leave TooFewStars.
    state = EChapterOpenState::Unlockable;
  }
  // Cached for the tab taps and the chapter preview, so a change in the record shows there after
  // this function has run again.
  row.OpenState = state;
  gamelog("ChooseLevelUI_GetChapterOpenState: chapter %d state %d", row.Id, state);
  return state;
}

int ChooseLevelUI_GetOfferedLevelCount(const ChapterRow& row) {
  const int count = static_cast<int>(row.Levels.size());
  if (g_OpenAllLevels) return count;
  // The record's count includes the next level to play: 3 of 7 levels gives 3, and a finished
  // chapter with 8 gives 7.
  return std::min(Record::GetInstance().GetPassLevelCount(row.Id), count);
}

bool ChooseLevelUI_IsChapterFinished(const ChapterRow& row) {
  // Strictly greater, because a count equal to the number of levels means that the last one is
  // still to be played.
  return Record::GetInstance().GetPassLevelCount(row.Id) > static_cast<int>(row.Levels.size());
}

const ChapterRow* ChooseLevelUI_GetFirstChapter() {
  const ChapterRow* first = g_Chapters.Get(1);
  // Goes through the whole table, so the result is the last open chapter; chapter 1 stands in when
  // none is open. The pass also refreshes the cached state of each row.
  for (const ChapterRow& row : g_Chapters)
    if (ChooseLevelUI_GetChapterOpenState(row) == EChapterOpenState::Open) first = &row;
  return first;
}

GoalChoice ChooseLevelUI_GetGoalChoice(const ChapterRow& chapter, const LevelRow& level) {
  Record& record = Record::GetInstance();
  GoalChoice choice;
  choice.best = record.GetLevelStar(chapter.Id, level.Id);
  // The goals stay closed until the level named by OpenStarsAtLv has a star. Until then just best
  // is filled in and the other fields keep their defaults.
  const bool gateClosed =
      !g_OpenAllLevels && record.GetLevelStar(chapter.Id, chapter.OpenStarsAtLv) == 0;
  if (gateClosed) return choice;
  choice.shown = level.Star;
  // One goal above the best so far, limited to the level's own count: with 3 goals, best 0 gives
  // 1, and best 2 or 3 gives 3. The inner max keeps the clamp bounds in order when Star is 0.
  choice.highest = std::clamp(choice.best + 1, 1, std::max(level.Star, 1));
  return choice;
}

bool ChooseLevelUI_ShowsSuggest(const ChapterRow& row) {
  if (g_ChapterSuggestShow == -1) return true;
  Record& record = Record::GetInstance();
  // Chapter 1 is the starting point and its mark is not looked at.
  int last = 1;
  for (const ChapterRow& chapter : g_Chapters) {
    if (chapter.Id < 2) continue;
    // Stops at the first chapter without a mark, so marks after a gap do not count.
    if (record.GetOpenStateOfChapter(chapter.Id) <= 0) break;
    last = chapter.Id;
  }
  // With the setting at 2 and chapter 3 the last one marked, advice appears up to chapter 5 and
  // not for chapter 6.
  return row.Id - last <= g_ChapterSuggestShow;
}
