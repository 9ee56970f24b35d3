// The script side of the battle scene: set-up and start animation, the boss plane, the battle's
// callbacks and result, its pause switch, hero skill and tower reveal, and the host's progress
// queries.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "CompLabel.h"
#include "Native.h"
#include "engine/EventDispatcher.h"
#include "engine/Scheduler.h"
#include "native/Building.h"
#include "native/Model.h"
#include "native/Types.h"

struct RichText;

// ---- build lists and random towers ----

struct BuildTowers {
  std::vector<std::string> Towers;      // buildable, in menu order (the hero first)
  std::vector<std::string> HideTowers;  // shown locked
  std::map<std::string, int> TowerLimit;
};
extern BuildTowers& g_BuildTowers;

struct RandomTowerRate {
  std::string TowerType;
  int Rate = 0;
};
struct RandomTable {
  int Total = 0;
  std::vector<RandomTowerRate> Towers;
};
// Random-tower tables of obstacles, keyed by the tile each covers (one table shared by every
// tile of the obstacle that defined it). The key of tile t stands for the map point of its centre.
struct TileKey {
  int x = 0, y = 0;
  auto operator<=>(const TileKey&) const = default;
};
extern std::map<TileKey, std::shared_ptr<RandomTable>>& g_RandomTowerRates;
// The table of the tile under map point `p`, or null.
std::shared_ptr<RandomTable> GameScene_GetRandomTable(engine::Vec2 p);

struct StartAnimData {
  std::optional<int> m_StartAnimTag;  // tag of the path-tip container on the map
};
extern StartAnimData& g_StartAnimData;

struct HomeConfig {
  std::string BitedSnd, ClickedSnd, ClickedAnim;
};
extern HomeConfig& g_CurHomeConfig;

extern int& g_bossTypePXTag;  // tag of the boss suitcase on the map, or -1
// Flip of the boss plane and suitcase: false when entering from the left.
extern bool& g_bossTypeFlip;
extern int& g_bossNetTag;
extern std::vector<int>& g_bossWudiEffectTag;
extern std::vector<int>& g_BossAimTipEffectTag;

struct PlaySoundTable {
  bool eatSound = false;    // the entrance's laugh is held back
  bool touchSound = false;  // the entrance's touch sound is held back
};
extern PlaySoundTable& g_PlaySoundTabel;

// ---- set-up and start animation (native callbacks) ----

void GameScene_BeforeInit(GameScene& scene);
void GameScene_OnInitBuilding(const native::BuildingPtr& building);
void GameScene_AddLevelBg();
void GameScene_OnInit(GameScene& scene);
void GameScene_OnStartAnimUpdate(float dt);
void GameScene_CreateStartAnim(float dt);
void GameScene_UpdateStartAnim(float dt);
#ifdef PW_CHEATS
// Builds with cheats: the key-release handler of the battle's debug keys.
void GameScene_OnDebugKey(engine::KeyCode key);
#endif

// Level data "Bg" in a battle, else the chapter's Bg, else "Level/Chapter_1.jpg".
std::string GameScene_GetChapterBgPath(int chapterId);
// True when the level's only wave starts with the boss.
bool GameScene_IsOnlyBoss();
// The banner of a boss level's last wave: a count-down label, and on goal 1 of a level whose
// tutorials name "TapShield" the hint to clear the map before the count-down ends.
void GameScene_DoAction();
// Tag of the banner's label on the running scene.
inline constexpr int kDoActionLabelTag = 258;

struct PlaneAnim {
  native::ModelPtr plane;
  engine::Vec2 start, end, drop;  // in the map's space
};
// Builds the boss plane on the map; `tilt` pins the tilt in degrees (else drawn from -15..15).
std::optional<PlaneAnim> CreatePlaneAnim(std::optional<int> tilt = std::nullopt);
// The boss level's entrance: the plane flies over and drops the suitcase at the entrance.
void ELevelTypeBossStartAnim();

// ---- battle callbacks and result ----

// True from the end of the battle intro until the battle's result is known.
extern bool& g_GameStarted;

void GameScene_OnAddMoney(int amount, int notEarned, float x, float y);
void GameScene_OnDecMoney(int amount);
void GameScene_OnMonsterAttack(const native::GameObjectPtr& monster, int count);
void GameScene_OnUpdate(float dt);
void GameScene_CheckIsWin();
void GameScene_BossDead();
void GameScene_OnResult();
// Visible and enabled towers refresh their level-up tips.
void GameScene_CheckTowersLvUp();
// The result star flies onto the map and waits to be picked (5 s at most).
void GameScene_EndStar();
// The waiting result star whose collide box holds map point `p`, now marked as picked; or null.
GameObject* GameScene_GetStar(engine::Vec2 p);
// The star was picked: it grows and the result screen of a win opens. True.
bool Star_OnSelected(GameObject* star);
// The entrance whose collide box holds `p`, or null.
GameObject* GameScene_GetMonsterBron(engine::Vec2 p);
// `s` seconds, halved at double speed.
float SpeedUpTime(float s);
// Slot 0 of a result star that waits to be picked.
inline constexpr double kStarWaiting = 100;

// ---- touch (the battle map's listener) and picking ----

// The map's touch gesture: one finger at a time. Points are map points. GameScene_ClearTouchStat
// puts it back to idle.
struct BattleTouch {
  std::optional<engine::Vec2> g_TouchBeginPos;  // set only for a touch that can end in an action
  std::optional<engine::Vec2> g_TouchCurPos;
  std::optional<int> g_CurTouch;  // id of the tracked touch
  bool g_TouchInMoving = false;
  double g_TouchBeginTime = 0;  // wall clock, seconds
  // Object id of the hero tower being moved (0: none); the operate menu's move button sets it too.
  int g_MovingTower = 0;
  engine::ScheduleId g_TouckTickScheduler = 0;  // the long-touch ticker, 0 when stopped
};
// The gesture in progress, and each of its fields by its own name.
extern BattleTouch& g_BattleTouch;
extern std::optional<engine::Vec2>& g_TouchBeginPos;
extern std::optional<engine::Vec2>& g_TouchCurPos;
extern std::optional<int>& g_CurTouch;
extern bool& g_TouchInMoving;
extern double& g_TouchBeginTime;
extern int& g_MovingTower;
extern engine::ScheduleId& g_TouckTickScheduler;
inline constexpr double g_LongTouchTime = 0.6;

enum class ESlideAct { IsUp = 0, TimeOut = 1, Other = 2 };

// Map-layer tags of the battle's tips.
namespace EGameLayerTag {
inline constexpr int forbidTip = 10;
inline constexpr int range = 11;
inline constexpr int EftStart = 12;  // first tag of the scene-effect pool
inline constexpr int EftEnd = 112;   // last tag of the pool, included
inline constexpr int SpaceTipLayer = 113;
inline constexpr int MoveArrow = 115;
inline constexpr int HitMe = 116;
inline constexpr int spaceTip = 1000;
}  // namespace EGameLayerTag
// The aura container of a hero is tagged with its object id plus this.
inline constexpr int G_AnimTowerRangeTipTag = 800000;

// A build spot of the battle start: an Empty tile's centre and the map-layer tag of its tip.
struct SpaceEffect {
  engine::Vec2 pos;
  int index = 0;
};
extern std::vector<SpaceEffect>& g_SpaceEffect;

// Always claims the touch.
bool GameScene_OnTouchBegan(const engine::Touch& touch);
void GameScene_OnTouchMove(const engine::Touch& touch);
void GameScene_OnTouchEnd(const engine::Touch& touch);
// A touch the system took away: the gesture ends without an action.
void GameScene_OnTouchCancelled(const engine::Touch& touch);
ESlideAct GameScene_IsSlideUp(engine::Vec2 point);
// The long-touch ticker's step: it stops and the move arrow of a moved hero appears.
void GameScene_LongTouch();
// Back to idle.
void GameScene_ClearTouchStat();

// Pickers: the first match in index order, or null.
GameObject* GameScene_GetMonsterByPos(engine::Vec2 p);  // below 35 px
// A pick-up not yet picked whose collide box holds `p`.
GameObject* GameScene_GetFruitByPos(engine::Vec2 p);
GameObject* GameScene_GetTowerByPos(engine::Vec2 p);  // within 2 px
GameObject* GameScene_GetBuildingByTilePos(native::Tile tile);
GameObject* GameScene_GetObjByPos(native::EGameObjectType type, engine::Vec2 p);  // within 20 px

// Breaks the shield of the monster (it can be attacked again).
void GameScene_DelTouchShiled(GameObject& monster);

void GameScene_SpaceEffect(engine::Vec2 point, int tag);
void GameScene_RemoveSpaceTip(GameScene* scene, engine::Vec2 point);
// Build tips on the tile of `point`, or on every Empty tile.
void GameScene_ShowSpaceTips(std::optional<engine::Vec2> point = std::nullopt);
void GameScene_RemoveSpaceTips(std::optional<engine::Vec2> point = std::nullopt);

// The tiles of a hero's aura and the hero's own tile.
std::pair<std::vector<native::Tile>, native::Tile> GameScene_GetAnimTowerRangPos(
    const GameObject& hero);
void GameScene_ShowAnimTowerRangeTips(const GameObject& hero, bool tutorial);
void GameScene_RemoveAnimTowerRangeTips(const GameObject& hero);

// ---- pause, tower reveal ----

// The battle's pause switch. Without a battle scene nothing happens. Every call is reported to
// the host ("interrupt", "pause"/"resume", "1"), also when the state does not change; a resume
// while a tutorial is current is refused; otherwise the scene's pause flag is set (with a log
// line) and the boss plane's actions follow it.
void GameScene_SetPause(bool pause);
// Reveals the battle's towers with their build-spot tips.
void GameScene_ShowTower();

// ---- hero skill (GameSceneSkill.cpp) ----

// Model children of a hero that hold its cool-down number (the number itself is at the second).
inline constexpr int kSkillCountDownTag1 = 1001;
inline constexpr int kSkillCountDownTag = 1002;

// The skill button's action: the hero on the map, enabled and not in its skill movement, uses
// its skill once it is paid (a free try-out use, else one honey); Bear3 and Bear5 first play
// their screen shows, which pause the battle meanwhile.
void GameScene_UseAnimSkill();
// Plays the hero's skill; `charge` pays the use afterwards. Nothing while the hero still plays
// its skill movement.
void Tower_UseSkill(native::Tower& tower, bool charge = true);
// True while a try-out has free uses left or the battle's honey is above 0 (the tower is not
// read).
bool Tower_IsCanUseSkill(const native::Tower* tower = nullptr);
// The ready tip: the hero's "PreSound".
void Tower_AddAnimSkillTip(GameObject& towerObj);
// The screen effects of a Bear1 hit.
void Tower_ScreenRipple(native::Tower& tower);
void Tower_RefreshBuff(native::Tower& hero, GameObject& obj);
// The effect of the hero's aura tiles: the battle's chapter's StrengEft, by default "Ptgj".
std::string Tower_GetAnimBuffEftName(const native::Tower* tower = nullptr);
// The number of skill levels of the type; 0 for a missing type.
int Tower_GetSkillMaxLvl(const std::string& type);
// The type's "SkillIcon", or nothing for a missing type.
std::optional<std::string> Tower_GetSkillIcon(const std::string& type);
// The first tower on the map whose type is a hero type, or null.
native::Tower* GameScene_GetAnimalTower();
// The skill icon of the hero on the map; nothing without a hero or icon.
std::optional<std::string> GameScene_GetAnimalTowerSkillIcon();
// Enables or disables the HUD's skill button.
void SetSkillEnabel(bool enabled = true);
// Swaps the hero on the map for `heroType` on the same tile (the scene takes the new hero and
// level). False, and nothing changes, without a hero, with that hero already there, or for a
// type that is no hero.
bool Tower_ChangeBear(const std::string& heroType, int level);
// Re-creates the hero on the map riding `equipType` at `level`. False, and nothing changes,
// without a hero or with that equipment already in use.
bool Tower_ChangeEquip(const std::string& equipType, int level);

// The battle layer's skill callbacks.
void Tower_OnUseSkill(native::Tower& tower);
void Tower_OnSkillExecute(native::Tower& tower);
// The skill time is over (the end of the Bear5 time stop).
void Tower_OnSkillConter(native::Tower& tower);
void Tower_ClearCD(const native::GameObjectPtr& towerObj);
// A cool-down starts (`seconds` absent: the skill's "CD") or is cut (0): the number over the hero.
void Tower_ResetCD(native::Tower& tower, std::optional<float> seconds);
void Tower_OnSkillIsReady(const std::string& towerType);
// Fills the battle layer's skill callbacks (part of GameScene_OnLoad).
void GameScene_SkillOnLoad();

// Host-callable queries: each answers at once through the host's matching Set... method.
void GameScene_GetHeroLvl(const std::string& heroType);
void GameScene_GetEquipLvl(const std::string& equipType);
void GameScene_GetPassCount();
void GameScene_GetTotalStar();
void GameScene_GetChapterType(const std::string& chapterIdText);

// Fills the battle layer's callbacks that this module answers.
void GameScene_OnLoad();
// Back to the module's first state, the touch gesture with it (the game's one reset calls it,
// after the director dropped the timers).
void GameScene_Reset();
