#include "TimeBack.h"

#include <charconv>
#include <numbers>
#include <set>
#include <unordered_map>

#include "Building.h"
#include "Enum.h"
#include "Fort.h"
#include "Fruit.h"
#include "GameInterface.h"
#include "Hud.h"
#include "Main.h"
#include "Model.h"
#include "Record.h"
#include "Tower.h"
#include "Util.h"
#include "native/Bullet.h"
#include "native/Model.h"
#include "native/Monster.h"
#include "native/Tower.h"
#include "ui/LoadingBar.h"
#include "ui/Widget.h"

namespace {

using Kind = native::EGameObjectType;
using native::GameObjectPtr;

constexpr const char* kBombTower = "Bomb";

bool IsBombRecord(const TimeBackObject& r) {
  return r.Bullet && r.Bullet->m_TowerType == kBombTower;
}

// A number of a level property ("1.2"); 1 when it is no number.
float ScaleNumber(const std::string& text) {
  float v = 1;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size()) {
    gamelog("TimeBack: scale value '%s' is no number", text.c_str());
    return 1;
  }
  return v;
}

// Applies "x,y" as the node's scale; nothing for a value without two numbers.
void ApplyScale(engine::Node* node, const std::string& value) {
  if (!node || value.empty()) return;
  std::vector<std::string> xy = Util::SplitString(value, ",");
  if (xy.size() < 2) return;
  node->SetScale(ScaleNumber(xy[0]), ScaleNumber(xy[1]));
}

void AddBuffs(GameObject& obj, const std::vector<native::Buff>& buffs) {
  for (const native::Buff& b : buffs)
    obj.AddBuffScript(b.type, b.value, b.life, b.conflictId, b.priority, b.stack, b.towerType,
                      b.bulletObjectId, b.effectName, b.casterId, b.ticker, b.executeTime,
                      b.addPower);
}

void SetSlots(GameObject& obj, const TimeBackObject& r) {
  for (int i = 0; i < GameObject::kSlotCount; ++i)
    obj.SetExtraArg(i, r.m_ExtraArg[static_cast<size_t>(i)]);
}

void PlaceAt(GameObject& obj, const TimeBackObject& r) {
  obj.SetOffsetY(r.Model.m_Offset_y);
  obj.SetFixPosition(r.Model.Position);
}

void ApplyTowerRecord(native::Tower& t, const TimeBackTower& r) {
  t.SetAngle(r.m_Angle);
  t.SetAttackCounter(r.m_AttackCounter);
  t.SetExtraArg(r.m_ExtraArg);
  t.SetEnable(r.m_IsEnable);
}

// The tile of a tower that stands (enabled) becomes Tower; a hero shows its aura tiles.
void StandTower(GameScene& scene, GameObject& obj, const native::Tower& t) {
  if (t.IsEnable()) scene.SetPhyProp(EPhy::Tower, obj.GetFixPosition());
  if (t.IsAnimal()) GameScene_ShowAnimTowerRangeTips(obj, false);
}

void RestoreHeroItems(native::Tower& t, const TimeBackAnimal& a) {
  t.ClearFruits();
  for (const auto& [type, count] : a.Fruits)
    for (int i = 0; i < count; ++i) t.AddFruitByName(type);
  t.StartUseSkill(0);
  t.SetSkillCounter(a.m_SkillCounter);
}

// Marks the restore while it runs: the statistics and quest feeds read it and stay silent.
class RestoringScope {
 public:
  explicit RestoringScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~RestoringScope() { flag_ = false; }
  RestoringScope(const RestoringScope&) = delete;
  RestoringScope& operator=(const RestoringScope&) = delete;

 private:
  bool& flag_;
};

void RemoveSceneEffects(std::vector<int>& tags) {
  for (int& tag : tags) {
    if (tag != -1) GameInterface::RemoveSceneEffect(tag);
    tag = -1;
  }
}

}  // namespace

TimeBack& TimeBack::GetInstance() {
  static TimeBack t;
  return t;
}

void TimeBack_Reset() { TimeBack::GetInstance() = TimeBack{}; }

void TimeBack::Init() {
  Clear();
  m_IsRestarting = false;
}

void TimeBack::Clear() {
  if (!m_GameScene) return;
  // Dropping the records gives back the tile objects and bullet nodes they hold.
  m_GameScene.reset();
}

// ---- snapshot ----

TimeBackObject TimeBack_CopyGameObject(const GameObject& obj) {
  TimeBackObject r;
  r.ObjectId = obj.GetObjectId();
  r.ObjectType = obj.GetObjectType();
  r.m_HP = obj.GetHP();
  r.m_MaxHP = obj.GetMaxHP();
  for (int i = 0; i < GameObject::kSlotCount; ++i)
    r.m_ExtraArg[static_cast<size_t>(i)] = obj.GetExtraArg(i);
  r.m_TypeName = obj.GetTypeName();
  if (auto model = obj.GetModel()) {
    r.Model.m_FileName = model->GetFileName();
    r.Model.m_AnimName = model->GetBaseArmatureName();
    r.Model.m_IsUseResPool = model->IsUseResPool();
  }
  r.Model.Position = obj.GetFixPosition();
  r.Model.m_Offset_y = obj.GetOffsetY();
  for (int i = 0; i < obj.GetBuffCount(); ++i)
    if (const native::Buff* b = obj.GetBuffByIndex(i)) {
      native::Buff copy = *b;
      copy.effectTag = -1;
      copy.effectNode.reset();
      r.Buffs.push_back(std::move(copy));
    }
  if (const native::Tower* t = obj.GetTower()) {
    TimeBackTower tr;
    tr.Config = t->GetConfig();
    tr.m_TowerType = t->GetTowerType();
    tr.m_Angle = t->GetAngle();
    tr.m_AttackCounter = t->GetAttackCounter();
    tr.m_Level = t->GetLevel();
    tr.m_ExtraArg = t->GetExtraArg();
    tr.m_IsEnable = t->IsEnable();
    if (t->IsAnimal()) {
      TimeBackAnimal a;
      a.m_SkillCounter = t->GetSkillCounter();
      const std::vector<std::string> types = t->GetFruitList();
      const std::vector<int> counts = t->GetFruitCountList();
      for (size_t i = 0; i < types.size() && i < counts.size(); ++i) a.Fruits[types[i]] = counts[i];
      tr.Animal = std::move(a);
    }
    r.Tower = std::move(tr);
  }
  if (r.ObjectType == Kind::Monster) {
    r.m_MonsterName = obj.GetMonsterType();
    r.m_MonsterConfig = obj.GetMonsterConfig();
    r.m_MonsterExtraConfig = obj.GetExtraConfig();
    if (auto* m = dynamic_cast<const native::Monster*>(&obj))
      r.m_WayPathIndex = m->GetMove()->GetWayPathIndex();
  }
  if (auto* b = dynamic_cast<const native::Building*>(&obj)) {
    r.m_BuildingType = b->GetBuildingType();
    r.m_TileObject = b->GetTileObject();
    r.m_BuildingExtra = b->GetExtraProperties();
    r.m_CollideSize = b->GetCollideSize();
  }
  if (const native::Bullet* bullet = obj.GetBullet())
    if (bullet->GetTowerType() == kBombTower)
      r.Bullet =
          TimeBackBullet{bullet->GetTowerType(), bullet->GetLevel(), bullet->GetTowerConfig(),
                         bullet->GetBulletConfig(), bullet->GetBulletPropertyConfig()};
  return r;
}

void TimeBack::RecordStat() { m_Stat = static_cast<const StatState&>(Stat::GetInstance()); }

void TimeBack::StartRecord() {
  gamelog("TimeBack::StartRecord");
  m_IsRestarting = false;
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) {
    gamelog("TimeBack:StartRecord without a battle");
    return;
  }
  if (scene->GetLife() <= 0) return;
  Clear();
  TimeBackScene s;
  s.m_Life = scene->GetLife();
  s.m_Honey = scene->GetHoney();
  s.m_Money = scene->GetMoney();
  s.m_RunningTime = scene->GetRunningTime();
  Towers = g_BuildTowers.Towers;
  HideTowers = g_BuildTowers.HideTowers;
  TowerLimit = g_BuildTowers.TowerLimit;
  const native::MonsterCreater* waves = scene->GetMonsterCreater();
  m_CurRound = waves->GetCurRound();
  m_LoopCount = waves->GetLoopCount();
  m_HPBase2 = waves->GetHPBase2();
  const std::pair<Kind, std::vector<TimeBackObject>*> tables[] = {
      {Kind::Tower, &s.m_Towers},       {Kind::Bullet, &s.m_Bullets},
      {Kind::Building, &s.m_Buildings}, {Kind::Monster, &s.m_Monsters},
      {Kind::Object, &s.m_GameObjects},
  };
  for (const auto& [kind, out] : tables)
    for (const GameObjectPtr& obj : scene->GetObjectTable(kind))
      if (obj) out->push_back(TimeBack_CopyGameObject(*obj));
  RecordStat();
  s.m_Quest.m_Data = Quest::GetInstance().m_Data;
  m_GameScene = std::move(s);
}

// ---- edits of the snapshot ----

void TimeBack::RemoveGift(int objectId) {
  if (!m_GameScene) return;
  auto& list = m_GameScene->m_GameObjects;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->ObjectId == objectId) {
      list.erase(it);
      return;
    }
}

void TimeBack::SetTowerLevel(const GameObject& tower, int level) {
  if (!m_GameScene) return;
  for (TimeBackObject& r : m_GameScene->m_Towers)
    if (r.ObjectId == tower.GetObjectId() && r.Tower) r.Tower->m_Level = level;
}

void TimeBack::AddTreeLift(int amount) {
  if (!m_GameScene || !m_GameScene->m_Life) return;
  *m_GameScene->m_Life += amount;
}

// ---- restore ----

GameObjectPtr TimeBack_CreateGameObject(GameScene& scene, const TimeBackObject& r) {
  GameObjectPtr obj;
  switch (r.ObjectType) {
    case Kind::Tower: {
      if (!r.Tower) break;
      obj = native::Tower::Create(r.Tower->m_TowerType, r.Tower->m_Level);
      native::Tower* t = obj ? obj->GetTower() : nullptr;
      if (!t) {
        obj = nullptr;
        break;
      }
      ApplyTowerRecord(*t, *r.Tower);
      obj->SetCollideSize(scene.GetTileSize());
      PlaceAt(*obj, r);
      if (!scene.AddObject(obj)) return nullptr;
      StandTower(scene, *obj, *t);
      break;
    }
    case Kind::Monster: {
      auto m =
          native::Monster::ScriptCreate(r.m_MonsterExtraConfig, r.m_MonsterName, r.m_WayPathIndex);
      if (!m) break;
      m->SetHP(r.m_HP);
      m->SetMaxHP(r.m_MaxHP);
      PlaceAt(*m, r);
      m->UpdateCurrentStep();
      m->RegisterUpdate();
      if (!scene.AddObject(m)) return nullptr;
      scene.AddHpBar(m);
      obj = m;
      break;
    }
    case Kind::Building: {
      auto b = native::Building::CreateScript(r.m_TypeName, r.m_TileObject);
      if (!b) break;
      b->SetHP(r.m_HP);
      b->SetMaxHP(r.m_MaxHP);
      for (const auto& [key, value] : r.m_BuildingExtra) b->SetExtraProperty(key, value);
      b->SetCollideSize(r.m_CollideSize);
      PlaceAt(*b, r);
      if (!scene.AddObject(b)) return nullptr;
      b->RegisterUpdate();
      if (b->GetMaxHP() > 0) scene.AddHpBar(b);
      Building_SetPhyProp(*b, EPhy::Block);
      obj = b;
      break;
    }
    case Kind::Bullet: {
      if (!IsBombRecord(r)) return nullptr;  // only "Bomb" bullets come back
      const TimeBackBullet& br = *r.Bullet;
      obj = native::Bullet::ScriptCreate(br.m_TowerType, br.m_Level, br.m_Config, br.m_BulletConfig,
                                         br.m_BulletPropertyConfig);
      if (!obj) break;
      PlaceAt(*obj, r);
      if (!scene.AddObject(obj)) return nullptr;
      obj->RegisterUpdate();
      break;
    }
    case Kind::Fruit: {
      auto f = native::Fruit::Create(r.m_TypeName);
      if (!f) break;
      PlaceAt(*f, r);
      f->SetHP(r.m_HP);
      f->SetMaxHP(r.m_MaxHP);
      if (!scene.AddObject(f)) return nullptr;
      obj = f;
      break;
    }
    case Kind::Object: {
      obj = GameObject::Create(Kind::Object, r.Model.m_FileName, r.Model.m_AnimName,
                               r.Model.m_IsUseResPool);
      if (!obj) break;
      obj->SetTypeName(r.m_TypeName);
      obj->SetHP(r.m_HP);
      obj->SetMaxHP(r.m_MaxHP);
      PlaceAt(*obj, r);
      if (!scene.AddObject(obj)) return nullptr;
      scene.SetPhyProp(EPhy::Block, obj->GetFixPosition());
      break;
    }
    default:
      gamelog("TimeBack: an object of type %d cannot be created again",
              static_cast<int>(r.ObjectType));
      return nullptr;
  }
  if (!obj) {
    gamelog("TimeBack: %s (type %d) could not be created again", r.m_TypeName.c_str(),
            static_cast<int>(r.ObjectType));
    return nullptr;
  }
  SetSlots(*obj, r);
  AddBuffs(*obj, r.Buffs);
  if (r.ObjectType == Kind::Tower && r.Tower && r.Tower->Animal)
    if (native::Tower* t = obj->GetTower()) RestoreHeroItems(*t, *r.Tower->Animal);
  // A pick-up that was being taken at the snapshot is taken again.
  if (r.ObjectType == Kind::Fruit && r.m_ExtraArg[0] == 1) Fruit_OnSelected(obj->GetObjectId());
  return obj;
}

void TimeBack_UpdateGameObject(GameScene& scene, GameObject& obj, const TimeBackObject& r) {
  if (obj.GetObjectType() == Kind::Bullet) return;
  obj.SetHP(r.m_HP);
  obj.SetMaxHP(r.m_MaxHP);
  obj.SetFixPosition(r.Model.Position);
  obj.UpdateCurrentStep();  // a monster takes up its path again from there
  if (auto model = obj.GetModel()) {
    const bool hadBar = model->GetChildByTag(native::Model::kHpTag) != nullptr;
    model->ClearHpNode();
    if (hadBar) scene.AddHpBar(obj.shared_from_this());
  }
  native::Tower* t = obj.GetTower();
  if (t && r.Tower) {
    ApplyTowerRecord(*t, *r.Tower);
    auto model = obj.GetModel();
    if (t->GetLevel() != r.Tower->m_Level) {
      t->SetLevel(r.Tower->m_Level);
      const std::string anim = t->GetLevelPropertyString("Anim");
      const std::string animName = t->GetLevelPropertyString("AnimName");
      if (model && !anim.empty() && !animName.empty()) {
        const float degrees = model->GetRotation();
        model->CreateModel(anim, animName, true);
        model->SetRotation(degrees * std::numbers::pi_v<float> / -180.f);
      }
    }
    if (model) {
      ApplyScale(model->GetSprite().get(), t->GetLevelPropertyString("Scale"));
      ApplyScale(model->GetBg().get(), t->GetLevelPropertyString("BgScale"));
    }
    t->OnRemoveBullet(true);
    Tower_CheckLvUpTip(obj);
  }
  if (obj.GetObjectType() == Kind::Building) Building_SetPhyProp(obj, EPhy::Block);
  SetSlots(obj, r);
  if (obj.GetObjectType() == Kind::Fruit && obj.GetExtraArg(0) == 1) {
    if (auto model = obj.GetModel())
      if (auto sprite = model->GetSprite()) {
        sprite->StopActionByTag(1);
        sprite->StopActionByTag(2);
      }
    obj.SetPosition({static_cast<float>(obj.GetHP()), static_cast<float>(obj.GetMaxHP())});
    obj.SetExtraArg(0, 0);
    Fruit_OnSelected(obj.GetObjectId());
  }
  obj.ClearBuffs();
  AddBuffs(obj, r.Buffs);
  if (t) {
    StandTower(scene, obj, *t);
    if (r.Tower && r.Tower->Animal) RestoreHeroItems(*t, *r.Tower->Animal);
  }
}

void TimeBack::ResetRecordStat() {
  Stat& stat = Stat::GetInstance();
  const int rewinds = stat.m_FightInfo.m_UseTimeBackCount;
  stat.Init();
  static_cast<StatState&>(stat) = m_Stat;
  stat.m_FightInfo.m_UseTimeBackCount = rewinds;
}

bool TimeBack::Restart() {
  ++m_EggCounter;
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene || !m_GameScene || !m_GameScene->m_Life) {
    gamelog("TimeBack:Restart: no snapshot to go back to");
    return false;
  }
  const TimeBackScene& snap = *m_GameScene;
  GameInterface::RemoveMenuTips(scene);
  Model_DisSelected();
  scene->SetSelectTargetId(0);

  RestoringScope restoring(m_IsRestarting);
  g_FlyingFruit = {};
  scene->SetResult(0);
  scene->SetResultStep(0);
  scene->SetLife(*snap.m_Life, *snap.m_Life == Record::GetInstance().getTree().life);
  GameInterface::UpdateHomeLife();
  scene->SetMoney(snap.m_Money);
  LevelSceneUI::SetMoney(snap.m_Money);
  scene->SetRunningTime(snap.m_RunningTime);
  g_BuildTowers = BuildTowers{Towers, HideTowers, TowerLimit};
  scene->GetMonsterCreater()->OnTimeBack(m_CurRound, m_LoopCount, m_HPBase2);
  if (auto born = scene->GetBorn())
    if (auto model = born->GetModel()) {
      model->RemoveChildByTag(1);
      model->RunAnim("I", -1, -1);
    }

  // The objects on the map, by id; heroes leave their tile and aura until they stand again.
  std::unordered_map<int, GameObjectPtr> live;
  for (Kind kind : {Kind::Tower, Kind::Bullet, Kind::Building, Kind::Monster, Kind::Object})
    for (const GameObjectPtr& obj : scene->GetObjectTable(kind)) {
      if (!obj) continue;
      live[obj->GetObjectId()] = obj;
      const native::Tower* t = obj->GetTower();
      if (t && t->IsAnimal()) {
        scene->SetPhyProp(EPhy::Empty, obj->GetFixPosition());
        GameScene_RemoveAnimTowerRangeTips(*obj);
      }
    }
  // The records, by id, in snapshot order (only "Bomb" bullets among the bullets).
  std::vector<const TimeBackObject*> records;
  std::unordered_map<int, const TimeBackObject*> recorded;
  auto add = [&](const std::vector<TimeBackObject>& list, bool bombsOnly) {
    for (const TimeBackObject& r : list) {
      if (bombsOnly && !IsBombRecord(r)) continue;
      if (recorded.emplace(r.ObjectId, &r).second) records.push_back(&r);
    }
  };
  add(snap.m_Towers, false);
  add(snap.m_Buildings, false);
  add(snap.m_Monsters, false);
  add(snap.m_GameObjects, false);
  add(snap.m_Bullets, true);

  for (auto it = live.begin(); it != live.end();) {
    if (recorded.count(it->first)) {
      ++it;
      continue;
    }
    GameObjectPtr obj = it->second;
    it = live.erase(it);
    if (native::Bullet* bullet = obj->GetBullet()) {
      bullet->Remove();
      continue;
    }
    scene->RemoveObject(obj);
    switch (obj->GetObjectType()) {
      case Kind::Building:
        Building_SetPhyProp(*obj, EPhy::Empty);
        break;
      case Kind::Tower:
        Model_ClearLvUpTip(obj->GetObjectId());
        scene->SetPhyProp(EPhy::Empty, obj->GetFixPosition());
        break;
      case Kind::Object:
        if (obj->GetTypeName() == "MoneyBox_SP")
          scene->SetPhyProp(EPhy::Empty, obj->GetFixPosition());
        break;
      default:
        break;
    }
  }
  if (IsDebug()) scene->ReloadLevelData();
  // Bombs in flight that were recorded are made again from their records.
  for (auto it = live.begin(); it != live.end();) {
    native::Bullet* bullet = it->second->GetBullet();
    if (bullet && bullet->GetTowerType() == kBombTower) {
      bullet->Remove();
      it = live.erase(it);
    } else {
      ++it;
    }
  }
  for (const TimeBackObject* r : records)
    if (!live.count(r->ObjectId)) TimeBack_CreateGameObject(*scene, *r);
  for (const TimeBackObject* r : records) {
    auto it = live.find(r->ObjectId);
    if (it != live.end()) TimeBack_UpdateGameObject(*scene, *it->second, *r);
  }

  ResetRecordStat();
  Quest& quest = Quest::GetInstance();
  quest.m_Data = snap.m_Quest.m_Data;
  quest.OnTimeBack();

  const int levelType = scene->GetLevelType();
  if (levelType == ELevelType::Fort) Fort_OnTimeback();
  if (levelType == ELevelType::Boss) {
    if (auto hp = ui::As<ui::LoadingBar>(ui::FindNodeByPath(LevelSceneUI::Get(), "Image_Up/Hp")))
      hp->SetPercent(100);
    if (auto born = scene->GetBorn())
      if (auto model = born->GetModel()) model->SetVisible(false);
    if (auto map = scene->GetTmxLayer()) {
      map->RemoveChildByTag(EPhy::Boss);
      if (g_bossTypePXTag != -1) map->RemoveChildByTag(g_bossTypePXTag);
    }
    ELevelTypeBossStartAnim();
    if (g_bossNetTag != -1) GameInterface::RemoveSceneEffect(g_bossNetTag);
    g_bossNetTag = -1;
    RemoveSceneEffects(g_bossWudiEffectTag);
  }
  RemoveSceneEffects(g_BossAimTipEffectTag);
  GameInterface::RemoveMenuTips(scene);
  m_IsRestarting = false;
  Stat::GetInstance().OnUseTimeBack();
  gamelog("TimeBack:Restart to wave %d", m_CurRound);
  return true;
}

void TimeBack_OnLoad() {
  if (!Load("Enum")) return;
}
