// The utilities module: the shared toolbox of the game. Value routines (truncation, random
// integers, angles, splitting of separated strings, digit counts), day stamps, the test for the
// telecom carrier's editions, key digests for logs and debug dumps, widget builders and button
// captions, the back key and text-field caret, sounds and music, the item-gain overlay, the
// battle HUD's hints, HP bars and hero models. Routines are members of the namespace Util or
// plain globals named Util_...; a few keep other names (CenterPos, PlayBearSound,
// SetEnableMusic, and the hero-model builder spelled Uitl_GetHeroModel).
//
// Loading the module loads the sound table, the menu captions (plain-loaded, so they are built
// once) and the payload button, and hands the battle layer its HP-bar callbacks.
//
// The battle layer's own Util operations (the keyed file store, the append write, graying) live
// with the battle layer; this namespace is the script side of the same toolbox.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ButtonExten.h"
#include "LifeNode.h"
#include "Native.h"
#include "anim/Armature.h"
#include "engine/Geometry.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "native/Model.h"
#include "ui/Button.h"
#include "ui/Text.h"
#include "ui/TextField.h"
#include "ui/Widget.h"

namespace Util {

// x truncated toward zero. Non-finite values give 0; values beyond the int64 range are clamped.
int64_t ToInt(double x);

// lo + (k mod (hi - lo)) with k = ToInt(r * 10000), r uniform in [0, 1) from the shared random
// generator: an integer in lo .. hi-1 for whole bounds, a value in [lo, hi) for fractional ones.
// An empty or reversed range (hi <= lo) or a non-finite bound answers lo.
double GetRandomInt(double lo, double hi);

// The direction from p1 to p2 in radians, in [0, 2*PI), counter-clockwise from +x; 0 for equal
// points.
double GetAngle(engine::Vec2 p1, engine::Vec2 p2);

// The non-empty pieces of `text` between separator bytes. The separator is the first byte of
// `sep` (a space when `sep` is empty). Leading, trailing and repeated separators give no piece, so
// "a^^b" gives a and b. Element 0 is the first piece.
std::vector<std::string> SplitString(std::string_view text, std::string_view sep = " ");

// Writes a JSON value to the log, nested values indented two more spaces per level.
void PrintTable(const nlohmann::json& table, const std::string& indent = "");

// A short digest of key material (device id, MAC) for analytics labels: the first 8 hex digits
// of its SHA-256. "" for an empty text. Never for logs: an id with a known prefix is found back
// from so short a digest in seconds.
std::string KeyDigest(std::string_view text);

// ---- widget builders (every builder returns a new node for the caller to add) ----

// A touch-enabled payload button with the three images (pressed defaults to normal) and
// `handler` as its touch listener (none when empty). With `popIn` it starts at scale 0.1 and
// grows to 1 in 0.2 s.
ButtonExtenPtr CreateButton(ui::TouchCallback handler, const std::string& normal,
                            const std::string& pressed = "", const std::string& disabled = "",
                            bool popIn = false);
// A plain node holding, at child tag 1 and draw order 1, an outlined label of `text` in size 31
// (CompLabel::CreateStrokeFont's colours, outline 1) anchored at `anchor`.
engine::NodePtr CreateButtonLabel(const std::string& text, engine::Vec2 anchor = {0.5f, 0.5f});
// CreateButton (no disabled image, no pop-in) with a CreateButtonLabel of `text` centred on it.
std::pair<ButtonExtenPtr, engine::NodePtr> CreateButtonWithText(ui::TouchCallback handler,
                                                                const std::string& normal,
                                                                const std::string& pressed,
                                                                const std::string& text);
// The range circle: g_UiKitPath "scope.png" (an image of radius 116 px) scaled by radius / 116.
engine::SpritePtr CreateCircleNode(float radius);
// A money display: the icon of `kind` (ESaveNumType) at (0, -10), anchor (0, 0), with at child
// tag 1 a bitmap-font number ("ui/font/num1.fnt", scale 0.7, at (55, 20)) reading `amount`, or
// "+amount'" for AddTime.
engine::SpritePtr GetMoneyNode(int kind, int64_t amount);
// Scales `node` to 0.3 and fades it out over `seconds`, then removes it.
void NodeRunDisappear(const engine::NodePtr& node, float seconds);
// Puts `text` in the bitmap font on `node`'s child at tag 1, draw order 1 (made on first use),
// centred on the node's anchor, at `scale`. Nothing (logged) for a missing node or font.
engine::NodePtr ReplaceWithBMFont(const std::string& font, const engine::NodePtr& node,
                                  const std::string& text, float scale = 1);

// Grays every sprite of the node's subtree (the node included), or restores their colours.
void SetSpriteGray(engine::Node* node, bool gray);
// Shows the button greyed (its disabled look, a grey tint) and disabled, so it takes no touches.
// Making it enabled and bright again (and its tint white) leaves it usable.
void SetUIButtonDiableWithGray(ui::Button* button);
// A label of `text` in the default font at `size` and `colour`; with `outline` it is drawn with
// an outline of `outlineSize` points in `outlineColour`.
engine::LabelPtr createWithFontDefinition(const std::string& text, float size,
                                          engine::Color3B colour, bool outline, float outlineSize,
                                          engine::Color3B outlineColour);
// The system font of plain labels.
inline constexpr const char* kDefaultFont = "Arial";

// ---- button captions ----

// The caption child that the routines below put on a button.
inline constexpr const char* kButtonCaptionName = "ButtonCaption";

}  // namespace Util

// Takes the button's title as a key of g_MenuStrings (logged), clears the title and centres the
// key's caption on the button; an empty title or a key the table lacks leaves the button without
// caption. Nothing for a missing node or one that is no button.
void Util_FixButtonFont(const engine::NodePtr& button);
// Clears the title and centres a rich-text caption of `text` (size 31, wrap 680) on the button.
void Util_FixButtonFontTxt(const engine::NodePtr& button, const std::string& text);
// Clears the title and puts `text` in the bitmap font "ui/font/font_giftbtn.fnt" 10 px above the
// button's centre (through ReplaceWithBMFont: child tag 1).
void Util_FixButtonFntFontTxt(const engine::NodePtr& button, const std::string& text);

namespace Util {

// Finds a widget of a node built from a scene file: the child at `tag`, its component
// "GUIComponent", that component's root widget; with a name, the root's direct child of that
// name. Nothing when a step finds nothing. Scene screens pass tag 10003.
ui::WidgetPtr GetSceneWidget(const engine::NodePtr& scene, int tag, const std::string& name = "");
// GetSceneWidget, then sets `handler` as the widget's touch listener.
void RegSceneBtnFun(const engine::NodePtr& scene, int tag, const std::string& name,
                    ui::TouchCallback handler);
// Sets `handler` as the touch listener of `parent`'s direct child widget `name`.
void RegBtnFun(const engine::NodePtr& parent, const std::string& name, ui::TouchCallback handler);
void RegUiBtnFun(const engine::NodePtr& parent, const std::string& name, ui::TouchCallback handler);
// A touch listener that runs `fn` when a touch ends on its widget.
ui::TouchCallback OnTap(std::function<void()> fn);
// Sets OnTap(fn) as the touch listener of `widget`, when there is one.
void OnRelease(const ui::WidgetPtr& widget, std::function<void()> fn);

// The node tree under `node` as JSON: per node its kind, tag (null when it has none), name, z,
// position, visible, opacity and children in insertion order.
nlohmann::ordered_json DumpNodeTree(const engine::Node* node);

}  // namespace Util

// The count of decimal digits of the integer part of n; 1 for 0 < n < 1; 0 for n <= 0 or a
// non-finite n. A text is read as a number first; a text that is not a number gives 0.
int Util_GetNumberBit(double n);
int Util_GetNumberBit(std::string_view text);
inline int Util_GetNumberBit(std::nullopt_t) { return 0; }

// The centre of the node's content size plus (dx, dy); (dx, dy) for a missing node.
engine::Vec2 CenterPos(const engine::Node* node, float dx = 0, float dy = 0);

// Day stamps are "%m/%d/%y" local dates (always that form, never the locale's).
std::string Util_GetDateStamp(int64_t unixSeconds);
// Sizes and places a widget by its percentages of the visible screen: size = GetSizePercent() x
// visible size when its size is given in percent, position = GetPositionPercent() x visible size
// when its position is. A widget without percentages stays as it is.
void UI_FixScrollView(ui::Widget* widget);
// -1 when either stamp is missing; 0 for equal texts; 1 when date1 is earlier; 2 otherwise.
// Years, then months, then days are compared as text, which orders dates within one century.
int Util_ComperDate(const std::optional<std::string>& date1,
                    const std::optional<std::string>& date2);
// The length of `days` days in seconds.
int64_t Util_CurrDateLaterDate(int64_t days);

// True when g_MediaCode is one of the telecom carrier's store-edition codes.
bool Util_IsKorvel();
// The telecom carrier's store-edition codes (edition data).
const std::vector<std::string>& Util_KorvelCodes();

// A new sprite of g_UiKitPath "tower_lock.png".
engine::SpritePtr Util_GetLockedIcon();
// A black colour layer of the screen's size at opacity 150.
engine::LayerColorPtr Util_GetMaskLayer();
// The money pop of a GetMoneyNode: scale 0 -> 1 in 0.3 s while it fades in (0.3 s), holds
// (0.5 s) and fades out (0.3 s), rising 30 px during the fade-out; its number fades alike; then
// the node removes itself.
void Util_RunMoneyAction(const engine::NodePtr& node);
// A sprite "ui/UiKit/popup2.png" with `text` centred on it in a white 22-point "Arial" font.
engine::SpritePtr Util_GetNumLab(const std::string& text);
// Grays the node's sprites (or restores them); nothing for a missing node.
void Util_GraySprite(engine::Node* node, bool gray);
// The least move (in world space) that brings a world-space box at least `margin` px inside
// the visible screen; a box wider or taller than the screen is put at its left or bottom edge.
engine::Vec2 Util_ShiftOntoScreen(const engine::Rect& worldBox, float margin);

// Gives a text field its caret, its lift while the keyboard is up, and with `wrapBytes` > 0 its
// line breaks (a "\n" each time the text grows by wrapBytes bytes) and its limit of 190 bytes
// (longer text is set back to the last accepted one). With wrapBytes <= 0 a blinking caret
// (g_UiKitPath "tips_mouse.png", child tag 1) follows the text. `liftNode` (may be empty) moves
// up by `lift` while the keyboard is attached. It is held weakly.
void textFieldMouse(const std::shared_ptr<ui::TextField>& field, int wrapBytes = 0,
                    const engine::NodePtr& liftNode = nullptr, float lift = 0);
inline constexpr size_t kTextFieldMaxBytes = 190;

// The back key: a key-release listener on `node` that lives as long as the node and acts only
// while it is in the running scene. Every release is logged and reported to the host
// ("useract", "keyboard", key code); only the back key (KeyCode::Escape) goes on: nothing while a
// tutorial is current or a message box is on screen; with `inBattle`, nothing while a popup is
// open, else onBack; otherwise an open popup is closed (with the running scene's child tag 9999 and
// the item-gain overlay), else onBack runs. `onBack` must hold ids or weak handles, not raw
// pointers.
void Util_RegBackAction(const engine::NodePtr& node, std::function<void()> onBack,
                        bool inBattle = false);
// The tag of the level preview's map backdrop, removed with a popup by the back key.
inline constexpr int kLevelPreviewBackdropTag = 9999;

// ---- sounds and music ----
//
// A sound is named by its file name ("anniu.wav") or a base name; the file played depends on the
// platform (Util_GetPlatformSoundPath). The switches are the save record's music and sound-effect
// switches (1 on, 0 off). Effects play once; music replaces the music that played.

// The id of the remembered effect (the award sound, hero voices), 0 when there is none. Kept
// across module reloads.
extern int& g_StopChannelId;
// Channel (ESound) -> the id of the effect played last on it. Kept across module reloads.
extern std::map<int, int>& g_SndChannelId;

// 2 on iPhone, iPad and Mac; 3 on Android; 1 elsewhere (desktop Linux included).
int Util_GetPlatform();
// Platform 1: "res/sound/win32/" + the name (+ ".wav" when it has no "."); platform 2:
// "res/sound/ios/" + base + ".caf"; platform 3: "res/sound/android/" + base + ".ogg", where the
// base is the text before the first ".". Nothing for an empty name.
std::optional<std::string> Util_GetPlatformSoundPath(const std::string& name);
// Unless the sound-effect switch is 0, plays the sound once; with `remember` its id becomes
// g_StopChannelId. Answers the effect's id (0 when nothing plays).
int Util_PlaySoundEffect(const std::string& name, bool remember = false);
// Unless the sound-effect switch is 0 (then nothing at all happens): stops the effect played last
// on `channel`, plays the sound once and keeps its id for the channel.
int Util_PlayChannelSoundEffect(const std::string& name, int channel);
// One name of the list, drawn uniformly, through Util_PlaySoundEffect; an empty list plays
// nothing.
int Util_PlayRandomSound(const std::vector<std::string>& names, bool remember = false);
// The hero's voice: stops the remembered effect when there is one (whatever the switch), then
// plays the hero type's "Sound" of the tower configuration as the new remembered effect. The hero
// defaults to the one in use.
void PlayBearSound(std::optional<std::string> hero = std::nullopt);
// When the music switch is 1, plays the sound as the background music (looping unless told).
void Util_PlayMusic(const std::string& name, bool loop = true);
// Stops the background music, whatever the switch.
void Util_StopMusic();

// The music switch: on from off stores 1 and starts g_BgMusic; off from on stores 0 and stops the
// music; a switch already in the asked state is left alone. (The save record's own
// Record::SetEnableMusic only stores.)
void SetEnableMusic(bool on);
// The sound-effect switch: stored when it differs; effects that play go on.
void SetEnableSoundEffect(bool on);

// A count-down (a LifeNode on a battle timer) holding a bitmap-font number ("ui/font/num1.fnt" at
// `scale`, touch disabled) that starts at `seconds` (rounded up), counts down and removes the node
// at 0.
std::shared_ptr<LifeNode> Util_CreateCountDownNode(float seconds, float scale);

// ---- item-gain overlay, HUD hints, HP bars and hero models ----

// An upgrade shown by the item-gain overlay in place of its caption: "name:" old ">>" new.
struct ItemUpgrade {
  std::string name;
  std::string oldValue;
  std::string newValue;
};
// The full-screen item-gain overlay, the running scene's one child at ESceneTag::AddItem (an
// earlier one is replaced). It plays AwardSound as the remembered effect and shows, over a dim
// (opacity 100) and a turning light, the item: `node` when given, else the image g_UiKitPath +
// `icon`, else a model of `animFile`/`armature` playing "I"; it pops in to `scale` and bobs. The
// caption is `text` (size 40, white, brown outline 2, wrap 1000, 100 px below the centre), or with
// `upgrade` "升级成功！" and the upgrade line. A running battle is paused. A touch that ends
// anywhere removes the overlay (it never resumes the battle) and runs `onTapped` when given; then,
// outside a battle, when g_IsClick is 1 and the novice pack is not owned, the novice-gift popup
// opens.
void Util_AddItemAction(const std::optional<std::string>& icon, float scale,
                        const std::string& text, const engine::NodePtr& node = nullptr,
                        const std::optional<std::string>& animFile = std::nullopt,
                        const std::optional<std::string>& armature = std::nullopt,
                        const std::optional<ItemUpgrade>& upgrade = std::nullopt,
                        std::function<void()> onTapped = {});
// The overlay's parts (names of the root's children).
inline constexpr const char* kItemActionItem = "Item";
inline constexpr const char* kItemActionCaption = "Caption";
inline constexpr const char* kItemActionUpgrade = "Upgrade";

// The battle HUD: the running scene's child at ESceneTag::UI when it is the HUD, or nothing.
engine::NodePtr Util_GetHud();
// Sets the HUD's "Replay_Count" (found at any depth) to `count`; nothing without it.
void Util_UpdateUIReplayNumber(int64_t count);
// Refreshes the HUD's honey display (no effect); nothing without a HUD.
void Util_UpdateUIHoney();
// Outside boss levels: shows or hides the hint "UseChongWanTip" (child tag 1031, made once at
// (45, 37)) on the HUD's "Button_Prewave".
void Util_ReplayTips(bool show);
// Outside boss levels: with `show` during a try-out of "Bear3" or "Bear5" triggers the tutorial
// "TryOutUseSkill" (another try-out: nothing); otherwise shows or hides the hints "UseSkillTip"
// (tag 1031) and "tutorial_touch2" (tag 1032), made once at (36, 36), on the skill button (child
// tag 1 of the HUD's "Panel_Skill").
void Util_UseSkillTips(bool show);
inline constexpr int kHintTag = 1031;
inline constexpr int kHintTag2 = 1032;

// The HP bar of a game object, added to `parent` at draw order 1, tag 1: a display-only slider
// (percent 0, nine-slice) over its background sprite (child tag 100, draw order -100, anchor
// (0, 0) at (-2, 0)). Small "hpm_bg.png"/"hpm_line.png" 38 x 10; a "Fort" the large
// "hpb_bg.png"/"hpb_line.png" 48 x 12; a monster whose configuration names an "HPBar" image takes
// that image as its bar (with the large background and size when it is "hpb_line.png"). Images
// under "ui/UiKit/". A missing parent is logged and nothing is added.
void Util_AddHpBar(GameObject* obj, engine::Node* parent);
inline constexpr int kHpBarBgTag = 100;

// A hero model with its costume pieces, playing `anim`: hero and equipment default to those in
// use. (The name is the one the screens have always called.)
std::shared_ptr<native::Model> Uitl_GetHeroModel(const std::string& anim,
                                                 std::optional<std::string> hero = std::nullopt,
                                                 std::optional<std::string> equip = std::nullopt);
// Shows the costume pieces that the tower configuration's "FuShi" lists for the hero.
void Util_SetHeroFuShiWithType(const std::shared_ptr<native::Model>& model,
                               const std::string& hero);
// Hides the displays of the bones "hz1".."hz5" (those the armature has), then shows the display of
// every named bone that has one.
void Util_SetHeroFushi(const std::shared_ptr<anim::Armature>& armature,
                       const std::vector<std::string>& bones);
// Stops the armature and plays `anim` (blend as the data says, `loop` as asked, -1: as the data
// says); the armature on its bone "feidie", when there is one, plays along.
void Util_SetHeroAnim(const std::shared_ptr<anim::Armature>& armature, const std::string& anim,
                      int loop = -1);

// The module's top level.
void Util_OnLoad();
// Back to the module's first state (the game's one reset calls it).
void Util_Reset();
