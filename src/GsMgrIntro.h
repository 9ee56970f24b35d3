// The battle intro and the floating tips.
//
// The intro stands between the battle's start animation and play: the story dialogue (only on the
// first play of a never-won level at goal 1, and not after an in-game restart), the introduction
// card of the tower or obstacle type that the level introduces (at goal 1), then the "GO" effect,
// at whose end the count-down state ends, the HUD and battle furniture come in, the fight music
// starts and the battle runs. Each stage starts the next; none returns to an earlier one.
//
// Children of the running scene: the story dialogue at tag and draw order ESceneTag::StoryUi, the
// card at IntroUi, "GO" at GoUi; floating tips in pools at tags MsgPool + x (one pool per x
// position of the tips, draw order 10000).
//
// Floating tips: a short label pops in (0.3 s), stays (1.3 s), fades out rising 60 px (0.3 s) and
// removes itself. A new tip pushes the tips already in its pool up 45 px (0.3 s), so tips at one
// x stack; tips at another x stay where they are.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CompLabel.h"
#include "GsMgr.h"
#include "engine/Geometry.h"
#include "engine/Node.h"

inline constexpr const char* kStoryUiLayout = "ui/StoryUi.json";
inline constexpr const char* kTowerIntroLayout = "ui/NewTowerIntro.json";
// Wrap width and typewriter step (ms) of a story line.
inline constexpr float kStoryWrap = 460;
inline constexpr float kStoryShowOneByOne = 50;
// The sound of the introduction card.
inline constexpr const char* kTowerIntroSound = "kaiqi.wav";
// Floating tips: the push of older tips, the final rise and the whole life.
inline constexpr float kTipStackStep = 45;
inline constexpr float kTipRise = 60;
inline constexpr float kTipLifeSeconds = 1.9f;

// Starts the intro on the running scene (the start animation calls it once when it is done):
// removes earlier intro children, clears the record's finished per-level tutorials, sets
// g_GameStarted false, then plays the story dialogue or goes straight to the object intro.
void GsMgr_OnSceneIntro();
// The story dialogue of `count` lines of the level data's "Story" on `scene`: the first line at
// once, one more per tap on "Panel_Touch", and a tap after the last line ends it.
void GsMgr_OnSceneStoryIntro(const engine::NodePtr& scene, int count);
// The end of the dialogue: the object intro runs, then the dialogue is removed.
void GsMgr_OnSceneStoryIntroEnd(const engine::NodePtr& scene);
// The introduction card of the level's "IntroObj" at goal 1 (with the sound kaiqi.wav), whose
// button shows "GO"; otherwise "GO" at once. g_Restart is cleared before "GO" is shown.
void GsMgr_OnSceneObjectIntro(const engine::NodePtr& scene);

// The introduction card of a tower type, or else of an obstacle type: name, picture, description
// and the button "Button_Know", which shrinks the card away and then runs `onKnow`. The first card
// ever shown for a type marks the type as introduced (saved at once) and brings its button in
// after 1 s. The card carries its own dim and opens from scale 0. Nothing (with a log line) for a
// type that is neither, or when the layout cannot be read. The caller adds the card to a scene;
// `onKnow` must hold ids or weak handles only.
engine::NodePtr GsMgr_GetTowerIntrNode(const std::string& type, std::function<void()> onKnow);

// The rich-text table of a story line: the segments, wrap 460, one character every 50 ms.
RichText GsMgr_GetDialogLabelTable(const std::vector<RichSegment>& segments);

// The end of "GO", in this order: the count-down state ends, the HUD and battle furniture are
// added (GsMgr_OnSceneStart), the fight music plays, g_GameStarted becomes true, the battle
// resumes (it stays paused while a tutorial is current) and the boss entrance runs on boss
// levels. Nothing without a battle scene.
void GsMgr_OnIntroEnd();

// A floating tip of the table's first text segment at `point` (absent: the visible centre). A
// table without a text segment shows nothing (with a log line).
void GsMgr_ShowTip(const RichText& table, std::optional<engine::Vec2> point = std::nullopt);
// A floating tip of plain text: size 30, white on a brown outline, or the chosen chapter's word
// colours; the outline (size 2) only when `outline`.
void GsMgr_ShowTipWithText(const std::string& text,
                           std::optional<engine::Vec2> point = std::nullopt, bool outline = true);
// The tip animation on `node` (scale 0 and transparent at the start; removes the node at the end).
void GsMgr_AddTipActions(const engine::NodePtr& node);
// The pool tag of tips at x position `x` (ESceneTag::MsgPool + x, kept inside MsgPool..MsgPoolEnd).
int GsMgr_TipPoolTag(float x);

// The module's top level.
void GsMgrIntro_OnLoad();
