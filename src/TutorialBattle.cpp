/*
 * Decides when the battle tutorials may start and plays them step by step. A condition reads the
 * battle and, as its last act, sets g_Step to 1; the matching machine then runs on each tick. A
 * typical step shows the overlay with the number of the step to follow and sets g_Step to 0, so
 * the machine idles until a touch writes that number. The last step does the game action itself,
 * because the overlay swallows touches, and then finishes the row. Targets can vanish between
 * steps, so they are looked up afresh or kept as object ids in g_State.
 */
#include "TutorialBattle.h"

#include <random>
#include <string>
#include <vector>

#include "CompLabel.h"
#include "DialogBox_Gift.h"
#include "Enum.h"
#include "Fruit.h"
#include "GameInterface.h"
#include "GameScene.h"
#include "GsMgr.h"
#include "Hud.h"
#include "Main.h"
#include "Model.h"
#include "Native.h"
#include "Record.h"
#include "Tower.h"
#include "TryOut.h"
#include "Tutorial.h"
#include "TutorialConfig.h"
#include "TutorialFun.h"
#include "engine/Actions.h"
#include "engine/Sprite.h"
#include "native/MonsterCreater.h"
#include "native/Tower.h"
#include "ui/Button.h"
#include "ui/Widget.h"

using ObjKind = native::EGameObjectType;

namespace {

// The money hint's bubble on the HUD and its text inside it.
constexpr int kBubbleTag = 1000;
constexpr int kBubbleTextTag = 1;
// The HUD's money counter: under "Image_Up", the counter (tag 3), its digit strip (tag 3), whose
// children are the digit places, each holding its ten digit glyphs.
constexpr int kMoneyCounterTag = 3;
// The same number as the counter's tag, but searched one level lower, among the counter's own
// children.
constexpr int kMoneyStripTag = 3;
// The tap hint a shielded monster carries on its model.
constexpr int kShieldHintTag = 1001;
// A tower counts as standing on a spot within this distance (map px).
constexpr float kSpotRadius = 20;
// The boss whose shield the shield tutorial breaks.
constexpr const char* kShieldBoss = "BossRastok";

// What must survive from one tick to the next. It holds ids, not pointers: an object may be gone
// by the next step, and looking up its id then shows that.
struct TutorialBattleState {
  // Kind of the money text last put into the bubble: 0 none yet, 1 upgrade, 2 build. Kept for
  // the app's life, across battles.
  int g_ShowInfo = 0;
  // Object id of the building the release tutorial looks at (0: none).
  int g_TuToAtkObj = 0;
  // Object id of the hero the slide-up tutorial pointed at (0: none).
  int slideHero = 0;
  // Object ids of the monsters whose tap hint the shield tutorial hid.
  std::vector<int> hiddenHints;
  // The bubble's digit colours come from a generator of their own, so that HUD timing never
  // shifts the battle's seeded draws.
  std::minstd_rand colours{20260101u};
};
TutorialBattleState g_State;

// A borrowed pointer for use within one call, null when there is no battle scene. Callers test it
// and fetch it again on the next tick.
GameScene* Scene() { return GsMgr::GetGameScene().get(); }

// Without a monster creater the wave is 0, which fails all the wave tests of the conditions below.
int Wave(const GameScene& scene) {
  const native::MonsterCreater* creater = scene.GetMonsterCreater();
  return creater ? creater->GetCurRound() : 0;
}

bool IsLevel(const GameScene& scene, int chapter, int level, int goal) {
  return scene.GetChapterId() == chapter && scene.GetLevel() == level && scene.GetStar() == goal;
}

// The current row, or a row with nothing in it when none is current.
const TutorialRow& Cur() {
  // The empty row lets a step read tips, positions and types without testing g_CurTutorial first.
  // It is static because a reference to it is returned.
  static const TutorialRow none;
  return g_CurTutorial ? *g_CurTutorial : none;
}

// Records into the level list. It also clears g_CurTutorial, so Cur() gives the empty row
// afterwards: whatever a step needs from its row has to be read before this call.
void Finish() { Tutorial_Finished(g_CurTutorial, false); }

// A step whose target went away: logged, and the tutorial ends (the finish resumes the battle).
void FinishGone(const char* what) {
  // The name is recorded as finished here too, just as after a completed run.
  gamelog("%s: %s is gone; the tutorial ends", g_CurTutorialName.c_str(), what);
  Finish();
}

// The hero speaks `tip`; any touch near the continue label goes on with step `next`.
void Speech(const TutorialTip& tip, int next) {
  Tutorial_AddMaskLayerWithFingerTouchFun(std::nullopt, kTutorialWindow, next, false, tip, true);
  // Parks the machine. Without the 0 the next tick would perform the same step again and rebuild
  // the overlay. Example: Speech(tip, 2) leaves 0, the touch writes 2, and the tick after that
  // performs step 2.
  g_Step = 0;
}

// A finger on map point `at`; a touch near it (in slide-up mode, a slide up from near it) goes
// on with step `next`.
void MapFinger(const std::string& eft, engine::Vec2 at, float window, int next,
               bool slideUp = false) {
  // The map point is turned into a screen point once, when the step is performed, so the finger
  // does not follow a target that moves later. Callers pass "tutorial_moveup" together with
  // slideUp, so that the effect shown matches the gesture asked for.
  Tutorial_AddMaskLayerWithFingerTouchFun(Tutorial_GetMapFinger(eft, at), window, next, slideUp);
  g_Step = 0;
}

// The common first step: open popups go before the hero speaks, and the battle stands still until
// Tutorial_Finished resumes it.
void StartStep(const TutorialTip& tip, int next) {
  GsMgr_CloseTipUI();
  Speech(tip, next);
  GameScene_SetPause(true);
}

// The first tower within the spot radius of `at`.
GameObject* TowerAt(engine::Vec2 at) { return GameScene_GetObjByPos(ObjKind::Tower, at); }

// The tower at `at` when it is a hero.
GameObject* HeroAt(engine::Vec2 at) {
  // Null stands both for an empty spot and for a tower that is no hero.
  GameObject* t = TowerAt(at);
  return t && t->GetTower() && t->GetTower()->IsAnimal() ? t : nullptr;
}

bool HeroCanUseSkill(const GameObject& obj) {
  const native::Tower* t = obj.GetTower();
  return t && t->IsAnimal() && Tower_IsCanUseSkill(t);
}

// The first hero on the map (scene order) that can use its skill.
GameObject* FirstAbleHero(GameScene& scene) {
  for (const auto& o : scene.GetObjectTable(ObjKind::Tower))
    if (HeroCanUseSkill(*o)) return o.get();
  return nullptr;
}

// The building covering the tile of map point `at`.
GameObject* BuildingAt(GameScene& scene, engine::Vec2 at) {
  // A point that lies on no tile gives null, the same answer as a tile without a building.
  const std::optional<native::Tile> tile = scene.GetTilePosByPoint(at);
  return tile ? GameScene_GetBuildingByTilePos(*tile) : nullptr;
}

// A building covers the tile of the named row's spot and is not the towers' chosen target yet.
bool UnchosenBuildingAtRow(GameScene& scene, const char* rowName) {
  // Looked up by name because conditions run before their row is current; Cur() would not give
  // this row yet.
  const TutorialRow* row = Tutorials_Get(rowName);
  if (!row) return false;
  GameObject* b = BuildingAt(scene, row->m_PosInMap);
  // A building that is already the target is refused, since choosing it a second time would
  // release it instead of aiming at it.
  return b && b->GetObjectId() != scene.GetSelectTargetId();
}

// Takes the types as a parameter, unlike TutorialPickUp_GetConditionFruit, because a condition
// cannot read them from the current row yet.
bool FruitOnMap(GameScene& scene, const std::vector<std::string>& types) {
  for (const auto& f : scene.GetObjectTable(ObjKind::Fruit)) {
    if (f->GetExtraArg(0) == 1) continue;  // taken, in flight
    for (const std::string& t : types)
      if (f->GetTypeName() == t) return true;
  }
  return false;
}

// The first monster "BossRastok" that carries its shield.
GameObject* ShieldedBoss(GameScene& scene) {
  // The shield is the CantBeAttack buff; a boss that has lost it no longer counts.
  for (const auto& m : scene.GetObjectTable(ObjKind::Monster))
    if (m->GetTypeName() == kShieldBoss && m->HasBuff(EBuffType::CantBeAttack)) return m.get();
  return nullptr;
}

// Step 3 of the target tutorials: the building on the row's tile becomes the towers' target.
void ChooseTargetAtRow() {
  GameScene* scene = Scene();
  const engine::Vec2 at = Cur().m_PosInMap;
  const std::optional<native::Tile> tile = scene ? scene->GetTilePosByPoint(at) : std::nullopt;
  // The building is looked up again, as it was last seen by the condition, before the two touches.
  if (!scene || !tile || !GameScene_GetBuildingByTilePos(*tile)) {
    FinishGone("the building");
    return;
  }
  // Takes the marker off the previous target before the new one is chosen. With no living target
  // there is no marker to remove.
  if (ObjMgr::GetInstance().GetObject(scene->GetSelectTargetId())) Model_DisSelected();
  // The row's point may lie anywhere on the tile; going through the tile hands over the tile's own
  // point instead.
  GameInterface::SelectBuilding(scene, scene->GetPointByTilePos(*tile), *tile);
  Finish();
}

// The three steps of the obstacle and fort tutorials.
void TargetMachine() {
  // Steps 1 and 2 wait for a touch and step 3 finishes. The waiting value 0 falls to the default
  // case.
  switch (g_Step) {
    case 1:
      StartStep(Cur().tip, 2);
      break;
    case 2:
      MapFinger("tutorial_touch", Cur().m_PosInMap, kTutorialWindow, 3);
      break;
    case 3:
      ChooseTargetAtRow();
      break;
    default:
      break;
  }
}

// Steps 1 to 3 of the pick-up machines; step 4 is the caller's. `offerGuard`: a drop-gift offer
// under way ends the tutorial at once.
void PickUpSteps(bool offerGuard) {
  switch (g_Step) {
    case 1:
      if (offerGuard && Gift_Time == 1) {
        Finish();
        return;
      }
      GsMgr_CloseTipUI();
      // Closing the popup and the time since the condition may have changed the map, so the
      // pick-up is checked before the hero talks about it.
      if (!TutorialPickUp_GetConditionFruit()) {
        FinishGone("the pick-up");
        return;
      }
      Speech(Cur().tip, 2);
      GameScene_SetPause(true);
      break;
    case 2:
      if (Cur().tip2)
        Speech(Cur().tip2, 3);
      else
        g_Step = 3;
      // With no second tip there is nothing to touch, so the machine moves itself on and step 3
      // follows at the next tick.
      break;
    case 3:
      // The position is read now, not at step 1, so the finger points at a pick-up that is still
      // there. Step 4 searches once more.
      if (native::GameObjectPtr fruit = TutorialPickUp_GetConditionFruit())
        MapFinger("tutorial_touch", fruit->GetPosition(), kTutorialWindow, 4);
      else
        FinishGone("the pick-up");
      break;
    default:
      break;
  }
}

// Every digit glyph of the HUD's money counter takes `c`.
void PaintMoneyDigits(engine::Color3B c) {
  // Any missing link of the path ends the walk quietly; the digits then keep their colour.
  engine::NodePtr hud = LevelSceneUI::Get();
  engine::NodePtr up = hud ? hud->GetChildByName("Image_Up") : nullptr;
  engine::NodePtr counter = up ? up->GetChildByTag(kMoneyCounterTag) : nullptr;
  engine::NodePtr strip = counter ? counter->GetChildByTag(kMoneyStripTag) : nullptr;
  if (!strip) return;
  // The glyphs of a place are all painted, not just the one on show, so the colour stays when the
  // amount changes.
  for (const auto& place : strip->GetChildren())
    for (const auto& glyph : place->GetChildren()) glyph->SetColor(c);
}

void RecolourMoneyDigits() {
  // Green and blue start at 1, so pure black cannot come up; the darkest result is (0, 1, 1). All
  // values fit a byte, so the casts below lose nothing.
  std::uniform_int_distribution<int> red(0, 255), other(1, 255);
  auto& gen = g_State.colours;
  const int r = red(gen), g = other(gen), b = other(gen);
  PaintMoneyDigits({static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)});
}

// The scale of 2.5 cancels the bubble's resting scale of 0.4: 2.5 x 0.4 = 1, so the text shows at
// its own size. At the small end of the pulse it is 2.5 x 0.34 = 0.85.
engine::NodePtr BubbleText(const RichText& text) {
  auto label = CompLabel::CreateWithTable(text);
  label->SetPosition(365, 100);
  label->SetScale(2.5f);
  return label;
}

// The money text of kind 1 (upgrade) or 2 (build) of the "TooMuchMoney" row.
RichText MoneyText(const TutorialRow& row, int kind) {
  RichText t;
  t.strokeEnabled = false;
  t.Context = kind == 1 ? row.TxtUpgrade : row.TxtBuild;
  t.Wrap = row.Wrap;
  return t;
}

}  // namespace

// ---- conditions ----

bool TutorialBuild_Condition() {
  // Starts in the first wave of that one level. g_Step is written after the tests have passed, so
  // a refusal leaves the register as it was.
  GameScene* s = Scene();
  if (!s || !IsLevel(*s, 1, 1, 1) || Wave(*s) != 1) return false;
  TutorialBuild_Init();
  return true;
}

void TutorialBuild_Init() { g_Step = 1; }

bool TutorialLvUp_Condition() {
  GameScene* s = Scene();
  const TutorialRow* row = Tutorials_Get("LvUp");
  if (!s || !row || !IsLevel(*s, 1, 1, 1)) return false;
  // Looks in the level list, which is emptied at every battle intro, so the build tutorial has to
  // be finished in this same battle.
  if (!Record::GetInstance().TutorialHasFinished("Build", false)) return false;
  GameObject* t = TowerAt(row->m_PosInMap);
  // The tower must stand on this row's spot and must not be a hero.
  if (!t || !t->GetTower() || Tower_IsAnimal(t->GetTower()->GetTowerType())) return false;
  // The upgrade has to be affordable at the start, because step 3 leaves the tower as it is when
  // the money falls short.
  if (Tower_GetLvUpMoney(*t) > s->GetMoney()) return false;
  TutorialLvUp_Init();
  return true;
}

void TutorialLvUp_Init() { g_Step = 1; }

// Works in any level whose goal is 1, whereas the grape and gift conditions name one level.
bool TutorialPickUpHoney_Condition() {
  GameScene* s = Scene();
  if (!s || s->GetStar() != 1 || !FruitOnMap(*s, {"Honey"})) return false;
  g_Step = 1;
  return true;
}

bool TutorialPickUpGrape_Condition() {
  GameScene* s = Scene();
  if (!s || !IsLevel(*s, 1, 2, 1) || !FruitOnMap(*s, {"Gun", "Pill"})) return false;
  g_Step = 1;
  return true;
}

bool TutorialPickUpGift_Condition() {
  GameScene* s = Scene();
  if (!s || !IsLevel(*s, 1, 1, 1) || !FruitOnMap(*s, {"Gift"})) return false;
  g_Step = 1;
  return true;
}

// Says yes without looking at the battle. Step 1 of the machine does the check and ends the
// tutorial when no matching box is on the map.
bool TutorialPickUpTryOut_Condition() {
  g_Step = 1;
  return true;
}

bool TutorialSpeedUp_Condition() {
  GameScene* s = Scene();
  if (!s || !IsLevel(*s, 1, 1, 1) || Wave(*s) < 3 || s->IsSpeedUp()) return false;
  TutorialInUi_Init();
  return true;
}

bool TutorialAnimSkill_Condition() {
  GameScene* s = Scene();
  if (!s || !IsLevel(*s, 1, 1, 1) || Wave(*s) < 7) return false;
  // A crowd of at least ten monsters and a hero that is ready are both required. The hero is
  // searched again in steps 1 and 2, as it may be gone by then.
  if (s->GetObjectCount(ObjKind::Monster) < 10 || !FirstAbleHero(*s)) return false;
  TutorialAnimSkill_Init();
  return true;
}

bool TutorialTryoutSkill_Condition() {
  GameScene* s = Scene();
  // At least two free uses must be left; with exactly one the tutorial does not start.
  if (!s || !g_TryOutInfo || g_TryOutInfo->freeUses <= 1) return false;
  if (s->GetObjectCount(ObjKind::Monster) < 1) return false;
  TutorialAnimSkill_Init();
  return true;
}

// Shared by the two skill conditions, which differ in their tests but start the same way.
void TutorialAnimSkill_Init() {
  g_Step = 1;
  TutorialInUi_Init();
  gamelog("TutorialAnimSkill_Init");
}

bool TutorialMoveTower_Condition() {
  GameScene* s = Scene();
  const TutorialRow* row = Tutorials_Get("MoveTower");
  if (!s || !row || s->GetStar() != 1 || Wave(*s) < 2) return false;
  GameObject* t = TowerAt(row->m_PosInMap);
  if (!t) {
    gamelog("TutorialMoveTower_Condition: no tower at (%.0f, %.0f)", row->m_PosInMap.x,
            row->m_PosInMap.y);
    return false;
  }
  if (!t->GetTower() || !t->GetTower()->IsAnimal()) return false;
  auto model = t->GetModel();
  auto body = model ? model->GetArmature() : nullptr;
  // A hero whose body is missing or hidden is refused.
  if (!body || !body->IsVisible()) return false;
  // Affordable means the cost is at most the money held; equal amounts pass.
  if (Tower_GetMoveCost(*t->GetTower()) > s->GetMoney()) return false;
  g_Step = 1;
  return true;
}

bool TutorialAtkObj_Condition() {
  GameScene* s = Scene();
  if (!s || s->GetStar() != 1 || Wave(*s) <= 2 || !UnchosenBuildingAtRow(*s, "AtkObj"))
    return false;
  g_Step = 1;
  return true;
}

bool TutorialStopAtkObj_Condition() {
  // Cleared before any test, so a refusal does not leave the id of an earlier building behind.
  g_State.g_TuToAtkObj = 0;
  GameScene* s = Scene();
  if (!s || s->GetStar() != 1) return false;
  GameObject* target = ObjMgr::GetInstance().GetObject(s->GetSelectTargetId()).get();
  if (!target || target->GetObjectType() != ObjKind::Building) return false;
  // Fetched once, because the inner loop goes through it again for each tower.
  const auto monsters = s->GetObjectTable(ObjKind::Monster);
  for (const auto& t : s->GetObjectTable(ObjKind::Tower)) {
    const native::Tower* tower = t->GetTower();
    if (!tower) continue;
    // One tower with one monster in reach is enough: the towers are set on a building while a
    // monster could be shot. The limit is strict, so with a range of 100 a monster at exactly 100
    // does not count.
    for (const auto& m : monsters)
      if (t->GetPosition().Distance(m->GetPosition()) < tower->GetRange()) {
        g_State.g_TuToAtkObj = target->GetObjectId();
        g_Step = 1;
        return true;
      }
  }
  return false;
}

bool TutorialAtkFort_Condition() {
  GameScene* s = Scene();
  if (!s || !IsLevel(*s, 2, 8, 1) || Wave(*s) != 1 || !UnchosenBuildingAtRow(*s, "AtkFort"))
    return false;
  g_Step = 1;
  return true;
}

bool TutorialTapShield_Condition() {
  GameScene* s = Scene();
  if (!s || s->GetLevelType() != ELevelType::Boss || s->GetStar() != 1) return false;
  if (!ShieldedBoss(*s)) return false;
  TutorialBuild_Init();
  return true;
}

// More than a test: each call also keeps the HUD bubble up to date, even when the answer is false.
// The tutorial itself starts once, the bubble goes on serving.
bool TutorialTooMuchMoney_Condition() {
  engine::NodePtr hud = LevelSceneUI::Get();
  GameScene* s = Scene();
  const TutorialRow* row = Tutorials_Get("TooMuchMoney");
  if (!hud || !s || !row) return false;
  if (s->GetStar() != 1 || Wave(*s) <= 1) return false;
  // Falling below the row's amount takes the bubble away, whether or not the tutorial has been
  // seen.
  if (s->GetMoney() < row->Money) {
    if (hud->GetChildByTag(kBubbleTag)) TutorialTooMuchMoney_Del();
    return false;
  }
  // Building is the advice unless some tower that is no hero is still below level 3; one such
  // tower switches it to upgrading.
  int kind = 2;
  for (const auto& o : s->GetObjectTable(ObjKind::Tower))
    if (const native::Tower* t = o->GetTower(); t && !t->IsAnimal() && t->GetLevel() < 3) kind = 1;
  // The text is written when the advice changes, not at each check. Example: the first call finds
  // 0 stored and writes kind 2; later calls leave it alone until an upgradable tower makes it 1.
  if (kind != g_State.g_ShowInfo) {
    g_State.g_ShowInfo = kind;
    TutorialTooMuchMoney_Create(MoneyText(*row, kind), false);
  }
  Record& record = Record::GetInstance();
  if (record.TutorialHasFinished("Coin", true)) return false;
  GsMgr_CloseTipUI();
  TutorialInUi_Init();
  // Recorded at the start, under "Coin" and in the list kept for good, so the test above refuses
  // from now on, in later battles too.
  record.TutorialOnFinish("Coin", true);
  return true;
}

// ---- pick-ups ----

native::GameObjectPtr TutorialPickUp_GetConditionFruit() {
  // Returns the first match in table order, not the nearest. The types come from the current row,
  // so without one the list is empty and the result is null.
  GameScene* s = Scene();
  if (!s) return nullptr;
  const std::vector<std::string>& types = Cur().m_ItemType;
  for (const auto& f : s->GetObjectTable(ObjKind::Fruit)) {
    if (f->GetExtraArg(0) == 1) continue;
    for (const std::string& t : types)
      if (f->GetTypeName() == t) return f;
  }
  return nullptr;
}

void TutorialPickUp_Run() {
  // Steps 1 to 3, and the idle value 0, go to the shared part; taking the pick-up is all that is
  // left here.
  if (g_Step != 4) {
    PickUpSteps(false);
    return;
  }
  if (native::GameObjectPtr fruit = TutorialPickUp_GetConditionFruit())
    Fruit_OnSelected(fruit->GetObjectId());
  else
    gamelog("%s: the pick-up is gone before it was taken", g_CurTutorialName.c_str());
  // Comes last, because the search above needs the row to be current.
  Finish();
}

void TutorialPickUpGift_Run() {
  if (g_Step != 4) {
    PickUpSteps(true);
    return;
  }
  // Held in a variable because the search would find nothing after the finish, and the pause below
  // depends on it.
  native::GameObjectPtr gift = TutorialPickUp_GetConditionFruit();
  if (gift) Fruit_OnSelected(gift->GetObjectId());
  // The finish resumes the battle, so the pause for the popup has to come after it.
  Finish();
  // The drop-gift popup keeps the battle paused until it closes; without a popup it runs on.
  if (gift && GsMgr_GetTipUI()) GameScene_SetPause(true);
}

void TutorialPickUpTryOut_Run() {
  switch (g_Step) {
    case 4:
      if (native::GameObjectPtr box = TutorialPickUp_GetConditionFruit()) {
        Fruit_OnSelected(box->GetObjectId());
        // The place of the offer's accept button, measured from the screen centre. On a 960 x 640
        // screen the small layout gives (615, 185) and the other (480, 110).
        const engine::Vec2 accept =
            g_IsSmallPay ? engine::Vec2{g_vSize.width / 2 + 135, g_vSize.height / 2 - 135}
                         : engine::Vec2{g_vSize.width / 2, g_vSize.height / 2 - 210};
        Tutorial_AddMaskLayerWithFingerTouchFun(TutorialFinger{accept, "tutorial_touch"},
                                                kTutorialWindow, 5);
        g_Step = 0;
      } else {
        // No box, so no touch to wait for: step 5 follows at the next tick and ends the tutorial.
        g_Step = 5;
      }
      break;
    case 5: {
      // Only the try-out offer itself is accepted; any other popup (or none) is left alone.
      engine::NodePtr tip = GsMgr_GetTipUI();
      if (tip && ui::FindByPath(tip, "Center/Button_Open"))
        tryOutBtn_OnWork();
      else
        gamelog("TryOut: no try-out offer is open; nothing is accepted");
      Finish();
      break;
    }
    default:
      PickUpSteps(true);
      break;
  }
}

// ---- speed and skill ----

void TutorialSpeedUp_WorkOn() {
  GameScene* s = Scene();
  if (!s) return;
  // The scene's flag, the button's look and the objects' speed are set together. A missing HUD or
  // button skips the look alone.
  s->SetSpeedUp(true);
  if (engine::NodePtr hud = LevelSceneUI::Get())
    if (engine::NodePtr up = hud->GetChildByName("Image_Up"))
      if (auto button = ui::As<ui::Button>(up->GetChildByName("Button_Up")))
        button->SetHighlighted(true);
  ObjMgr::GetInstance().OnSpeedUp(true);
}

// Fires the skill of each hero that is ready, unlike step 3 of the machine below, which picks by
// type or by the hero pointed at.
void TutorialAnimSkill_UseSkill() {
  GameScene* s = Scene();
  if (!s) return;
  for (const auto& o : s->GetObjectTable(ObjKind::Tower))
    if (HeroCanUseSkill(*o)) Tower_UseSkill(*o->GetTower());
}

void TutorialAnimSkill_Run() {
  GameScene* s = Scene();
  if (!s) {
    Finish();
    return;
  }
  switch (g_Step) {
    case 1:
      GsMgr_CloseTipUI();
      if (!FirstAbleHero(*s)) {
        FinishGone("a hero able to use its skill");
        return;
      }
      Tutorial_AddMaskLayerWithFingerTouchFun(std::nullopt, kTutorialWideWindow, 2, true, Cur().tip,
                                              true);
      g_Step = 0;
      GameScene_SetPause(true);
      break;
    case 2:
      if (GameObject* hero = FirstAbleHero(*s)) {
        // The touch comes some ticks later, so step 3 needs the id to find the same hero again.
        g_State.slideHero = hero->GetObjectId();
        MapFinger("tutorial_moveup", hero->GetPosition(), kTutorialWideWindow, 3, true);
        GameScene_SetPause(true);
      } else {
        FinishGone("a hero able to use its skill");
      }
      break;
    case 3:
      // A row with a tower type fires all ready heroes of that type. Without one, just the hero
      // the finger pointed at acts, and that one must still exist and be ready.
      if (!Cur().m_TowerType.empty()) {
        for (const auto& o : s->GetObjectTable(ObjKind::Tower))
          if (o->GetTower() && o->GetTower()->GetTowerType() == Cur().m_TowerType &&
              HeroCanUseSkill(*o))
            Tower_UseSkill(*o->GetTower());
      } else if (GameObject* hero = ObjMgr::GetInstance().GetObject(g_State.slideHero).get();
                 hero && HeroCanUseSkill(*hero)) {
        Tower_UseSkill(*hero->GetTower());
      }
      g_State.slideHero = 0;
      Finish();
      break;
    default:
      break;
  }
}

// ---- build, upgrade, move ----

void TutorialBuild_Run() {
  GameScene* s = Scene();
  const engine::Vec2 spot = Cur().m_PosInMap;
  switch (g_Step) {
    case 1:
      StartStep(Cur().tip1, 2);
      break;
    case 2:
      MapFinger("tutorial_touch", spot, kTutorialWindow, 3);
      GameScene_ShowSpaceTips(spot);
      break;
    case 3: {
      // Takes away the marker that step 2 put on the spot, before the menu opens there.
      GameScene_RemoveSpaceTips(spot);
      if (s) GameInterface::BuildMenus(s, spot);
      // A one-row build menu's buttons stand 90 px above the spot.
      TutorialFinger f = Tutorial_GetMapFinger("tutorial_touch", spot);
      // Moves the finger from the spot to the button. Example: a spot at screen (300, 200) gives a
      // finger at (300, 290), and the 200 px window around it spans y 190 to 390.
      f.pos.y += 90;
      Tutorial_AddMaskLayerWithFingerTouchFun(f, kTutorialWideWindow, 4);
      g_Step = 0;
      break;
    }
    case 4:
      // The menu was opened for show; the tower is created directly from the row's type, without a
      // press on its button.
      GameInterface::RemoveMenuTips(s);
      GameInterface::CreateTower(Cur().m_TowerType, spot);
      Finish();
      break;
    default:
      break;
  }
}

void TutorialLvUp_Run() {
  GameScene* s = Scene();
  const engine::Vec2 spot = Cur().m_PosInMap;
  switch (g_Step) {
    case 1:
      StartStep(Cur().tip, 2);
      break;
    case 2:
      MapFinger("tutorial_moveup", spot, kTutorialWindow, 3, true);
      break;
    case 3:
      // Tower, level and money are tested again. If one fails, nothing is bought and the tutorial
      // still ends normally.
      if (GameObject* t = TowerAt(spot); s && t && t->GetTower() && t->GetTower()->GetLevel() < 3) {
        // Read before the level changes, so the sum tested and the sum paid are the same.
        const int price = Tower_GetLvUpMoney(*t);
        if (price <= s->GetMoney()) {
          Tower_LevelUp(*t);
          s->DecMoney(price);
        }
      }
      GameInterface::RemoveMenuTips(s);
      Finish();
      break;
    default:
      break;
  }
}

void TutorialMoveTower_Run() {
  GameScene* s = Scene();
  const engine::Vec2 spot = Cur().m_PosInMap;
  // A row without a destination falls back to the hero's own spot.
  const engine::Vec2 dest = Cur().m_DestPosInMap.value_or(spot);
  // Searched on each tick at the starting spot; null once the hero has left it or is gone.
  GameObject* hero = HeroAt(spot);
  switch (g_Step) {
    case 1:
      StartStep(Cur().tip1, 2);
      break;
    case 2:
      if (!hero || !s) {
        FinishGone("the hero");
        return;
      }
      // The range display is shown when the move can be paid for. Step 3 switches it off without
      // asking whether it was on.
      if (Tower_GetMoveCost(*hero->GetTower()) <= s->GetMoney())
        GameScene_ShowAnimTowerRangeTips(*hero, true);
      if (Cur().tip2)
        Speech(Cur().tip2, 3);
      else
        g_Step = 3;
      break;
    case 3:
      if (hero) GameScene_ShowAnimTowerRangeTips(*hero, false);
      MapFinger("tutorial_touch", spot, kTutorialWindow, 4);
      break;
    case 4:
      // Opens the hero's menu under the overlay; step 5 removes it again.
      if (s) GameInterface::OperateTower(s, spot);
      // The operate menu's move button stands below the hero.
      MapFinger("tutorial_touch", {spot.x, spot.y - 60}, kTutorialWindow, 5);
      break;
    case 5:
      GameInterface::RemoveMenuTips(s);
      GameScene_ShowSpaceTips();
      MapFinger("tutorial_touch", dest, kTutorialWindow, 6);
      break;
    case 6:
      if (hero && s) {
        // MoveTower gets the destination but not the tower, so this global names the hero for the
        // length of the call and goes back to 0 right after.
        g_MovingTower = hero->GetObjectId();
        GameInterface::MoveTower(s, dest);
        g_MovingTower = 0;
      }
      // Outside the test above, so the markers from step 5 go even when the hero cannot be moved.
      GameScene_RemoveSpaceTips();
      Finish();
      break;
    default:
      break;
  }
}

// ---- targets ----

void TutorialAtkObj_Run() { TargetMachine(); }

void TutorialAtkFort_Run() { TargetMachine(); }

void TutorialStopAtkObj_Run() {
  GameScene* s = Scene();
  switch (g_Step) {
    case 1: {
      GsMgr_CloseTipUI();
      GameObject* target =
          s ? ObjMgr::GetInstance().GetObject(s->GetSelectTargetId()).get() : nullptr;
      // The target may have been destroyed or changed since the condition ran; the tutorial then
      // ends without a word.
      if (!target || target->GetObjectType() != ObjKind::Building) {
        g_State.g_TuToAtkObj = 0;
        Finish();
        return;
      }
      g_State.g_TuToAtkObj = target->GetObjectId();
      // Writes the building's position into the catalogue row, because this target is not known in
      // advance. Steps 2 and 3 read it back through Cur(), and the next run overwrites it. The
      // lookup by name is needed since g_CurTutorial is read-only.
      if (TutorialRow* row = Tutorials_Get(g_CurTutorialName))
        row->m_PosInMap = target->GetPosition();
      Speech(Cur().tip, 2);
      GameScene_SetPause(true);
      break;
    }
    case 2:
      MapFinger("tutorial_touch", Cur().m_PosInMap, kTutorialWindow, 3);
      break;
    case 3: {
      const std::optional<native::Tile> tile =
          s ? s->GetTilePosByPoint(Cur().m_PosInMap) : std::nullopt;
      GameObject* b = tile ? GameScene_GetBuildingByTilePos(*tile) : nullptr;
      // The building must still be the chosen one: selecting any other would aim the towers at it
      // instead of releasing them.
      if (!b || b->GetObjectId() != s->GetSelectTargetId()) {
        FinishGone("the chosen building");
        return;
      }
      // Choosing the chosen building again releases it; its marker is taken off here.
      GameInterface::SelectBuilding(s, s->GetPointByTilePos(*tile), *tile);
      Model_DisSelected();
      Finish();
      break;
    }
    default:
      break;
  }
}

// ---- the boss's shield ----

void TutorialTapShield_Run() {
  GameScene* s = Scene();
  switch (g_Step) {
    case 1:
      GsMgr_CloseTipUI();
      // This call also writes g_Step = 1, so it has to stand before Speech, which sets the 0. A
      // true answer also proves that s is not null, which the loop below relies on.
      if (!TutorialTapShield_Condition()) {
        FinishGone("the shielded boss");
        return;
      }
      Speech(Cur().tip, 2);
      GameScene_SetPause(true);
      g_State.hiddenHints.clear();
      // Hides the hints that are visible now and remembers their owners. Hints that were hidden
      // before are not listed, so step 4 does not bring them up.
      for (const auto& m : s->GetObjectTable(ObjKind::Monster))
        if (auto model = m->GetModel())
          if (auto hint = model->GetChildByTag(kShieldHintTag); hint && hint->IsVisible()) {
            hint->SetVisible(false);
            g_State.hiddenHints.push_back(m->GetObjectId());
          }
      break;
    case 2:
      if (Cur().tip2)
        Speech(Cur().tip2, 3);
      else
        g_Step = 3;
      break;
    case 3:
      if (GameObject* boss = s ? ShieldedBoss(*s) : nullptr)
        MapFinger("tutorial_touch", boss->GetPosition(), kTutorialWindow, 4);
      else
        FinishGone("the boss's shield");
      break;
    case 4:
      if (s)
        for (const auto& m : s->GetObjectTable(ObjKind::Monster)) {
          // A boss that still has its shield loses it here. The continue leaves its hint out of
          // the restoring below.
          if (m->GetTypeName() == kShieldBoss && m->HasBuff(EBuffType::CantBeAttack)) {
            GameScene_DelTouchShiled(*m);
            continue;
          }
          bool hid = false;
          // Ids of monsters that have died since step 1 match nothing and are simply passed over.
          for (int id : g_State.hiddenHints) hid = hid || id == m->GetObjectId();
          if (auto model = m->GetModel(); model && hid)
            if (auto hint = model->GetChildByTag(kShieldHintTag)) hint->SetVisible(true);
        }
      g_State.hiddenHints.clear();
      Finish();
      break;
    default:
      break;
  }
}

// ---- the money hint's bubble ----

void TutorialTooMuchMoney_Create(const RichText& text, bool nearCentre) {
  std::string all;
  if (text.Context)
    for (const RichSegment& seg : *text.Context) all += seg.Txt.value_or("");
  gamelog("TutorialTooMuchMoney_Create(%d, %s)", nearCentre ? 1 : 0, all.c_str());
  engine::NodePtr hud = LevelSceneUI::Get();
  if (!hud) return;
  // With a bubble already up just the text is swapped; its place and its running pulse stay, and
  // nearCentre has no effect.
  if (engine::NodePtr bubble = hud->GetChildByTag(kBubbleTag)) {
    bubble->RemoveChildByTag(kBubbleTextTag);
    bubble->AddChild(BubbleText(text), kBubbleTag, kBubbleTextTag);
    return;
  }
  engine::NodePtr bubble = engine::Sprite::Create("ui/UiKit/talk_textbg.png");
  if (!bubble) {
    gamelog("TutorialTooMuchMoney_Create: no image talk_textbg.png; a plain bubble stands in");
    bubble = engine::Node::Create();
    bubble->SetContentSize({600, 200});
  }
  bubble->SetName("MoneyHint");
  // Hangs the bubble from its top edge, a tenth of its width in from the left; scaling keeps that
  // point fixed.
  bubble->SetAnchorPoint({0.1f, 1});
  constexpr float kScale = 0.4f;
  bubble->SetScale(kScale);
  // On a 960 x 640 screen this gives x = 270 near the centre and 30 otherwise, with the top edge
  // at y = 580.
  const float x = g_vSize.width / 2 - (nearCentre ? 210 : 450);
  bubble->SetPosition(x, g_vSize.height - 60);
  bubble->AddChild(BubbleText(text), kBubbleTag, kBubbleTextTag);
  std::vector<engine::FiniteActionPtr> cycle;
  // One round lasts a second: down from 0.4 to 0.34, a new digit colour at the smallest size, and
  // back up. The bubble near the centre pulses without recolouring.
  cycle.push_back(engine::ScaleTo::Create(0.5f, kScale * 0.85f));
  if (!nearCentre) cycle.push_back(engine::CallFunc::Create([] { RecolourMoneyDigits(); }));
  cycle.push_back(engine::ScaleTo::Create(0.5f, kScale));
  bubble->RunAction(engine::RepeatForever::Create(engine::Sequence::Create(std::move(cycle))));
  hud->AddChild(bubble, kBubbleTag, kBubbleTag);
}

void TutorialTooMuchMoney_Del() {
  gamelog("TutorialTooMuchMoney_Del");
  engine::NodePtr hud = LevelSceneUI::Get();
  if (!hud) return;
  // The pulse belongs to the bubble, so removing it also stops the recolouring.
  hud->RemoveChildByTag(kBubbleTag);
  // Without this the digits would keep the last random colour.
  PaintMoneyDigits({255, 255, 255});
}

// Also sets the last advice back to 0, so the next check with enough money writes the text again,
// and restarts the colour sequence from its seed.
void TutorialBattle_Reset() { g_State = {}; }
