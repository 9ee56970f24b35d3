// The screen and popup manager: full-screen UIs replace the running scene; a popup is the
// running scene's one child tagged ESceneTag::TipUI, laid over its dim mask (ESceneTag::Mask) and
// brought in by the entrance animation of its kind (TipUIConfig); the battle's HUD and furniture
// at the start of a battle, the in-battle honey popup, full-screen particles with a dim, and the
// colours of description words.
//
// Popups never resume a paused battle when they close: the caller that paused it resumes it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/Scene.h"

// True when the in-game menu restarted the level (the intro then skips the story); cleared when
// the intro shows "GO". (g_GameStarted, true from the intro's "GO" until the battle's result,
// belongs to the battle scene's module: GameScene.h.)
extern bool& g_Restart;

// The entrance animation (ETipAct) of a popup kind; nothing for a kind the table lacks (which
// opens with Scale).
std::optional<int> TipUIConfig(std::string_view kind);

// A new empty scene with `node` at tag and draw order ESceneTag::UI, replacing the running scene
// (or run at once when none runs). Nothing for a missing node (with a log line).
void GsMgr_CreateFullscreenUI(const engine::NodePtr& node);
// Replaces the running scene; a missing scene is ignored.
void GsMgr_RunScene(const engine::ScenePtr& scene);

// Opens `node` as the popup, in this order:
//  1. when a popup is open on the running scene, the animation becomes None;
//  2. the open popup and its mask are closed;
//  3. while a tutorial is current the animation becomes None;
//  4. Random becomes one of Down, Scale, Left, Right;
//  5. the target (`parent`, else the running scene) loses its mask child;
//  6. the node is anchored at its centre and placed at the visible centre;
//  7. unless `noMask`: a new mask (alpha 150); when animated (an absent animation counts as
//     animated) it starts at 0, fades toward 255 over 0.23 s and is fixed at 180 after 0.2 s;
//  8. the node is added at tag and draw order TipUI;
//  9. the entrance runs (absent: Scale): Down from 400 px above (-430 in 0.2 s, +50 in 0.13 s,
//     -20 in 0.15 s), Left from 400 px left (+370, +50, -20), Right mirrored, Scale from 0.5 (to
//     1.1 in 0.16 s, 0.9 in 0.16 s, 1.0 in 0.13 s), None not at all;
// 10. the node takes `name` when one is given.
void GsMgr_CreateTipUI(const engine::NodePtr& node, const std::optional<std::string>& name = {},
                       const engine::NodePtr& parent = nullptr,
                       std::optional<int> animation = std::nullopt, bool noMask = false);
// The open popup of the running scene, or nothing.
engine::NodePtr GsMgr_GetTipUI();
// True when a popup is open, `name` is not empty and the popup's name equals it.
bool GsMgr_IsExistUI(const std::string& name);
// Removes the popup and its mask from the running scene. Never resumes a battle.
void GsMgr_CloseTipUI();
// Adds `node` at the visible centre of `parent` (absent: the running scene) with `z` and `tag`;
// unless the tag is -1 the parent's child with that tag is removed first. A missing node is
// logged and nothing happens.
void GsMgr_ShowNodeInCenter(const engine::NodePtr& parent, const engine::NodePtr& node, int z,
                            int tag);

// The battle's HUD and furniture, once per battle when the intro ends: the HUD (with the quest
// strip in its "Image_Down"/"Panel_Task" and "Image_Down"/"bg" hidden) at tag and draw order UI;
// in debug builds the hidden cheat button (tag and draw order 100); the towers revealed; the
// life-tree level-up tip on the home while the tree is below its top level and the level's id
// is above g_ShowLvUpTipLevel; the first rewind snapshot. `scene` absent: the running scene.
void GsMgr_OnSceneStart(const engine::NodePtr& scene = nullptr);
// The tag of the debug cheat button on the battle scene.
inline constexpr int kCheatButtonTag = 100;

// The in-battle honey popup ("ui/Buy_Honey.json"). It pauses the battle; "Button_Get" buys goods
// 1003, "Button_LingQu" goods 1004 (the grant closes the popup and resumes); "Button_Close"
// closes it, resumes the battle and, with `useSkillAfter`, uses the hero skill.
void GsMgr_ShowHoneyBuy(bool useSkillAfter);
inline constexpr const char* kHoneyBuyLayout = "ui/Buy_Honey.json";

// A full-screen particle effect at (x, y) on the running scene's screen-effect layer (draw order
// 1, removed when it has finished). A dim alpha above 0 fades the layer's black dim layer to it
// in 0.2 s, holds 1.2 s and fades it out in 0.3 s. A file that does not load shows no particles.
void GsMgr_AddScreenParticle(const std::string& file, float x, float y,
                             std::optional<int> dimAlpha = std::nullopt);
// The tag of the dim layer on the screen-effect layer.
inline constexpr int kScreenDimTag = 0;

// Colours of the attack-rating words and of the effect words of tower descriptions.
engine::Color3B GetDesColor1(const std::string& word);
engine::Color3B GetDesColor2(const std::string& word);

void GsMgr_OnLoad();
// Back to the module's first state (the game's one reset calls it).
void GsMgr_Reset();
