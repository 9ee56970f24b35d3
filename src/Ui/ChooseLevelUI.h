// The level-choice screen: its scene and the refresh hooks other modules call after changes. The
// hooks do nothing while the screen is not built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ChapterConfig.h"
#include "ChapterPreViewUI.h"
#include "Hud.h"
#include "Progress.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "ui/Widget.h"

// One-shot entry flags of the screen: the new-level walk, the new-star flight, the automatic
// level preview. Reset at every build, then set from Create's arguments.
extern bool& g_IsShowLv;
extern bool& g_IsShowStar;
extern bool& g_AutoShowPreView;
inline constexpr int MainChapChooseTag = 4;
inline constexpr int MainMapHeroTag = 666;
// Tags on the screen layout and the chapter map.
inline constexpr int kChooseSceneNodeTag = 2;
inline constexpr int kChooseMapTag = 1;
inline constexpr int kChapterButtonTag = 1000;  // + chapter position
inline constexpr int kLevelButtonTag = 10000;   // + level position
inline constexpr int kEndSignTag = 10100;
inline constexpr int kMapDecorationTag = 20000;  // + object index in "Obj", from 1
inline constexpr int kMapCloudTag = 5000;        // + sprite index, from 1
inline constexpr int kWeatherTag = 1000;         // on the root widget's "Button_Partner"
inline constexpr int kMapEffectOrder = 90;
inline constexpr int kMapScrollActionTag = 1;
// The hero stands this far from the map point of its place.
inline constexpr engine::Vec2 kMapHeroOffset{-8, 50};
inline constexpr const char* kLevelChooseScene = "scene/levelChoose.json";
inline constexpr const char* kMapCloudImage = "res/Level/Chapter_Background/Rastok.png";

// What a level button on the chapter map stands for.
struct LevelButtonProp {
  const LevelRow* lv = nullptr;
  bool LastLv = false;  // the newest open level: a larger touch circle
  bool isOpened = true;
};

// Builds the chapter's map into the screen layout (replacing the old one) and makes it the
// chapter of g_Progress; nothing given: the chapter of g_Progress. The hero, the decorations of
// the object group "Obj", the weather and the entry flags' walk and star flight go with it.
void ChooseLevelUI_CreateMap(const engine::NodePtr& scene, const ChapterRow* row, bool pop);
inline void ChooseLevelUI_CreateMap(const engine::NodePtr& scene, const ChapterRow& row, bool pop) {
  ChooseLevelUI_CreateMap(scene, &row, pop);
}
// Redraws the title art and star count of the screen's root widget and rebuilds the chapter row
// on `scene` (the running scene when nothing is given), replacing its child MainChapChooseTag.
void ChooseLevelUI_SetChapterChooseMenu(const engine::NodePtr& rootWidget,
                                        const engine::NodePtr& scene, bool pop);
// Handler of the chapter buttons and of the chapter-end sign (their property names the chapter).
// Acts on touch end while the screen exists and no chapter switch is running.
void ChooseLevelUI_ChangeChapterAct(ui::Widget* button, ui::TouchEventType type);
// The animated switch to another chapter: the screen layout spins into the current chapter's
// button, the map is rebuilt, and the layout grows out of the new chapter's button.
void ChooseLevelUI_ChangeChapter(const ChapterRow& row);
// True from the start of a chapter switch to its end; chapter taps are ignored meanwhile.
bool ChooseLevelUI_IsChangingChapter();
// The drifting sprite over the map: bobs forever and crosses the map from left to right again
// and again.
void ChooseLevelUI_CreateClouds(const engine::NodePtr& map);
// The weather particle file of a chapter's ParticlesType: 1 small snow, 2 big snow, 3 one of
// none / big / small at random; "" for none (the drifting sprite crosses the map instead).
std::string ChooseLevelUI_WeatherFile(int particlesType);
// The screen layout on the running scene (tag and order ESceneTag::UI), or nothing.
engine::NodePtr ChooseLevelUI_GetLayout();

// ---- entry popups, buttons, statistics, badges ----

// The sign-in lasts this many loops: its button shows while the loop is at most this.
inline constexpr int kSignLoops = 3;
// Tag and draw order of the upgrade badge on the hero, equipment and life-tree buttons.
inline constexpr int kUpBadgeTag = 100;
inline constexpr const char* kStatisticsLayout = "ui/Statistics.json";

// The entry-popup chain of a build of the screen: the one-time pack offer (g_ShowCGift), the
// screen's tutorials, then, after leaving the title or a battle (the click-out flag), the 7-day
// award and the novice gift. A continuation that an offer or the award runs later acts once,
// and only while the same build of the screen is current.
void ChooseLevelUI_RunEntryChain();
// The chain's last step: the novice-gift popup while the novice pack is not owned.
void CheckOpenRegister(engine::Node* parent);
// Wires the buttons of the screen layout and sets their visibility and decorations.
void ChooseLevelUI_WireButtons(const engine::NodePtr& sceneNode);
// The debug controls, the upgrade badges, the service label and the notice marquee.
void ChooseLevelUI_AddHubDecorations(const engine::NodePtr& sceneNode);
// Home and the back key: the title screen, with the event ("useract", "selectlevel", "2").
void ChooseLevelUI_BackToTitle();
// Closes the open popup.
void ChooseLevelUI_OpenStarUi();
// The sign-in button shows (the sign-in has not ended).
bool ChooseLevelUI_SignShown();
// Debug builds show "Button_Turret" unless a test turns it off here.
void ChooseLevelUI_SetTurretShown(bool shown);
void ChooseLevelUI_ResetHub();

// The notice marquee's run for a text of `bytes` bytes: distance max(L / 70 x 1600, 1600) px in
// max(L / 70 x 12, 15) s.
struct ChooseLevelUI_MarqueeRun {
  float distance = 0;
  float seconds = 0;
};
ChooseLevelUI_MarqueeRun ChooseLevelUI_Marquee(size_t bytes);

// What the statistics popup shows.
struct ChooseLevelUI_Stats {
  int stars = 0, starsTotal = 0;
  int fullLife = 0, cleared = 0, levels = 0;
  int heroes = 0, heroesTotal = 0, equips = 0, equipsTotal = 0;
  int64_t honey = 0, restartCards = 0;
  int eggs = 0;
};
ChooseLevelUI_Stats ChooseLevelUI_GetStats();
// The statistics popup's root, filled; nothing (logged) when its layout cannot be read.
engine::NodePtr ChooseLevelUI_CreateAchievemenUI();
// Opens the statistics popup with the "achievemenUI" entrance.
void OpenAchievemenUI();

// The level preview's part of ChooseLevelUI_Reset (Hud.h).
void ChooseLevelUI_ResetPreview();

// ---- campaign state and progress rules ----

// g_Progress, g_OpenAllLevels and g_ShowLvUpTipLevel live in Progress.h.
// The chapter preview appends its level advice up to this many chapters past the last one
// opened in a row; -1 always.
extern int& g_ChapterSuggestShow;

// How many levels the chapter map offers: positions 1 .. min(next position, level count), all
// of them while g_OpenAllLevels.
int ChooseLevelUI_GetOfferedLevelCount(const ChapterRow& row);
// Every level of the chapter is won in order (its next position is past the last level).
bool ChooseLevelUI_IsChapterFinished(const ChapterRow& row);
// The chapter the screen shows first when g_Progress holds none: the highest-numbered chapter
// whose open state is Open, chapter 1 at least. Recomputes every chapter's open state.
const ChapterRow* ChooseLevelUI_GetFirstChapter();

// The goals a level offers. shown: star slots drawn; highest: the highest goal that can be chosen
// (and is preselected); best: the best goal won so far.
struct GoalChoice {
  int best = 0;
  int shown = 1;
  int highest = 1;
  bool operator==(const GoalChoice&) const = default;
};
// The star gate is closed while the chapter's star-opening level is not won (and
// g_OpenAllLevels is off): one goal shown and choosable. Otherwise the level's Star goals are
// shown and goals open one after another: highest = min(best + 1, Star).
GoalChoice ChooseLevelUI_GetGoalChoice(const ChapterRow& chapter, const LevelRow& level);

// Whether the chapter preview appends SuggestDescp to the story: L is the last chapter of the
// unbroken run, from chapter 2 on, that carries an open mark (1 when chapter 2 has none); true
// when g_ChapterSuggestShow is -1 or the chapter id exceeds L by at most g_ChapterSuggestShow.
bool ChooseLevelUI_ShowsSuggest(const ChapterRow& row);

// ---- level preview and start ----

// What the level preview reads of "Level/Level<id>.json". A missing or broken file, or a "Type"
// outside 1..3, is logged and read as empty data of type Normal (valid false).
struct LevelPreviewData {
  bool valid = false;
  int type = 1;
  std::string questIntro;
  struct QuestRecord {
    int type = 0;
    std::string args;
    int time = 0;
  };
  std::vector<QuestRecord> quests[2];  // goals 2 and 3
  std::string bg;
  std::vector<std::string> towers;
  std::vector<std::string> hideTowers;
};
LevelPreviewData ChooseLevelUI_ReadLevelData(int levelId);
// The same from the level file's text; `name` names it in log lines.
LevelPreviewData ChooseLevelUI_ParseLevelData(const std::string& text, const std::string& name);
// The goal-1 text: the level's own, else the chapter's intro for the level type; "" for none.
std::string ChooseLevelUI_GoalIntro(int chapterId, const LevelPreviewData& data);
// One line of a goal-2/3 record as the preview shows it.
std::string ChooseLevelUI_QuestText(const LevelPreviewData::QuestRecord& record);

// Position in HeroConfig of the hero the preview's panel shows (1-based, kept between previews).
extern int& g_SelectIndex;
extern bool& g_isShowBuy;
inline constexpr const char* kLevelPreviewLayout = "ui/ChooseLevelTip.json";
inline constexpr const char* kLevelPreviewName = "ChooseUI";
inline constexpr int kPreviewBackdropTag = 9999;

// Selects goal g in the open preview; ignored above the highest choosable goal.
void ChooseLevelUI_SelectGoal(int goal);
