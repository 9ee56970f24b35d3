/*
 * Runs at most one tutorial at a time and draws the overlay it speaks through. Tutorial_Run,
 * Tutorial_GlobalRun and Tutorial_Trigger look for an unfinished row whose condition holds and
 * make it current; later runs call that row's RunFun over and over. Touches on the overlay do not
 * call it: they set g_Step, or end the tutorial on a skip. Tutorial_Finished records the row and
 * Tutorial_Drop does not, while both remove the overlay and the ticker. Everything shares g_State,
 * which other code reaches through the reference globals.
 */
#include "Tutorial.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "CompLabel.h"
#include "Enum.h"
#include "GameScene.h"
#include "LangBridge.h"
#include "Main.h"
#include "Record.h"
#include "TutorialBattle.h"
#include "TutorialConfig.h"
#include "TutorialFun.h"
#include "Util.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "native/Callbacks.h"
#include "native/Effect.h"
#include "native/GameScene.h"
#include "native/GsMgr.h"
#include "native/HighLightRectMask.h"
#include "native/TileMap.h"

namespace {

// Touch distances of the overlay, in screen pixels.
constexpr float kSkipRadius = 80;
constexpr float kContinueRadius = 200;
// Measured from the finger's position, and used only while no portrait is up.
constexpr float kFingerRadius = 70;
constexpr float kSlideUpMin = 10;
// The bubble grows and shrinks in this time.
constexpr float kBubbleTime = 0.3f;
// Size of the stand-in for a missing portrait or bubble image.
constexpr engine::Size kPortraitFallback{240, 200};
constexpr engine::Size kBubbleFallback{400, 190};
// Pixels the portrait and its bubble keep from the screen's edges.
constexpr float kPortraitMargin = 4;

struct TutorialState {
  // Null means that no tutorial runs. It points into the catalogue's vector, so it must be cleared
  // before the catalogue is rebuilt.
  const TutorialRow* g_CurTutorial = nullptr;
  // Keeps the last name after a tutorial ends, so test the pointer above, not this, to learn
  // whether one runs.
  std::string g_CurTutorialName;
  int g_Step = 0;
  bool isGlobal = false;
  std::vector<std::string> g_GlobalTutorial{"PlayPreRound"};
  std::optional<engine::ScheduleId> triggerTicker;
  // The overlay's current touch listener, 0 before the first one.
  engine::ListenerId listener = 0;
  // Set when a press lands on the skip label and used up at the release, which is when the
  // tutorial really ends.
  bool g_SkillTouch = false;
  // Level-data names already logged as missing from the catalogue (logged once each).
  std::set<std::string> loggedMissing;
  // The running level's list of tutorials, read from its data once: each name with where its
  // row was in the catalogue (checked by name on use).
  native::ConfigNodePtr levelListData;
  // The index equals the catalogue's size when the name was not found.
  std::vector<std::pair<std::string, size_t>> levelList;
};
TutorialState g_State;

engine::NodePtr RunningScene() { return engine::Director::GetInstance().GetRunningScene(); }

// May be called with no ticker running; the id is forgotten even when there is no scheduler to
// tell.
void StopTriggerTicker() {
  if (g_State.triggerTicker && g_Scheduler) g_Scheduler->Unschedule(*g_State.triggerTicker);
  g_State.triggerTicker.reset();
}

void RemoveLayer() {
  if (auto layer = Tutorial_GetTutorialNode()) layer->RemoveFromParent();
}

// Leaves g_Step alone: a new tutorial begins at step 0 because finishing, dropping and resetting
// each put it back.
void MakeCurrent(const std::string& name, const TutorialRow* row, bool global) {
  g_State.g_CurTutorialName = name;
  g_State.g_CurTutorial = row;
  g_State.isGlobal = global;
  gamelog("Tutorial: %s starts (%s)", name.c_str(), global ? "global" : "level");
}

void RunCurrent() {
  if (g_State.g_CurTutorial && g_State.g_CurTutorial->RunFun) g_State.g_CurTutorial->RunFun();
}

// A row without a condition counts as not ready, so none of the ways in can start it.
bool AskCondition(const TutorialRow& row) { return row.ConditionFun && row.ConditionFun(); }

float Distance(engine::Vec2 a, engine::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Serves the log lines only: the name Center, the tag 3 and the widget 7 named Btn give
// "Center/3/{7,Btn}".
std::string PathText(const TutorialUiPath& path) {
  std::string out;
  for (const TutorialPathItem& item : path) {
    if (!out.empty()) out += "/";
    if (auto s = std::get_if<std::string>(&item))
      out += *s;
    else if (auto i = std::get_if<int>(&item))
      out += std::to_string(*i);
    else {
      const auto& w = std::get<TutorialSceneWidget>(item);
      out += "{" + std::to_string(w.id) + "," + w.name + "}";
    }
  }
  return out;
}

// A rich-text label of the bubble: size 18, no stroke, blue, wrap 260.
CompLabelPtr BubbleLabel(const std::string& text, const char* name) {
  RichSegment seg = RichTextSegment(text, 18, engine::Color3B{0, 100, 160});
  seg.strokeEnabled = false;
  CompLabelPtr label = CompLabel::CreateWithTable(RichTextOfSegment(seg, 260.f));
  if (label) label->SetName(name);
  return label;
}

// An image of the UI kit, or a plain node of `fallback` size when the image is missing, so that
// what hangs on it keeps its place.
engine::NodePtr KitImage(const std::string& file, engine::Size fallback, bool mirrored) {
  if (auto sprite = engine::Sprite::Create(g_UiKitPath + file)) {
    sprite->SetFlippedX(mirrored);
    return sprite;
  }
  gamelog("Tutorial: %s%s is missing; a blank stands in", g_UiKitPath.c_str(), file.c_str());
  auto node = engine::Node::Create();
  node->SetContentSize(fallback);
  // Anchored in the middle, so the position given to the blank is that of its centre.
  node->SetAnchorPoint({0.5f, 0.5f});
  return node;
}

// Moves the portrait the least that keeps it and its bubble, at its full size, inside the screen.
void KeepPortraitOnScreen(engine::Node& hero, const engine::Node& bubble) {
  engine::Node* parent = hero.GetParent();
  if (!parent) return;
  const engine::Size b = bubble.GetContentSize();
  const engine::Vec2 at = bubble.GetPosition();
  const engine::Vec2 anchor = bubble.GetAnchorPoint();
  const engine::Size h = hero.GetContentSize();
  // Two opposite corners each of the portrait and the bubble, all in the portrait's own space
  // because the bubble is its child. The bubble is still at scale 0 when this runs, so its content
  // size is used: 400 x 190 at (250, 380) with anchor (0.5, 0) spans (50, 380) to (450, 570).
  const engine::Vec2 corners[] = {
      hero.ConvertToWorldSpace({0, 0}), hero.ConvertToWorldSpace({h.width, h.height}),
      hero.ConvertToWorldSpace({at.x - anchor.x * b.width, at.y - anchor.y * b.height}),
      hero.ConvertToWorldSpace(
          {at.x + (1 - anchor.x) * b.width, at.y + (1 - anchor.y) * b.height})};
  float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (const engine::Vec2& c : corners) {
    x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
  }
  const engine::Vec2 by = Util_ShiftOntoScreen({x0, y0, x1 - x0, y1 - y0}, kPortraitMargin);
  if (by.x == 0 && by.y == 0) return;
  // The shift is in world units, so the position goes to world space, is moved there and comes
  // back to the parent's space.
  hero.SetPosition(
      parent->ConvertToNodeSpace(parent->ConvertToWorldSpace(hero.GetPosition()) + by));
}

// Puts the tip and the continue label into the bubble, and the skip label when it has none yet.
void FillBubble(const engine::NodePtr& bubble, const TutorialTip& tip) {
  const engine::Size size = bubble->GetContentSize();
  RichText table;
  // No tip gives an empty text, while the labels below are still added.
  table.Context = tip ? *tip : std::vector<RichSegment>{};
  table.Wrap = 260;
  table.Scale = 0.6f;
  if (auto text = CompLabel::CreateWithTable(table)) {
    text->SetPosition(size.width / 2, size.height / 2 + 15);
    bubble->AddChild(text, 1, TutoTag::BubbleTip);
  }
  if (auto cont = BubbleLabel("-点击继续-", kTutorialContinueName)) {
    cont->SetPosition(300, 70);
    // Hangs on the continue label, so it goes away with it when the tip changes.
    if (auto finger = native::Effect::Create("tutorial_touch", 0, 0, 0, false)) {
      finger->SetPosition(60, -20);
      cont->AddChild(finger);
    }
    bubble->AddChild(cont, 2, TutoTag::BubbleContinue);
  }
  // The skip label outlives a change of tip, since only the tip and the continue label are taken
  // out; the tag test prevents a second one. TooMuchMoney gets none and so cannot be skipped from
  // its bubble.
  if (g_State.g_CurTutorialName != "TooMuchMoney" && !bubble->GetChildByTag(TutoTag::BubbleSkip)) {
    if (auto skip = BubbleLabel("-跳过-", kTutorialSkipName)) {
      skip->SetPosition(150, 70);
      bubble->AddChild(skip, 2, TutoTag::BubbleSkip);
    }
  }
}

void OnTouchEnded(const std::weak_ptr<engine::Node>& weakLayer, int next, bool slideUp,
                  const std::shared_ptr<std::optional<engine::Vec2>>& slideStart,
                  const engine::Touch& touch) {
  if (g_State.g_SkillTouch) {
    g_State.g_SkillTouch = false;
    // Finishing takes down the overlay this touch belongs to, which is why the layer is locked
    // again at the end instead of being assumed alive.
    if (g_State.g_CurTutorial) Tutorial_Finished(g_State.g_CurTutorial, g_State.isGlobal);
  } else if (slideUp && *slideStart && touch.location.y - (*slideStart)->y > kSlideUpMin) {
    // The step moves on only for a press that began on the finger and rose more than 10: from y
    // 200, a release at 211 counts and one at 210 does not.
    g_State.g_Step = next;
  }
  // Forgotten after each release, so an old press cannot complete a later slide.
  slideStart->reset();
  GameScene_ClearTouchStat();
  if (auto layer = weakLayer.lock()) layer->RemoveChildByTag(TutoTag::Effect);
}

bool OnTouchBegan(const std::weak_ptr<engine::Node>& weakLayer,
                  const std::optional<TutorialFinger>& finger, int next, bool slideUp,
                  bool anyTouch, const std::shared_ptr<std::optional<engine::Vec2>>& slideStart,
                  const engine::Touch& touch) {
  auto layer = weakLayer.lock();
  // Every path returns true; with a swallowing listener this keeps touches from reaching what lies
  // under the overlay.
  if (!layer) return true;
  const engine::Vec2 p = touch.location;
  // While a portrait is up only its two labels react, and the finger and anyTouch are ignored.
  // Before the bubble has been filled the labels do not exist, so a touch is taken without effect.
  if (auto hero = layer->GetChildByTag(TutoTag::Hero)) {
    auto bubble = hero->GetChildByTag(TutoTag::Bubble);
    auto skip = bubble ? bubble->GetChildByTag(TutoTag::BubbleSkip) : nullptr;
    auto cont = bubble ? bubble->GetChildByTag(TutoTag::BubbleContinue) : nullptr;
    // Skip has to be tested first: the labels are placed 150 apart, less than the continue radius
    // of 200, so in an unscaled bubble a tap on skip lies in both circles.
    if (skip && Distance(p, Tutorial_LabelOrigin(skip)) < kSkipRadius)
      g_State.g_SkillTouch = true;
    else if (cont && Distance(p, Tutorial_LabelOrigin(cont)) < kContinueRadius)
      g_State.g_Step = next;
    return true;
  }
  // Without a finger there is nothing to aim at, so any touch moves on. anyTouch also wins over
  // slideUp.
  if (anyTouch || !finger) {
    g_State.g_Step = next;
  } else if (Distance(p, finger->pos) < kFingerRadius) {
    // A slide only notes its start here; the release decides whether it went far enough.
    if (slideUp)
      *slideStart = p;
    else
      g_State.g_Step = next;
  }
  return true;
}

}  // namespace

// These references are bound to members of g_State. Tutorial_Reset assigns new values in place, so
// code holding them keeps seeing the current state.
const TutorialRow*& g_CurTutorial = g_State.g_CurTutorial;
std::string& g_CurTutorialName = g_State.g_CurTutorialName;
int& g_Step = g_State.g_Step;
bool& g_TutorialIsGlobal = g_State.isGlobal;
std::vector<std::string>& g_GlobalTutorial = g_State.g_GlobalTutorial;

TutorialTip TutorialTipText(const std::string& text) {
  return std::vector<RichSegment>{RichTextSegment(text, 24, kRichTextColour)};
}

void Tutorial_Reset() {
  // Must come before the state is cleared, which would lose the id needed to unschedule the
  // ticker.
  StopTriggerTicker();
  // Also drops the row pointer and the cached level list before the catalogue is built again
  // below.
  g_State = {};
  TutorialFun_Reset();
  TutorialBattle_Reset();
  TutorialConfig_Build();
}

void Tutorial_OnLoad() {
  TutorialConfig_Build();
  // The native side starts and advances level tutorials through this callback.
  native::GetCallbacks().Tutorial_Run = Tutorial_Run;
}

// ---- ways in ----

void Tutorial_Run() {
  if (!g_GameStarted) return;
  // Checked ahead of the pause and result tests, so a running tutorial goes on while the battle is
  // paused; those tests only hold back the start of a new one.
  if (g_State.g_CurTutorial) {
    RunCurrent();
    return;
  }
  auto scene = native::GsMgr::GetGameScene();
  if (!scene || scene->IsPause() || scene->GetResult() != 0) return;
  native::ConfigNodePtr data = scene->GetLevelData();
  if (!data) return;
  // The list is read again only when the level data is a different object; otherwise the names and
  // indices found before are reused.
  if (data != g_State.levelListData) {
    g_State.levelListData = data;
    g_State.levelList.clear();
    const int count = data->GetArrayCount("Tutorial");
    const std::vector<TutorialRow>& rows = Tutorials();
    for (int i = 0; i < count; ++i) {
      std::string name = data->GetStringFromArray("Tutorial", i);
      const TutorialRow* row = Tutorials_Get(name);
      // The size serves as "not found": it fails the range test below, which leads to a fresh
      // search by name.
      g_State.levelList.emplace_back(std::move(name),
                                     row ? static_cast<size_t>(row - rows.data()) : rows.size());
    }
  }
  Record& record = Record::GetInstance();
  const std::vector<TutorialRow>& rows = Tutorials();
  // By index: a condition may end the level and with it the list.
  for (size_t i = 0; i < g_State.levelList.size(); ++i) {
    const auto& [name, at] = g_State.levelList[i];
    // The stored index is trusted only while the row there still has this name; otherwise the
    // catalogue is searched.
    const TutorialRow* row =
        at < rows.size() && rows[at].name == name ? &rows[at] : Tutorials_Get(name);
    if (!row) {
      // insert reports true only for a new name, which limits the log to one line per name until a
      // reset.
      if (g_State.loggedMissing.insert(name).second)
        gamelog("Tutorial_Run: no tutorial %s", name.c_str());
      continue;
    }
    // false asks about the level's own record, while the global tutorials ask with true.
    if (record.TutorialHasFinished(name, false)) continue;
    // name refers into the list, which the condition may clear, so a copy is needed for the call
    // after it.
    const std::string asked = name;
    if (AskCondition(*row)) {
      // Only makes the row current; its RunFun is first called on the next run. Later names in the
      // list wait until this one has ended.
      MakeCurrent(asked, row, false);
      return;
    }
  }
}

void Tutorial_GlobalRun() {
  if (g_State.g_CurTutorial) {
    RunCurrent();
    return;
  }
  Record& record = Record::GetInstance();
  // A copy: a condition may not change the list, but nothing here depends on that.
  const std::vector<std::string> names = g_State.g_GlobalTutorial;
  // The order of the list is the priority: the first unfinished row whose condition holds wins.
  // Names without a row are passed over.
  for (const std::string& name : names) {
    if (record.TutorialHasFinished(name, true)) continue;
    const TutorialRow* row = Tutorials_Get(name);
    if (row && AskCondition(*row)) {
      MakeCurrent(name, row, true);
      return;
    }
  }
}

bool Tutorial_Trigger(const std::string& name) {
  const TutorialRow* row = Tutorials_Get(name);
  if (!row) return false;
  gamelog("Tutorial_Trigger(%s)", name.c_str());
  // Refuses while another tutorial runs; the request is not queued, so the caller has to trigger
  // again. The condition is asked last, after the finished check.
  if (g_State.g_CurTutorial) return false;
  if (Record::GetInstance().TutorialHasFinished(name, true)) return false;
  if (!AskCondition(*row)) return false;
  MakeCurrent(name, row, true);
  StopTriggerTicker();
  // Runs the row every half second, so a triggered tutorial advances without calls to
  // Tutorial_Run. Finishing, dropping or resetting stops it.
  if (g_Scheduler)
    g_State.triggerTicker = g_Scheduler->Schedule([](float) { Tutorial_TriggerRuning(); }, 0.5f);
  LangBridge_Event("useract", "guide", "1");
  return true;
}

void Tutorial_TriggerRuning() { RunCurrent(); }

void Tutorial_Finished(const TutorialRow* row, bool toGlobal) {
  // A null row means whichever tutorial is current. Any other row must match it, so a late call
  // from an ended tutorial cannot close the one that followed.
  if (!g_State.g_CurTutorial || (row && row != g_State.g_CurTutorial)) {
    gamelog("Tutorial_Finished: %s is not the current tutorial; nothing is recorded",
            row ? row->name.c_str() : "(none)");
    return;
  }
  const std::string name = g_State.g_CurTutorialName;
  // Recorded under the caller's toGlobal, not the stored isGlobal, so the flag must match the one
  // the ways in will ask with.
  Record::GetInstance().TutorialOnFinish(name, toGlobal);
  g_State.g_Step = 0;
  g_State.g_CurTutorial = nullptr;
  RemoveLayer();
  gamelog("Tutorial: %s finished (%s)", name.c_str(), toGlobal ? "global" : "level");
  StopTriggerTicker();
  // Lifts the pause whoever set it, so a caller that wants the battle held must pause again
  // afterwards.
  GameScene_SetPause(false);
  LangBridge_Event("useract", "guide", "2");
}

void Tutorial_Drop() {
  if (g_State.g_CurTutorial)
    gamelog("Tutorial: %s is dropped unfinished", g_State.g_CurTutorialName.c_str());
  // Nothing is recorded and the pause is left as it is, so the same tutorial can start again when
  // its condition holds.
  g_State.g_CurTutorial = nullptr;
  g_State.g_Step = 0;
  g_State.g_SkillTouch = false;
  StopTriggerTicker();
  RemoveLayer();
}

// ---- overlay ----

engine::NodePtr Tutorial_GetTutorialNode() {
  // Looked up each time instead of stored: after a scene change the new scene simply has no
  // overlay yet.
  auto scene = RunningScene();
  return scene ? scene->GetChildByTag(ESceneTag::Tutorial) : nullptr;
}

engine::Vec2 Tutorial_LabelOrigin(const engine::NodePtr& label) {
  // A rich-text block is laid out rightwards and downwards from its own (0, 0).
  return label ? label->ConvertToWorldSpace({0, 0}) : engine::Vec2{};
}

engine::NodePtr Tutorial_AddMaskLayer(const std::optional<TutorialFinger>& finger, float window) {
  auto layer = Tutorial_GetTutorialNode();
  if (!layer) {
    auto scene = RunningScene();
    if (!scene) {
      gamelog("Tutorial_AddMaskLayer: no running scene");
      return nullptr;
    }
    layer = engine::Node::Create();
    layer->SetName(kTutorialLayerName);
    layer->SetContentSize(engine::Director::GetInstance().GetVisibleSize());
    scene->AddChild(layer, ESceneTag::Tutorial, ESceneTag::Tutorial);
  }
  // An existing overlay is reused. Its mask and finger are replaced on each call, while the
  // portrait stays for the caller to keep or remove.
  layer->RemoveChildByTag(TutoTag::Mask);
  layer->RemoveChildByTag(TutoTag::Finger);
  if (finger) {
    engine::NodePtr node = native::Effect::Create(finger->eft, 0, 0, 0, false);
    // A missing effect leaves an empty node at the same place and tag, so the step still works
    // without its picture.
    if (!node) node = engine::Node::Create();
    node->SetName(kTutorialFingerName);
    node->SetPosition(finger->pos);
    layer->AddChild(node, TutoTag::Finger, TutoTag::Finger);
    // A window of 0 or less adds no highlight mask; without a finger there is none either.
    if (window > 0)
      layer->AddChild(native::HighLightRectMask::Create(window, window, finger->pos), TutoTag::Mask,
                      TutoTag::Mask);
  }
  return layer;
}

void Tutorial_AddMaskLayerWithFingerTouchFun(const std::optional<TutorialFinger>& finger,
                                             float window, int next, bool slideUp,
                                             const TutorialTip& tip, bool anyTouch,
                                             const std::string& heroSide) {
  auto layer = Tutorial_AddMaskLayer(finger, window);
  if (!layer) return;
  auto& dispatcher = engine::Director::GetInstance().GetEventDispatcher();
  // The old listener carries the previous step's next and finger, so it has to go before the new
  // one is added.
  if (g_State.listener) dispatcher.RemoveListener(g_State.listener);
  auto listener = std::make_shared<engine::TouchListener>();
  listener->swallow = true;
  // Weak, so that the callbacks do not keep a removed overlay alive.
  std::weak_ptr<engine::Node> weak = layer;
  // Shared because the callbacks are separate copies: the start noted by the press must be seen by
  // the release and the cancel.
  auto slideStart = std::make_shared<std::optional<engine::Vec2>>();
  listener->onBegan = [weak, finger, next, slideUp, anyTouch, slideStart](const engine::Touch& t) {
    return OnTouchBegan(weak, finger, next, slideUp, anyTouch, slideStart, t);
  };
  listener->onEnded = [weak, next, slideUp, slideStart](const engine::Touch& t) {
    OnTouchEnded(weak, next, slideUp, slideStart, t);
  };
  // A cancelled touch drops a pending skip or slide without moving the step.
  listener->onCancelled = [weak, slideStart](const engine::Touch&) {
    g_State.g_SkillTouch = false;
    slideStart->reset();
    if (auto l = weak.lock()) l->RemoveChildByTag(TutoTag::Effect);
  };
  g_State.listener = dispatcher.AddTouchListener(listener, layer);
  // Removing the portrait matters beyond its look: only without it does OnTouchBegan test the
  // finger.
  if (tip)
    Tutorial_AddHeroBg(tip, heroSide);
  else
    layer->RemoveChildByTag(TutoTag::Hero);
}

void Tutorial_AddHeroBg(const TutorialTip& tip, const std::string& heroSide) {
  auto layer = Tutorial_GetTutorialNode();
  if (!layer) return;
  // Replaces a highlight window from Tutorial_AddMaskLayer with the full mask.
  layer->RemoveChildByTag(TutoTag::Mask);
  layer->AddChild(Util_GetMaskLayer(), TutoTag::Mask, TutoTag::Mask);
  // A portrait already up stays where it is and heroSide is ignored. Its bubble shrinks for 0.3 s,
  // loses the old text at scale 0, grows for 0.3 s and is then filled.
  if (auto hero = layer->GetChildByTag(TutoTag::Hero)) {
    auto bubble = hero->GetChildByTag(TutoTag::Bubble);
    if (!bubble) return;
    std::weak_ptr<engine::Node> weak = bubble;
    // Ends an earlier change still in progress, so two sequences do not scale and fill the same
    // bubble.
    bubble->StopAllActions();
    bubble->RunAction(engine::Sequence::Create(
        engine::ScaleTo::Create(kBubbleTime, 0), engine::CallFunc::Create([weak] {
          if (auto b = weak.lock()) {
            b->RemoveChildByTag(TutoTag::BubbleTip);
            b->RemoveChildByTag(TutoTag::BubbleContinue);
          }
        }),
        engine::ScaleTo::Create(kBubbleTime, 1), engine::CallFunc::Create([weak, tip] {
          if (auto b = weak.lock()) FillBubble(b, tip);
        })));
    return;
  }
  // Any side other than "R" means left.
  const bool right = heroSide == "R";
  const engine::Size vis = engine::Director::GetInstance().GetVisibleSize();
  engine::NodePtr hero = KitImage("guide_textGrumbo.png", kPortraitFallback, right);
  hero->SetPosition(right ? engine::Vec2{vis.width - 200, 200} : engine::Vec2{180, 200});
  engine::NodePtr bubble = KitImage("guide_textbg.png", kBubbleFallback, right);
  bubble->SetAnchorPoint({0.5f, 0});
  bubble->SetPosition(right ? engine::Vec2{120, 380} : engine::Vec2{250, 380});
  // Starts at nothing and grows; the text is added only once it has reached full size.
  bubble->SetScale(0);
  hero->AddChild(bubble, 1, TutoTag::Bubble);
  layer->AddChild(hero, TutoTag::Hero, TutoTag::Hero);
  // Needs the portrait to have its parent and bubble already, so it comes after both are added.
  KeepPortraitOnScreen(*hero, *bubble);
  std::weak_ptr<engine::Node> weak = bubble;
  bubble->RunAction(engine::Sequence::Create(engine::ScaleTo::Create(kBubbleTime, 1),
                                             engine::CallFunc::Create([weak, tip] {
                                               if (auto b = weak.lock()) FillBubble(b, tip);
                                             })));
}

// ---- fingers ----

TutorialFinger Tutorial_GetMapFinger(const std::string& eft, std::optional<engine::Vec2> mapPoint) {
  engine::Vec2 point =
      mapPoint ? *mapPoint
               : (g_State.g_CurTutorial ? g_State.g_CurTutorial->m_PosInMap : engine::Vec2{});
  auto scene = native::GsMgr::GetGameScene();
  auto map = scene ? scene->GetTmxLayer() : nullptr;
  // A given point wins over the current tutorial's m_PosInMap. Without a map the finger falls back
  // to the world origin.
  return {map ? map->ConvertToWorldSpace(point) : engine::Vec2{}, eft};
}

std::optional<TutorialFinger> Tutorial_GetUiFinger(const std::string& eft,
                                                   const TutorialUiPath& path) {
  if (path.empty()) return std::nullopt;
  engine::NodePtr node = RunningScene();
  // Each item steps one level down from the running scene: a string by child name, a number by
  // tag, a scene widget by id and name.
  for (const TutorialPathItem& item : path) {
    if (!node) break;
    if (auto s = std::get_if<std::string>(&item))
      node = node->GetChildByName(*s);
    else if (auto i = std::get_if<int>(&item))
      node = node->GetChildByTag(*i);
    else {
      const auto& w = std::get<TutorialSceneWidget>(item);
      node = Util::GetSceneWidget(node, w.id, w.name);
    }
    if (!node) {
      gamelog("Tutorial_GetUiFinger: %s of %s not found", PathText({item}).c_str(),
              PathText(path).c_str());
      // No finger, rather than one at a wrong place. Passed on to the touch overlay, this lets any
      // touch move on, so a missing button does not block the step.
      return std::nullopt;
    }
  }
  if (!node) return std::nullopt;
  const engine::Size size = node->GetContentSize();
  // Points 12 above the node's centre, measured in its own space: a 100 x 40 button gives (50, 32)
  // before the change to world space.
  return TutorialFinger{node->ConvertToWorldSpace({size.width / 2, size.height / 2 + 12}), eft};
}
