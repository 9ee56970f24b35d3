/*
 * Carries a battle from set-up through the start animation, money and bite events and the win test
 * to the result screen. GameScene_OnLoad enters the callbacks in the native table, through which
 * the battle layer calls them. GameScene_BeforeInit clears what an earlier battle left and hands
 * the recorded hero and equipment to the scene; GameScene_OnInit then adds input, tower lists and
 * home sounds. GameScene_CheckIsWin sets the result, and GameScene_OnResult leads from it to
 * OpenResult, after a win by way of a star. Delayed steps on that way carry the battle's serial,
 * so one left from an earlier battle does nothing.
 */
#include "GameScene.h"

#include <charconv>
#include <cmath>
#include <numbers>

#include "Boss.h"
#include "ChapterConfig.h"
#include "ChapterInfoConfig.h"
#include "Cheat.h"
#include "DialogBox_Gift.h"
#include "CompLabel.h"
#include "Enum.h"
#include "Fruit.h"
#include "GameInterface.h"
#include "GameObject.h"
#include "GsMgr.h"
#include "GsMgrIntro.h"
#include "Hud.h"
#include "LangBridge.h"
#include "Main.h"
#include "Model.h"
#include "Progress.h"
#include "Quest.h"
#include "Record.h"
#include "SoundConfig.h"
#include "Stat.h"
#include "TimeBack.h"
#include "Tower.h"
#include "Tutorial.h"
#include "TutorialBattle.h"
#include "Util.h"
#include "audio/AudioEngine.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "native/Callbacks.h"
#include "native/Effect.h"
#include "native/GsMgr.h"
#include "native/ObjMgr.h"

namespace {

// The module's changeable state in one struct: GameScene_Reset restores the first values with one
// assignment, and the global names below are references bound to its members.
struct GameSceneState {
  BuildTowers g_BuildTowers;
  std::map<TileKey, std::shared_ptr<RandomTable>> g_RandomTowerRates;
  StartAnimData g_StartAnimData;
  HomeConfig g_CurHomeConfig;
  int g_bossTypePXTag = -1;
  bool g_bossTypeFlip = false;
  int g_bossNetTag = -1;
  std::vector<int> g_bossWudiEffectTag;
  std::vector<int> g_BossAimTipEffectTag;
  PlaySoundTable g_PlaySoundTabel;
  bool g_GameStarted = false;
  std::vector<SpaceEffect> g_SpaceEffect;
  BattleTouch g_BattleTouch;
  // Battles counted from one set-up to the next; the result screen opens once per battle.
  int g_BattleSerial = 0;
  // Serial of the battle whose result was opened. 0 matches no battle that was set up, since
  // GameScene_BeforeInit raises the serial first.
  int g_ResultOpenedFor = 0;
};
GameSceneState g_State;
int& g_BattleSerial = g_State.g_BattleSerial;
int& g_ResultOpenedFor = g_State.g_ResultOpenedFor;

}  // namespace

BuildTowers& g_BuildTowers = g_State.g_BuildTowers;
std::map<TileKey, std::shared_ptr<RandomTable>>& g_RandomTowerRates = g_State.g_RandomTowerRates;
StartAnimData& g_StartAnimData = g_State.g_StartAnimData;
HomeConfig& g_CurHomeConfig = g_State.g_CurHomeConfig;
int& g_bossTypePXTag = g_State.g_bossTypePXTag;
bool& g_bossTypeFlip = g_State.g_bossTypeFlip;
int& g_bossNetTag = g_State.g_bossNetTag;
std::vector<int>& g_bossWudiEffectTag = g_State.g_bossWudiEffectTag;
std::vector<int>& g_BossAimTipEffectTag = g_State.g_BossAimTipEffectTag;
PlaySoundTable& g_PlaySoundTabel = g_State.g_PlaySoundTabel;
bool& g_GameStarted = g_State.g_GameStarted;
std::vector<SpaceEffect>& g_SpaceEffect = g_State.g_SpaceEffect;
BattleTouch& g_BattleTouch = g_State.g_BattleTouch;
// This and the names below are second names for members of g_BattleTouch, so assigning that struct
// as a whole changes them too.
std::optional<engine::Vec2>& g_TouchBeginPos = g_State.g_BattleTouch.g_TouchBeginPos;
std::optional<engine::Vec2>& g_TouchCurPos = g_State.g_BattleTouch.g_TouchCurPos;
std::optional<int>& g_CurTouch = g_State.g_BattleTouch.g_CurTouch;
bool& g_TouchInMoving = g_State.g_BattleTouch.g_TouchInMoving;
double& g_TouchBeginTime = g_State.g_BattleTouch.g_TouchBeginTime;
int& g_MovingTower = g_State.g_BattleTouch.g_MovingTower;
engine::ScheduleId& g_TouckTickScheduler = g_State.g_BattleTouch.g_TouckTickScheduler;

namespace {

// Storing and looking up random tables both go through this conversion, so their keys agree for
// points on the same tile. Nothing is returned when the scene has no tile at the point.
std::optional<TileKey> KeyOf(const GameScene& scene, engine::Vec2 p) {
  auto t = scene.GetTilePosByPoint(p);
  if (!t) return std::nullopt;
  return TileKey{t->x, t->y};
}

engine::Size VisibleSize() { return engine::Director::GetInstance().GetVisibleSize(); }

void OpenResult(bool win, int battle) {
  GameScene* scene = GsMgr::GetGameScene().get();
  // Two guards in one. With serial 4, a late callback holding 3 is dropped, the first one holding
  // 4 goes on, and a second one holding 4 finds the result already opened.
  if (!scene || battle != g_BattleSerial || g_ResultOpenedFor == battle) return;
  // Marked before the screen is created, so a call that comes back here meanwhile finds the battle
  // served.
  g_ResultOpenedFor = battle;
  ResultUI::Create(win, scene->GetChapterId(), scene->GetLevel(), scene->GetStar());
}

// A one-shot plain timer that dies with the battle scene.
void After(float seconds, std::function<void()> fn) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene || !g_Scheduler) return;
  // The timer's id is known only after Schedule has returned, yet the callback needs it to cancel
  // itself; the shared box carries it there.
  auto id = std::make_shared<engine::ScheduleId>(0);
  *id = g_Scheduler->Schedule(
      [id, fn = std::move(fn)](float) {
        // This makes the timer one-shot. It comes before `fn`, so the timer is already cancelled
        // whatever `fn` does.
        g_Scheduler->Unschedule(*id);
        fn();
      },
      seconds, false, native::GsMgr::GetGameScene());
}

// The box is centred on the object's position and its edges count as inside: a 120 by 120 box at
// (300, 200) takes x from 240 to 360 and y from 140 to 260.
bool PointInBox(const GameObject& o, engine::Vec2 p) {
  engine::Vec2 c = o.GetPosition();
  engine::Size s = o.GetCollideSize();
  return std::abs(p.x - c.x) <= s.width / 2 && std::abs(p.y - c.y) <= s.height / 2;
}

// Plays one sound of a sound-table key; a key without a list plays nothing.
void PlaySoundKey(const std::string& key) {
  auto it = gSoundTable.find(key);
  if (it != gSoundTable.end()) Util_PlayRandomSound(it->second);
}

}  // namespace

void GameScene_Reset() { g_State = {}; }

// The weights stored by GameScene_OnInitBuilding for the tile under `p`. Null covers no scene, no
// tile and a tile without a table alike.
std::shared_ptr<RandomTable> GameScene_GetRandomTable(engine::Vec2 p) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return nullptr;
  auto key = KeyOf(*scene, p);
  if (!key) return nullptr;
  auto it = g_RandomTowerRates.find(*key);
  return it == g_RandomTowerRates.end() ? nullptr : it->second;
}

// ---- set-up ----

void GameScene_BeforeInit(GameScene& scene) {
  // Raised before anything else, so callbacks still waiting from an earlier battle are stale from
  // here on.
  ++g_BattleSerial;
  g_GameStarted = false;  // until this battle's intro ends (a battle left by the menu kept it)
  Tutorial_Drop();        // no tutorial outlives its battle, nor pauses the next one
  // This also frees eatSound: the timer that would clear it dies with its scene, and a flag left
  // set would keep the sound off in this battle.
  g_PlaySoundTabel = {};
  g_RandomTowerRates.clear();
  Stat::GetInstance().Init();
  Quest::GetInstance().Init();
  TimeBack::GetInstance().Init();
  g_FlyingFruit = {};
  // A try-out popup of an earlier battle can no longer be accepted.
  TryOut_Reset();
  DialogBox_Gift_OnBattleStart();
  Record& rec = Record::GetInstance();
  std::string hero = rec.GetUseTower();
  int heroLvl = rec.GetSkillLvl(hero);
  scene.SetUseTower(hero);
  scene.SetUseTowerLevel(heroLvl);
  auto [equip, equipLvl] = rec.GetUseEquip();
  scene.SetUseEquip(equip);
  scene.SetUseEquipLevel(equipLvl);
  scene.SetHoney(static_cast<int>(rec.GetData(ESaveNumType::Honey)));
  Stat::GetInstance().SetFightInfo(hero, heroLvl, equip, equipLvl);
}

// Turns a building's "RandomTower" text into a weight table and files it under the tiles the
// building covers. Entries are parted by "#" and have three fields parted by commas: the first is
// the tower type, the third its weight, and the second must be present but is not read.
// "A,1,30#B,1,70" gives A 30, B 70 and Total 100.
void GameScene_OnInitBuilding(const native::BuildingPtr& building) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!building || !scene) return;
  std::string spec = building->GetExtraPropertyString("RandomTower");
  if (spec.empty()) return;
  auto table = std::make_shared<RandomTable>();
  for (const std::string& entry : Util::SplitString(spec, "#")) {
    auto fields = Util::SplitString(entry, ",");
    if (fields.size() != 3) continue;
    int rate = 0;
    const std::string& f = fields[2];
    auto [ptr, ec] = std::from_chars(f.data(), f.data() + f.size(), rate);
    // The parse stops at the first character that is no digit, so the end test turns down "30x";
    // the error test catches an empty field and a number too large for int.
    if (ec != std::errc() || ptr != f.data() + f.size()) {
      gamelog("RandomTower: weight '%s' is not a whole number", f.c_str());
      continue;
    }
    // Total and the list grow together, so a skipped entry counts in neither and Total stays the
    // sum of the listed weights.
    table->Total += rate;
    table->Towers.push_back({fields[0], rate});
  }
  // Nothing could be drawn from such a table, so none is stored and lookups on the tile answer
  // null.
  if (table->Total == 0) return;
  double w = building->GetBuildingProperty("Width");
  double h = building->GetBuildingProperty("Height");
  // A building of at most one tile is filed by its own position; a larger one is walked tile by
  // tile from its corner.
  if (w <= 1 && h <= 1) {
    if (auto key = KeyOf(*scene, building->GetPosition())) g_RandomTowerRates[*key] = table;
    return;
  }
  engine::Size tile = scene->GetTileSize();
  // Half a tile leads from the corner to the centre of the first tile, and the loop then steps by
  // whole tiles. With "x" 160 and tiles 80 wide, columns 1 and 2 probe x 200 and 280.
  float ox = static_cast<float>(building->GetExtraProperty("x")) + tile.width / 2;
  float oy = static_cast<float>(building->GetExtraProperty("y")) + tile.height / 2;
  // Only one side has to exceed 1 to get here, so the other is raised to at least 1: a width of 3
  // and a height of 0.5 give three columns and one row.
  int cols = std::max(1, static_cast<int>(w));
  int rows = std::max(1, static_cast<int>(h));
  for (int c = 1; c <= cols; ++c)
    for (int r = 1; r <= rows; ++r) {
      engine::Vec2 p{ox + (c - 1) * tile.width, oy + (r - 1) * tile.height};
      // The tiles share one table object, so a later change made through one tile would show on
      // the others.
      if (auto key = KeyOf(*scene, p)) g_RandomTowerRates[*key] = table;
    }
}

// The level's own picture wins, then the chapter's, then a fixed one. An empty string counts as
// not given, so the result is never empty.
std::string GameScene_GetChapterBgPath(int chapterId) {
  if (GameScene* scene = GsMgr::GetGameScene().get())
    if (auto data = scene->GetLevelData()) {
      std::string bg = data->GetString("Bg");
      if (!bg.empty()) return bg;
    }
  if (const ChapterInfoRow* row = ChapterInfoConfig.Get(chapterId))
    if (!row->Bg.empty()) return row->Bg;
  return "Level/Chapter_1.jpg";
}

void GameScene_AddLevelBg() {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene || !scene->GetRootNode()) return;
  // The chapter chosen in the progress has precedence; the scene's id serves when none is set.
  int chapter = g_Progress.Chapter ? g_Progress.Chapter->Id : scene->GetChapterId();
  std::string path = GameScene_GetChapterBgPath(chapter);
  auto bg = engine::Sprite::Create(path);
  if (!bg) {
    gamelog("GameScene_AddLevelBg: no image %s", path.c_str());
    return;
  }
  engine::Size ms = scene->GetMapSize(), ts = scene->GetTileSize();
  bg->SetAnchorPoint({0.5f, 0.5f});
  // Map size counts tiles, so half of it times the tile size is the middle: 12 by 8 tiles of 80
  // give (480, 320). With the centre anchor the picture is centred there whatever its size.
  bg->SetPosition({ms.width / 2 * ts.width, ms.height / 2 * ts.height});
  // The same constant serves as draw order and as tag.
  scene->GetRootNode()->AddChild(bg, EMapTag::Bg, EMapTag::Bg);
}

#ifdef PW_CHEATS
// Exists and is registered only in builds with PW_CHEATS, and acts when a key is released. The
// additions go into the player's record itself, not into the running battle.
void GameScene_OnDebugKey(engine::KeyCode key) {
  Record& rec = Record::GetInstance();
  switch (key) {
    case engine::KeyCode::F1:
      g_OpenAllLevels = true;
      break;
    case engine::KeyCode::F2:
      CheatWin();
      break;
    case engine::KeyCode::F3:
      rec.AddNoDelTili();
      break;
    case engine::KeyCode::F4:
      rec.AddTili(5, EDataGetType::Free);
      break;
    case engine::KeyCode::F5:
      if (auto running = engine::Director::GetInstance().GetRunningScene())
        if (auto child = running->GetChildByTag(100)) child->SetVisible(!child->IsVisible());
      break;
    case engine::KeyCode::F6: {
      rec.AddData(ESaveNumType::RestartNumber, 6, EDataGetType::Free);
      // Sets the HUD's "Replay_Count" (under "Image_Up") to the new count.
      Util_UpdateUIReplayNumber(rec.GetData(ESaveNumType::RestartNumber));
      break;
    }
    case engine::KeyCode::F7:
      rec.AddData(ESaveNumType::Diamond, 10000, EDataGetType::Free);
      break;
    default:
      break;
  }
}
#endif

void GameScene_OnInit(GameScene& scene) {
  // Set before GameInterface::UpdateHomeLife below, which shows this number.
  scene.SetLife(Record::GetInstance().getTree().life, true);
  auto map = scene.GetTmxLayer();
  auto& dispatcher = engine::Director::GetInstance().GetEventDispatcher();
  if (map) {
    auto touch = std::make_shared<engine::TouchListener>();
    touch->swallow = true;
    touch->onBegan = GameScene_OnTouchBegan;
    touch->onMoved = GameScene_OnTouchMove;
    touch->onEnded = GameScene_OnTouchEnd;
    touch->onCancelled = GameScene_OnTouchCancelled;
    dispatcher.AddTouchListener(touch, map);
#ifdef PW_CHEATS
    auto keys = std::make_shared<engine::KeyListener>();
    keys->onKeyReleased = GameScene_OnDebugKey;
    dispatcher.AddKeyListener(keys, map);
#endif
  }
  g_BuildTowers = {};
  // The hero's type comes first and the level's types follow in the order of the data.
  if (!scene.GetUseTower().empty()) g_BuildTowers.Towers.push_back(scene.GetUseTower());
  auto data = scene.GetLevelData();
  if (data) {
    for (int i = 0, n = data->GetArrayCount("Towers"); i < n; ++i) {
      std::string t = data->GetStringFromArray("Towers", i);
      gamelog("tower:%s", t.c_str());
      g_BuildTowers.Towers.push_back(t);
    }
    for (int i = 0, n = data->GetArrayCount("HideTowers"); i < n; ++i) {
      std::string t = data->GetStringFromArray("HideTowers", i);
      gamelog("hidetower:%s", t.c_str());
      g_BuildTowers.HideTowers.push_back(t);
    }
  }
  GameInterface::UpdateHomeLife();
  std::string homeName;
  if (data)
    if (auto home = data->GetChildByName("Home")) homeName = home->GetString("Name");
  if (homeName.empty()) homeName = "HomeTree";
  // Cleared before the lookup, so a home without an entry stays silent and does not keep the
  // sounds of the battle before.
  g_CurHomeConfig = {};
  auto homeCfg = native::Building::GetHomeConfig();
  auto entry = homeCfg ? homeCfg->GetChildByName(homeName) : nullptr;
  if (entry && entry->IsObject()) {
    g_CurHomeConfig.BitedSnd = entry->GetString("BitedSnd");
    g_CurHomeConfig.ClickedSnd = entry->GetString("ClickedSnd");
    g_CurHomeConfig.ClickedAnim = entry->GetString("ClickedAnim");
  } else {
    gamelog("GameScene_OnInit: the home configuration has no %s; no home sounds", homeName.c_str());
  }
  // Only the models are hidden. The objects stay, and the entrance's position is still needed as
  // the target of the dropped box.
  if (scene.GetLevelType() == ELevelType::Boss) {
    if (auto home = scene.GetHome(); home && home->GetModel()) home->GetModel()->SetVisible(false);
    if (auto born = scene.GetBorn(); born && born->GetModel()) born->GetModel()->SetVisible(false);
  }
  LangBridge_LevelInfo(1, scene.GetLevel());
  g_TryOutInfo.reset();
  ClearLevelPreView();
}

// ---- start animation ----

void GameScene_OnStartAnimUpdate(float dt) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return;
  // A timer of exactly 0 marks the first update. GameScene_CreateStartAnim adds dt to it, so with
  // a dt above 0 the later updates take the other branch.
  if (scene->GetStartAnimTimer() == 0)
    GameScene_CreateStartAnim(dt);
  else
    GameScene_UpdateStartAnim(dt);
}

void GameScene_CreateStartAnim(float dt) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return;
  scene->SetStartAnimTimer(scene->GetStartAnimTimer() + dt);
  g_StartAnimData = {};
  // The tag comes from the object id counter and is kept, because GameScene_UpdateStartAnim has to
  // find the container by it to remove all markers at once.
  int tag = native::ObjMgr::GetInstance().GetNextObjectId();
  g_StartAnimData.m_StartAnimTag = tag;
  auto container = engine::Node::Create();
  container->SetPosition({0, 0});
  if (const native::WayPath* path = scene->GetWayPath(0)) {
    // A path of two tiles or fewer gets no markers, and tile 0 is left out. The effect's third
    // argument grows along the path and stays below 1.5: with n 6 it is 0.25 at tile 1 and 1.25 at
    // tile 5.
    int n = path->GetTileCount();
    if (n > 2)
      for (int i = 1; i < n; ++i) {
        auto t = path->GetTile(i);
        if (!t) continue;
        auto holder = engine::Node::Create();
        holder->SetPosition(scene->GetPointByTilePos(*t));
        if (auto tip = native::Effect::Create("PathTip", 0.5f, i * 1.5f / n, 0, false))
          holder->AddChild(tip, 0, 1);
        container->AddChild(holder, 0, i);
      }
  }
  if (auto map = scene->GetTmxLayer()) map->AddChild(container, 10000, tag);
}

void GameScene_UpdateStartAnim(float dt) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return;
  scene->SetStartAnimTimer(scene->GetStartAnimTimer() + dt);
  if (scene->GetStartAnimTimer() <= GameScene::kStartAnimSeconds) return;
  GsMgr_OnSceneIntro();
  if (g_StartAnimData.m_StartAnimTag)
    if (auto map = scene->GetTmxLayer()) map->RemoveChildByTag(*g_StartAnimData.m_StartAnimTag);
  // Forgotten once the node is gone, so a further call does not remove by a stale tag.
  g_StartAnimData.m_StartAnimTag.reset();
}

// ---- boss plane ----

bool GameScene_IsOnlyBoss() {
  GameScene* scene = GsMgr::GetGameScene().get();
  auto data = scene ? scene->GetLevelData() : nullptr;
  if (!data) return false;
  // Exactly one wave is required, and of that wave only the first entry is examined; entries after
  // it play no part in the answer.
  if (data->GetArrayCount("Monsters") != 1) return false;
  auto wave = data->GetChildByIndex("Monsters", 0);
  auto first = wave ? wave->GetChildByIndex(0) : nullptr;
  return first && first->GetString("Type") == "BossRastok";
}

// Lays out the boss plane's flight past the entrance and adds the plane to the map, but leaves
// placing and moving it to the caller. The line is worked out in world coordinates, because its
// ends lie 200 outside the visible width, and is converted to map space at the end, where the
// plane lives.
std::optional<PlaneAnim> CreatePlaneAnim(std::optional<int> tilt) {
  GameScene* scene = GsMgr::GetGameScene().get();
  auto map = scene ? scene->GetTmxLayer() : nullptr;
  auto born = scene ? scene->GetBorn() : nullptr;
  if (!map || !born) {
    gamelog("CreatePlaneAnim: no map or no entrance");
    return std::nullopt;
  }
  auto plane = native::Model::Create("res/anim/flyrastok/flyrastok.ExportJson", "flyrastok", true);
  if (!plane) return std::nullopt;
  plane->RunAnim("M", -1, -1);
  // Keeps at most one plane under the tag, by which the drop and GameScene_SetPause look it up.
  map->RemoveChildByTag(EPhy::Boss);
  map->AddChild(plane, 10002, EPhy::Boss);
  engine::Size vs = VisibleSize();
  engine::Vec2 w = map->ConvertToWorldSpace(born->GetPosition());
  // Shifts the passing point 100 from the entrance towards the middle of the screen's height.
  float offset = w.y > vs.height / 2 ? -100.f : 100.f;
  engine::Vec2 d{w.x, w.y + offset};
  // A tilt given by the caller is used as it is, 0 included; the random one is in whole degrees.
  int deg = tilt ? *tilt : engine::GetRandom().Int(-15, 15);
  double t = std::tan(deg * std::numbers::pi / 180.0);
  // Both ends lie on one straight line through `d`, each offset by its horizontal distance times
  // t. At 15 degrees with d.x 300, the left end is 500 away and so about 134 above d.y.
  engine::Vec2 left{-200.f, static_cast<float>(d.y + t * (200 + d.x))};
  engine::Vec2 right{vs.width + 200.f, static_cast<float>(d.y - t * (200 + vs.width - d.x))};
  engine::Vec2 start, end;
  // The plane comes in from the side farther from the entrance. The flip is true for a flight from
  // right to left and is kept for the caller and for the dropped box.
  if (w.x > vs.width / 2) {
    start = left, end = right;
    g_bossTypeFlip = false;
  } else {
    start = right, end = left;
    g_bossTypeFlip = true;
  }
  return PlaneAnim{plane, map->ConvertToNodeSpace(start), map->ConvertToNodeSpace(end),
                   map->ConvertToNodeSpace(d)};
}

// Plays the arrival on a boss level: the plane flies past the entrance, drops a box, and the box
// lands where the hidden entrance model stood. Levels where GameScene_IsOnlyBoss holds skip it.
// The callback at the box's landing is what resumes the battle and enables the pause button again.
void ELevelTypeBossStartAnim() {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene || GameScene_IsOnlyBoss() || scene->GetLevelType() != ELevelType::Boss) return;
  auto born = scene->GetBorn();
  if (!born) return;
  LevelSceneUI_SetPauseButtonEnabled(false);
  // Must come before the plane is made: GameScene_SetPause also pauses a plane it finds under
  // EPhy::Boss, and this one has to fly during the pause.
  GameScene_SetPause(true);
  if (born->GetModel()) born->GetModel()->SetVisible(false);
  auto anim = CreatePlaneAnim();
  if (!anim) return;
  anim->plane->SetFlip(g_bossTypeFlip);
  anim->plane->SetPosition(anim->start);
  // Both durations are distance over this one speed, so the pace does not change at the drop. A
  // leg of 1050 takes 1.5 s at 700 and 1 s when the battle is sped up, where the factor is 1.5 and
  // not 2.
  float speed = 700.f * (scene->IsSpeedUp() ? 1.5f : 1.f);
  float toDrop = anim->start.Distance(anim->drop) / speed;
  float toEnd = anim->drop.Distance(anim->end) / speed;
  // The drop re-fetches the scene and entrance: the plane may outlive them.
  auto drop = [] {
    GameScene* sc = GsMgr::GetGameScene().get();
    auto map = sc ? sc->GetTmxLayer() : nullptr;
    auto plane = map ? map->GetChildByTag(EPhy::Boss) : nullptr;
    auto born = sc ? sc->GetBorn() : nullptr;
    if (!plane || !born) return;
    auto box = native::Model::Create("res/anim/pixiang/pixiang.ExportJson", "pixiang", true);
    if (!box) return;
    box->RunAnim("Drop", -1, -1);
    box->SetFlip(g_bossTypeFlip);
    // The tag comes from the pool of scene effects and is kept globally, so the box can be found
    // on the map later.
    g_bossTypePXTag = GameInterface::GetEffectId();
    box->SetPosition(plane->GetPosition());
    map->AddChild(box, 2001, g_bossTypePXTag);
    // The box holds the action and the action holds the callback; a shared pointer in it would
    // close a circle and keep the box alive.
    std::weak_ptr<native::Model> weak = box;
    box->RunAction(engine::Sequence::Create(engine::MoveTo::Create(0.5f, born->GetPosition()),
                                            engine::CallFunc::Create([weak] {
                                              GameScene_SetPause(false);
                                              LevelSceneUI_SetPauseButtonEnabled(true);
                                              if (auto b = weak.lock())
                                                b->RunAnim("pixiang", -1, -1);
                                            })));
  };
  // The plane flies on right after the drop and does not wait for the box, which falls by its own
  // action.
  anim->plane->RunAction(engine::Sequence::Create(
      engine::DelayTime::Create(1.f), engine::MoveTo::Create(toDrop, anim->drop),
      engine::CallFunc::Create(drop), engine::MoveTo::Create(toEnd, anim->end)));
}

// ---- pause ----

void GameScene_SetPause(bool pause) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return;
  // Told to the bridge before the tests below, so a call that changes nothing is reported too.
  LangBridge_Event("interrupt", pause ? "pause" : "resume", "1");
  if (scene->IsPause() == pause) return;
  if (!pause && g_CurTutorial) {
    gamelog("GameScene_SetPause: a tutorial is current; the battle stays paused");
    return;
  }
  scene->SetPause(pause);
  gamelog("GameScene_SetPause(%s)", pause ? "true" : "false");
  // The HUD holds or releases the battle's timers and objects with the pause flag.
  LevelSceneUI::SetPause();
  // The plane is a plain child of the map layer, found by its tag, and its actions are held and
  // released here by hand.
  if (auto map = scene->GetTmxLayer()) {
    if (auto plane = map->GetChildByTag(EPhy::Boss)) {
      if (pause)
        plane->Pause();
      else
        plane->Resume();
    }
  }
}

// The answer goes to the host through a call and not as a return value. A hero that is not bought
// is reported as level 0, whatever the record holds for it.
void GameScene_GetHeroLvl(const std::string& heroType) {
  Record& rec = Record::GetInstance();
  Host_CallVoidInt("SetHeroLvl", rec.IsBuyHero(heroType) ? rec.GetSkillLvl(heroType) : 0);
}
void GameScene_GetEquipLvl(const std::string& equipType) {
  Record& rec = Record::GetInstance();
  Host_CallVoidInt("SetEquipLvl", rec.IsBuyEquip(equipType) ? rec.GetEquipLvl(equipType) : 0);
}
// Each comparison adds 0 or 1, so levels with 0, 1 and 3 stars count as 2 passed.
void GameScene_GetPassCount() {
  int n = 0;
  for (size_t c = 1; c <= g_Chapters.size(); ++c)
    if (const ChapterRow* row = g_Chapters.Get(static_cast<int>(c)))
      for (const LevelRow& lv : row->Levels)
        n += Record::GetInstance().GetLevelStar(row->Id, lv.Id) >= 1;
  Host_CallVoidInt("SetPassCount", n);
}
void GameScene_GetTotalStar() {
  Host_CallVoidInt("SetTotalStar", Record::GetInstance().GetTotalStars());
}
void GameScene_GetChapterType(const std::string& chapterIdText) {
  int id = 0;
  const char* b = chapterIdText.data();
  const char* e = b + chapterIdText.size();
  auto [ptr, ec] = std::from_chars(b, e, id);
  // The whole text must be an unsigned number from 1 to 8: "3" is looked up, while "", "-3", "3a"
  // and "9" answer 0, the same as a chapter not yet passed. The host gets an answer in every case.
  bool ok = !chapterIdText.empty() && chapterIdText[0] != '-' && chapterIdText[0] != '+' &&
            ec == std::errc() && ptr == e && id >= 1 && id <= 8;
  int answer = ok && Record::GetInstance().IsChapterPass(id) ? 1 : 0;
  gamelog("AAamtype..%d", answer);
  Host_CallVoidInt("SetChapterType", answer);
}

// ---- battle callbacks ----

void GameScene_CheckTowersLvUp() {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return;
  // Both money callbacks come here after the amount changed. Disabled towers and those with a
  // hidden model are passed over.
  for (const auto& obj : scene->GetObjectTable(native::EGameObjectType::Tower)) {
    const native::Tower* t = obj->GetTower();
    auto model = obj->GetModel();
    if (t && t->IsEnable() && model && model->IsVisible()) Tower_CheckLvUpTip(*obj);
  }
}

void GameScene_OnAddMoney(int amount, int notEarned, float x, float y) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return;
  // Shows the scene's total and not a sum kept here, so the display cannot drift from the real
  // amount.
  LevelSceneUI::SetMoney(scene->GetMoney());
  // Both coordinates must be above 0 for the floating amount to appear; a caller passing 0, 0
  // gives money without it.
  if (x > 0 && y > 0)
    if (auto node = Util::GetMoneyNode(ESaveNumType::Normal, amount))
      if (auto map = scene->GetTmxLayer()) {
        node->SetPosition({x - 35, y});
        map->AddChild(node, 10000);
        Util_RunMoneyAction(node);
      }
  GameScene_CheckTowersLvUp();
  // Money flagged as not earned shows in the total but stays out of the statistics.
  if (notEarned == 0) Stat::GetInstance().OnGetMoney(amount);
  // Only a gain can make a greyed button affordable, hence this call here and none in
  // GameScene_OnDecMoney.
  GameInterface::UpdateMenuStatus();
}

void GameScene_OnDecMoney(int amount) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return;
  LevelSceneUI::SetMoney(scene->GetMoney());
  GameScene_CheckTowersLvUp();
  Quest::GetInstance().OnUseMoney(amount);
}

void GameScene_OnMonsterAttack(const native::GameObjectPtr& monster, int count) {
  (void)count;
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene || !monster) return;
  GameInterface::UpdateHomeLife();
  if (auto map = scene->GetTmxLayer())
    if (auto fx = native::Effect::Create("monster_disappear")) {
      fx->SetPosition(monster->GetPosition());
      map->AddChild(fx, 10000);
    }
  if (!g_CurHomeConfig.BitedSnd.empty()) Util_PlaySoundEffect(g_CurHomeConfig.BitedSnd);
  // When the biting monster was the towers' chosen target, id and marker are cleared together;
  // removing the marker alone would leave the id pointing at it.
  if (scene->GetSelectTargetId() == monster->GetObjectId()) {
    scene->SetSelectTargetId(0);
    Model_DisSelected();
  }
  Quest::GetInstance().OnMonsterAttack(monster->GetObjectId());
  auto born = scene->GetBorn();
  auto model = born ? born->GetModel() : nullptr;
  if (model) {
    const std::string& a = model->GetAnimName();
    // One of these animations already playing is left alone, so quick bites in a row do not
    // restart "L".
    if (a != "R" && a != "L" && a != "A" && a != "A2") {
      model->RunAnim("L", -1, -1);
      // The flag holds the sound back for 3 s: after one at second 10, the next can come from
      // second 13 on.
      if (!g_PlaySoundTabel.eatSound) {
        PlaySoundKey("RastokHappy");
        g_PlaySoundTabel.eatSound = true;
        After(3.f, [] { g_PlaySoundTabel.eatSound = false; });
      }
    }
  }
}

void GameScene_OnUpdate(float dt) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return;
  Quest::GetInstance().Update(dt);
  GameObject_AttStatusUpdate(dt);
  if (scene->GetLevelType() == ELevelType::Boss) Boss_TimeUpdate();
}

void GameScene_CheckIsWin() {
  GameScene* scene = GsMgr::GetGameScene().get();
  // Nothing is decided before the creater is finished, and that includes the time limit below.
  if (!scene || !scene->GetMonsterCreater()->IsFinished()) return;
  // Tested before the monsters are counted, so clearing the field after the limit still loses. A
  // running time equal to the limit is not yet too late.
  if (scene->GetLevelType() == ELevelType::Boss && scene->GetRunningTime() > Boss_GetGameTime()) {
    scene->SetResultStep(1);
    scene->SetResult(EResult::Lose);
    return;
  }
  if (scene->GetObjectCount(native::EGameObjectType::Monster) > 0) return;
  // Reported before the quests are asked, so one that depends on the cleared field can settle
  // first.
  Quest::GetInstance().OnMonsterClear();
  if (Quest::GetInstance().IsAllComplete()) {
    gamelog("win");
    scene->SetResult(EResult::Win);
  } else {
    gamelog("lose:quest failed");
    scene->SetResult(EResult::Lose);
  }
}

void GameScene_BossDead() { PlaySoundKey("RastokDead"); }

void GameScene_OnResult() {
  GameScene* scene = GsMgr::GetGameScene().get();
  gamelog("GameScene_OnResult");
  g_GameStarted = false;
  Tutorial_Drop();
  if (!scene) return;
  LevelSceneUI_HideHud();
  GsMgr_CloseTipUI();
  // Copied now, so the delayed callback carries the serial of this battle and not the one current
  // when it fires.
  int battle = g_BattleSerial;
  if (scene->GetResult() == EResult::Win) {
    // A win does not open the result here: the star does, once it is picked, through
    // Star_OnSelected.
    GameScene_EndStar();
  } else if (scene->GetLife() <= 0) {
    // With the life used up, the running effects are cut and the result waits 1 s. Losses by time
    // or by quests open it at once.
    if (auto a = audio::GetAudio()) a->StopAllEffects();
    After(1.f, [battle] { OpenResult(false, battle); });
  } else {
    OpenResult(false, battle);
  }
}

void GameScene_EndStar() {
  GameScene* scene = GsMgr::GetGameScene().get();
  auto map = scene ? scene->GetTmxLayer() : nullptr;
  if (!map) return;
  if (auto running = engine::Director::GetInstance().GetRunningScene())
    running->RemoveChildByTag(ESceneTag::LvUpTip);
  auto star = GameObject::Create(native::EGameObjectType::Object,
                                 "res/anim/ui_star/ui_star.ExportJson", "ui_star", true);
  if (!star) return;
  engine::Size ms = scene->GetMapSize(), ts = scene->GetTileSize();
  engine::Vec2 c{ms.width * ts.width / 2, ms.height * ts.height / 2};
  scene->SetPhyProp(EPhy::Star, c);
  // Starts beyond the right edge, as 2 * c.x is the map's width: on a map of 960 by 640 the centre
  // is (480, 320) and the star begins at (1260, -80).
  star->SetPosition({2 * c.x + 300, c.y - 400});
  star->SetExtraArg(0, kStarWaiting);
  // Without a size the box test would accept no more than a line or a point, so the star gets a
  // box that can be hit.
  if (star->GetCollideSize().width <= 0) star->SetCollideSize({120, 120});
  scene->AddObject(star);
  int id = star->GetObjectId();
  int battle = g_BattleSerial;
  // Holds the id and not the object, and looks it up on landing, since the star may be gone by
  // then.
  auto land = [id, c, battle] {
    GameObject* s = ObjMgr::GetInstance().GetObject(id).get();
    if (!s || battle != g_BattleSerial) return;
    // The flight was an action on the model; the object's own position is set here, because
    // picking tests against it.
    s->SetPosition(c);
    // A star not picked within 5 s of landing is picked by this timer. One picked before has lost
    // its mark, so GameScene_GetStar gives null and nothing happens twice.
    After(5.f, [c] {
      if (GameObject* picked = GameScene_GetStar(c)) Star_OnSelected(picked);
    });
  };
  if (auto model = star->GetModel()) {
    model->RunAnim("chu", -1, -1);
    engine::Vec2 from = star->GetPosition();
    // The points are offsets from the start. From (1260, -80) to (480, 320) they are (-234, 200),
    // (-546, 100) and the end (-780, 400), which brings the model exactly to the centre.
    engine::BezierConfig cfg{{(c.x - from.x) * 0.3f, 200}, {(c.x - from.x) * 0.7f, 100}, c - from};
    model->RunAction(engine::Sequence::Create(engine::BezierBy::Create(1.2f, cfg),
                                              engine::CallFunc::Create(land)));
  } else {
    // With no model there is nothing to fly, so the star lands at once.
    land();
  }
  Stat::GetInstance().OnWin();
}

// Finds the waiting star at `p` and picks it in the same step: clearing the mark makes a further
// call return null, so a caller that only wants to look must not use this.
GameObject* GameScene_GetStar(engine::Vec2 p) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return nullptr;
  for (const auto& o : scene->GetObjectTable(native::EGameObjectType::Object))
    if (o->GetObjectType() == native::EGameObjectType::Object &&
        o->GetExtraArg(0) == kStarWaiting && PointInBox(*o, p)) {
      o->SetExtraArg(0, 0);
      return o.get();
    }
  return nullptr;
}

// Returns true for any star given, even if OpenResult then finds the result opened already.
bool Star_OnSelected(GameObject* star) {
  if (!star) return false;
  int battle = g_BattleSerial;
  auto model = star->GetModel();
  auto open = engine::CallFunc::Create([battle] { OpenResult(true, battle); });
  if (model) {
    if (auto light = engine::Sprite::Create(g_UiKitPath + "light.png")) {
      light->SetScale(2);
      // As a child of the model the light grows along with it, up to three times its own scale of
      // 2.
      model->AddChild(light, -1);
      light->RunAction(engine::RotateBy::Create(0.5f, 90));
    }
    // The result opens only when the half second of growth is over.
    model->RunAction(engine::Sequence::Create(engine::ScaleBy::Create(0.5f, 3.f), open));
  } else {
    OpenResult(true, battle);
  }
  return true;
}

GameObject* GameScene_GetMonsterBron(engine::Vec2 p) {
  GameScene* scene = GsMgr::GetGameScene().get();
  auto born = scene ? scene->GetBorn() : nullptr;
  return born && PointInBox(*born, p) ? born.get() : nullptr;
}

// Converts a wait given for normal speed: 3 s become 1.5 s at double speed. Without a scene the
// value comes back unchanged.
float SpeedUpTime(float s) {
  GameScene* scene = GsMgr::GetGameScene().get();
  return scene && scene->IsSpeedUp() ? s / 2 : s;
}

void GameScene_DoAction() {
  auto running = engine::Director::GetInstance().GetRunningScene();
  if (!running) return;
  engine::Size vs = VisibleSize();
  const RichText table = RichTextOfSegment(RichTextOutlined(
      RichTextSegment("倒计时开始！", 30, engine::Color3B::White()), kStrokeColour));
  if (auto label = CompLabel::CreateStrokeFontByTable(table)) {
    label->SetAnchorPoint({0.5f, 0.5f});
    label->SetPosition({vs.width / 2, vs.height / 2 + 30});
    label->SetScale(0.2f);
    // Clears a label still showing, so two calls close together do not stack.
    running->RemoveChildByTag(kDoActionLabelTag);
    running->AddChild(label, 1000, kDoActionLabelTag);
    // Both sequences last 1.8 s. The move waits 1.3 s, which is the growth of 0.3 s plus the hold
    // of 1 s, so the label shrinks while it moves and is removed at the end of both.
    label->RunAction(engine::Spawn::Create(
        engine::Sequence::Create(engine::ScaleTo::Create(0.3f, 1.f), engine::DelayTime::Create(1.f),
                                 engine::ScaleTo::Create(0.5f, 0.5f)),
        engine::Sequence::Create(engine::DelayTime::Create(1.3f),
                                 engine::MoveTo::Create(0.5f, {vs.width / 2 - 100, vs.height - 50}),
                                 engine::RemoveSelf::Create())));
  }
  GameScene* scene = GsMgr::GetGameScene().get();
  auto data = scene ? scene->GetLevelData() : nullptr;
  // The rest is the hint, shown only when the scene's star is 1 and the level's "Tutorial" list
  // names "TapShield".
  if (!data || scene->GetStar() != 1) return;
  bool tapShield = false;
  for (int i = 0, n = data->GetArrayCount("Tutorial"); i < n && !tapShield; ++i)
    tapShield = data->GetStringFromArray("Tutorial", i) == "TapShield";
  if (!tapShield) return;
  // The node that runs the hint's timing: the HUD, or the running scene when there is none.
  engine::NodePtr host = Util_GetHud();
  if (!host) host = running;
  auto segment = [](const char* text, float size, engine::Color3B colour) {
    RichSegment seg;
    seg.Txt = text;
    seg.fontSize = size;
    seg.fontColor = colour;
    return seg;
  };
  const engine::Color3B purple{110, 60, 150};
  RichText hint;
  hint.Wrap = 300;
  hint.strokeEnabled = false;
  hint.Context = std::vector<RichSegment>{segment("在", 18, purple),
                                          segment("倒计时结束前", 20, engine::Color3B{255, 0, 0}),
                                          segment("消灭所有怪物！", 18, purple)};
  // The wait of 1.8 s equals the label's time on screen, so the hint follows it; it is taken down
  // 10 s later.
  host->RunAction(engine::Sequence::Create(
      engine::DelayTime::Create(1.8f),
      engine::CallFunc::Create([hint] { TutorialTooMuchMoney_Create(hint, true); }),
      engine::DelayTime::Create(10.f),
      engine::CallFunc::Create([] { TutorialTooMuchMoney_Del(); })));
}

void GameScene_OnLoad() {
  // Without the enumerations nothing is registered. The result of loading LangBridge, by contrast,
  // is not tested, and loading goes on.
  if (!Load("Enum")) return;
  Load("LangBridge");
  Require("Model");  // the markers and the HP-bar callback
  Require("Boss");   // the boss level's time limit and skills
  Require("Fort");   // the fort callbacks
  // -1 stands for no node, the same value GetEffectId gives when no tag is free.
  g_bossTypePXTag = -1;
  g_bossTypeFlip = false;
  g_bossNetTag = -1;
  // Filled in after the modules above were requested, as the callbacks call into them.
  native::Callbacks& cb = native::GetCallbacks();
  cb.GameScene_BeforeInit = GameScene_BeforeInit;
  cb.GameScene_OnInitBuilding = GameScene_OnInitBuilding;
  cb.GameScene_AddLevelBg = GameScene_AddLevelBg;
  cb.GameScene_OnInit = GameScene_OnInit;
  cb.GameScene_OnStartAnimUpdate = GameScene_OnStartAnimUpdate;
  cb.GameScene_OnAddMoney = GameScene_OnAddMoney;
  cb.GameScene_OnDecMoney = GameScene_OnDecMoney;
  cb.GameScene_OnMonsterAttack = GameScene_OnMonsterAttack;
  cb.GameScene_OnUpdate = GameScene_OnUpdate;
  cb.GameScene_CheckIsWin = GameScene_CheckIsWin;
  cb.GameScene_BossDead = GameScene_BossDead;
  cb.GameScene_OnResult = GameScene_OnResult;
  GameScene_SkillOnLoad();
}
