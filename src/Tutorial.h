// The tutorial runner and its overlay.
//
// Exactly one tutorial is current at a time, or none. A tutorial is a row of the catalogue
// (TutorialConfig.h): a condition that says whether it may start now (and, when it says yes, sets
// up the row's step machine, as a rule g_Step = 1) and a step machine that every ticker calls while
// the row is current. Tutorials start from the battle tick (the level's "Tutorial" names), from the
// app-wide 0.5 s ticker (g_GlobalTutorial) and by name (Tutorial_Trigger). Finished names go to the
// save record's level list (emptied at every battle intro) or its global list (kept for good).
//
// Step register: g_Step 0 means "wait for the overlay's touch"; N > 0 means "perform step N at the
// next tick". The overlay's touch rules only write the next step number (or arm the skip).
//
// The overlay is the running scene's child with tag and z ESceneTag::Tutorial (10), named
// "TutorialLayer". It swallows every touch. Children: 1 the mask (a highlight window, or a plain
// dim while the hero speaks), 2 the speaking hero (its child 1 the bubble with the tip 1, the
// continue label 2 "Tutorial_Continue" and the skip label 3 "Tutorial_Skip"), 3 the finger
// "Tutorial_Finger".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "CompLabel.h"
#include "engine/Geometry.h"
#include "engine/Node.h"

// What the hero says: a rich-text segment list; nothing for no bubble.
using TutorialTip = std::optional<std::vector<RichSegment>>;
// A tip of plain text: one segment of size 24.
TutorialTip TutorialTipText(const std::string& text);

// One element of a widget path, walked from the running scene: a text finds the direct child of
// that name, a number the child with that tag, a scene-file widget the child with tag `id`, its
// GUI component's root and then its child named `name`.
struct TutorialSceneWidget {
  int id = 0;
  std::string name;
};
using TutorialPathItem = std::variant<std::string, int, TutorialSceneWidget>;
using TutorialUiPath = std::vector<TutorialPathItem>;

// One step of a step-list row.
struct TutorialStep {
  TutorialTip Tip;               // the hero's bubble; nothing: no bubble
  std::string HeroPos;           // "R" right; "L" or "" left
  TutorialUiPath PosUi;          // where the finger points; empty: no finger
  std::string Finger;            // "" means "tutorial_touch"
  bool AnyTouch = false;         // any touch answers the step
  std::function<void()> PosFun;  // the step's action, run once the step was answered
};

// A row of the tutorial catalogue. A row carries only the fields it needs.
struct TutorialRow {
  std::string name;                      // "" for the row that no name reaches
  std::function<bool()> ConditionFun{};  // true: may start now (and has set up its first step)
  std::function<void()> RunFun{};        // the step machine, called on every tick while current
  engine::Vec2 m_PosInMap{};             // map point a map finger points at by default
  std::optional<engine::Vec2> m_DestPosInMap{};
  std::string m_TowerType{};
  std::vector<std::string> m_ItemType{};
  bool m_CanRepeat = false;    // step-list rows: true records into the level list
  bool m_IsDragTower = false;  // no row sets it
  TutorialTip tip{}, tip1{}, tip2{};
  std::vector<TutorialStep> Steps{};
  int Money = 0;
  float Wrap = 0;
  std::vector<RichSegment> TxtBuild{}, TxtUpgrade{};
};

// A finger of the overlay: where it points (screen point) and its effect's name.
struct TutorialFinger {
  engine::Vec2 pos;
  std::string eft;
};

// The tutorial that runs now, or nothing. While it is set popups open without their entrance
// animation, the battle's pause switch refuses to resume and the back key does nothing.
extern const TutorialRow*& g_CurTutorial;
// The key of the current tutorial; set at every start, not cleared at the finish.
extern std::string& g_CurTutorialName;
// The step register of the current step machine.
extern int& g_Step;
// Where the current tutorial came from: true from the app-wide ticker or by name, false from the
// battle tick. Decides where a skip is recorded.
extern bool& g_TutorialIsGlobal;
// Names the app-wide ticker watches, in order ("PlayPreRound").
extern std::vector<std::string>& g_GlobalTutorial;

// Overlay node tags and names.
namespace TutoTag {
inline constexpr int Mask = 1;
inline constexpr int Hero = 2;
inline constexpr int Finger = 3;
inline constexpr int TxtTip = 4;
inline constexpr int Effect = 5;
// Inside the hero: the bubble; inside the bubble: the tip, continue and skip labels.
inline constexpr int Bubble = 1;
inline constexpr int BubbleTip = 1;
inline constexpr int BubbleContinue = 2;
inline constexpr int BubbleSkip = 3;
}  // namespace TutoTag
inline constexpr const char* kTutorialLayerName = "TutorialLayer";
inline constexpr const char* kTutorialContinueName = "Tutorial_Continue";
inline constexpr const char* kTutorialSkipName = "Tutorial_Skip";
inline constexpr const char* kTutorialFingerName = "Tutorial_Finger";

// Overlay windows (px): the usual one, and the one around a build menu or a hero.
inline constexpr float kTutorialWindow = 120;
inline constexpr float kTutorialWideWindow = 200;

// The app-wide ticker (every 0.5 s from start-up): runs the current tutorial's step, or makes the
// first due watched tutorial current.
void Tutorial_GlobalRun();
// The battle tick (every frame of a battle, also while paused): runs the current tutorial, or
// starts the first due one of the level's "Tutorial" list while the battle runs undecided.
void Tutorial_Run();
// Starts the named tutorial now when it may start; true when it did.
bool Tutorial_Trigger(const std::string& name);
// The trigger ticker's step: the current tutorial's RunFun, when there is one.
void Tutorial_TriggerRuning();
// Ends the current tutorial: records its name (global or level list), clears it, removes the
// overlay, stops the trigger ticker, resumes the battle and reports the finish.
void Tutorial_Finished(const TutorialRow* row, bool toGlobal);
// Forgets the current tutorial without recording it (battle set-up, the preview's Start, the
// result): the overlay goes, the trigger ticker stops.
void Tutorial_Drop();

// The overlay on the running scene, or nothing.
engine::NodePtr Tutorial_GetTutorialNode();
// The overlay (made when absent) with the finger and a window x window highlight around it.
engine::NodePtr Tutorial_AddMaskLayer(const std::optional<TutorialFinger>& finger, float window);
// The overlay of one step: finger and window, the touch rules that set g_Step to `next`, the
// speaking hero when `tip` is given (heroSide "R" right, else left).
void Tutorial_AddMaskLayerWithFingerTouchFun(const std::optional<TutorialFinger>& finger,
                                             float window, int next, bool slideUp = false,
                                             const TutorialTip& tip = std::nullopt,
                                             bool anyTouch = false,
                                             const std::string& heroSide = "");
// A finger on a map point (default: the current row's m_PosInMap); (0, 0) without a battle map.
TutorialFinger Tutorial_GetMapFinger(const std::string& eft,
                                     std::optional<engine::Vec2> mapPoint = std::nullopt);
// A finger on the widget at `path`, 12 px above its centre; nothing (logged) when the path
// cannot be followed or is empty.
std::optional<TutorialFinger> Tutorial_GetUiFinger(const std::string& eft,
                                                   const TutorialUiPath& path);
// The speaking hero with `tip`, on `heroSide`.
void Tutorial_AddHeroBg(const TutorialTip& tip, const std::string& heroSide);

// The point touches are measured from for a bubble label: the top-left corner of its text box,
// in screen space.
engine::Vec2 Tutorial_LabelOrigin(const engine::NodePtr& label);

void Tutorial_OnLoad();
// Back to the module's first state (the game's one reset calls it).
void Tutorial_Reset();
