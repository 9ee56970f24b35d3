/*
 * Moves one pool of hit points between the fort and the flying boss, and turns each boss move into
 * a dropped net or monster maker. Fort_OnCreateFort must have stored the fort's id before
 * Fort_OnCreateFlyBoss can copy the hit points over and shield the fort; Fort_OnBossFlyAway copies
 * them back. For each drop, Fort_BossPrepareSkill puts the target into the move component and
 * shows the aim tip, then Fort_BossExecuteSkill reads that target and starts the fall. What
 * happens on landing runs in a callback, which also takes the tip away. Objects are looked up
 * again by id, since they can vanish between these steps.
 */
#include "Fort.h"

#include "Boss.h"
#include "Enum.h"
#include "GameInterface.h"
#include "GameObject.h"
#include "GameScene.h"
#include "Main.h"
#include "Model.h"
#include "Quest.h"
#include "Tower.h"
#include "engine/Actions.h"
#include "engine/Random.h"
#include "native/Callbacks.h"
#include "native/FlyBossMove.h"
#include "native/GsMgr.h"
#include "native/Model.h"
#include "native/Monster.h"
#include "native/MonsterCreater.h"
#include "native/ObjMgr.h"
#include "native/Tower.h"

namespace {
struct FortState {
  // The flying boss's current aim tip (a scene-effect tag, -1 none).
  int g_AimTipEffectTag = -1;
};
FortState g_State;
}  // namespace

// Bound to the member inside g_State, so Fort_Reset, which assigns over that same object, also
// resets what this name reads.
int& g_AimTipEffectTag = g_State.g_AimTipEffectTag;

namespace {

constexpr const char* kFlyBossType = "FlyRastok";
constexpr float kOffMap = 200;     // the flying boss starts its moves this far beyond the map
constexpr float kDropTime = 0.5f;  // a dropped net or maker falls this long

GameObject* FortOf(const GameScene& scene) {
  if (GameObject* fort = ObjMgr::GetInstance().GetObject(scene.GetFortId()).get()) return fort;
  return nullptr;
}

// The flying boss while it is out, or null.
GameObject* FlyBossOf(const GameScene& scene) {
  // The id can outlive its object, so callers must handle null even when the id is above 0.
  if (scene.GetFlyBossId() <= 0) return nullptr;
  return ObjMgr::GetInstance().GetObject(scene.GetFlyBossId()).get();
}

void RemoveAimTip() {
  GameInterface::RemoveSceneEffect(g_AimTipEffectTag);
  // Forgetting the tag keeps a later call from naming an effect that was already removed.
  g_AimTipEffectTag = -1;
}

void SetAimTip(GameScene& scene, engine::Vec2 at) {
  // The old tip goes first, because the single tag can remember only one effect. If no effect is
  // created, the tag falls back to -1.
  RemoveAimTip();
  g_AimTipEffectTag = GameInterface::AddSceneEffect(&scene, "AimTip", at).value_or(-1);
}

void PlayBorn(GameScene& scene, const std::string& movement) {
  auto born = scene.GetBorn();
  if (auto model = born ? born->GetModel() : nullptr) model->RunAnim(movement, -1, -1);
}

// The skill row of move `move` (row move - 1), or null with the log line of `who`.
native::ConfigNodePtr SkillRow(const GameObject& boss, int move, const char* who) {
  // Moves count from 1 and rows from 0, so move 1 reads row 0. Move 0 skips the lookup and ends in
  // the same null and log line as a move past the last row.
  auto extra = boss.GetExtraConfig();
  if (!extra || extra->GetArrayCount("Skill") <= 0) {
    gamelog("%s Skill == nil", who);
    return nullptr;
  }
  auto row = move >= 1 ? extra->GetChildByIndex("Skill", move - 1) : nullptr;
  if (!row) gamelog("%s curSkillConfig == nil curMoveCount=%d", who, move);
  return row;
}

// The tower standing at `p` is held by the net: it stops, and loses its level-up tip.
void HoldTowerUnder(GameObject& net, engine::Vec2 p) {
  GameObject* tower = GameScene_GetTowerByPos(p);
  // Slot 0 is written even when the tile is empty, so Fort_OnDestroyNet reads 0 and leaves all
  // towers alone. Disabling the tower also takes it off the list of targets in
  // Fort_BossPrepareSkill.
  net.SetExtraArg(0, tower ? tower->GetObjectId() : 0);
  if (!tower) return;
  if (native::Tower* t = tower->GetTower()) t->SetEnable(false);
  Model_ClearLvUpTip(tower->GetObjectId());
}

// Drops the net "Net" from the flying boss onto the tile under `target`.
void DropNet(GameScene& scene, const GameObject& boss, engine::Vec2 target) {
  auto net = native::Building::CreateScript("Net", nullptr);
  if (!net) {
    gamelog("Fort_BossExecuteSkill: no \"Net\" building");
    RemoveAimTip();
    return;
  }
  // The target is snapped to the centre of its tile, so the net covers whole tiles and the tower
  // lookup uses the same point. A target without a tile is used as it is.
  auto tile = scene.GetTilePosByPoint(target);
  const engine::Vec2 centre = tile ? scene.GetPointByTilePos(*tile) : target;
  // The net gets the boss's position before it joins the battle, because its fall starts there.
  net->SetPosition(boss.GetPosition());
  Fort_AddBuildingToBattle(net);
  // The callback keeps the id and not the net itself. If the net is removed while falling, the
  // lookup fails and only the aim tip is cleared.
  const int id = net->GetObjectId();
  auto land = [id, centre] {
    GameObject* obj = ObjMgr::GetInstance().GetObject(id).get();
    auto* building = dynamic_cast<native::Building*>(obj);
    RemoveAimTip();
    if (!building) return;
    // The fall ends one unit above the centre, so the exact position is set here. It must come
    // before Fort_SetBuildingPhy, which works out the tiles from the building's position.
    building->SetPosition(centre);
    Fort_SetBuildingPhy(*building, EPhy::Block);
    HoldTowerUnder(*building, centre);
  };
  // Without a model there is no node to run the fall on, so the net lands at once.
  if (auto model = net->GetModel())
    model->RunAction(
        engine::Sequence::Create(engine::MoveTo::Create(kDropTime, centre + engine::Vec2(0, 1)),
                                 engine::CallFunc::Create(land)));
  else
    land();
}

// Drops a monster maker from the flying boss onto `target`.
void DropMaker(GameScene& scene, const GameObject& boss, engine::Vec2 target,
               const native::ConfigNode& row) {
  auto maker = native::GameObject::Create(native::EGameObjectType::MonsterCreater,
                                          "res/anim/pixiang/pixiang.ExportJson", "pixiang", true);
  if (!maker) {
    gamelog("Fort_BossExecuteSkill: no monster maker");
    RemoveAimTip();
    return;
  }
  maker->SetPosition(boss.GetPosition());
  scene.AddObject(maker);
  const int id = maker->GetObjectId();
  // The row is only borrowed for this call, while the landing happens later; its values are
  // therefore copied out and captured by value.
  const double interval = row.GetDouble("MonsterTime");
  const double count = row.GetInt("MonsterCount");
  const double hp = row.GetInt("HP");
  const double speed = row.GetDouble("Speed");
  const std::string type = row.GetString("MonsterType");
  auto land = [id, target, interval, count, hp, speed, type] {
    RemoveAimTip();
    GameObject* m = ObjMgr::GetInstance().GetObject(id).get();
    if (!m) return;
    // Updates are registered only after the fall, in the same step that fills the slots.
    // Fort_OnCreateMonster depends on slots 2, 3 and 4 and on the type name set here.
    m->RegisterUpdate();
    m->SetExtraArg(0, interval);
    m->SetExtraArg(2, count);
    m->SetExtraArg(3, hp);
    m->SetExtraArg(4, speed);
    m->SetTypeName(type);
    if (auto model = m->GetModel()) model->RunAnim("pixiang", -1, -1);
    m->SetFixPosition(target);
  };
  if (auto model = maker->GetModel())
    model->RunAction(
        engine::Sequence::Create(engine::MoveTo::Create(kDropTime, target + engine::Vec2(0, 1)),
                                 engine::CallFunc::Create(land)));
  else
    land();
}

// A height around the middle of the map for a move without a target.
float RandomMiddleY(const GameScene& scene) {
  // On a map 640 high this gives a height between 120 and 520.
  return scene.GetSizePix().height / 2 + static_cast<float>(engine::GetRandom().Int(-200, 200));
}

}  // namespace

// Only the tag is forgotten; no effect is removed from a scene here.
void Fort_Reset() { g_State = {}; }

// ---- native callbacks ----

bool Fort_IsCanSelect() {
  GameScene* scene = GsMgr::GetGameScene().get();
  // Without a running scene the answer is true.
  return !scene || !FlyBossOf(*scene);
}

void Fort_BossPrepareSkill(const native::GameObjectPtr& flyBoss, int move) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene || !flyBoss) return;
  native::FlyBossMove* fly = flyBoss->GetMoveFlyBoss();
  auto row = SkillRow(*flyBoss, move, "Fort_BossPrepareSkill");
  if (!row || !fly) return;
  const int type = row->GetInt("SkillType");
  // Other skill types leave before anything is changed, so they get no aim tip and no new start
  // point from here.
  if (type != ESkillType::CreateBuilding && type != ESkillType::CreateMonster) return;
  const engine::Size map = scene->GetSizePix();
  // The boss starts beyond the edge nearer to its current position. On a map 960 wide, x = 300
  // gives a start at -200 and x = 700 gives 1160.
  engine::Vec2 start{flyBoss->GetFixPosition().x < map.width / 2 ? -kOffMap : map.width + kOffMap,
                     0};
  std::optional<engine::Vec2> target;
  if (type == ESkillType::CreateBuilding) {
    std::vector<GameObject*> towers;
    // Disabled towers are passed over, so a tower already held by a net is not chosen again.
    for (const auto& obj : scene->GetObjectTable(native::EGameObjectType::Tower))
      if (const native::Tower* t = obj->GetTower(); t && t->IsEnable() && !obj->IsRemoved())
        towers.push_back(obj.get());
    if (!towers.empty())
      target = towers[static_cast<size_t>(
                          engine::GetRandom().Int(0, static_cast<int>(towers.size()) - 1))]
                   ->GetPosition();
  } else {
    // With no maker points the target stays empty, which also avoids asking for a random number
    // between 0 and -1.
    const int n = scene->GetMonsterCreaterPointCount();
    if (n > 0) target = scene->GetMonsterCreaterPoint(engine::GetRandom().Int(0, n - 1));
  }
  if (target) {
    // Skill type, target and delay are set only when there is something to aim at. Otherwise the
    // boss just gets a random height to cross at.
    fly->SetSkillType(type);
    fly->SetTargetPos(*target);
    fly->SetDelayTime(2);
    start.y = target->y;
    SetAimTip(*scene, *target);
  } else {
    start.y = RandomMiddleY(*scene);
  }
  // InitPoints comes last, once the target and the start position are both in place.
  flyBoss->SetFixPosition(start);
  fly->InitPoints();
}

void Fort_BossExecuteSkill(const native::GameObjectPtr& flyBoss, int skillType, int move) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene || !flyBoss) return;
  native::FlyBossMove* fly = flyBoss->GetMoveFlyBoss();
  // Without a flying move component the drop goes straight down at the boss's own position.
  const engine::Vec2 target = fly ? fly->GetTargetPoint() : flyBoss->GetPosition();
  if (skillType == ESkillType::CreateBuilding) {
    DropNet(*scene, *flyBoss, target);
  } else if (skillType == ESkillType::CreateMonster) {
    auto row = SkillRow(*flyBoss, move, "Fort_BossExecuteSkill");
    if (!row) {
      // No maker will land to clear the aim tip, so it is cleared here.
      RemoveAimTip();
      return;
    }
    DropMaker(*scene, *flyBoss, target, *row);
  }
}

void Fort_OnBossFlyAway(const native::GameObjectPtr& flyBoss) {
  gamelog("Fort_OnBossFlyAway");
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene || !flyBoss) return;
  // The id must be 0 before Fort_OnDamage runs below, because that routine prefers the flying boss
  // and would show its bar instead of the fort's.
  scene->SetFlyBossId(0);
  if (GameObject* fort = FortOf(*scene)) {
    fort->SetHP(flyBoss->GetHP());
    // The bar was taken off while the flying boss held the hit points.
    auto model = fort->GetModel();
    // The check for an existing bar keeps the fort from getting a second one.
    if (model && !model->GetChildByTag(native::Model::kHpTag)) {
      native::GameObjectPtr keep = fort->shared_from_this();
      NATIVE_CALLBACK(Util_AddHpBar, keep, static_cast<engine::Node*>(model.get()));
      if (auto bar = model->GetChildByTag(native::Model::kHpTag))
        NATIVE_CALLBACK(Model_FixHpBarPos, *bar, keep);
    }
    fort->UpdateStatus();
    fort->RemoveBuffByTypeAndValue(EBuffType::CantBeAttack, 1);
    Fort_OnDamage(*fort);
  }
  scene->RemoveObject(flyBoss);
  PlayBorn(*scene, "I");
}

void Fort_BossTimeout(const native::GameObjectPtr& flyBoss) { (void)flyBoss; }

void Fort_OnCreateMonster(const native::GameObjectPtr& maker) {
  gamelog("Fort_OnCreateMonster");
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene || !maker) return;
  if (auto monster = native::Monster::ScriptCreate(nullptr, maker->GetTypeName(), 0)) {
    const double hp = maker->GetExtraArg(3), speed = maker->GetExtraArg(4);
    if (hp > 0) {
      // Slot 3 holds a base value, which the scene's monster creater converts to the final hit
      // points. Current and maximum are set alike so the monster starts full; a base of 0 leaves
      // the hit points it was created with.
      const double finalHp = scene->GetMonsterCreater()->GetMonsterFinalHP(hp);
      monster->SetHP(finalHp);
      monster->SetMaxHP(finalHp);
    }
    if (speed > 0) monster->SetSpeed(static_cast<float>(speed));
    monster->SetFixPosition(maker->GetFixPosition());
    monster->RegisterUpdate();
    scene->AddObject(monster);
    monster->UpdateCurrentStep();
  }
  // The count is only read here, not lowered. The test stands outside the creation branch, so a
  // used-up maker is removed even when no monster could be made.
  if (maker->GetExtraArg(2) > 0) return;
  // The position is copied before the removal because the effect is placed there afterwards.
  const engine::Vec2 at = maker->GetPosition();
  scene->RemoveObject(maker);
  GameInterface::AddSceneEffect(scene, "Project_die", at);
}

// ---- object callbacks ----

void Fort_OnDamage(const GameObject& object) {
  (void)object;
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return;
  // The argument is ignored and the object to show is chosen from the scene ids, so callers may
  // pass either the fort or the boss.
  const GameObject* shown = FlyBossOf(*scene);
  if (!shown) shown = FortOf(*scene);
  if (shown) Boss_SetHudHp(shown->GetHP(), shown->GetMaxHP());
}

void Fort_OnCreateFort(GameObject& fort) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return;
  scene->SetFortId(fort.GetObjectId());
  auto data = scene->GetLevelData();
  const int hp = data ? data->GetInt("FortHP") : 0;
  // A missing or zero value leaves the fort the hit points it was created with.
  if (hp > 0) {
    fort.SetHP(hp);
    fort.SetMaxHP(hp);
    fort.UpdateStatus();
  }
}

void Fort_OnCreateFlyBoss(int flyBossId) {
  GameScene* scene = GsMgr::GetGameScene().get();
  GameObject* boss = ObjMgr::GetInstance().GetObject(flyBossId).get();
  if (!scene || !boss) return;
  GameObject_ClearFortHitMeTip();
  scene->SetFlyBossId(flyBossId);
  GameObject* fort = FortOf(*scene);
  if (fort) {
    const int fortId = fort->GetObjectId();
    // The fort is shielded from now on, so it is dropped both as the player's selected target and
    // as the current target of each tower that was attacking it.
    if (scene->GetSelectTargetId() == fortId) {
      Model_DisSelected();
      scene->SetSelectTargetId(0);
    }
    for (const auto& obj : scene->GetObjectTable(native::EGameObjectType::Tower))
      if (native::Tower* t = obj->GetTower(); t && t->GetAttackTargetId() == fortId)
        t->SetAttackTargetId(0);
    // Maximum and current value are both copied, so the boss appears with the same share of health
    // the fort had left.
    boss->SetHP(fort->GetHP());
    boss->SetMaxHP(fort->GetMaxHP());
    boss->UpdateStatus();
    if (auto model = fort->GetModel()) model->ClearHpNode();
    fort->AddBuffScript(EBuffType::CantBeAttack, 0, 10000, 0, 0, 0, "", 0, "", 0, 0, 0, 0);
  }
  if (native::FlyBossMove* fly = boss->GetMoveFlyBoss()) {
    auto extra = boss->GetExtraConfig();
    fly->SetTotalMoveCount(extra ? extra->GetInt("MoveCount") : 0);
    fly->InitPoints();
  }
  boss->AddBuffScript(EBuffType::SpeedImmune, 0, 10000, 0, 0, 0, "", 0, "", 0, 0, 0, 0);
  boss->AddBuffScript(EBuffType::DamageReduce, 0.5, 10000, 0, 0, 0, "", 0, "", 0, 0, 0, 0);
  PlayBorn(*scene, "A2");
  // The look follows the health taken over: 250 of 900 plays "3bq", 500 of 900 plays "2bq", and
  // above two thirds the animation is left alone. A maximum of 0 counts as full and avoids the
  // division.
  const double share = boss->GetMaxHP() > 0 ? boss->GetHP() / boss->GetMaxHP() : 1.0;
  if (auto model = boss->GetModel()) {
    if (share <= 1.0 / 3)
      model->RunAnim("3bq", -1, -1);
    else if (share <= 2.0 / 3)
      model->RunAnim("2bq", -1, -1);
  }
  Fort_OnDamage(*boss);
}

void Fort_OnDestroy(const GameObject& object) {
  gamelog("Fort_OnDestroy");
  GameScene* scene = GsMgr::GetGameScene().get();
  // Once a result is set, a later destruction cannot change it.
  if (!scene || scene->GetResult() != 0) return;
  GameInterface::AddSceneEffect(scene, "monster_disappear", object.GetPosition());
  // The quests are told first, so that the check on the next line already includes this event.
  Quest::GetInstance().OnMonsterClear();
  if (Quest::GetInstance().IsAllComplete()) {
    gamelog("win");
    scene->SetResult(EResult::Win);
  } else {
    gamelog("lose:quest failed");
    scene->SetResult(EResult::Lose);
  }
  auto born = scene->GetBorn();
  if (auto model = born ? born->GetModel() : nullptr) model->SetVisible(false);
}

void Fort_OnDestroyNet(const GameObject& net) {
  const int towerId = static_cast<int>(net.GetExtraArg(0));
  gamelog("Fort_OnDestroyNet towerObjId=%d", towerId);
  GameScene* scene = GsMgr::GetGameScene().get();
  GameObject* tower = towerId > 0 ? ObjMgr::GetInstance().GetObject(towerId).get() : nullptr;
  if (!scene || !tower) return;
  if (native::Tower* t = tower->GetTower()) t->SetEnable(true);
  tower->SetExtraArg(3, 0);
  // The landing net had marked the tile as blocked; it is given back to the tower. The last call
  // then checks for the level-up tip that was cleared when the net landed.
  scene->SetPhyProp(EPhy::Tower, tower->GetPosition());
  Tower_CheckLvUpTip(*tower);
}

void Fort_OnTimeback() {
  RemoveAimTip();
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return;
  const GameObject* shown = FortOf(*scene);
  if (!shown) shown = ObjMgr::GetInstance().GetObject(scene->GetFlyBossId()).get();
  if (shown) Fort_OnDamage(*shown);
}

// ---- helpers ----

void Fort_AddBuildingToBattle(const native::BuildingPtr& building) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene || !building || !scene->AddObject(building)) return;
  // A building without hit points is in the battle by now but gets no bar.
  if (building->GetHP() <= 0) return;
  auto model = building->GetModel();
  native::GameObjectPtr obj = building;
  NATIVE_CALLBACK(Util_AddHpBar, obj, static_cast<engine::Node*>(model.get()));
  if (auto bar = model ? model->GetChildByTag(native::Model::kHpTag) : nullptr) {
    building->UpdateStatus();
    NATIVE_CALLBACK(Model_FixHpBarPos, *bar, obj);
  }
}

void Fort_SetBuildingPhy(const native::Building& building, int phy) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return;
  const engine::Size tile = scene->GetTileSize();
  const int w = building.GetWidthInTiles(), h = building.GetHeightInTiles();
  // The building stands at the centre of its w x h tiles.
  const engine::Vec2 c = building.GetPosition();
  // Steps back from the middle to the centre of the first tile. A building 2 x 1 tiles at (100,
  // 50) with tiles of 64 starts at (68, 50), and the loop then marks (68, 50) and (132, 50).
  const engine::Vec2 firstCentre{c.x - tile.width * static_cast<float>(w - 1) / 2,
                                 c.y - tile.height * static_cast<float>(h - 1) / 2};
  for (int i = 0; i < w; ++i)
    for (int j = 0; j < h; ++j)
      scene->SetPhyProp(phy, firstCentre + engine::Vec2(tile.width * static_cast<float>(i),
                                                        tile.height * static_cast<float>(j)));
}

void Fort_OnLoad() {
  // If the enumerations fail to load, none of the callbacks below is registered.
  if (!Load("Enum")) return;
  g_AimTipEffectTag = -1;
  native::Callbacks& cb = native::GetCallbacks();
  cb.Fort_IsCanSelect = Fort_IsCanSelect;
  cb.Fort_BossPrepareSkill = Fort_BossPrepareSkill;
  cb.Fort_BossExecuteSkill = Fort_BossExecuteSkill;
  cb.Fort_OnBossFlyAway = Fort_OnBossFlyAway;
  cb.Fort_BossTimeout = Fort_BossTimeout;
  cb.Fort_OnCreateMonster = Fort_OnCreateMonster;
}
