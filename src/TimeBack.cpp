/*
 * Records a running battle and later puts the battle back into that state. Recording copies the
 * scene's numbers, wave counters, statistics, quest data and objects into flat lists; data of
 * varying length lies in shared arrays that the records address by index. An index sorted by
 * object id is built last. Restoring matches it with the objects on the map: those without a
 * record are removed, missing ones are created again and survivors are updated in place. The
 * snapshot is kept afterwards, so the same one can serve again. Records point into the singleton's
 * name set, so the names must outlive them.
 */
#include "TimeBack.h"

#include <algorithm>
#include <charconv>
#include <numbers>
#include <set>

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

// A null name stands for the empty string. The static lets both cases return a reference that
// lasts beyond the call.
const std::string& Str(TimeBackName name) {
  static const std::string kEmpty;
  return name ? *name : kEmpty;
}

// A negative index marks a record without tower data. The pointer leads into the shared array and
// holds until that array grows or is cleared.
const TimeBackTower* TowerOf(const TimeBackScene& snap, const TimeBackObject& r) {
  return r.m_Tower >= 0 ? &snap.m_TowerParts[static_cast<size_t>(r.m_Tower)] : nullptr;
}

// The same index field serves several arrays, so the caller must pass the array that belongs to
// the record's object type. An index outside the array gives null.
template <typename Part>
const Part* PartOf(const std::vector<Part>& parts, const TimeBackObject& r) {
  return r.m_Part >= 0 && static_cast<size_t>(r.m_Part) < parts.size()
             ? &parts[static_cast<size_t>(r.m_Part)]
             : nullptr;
}

// A number of a level property ("1.2"); 1 when it is no number.
float ScaleNumber(const std::string& text) {
  float v = 1;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars may stop early and still report success, so the end position is tested as well:
  // "1.2x" is refused and becomes 1. It skips no leading blanks either, so " 2" is refused too.
  if (ec != std::errc() || p != text.data() + text.size()) {
    gamelog("TimeBack: scale value '%s' is no number", text.c_str());
    return 1;
  }
  return v;
}

// "x,y" as a scale; nothing for a value without two numbers.
std::optional<engine::Vec2> ParseScale(const std::string& value) {
  if (value.empty()) return std::nullopt;
  std::vector<std::string> xy = Util::SplitString(value, ",");
  // Fields after the second are ignored: "1.2,0.8,3" gives (1.2, 0.8), while "1.2" alone gives no
  // scale.
  if (xy.size() < 2) return std::nullopt;
  return engine::Vec2(ScaleNumber(xy[0]), ScaleNumber(xy[1]));
}

// Without a parsed scale the node keeps the one it has, rather than being set to 1.
void ApplyScale(engine::Node* node, const std::optional<engine::Vec2>& scale) {
  if (node && scale) node->SetScale(scale->x, scale->y);
}

// A record's buffs are one stretch of the shared array: begin 7 and count 2 mean entries 7 and 8.
// They are added in the recorded order, together with their ticker and execute time. Buffs already
// on the object are not cleared here, so the caller must do that for a survivor.
void AddBuffs(GameObject& obj, const TimeBackScene& snap, const TimeBackObject& r) {
  for (uint32_t i = 0; i < r.m_BuffsCount; ++i) {
    const TimeBackBuff& b = snap.m_Buffs[r.m_BuffsBegin + i];
    obj.AddBuffScript(b.m_Type, b.m_Value, b.m_Life, b.m_ConflictId, b.m_Priority, b.m_Stack,
                      Str(b.m_TowerType), b.m_BulletObjectId, Str(b.m_EffectName), b.m_CasterId,
                      b.m_Ticker, b.m_ExecuteTime, b.m_AddPower);
  }
}

void SetSlots(GameObject& obj, const TimeBackObject& r) {
  for (int i = 0; i < GameObject::kSlotCount; ++i)
    obj.SetExtraArg(i, r.m_ExtraArg[static_cast<size_t>(i)]);
}

void PlaceAt(GameObject& obj, const TimeBackObject& r) {
  obj.SetOffsetY(r.m_Offset_y);
  obj.SetFixPosition(r.Position);
}

// The level is left out on purpose: a new tower gets it on creation, and a surviving one must
// still have its present level when that is compared with the record.
void ApplyTowerRecord(native::Tower& t, const TimeBackTower& r) {
  t.SetAngle(r.m_Angle);
  t.SetAttackCounter(r.m_AttackCounter);
  t.SetExtraArg(r.m_ExtraArg);
  t.SetEnable(r.m_IsEnable);
}

// The tile of a tower that stands (enabled) becomes Tower; a hero shows its aura tiles (unless
// they still show as they would be shown).
void StandTower(GameScene& scene, GameObject& obj, const native::Tower& t, bool auraShows = false) {
  // Reads the enabled state and the position, so both have to be restored before this is called.
  if (t.IsEnable()) scene.SetPhyProp(EPhy::Tower, obj.GetFixPosition());
  if (t.IsAnimal() && !auraShows) GameScene_ShowAnimTowerRangeTips(obj, false);
}

void RestoreHeroItems(native::Tower& t, const TimeBackScene& snap, const TimeBackAnimal& a) {
  // The loop below adds to what the hero carries, so without this a surviving hero would keep its
  // present items on top of the recorded ones.
  t.ClearFruits();
  for (uint32_t f = 0; f < a.m_FruitsCount; ++f) {
    const auto& [type, count] = snap.m_Fruits[a.m_FruitsBegin + f];
    // Items are added one at a time: a recorded count of 3 means three calls.
    for (int i = 0; i < count; ++i) t.AddFruitByName(Str(type));
  }
  t.StartUseSkill(0);
  // Set after the skill call, so the recorded counter stands whatever that call did to it.
  t.SetSkillCounter(a.m_SkillCounter);
}

// Marks the restore while it runs: the statistics and quest feeds read it and stay silent.
class RestoringScope {
 public:
  // The destructor takes the mark back on any way out of the scope. Copying is forbidden because
  // the first copy to end would clear the mark while the restore still runs.
  explicit RestoringScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~RestoringScope() { flag_ = false; }
  RestoringScope(const RestoringScope&) = delete;
  RestoringScope& operator=(const RestoringScope&) = delete;

 private:
  bool& flag_;
};

// Writes -1 back into the caller's list, so a second call with the same list removes nothing.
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

// Assigns into the existing object, so references to the singleton stay valid.
void TimeBack_Reset() { TimeBack::GetInstance() = TimeBack{}; }

void TimeBack::Init() {
  // Comes before the names are emptied, since the records hold pointers to them. The scales are
  // emptied as well because their keys are raw config pointers, which mean nothing once a config
  // is gone.
  Clear();
  m_IsRestarting = false;
  // A new battle: its names and storage start afresh.
  m_Spare = TimeBackScene{};
  m_Names.clear();
  m_Scales.clear();
}

void TimeBackScene::Clear() {
  // An empty life marks a scene that holds no snapshot; the restore tests for it. Clearing the
  // vectors below leaves their capacity in place.
  m_Life.reset();
  m_Honey = m_Money = 0;
  m_RunningTime = 0;
  for (auto* list : {&m_Towers, &m_Bullets, &m_Buildings, &m_Monsters, &m_GameObjects})
    list->clear();
  m_TowerParts.clear();
  m_MonsterParts.clear();
  m_BuildingParts.clear();
  m_BulletParts.clear();
  m_ModelParts.clear();
  m_Buffs.clear();
  m_Fruits.clear();
  m_BuildingExtra.clear();
  m_Quest.m_Data.clear();
  m_ById.clear();
}

void TimeBack::Clear() {
  if (!m_GameScene) return;
  // Dropping the records gives back the tile objects and bullet nodes they hold; the storage
  // stays for the next snapshot.
  m_GameScene->Clear();
  // The scene is emptied before the move, so what lands in the spare is storage without records.
  // The reset after it is needed too: an optional that was moved from still counts as filled.
  m_Spare = std::move(*m_GameScene);
  m_GameScene.reset();
}

// Parses the two scales on the first request for a config and level and answers later ones from
// the map. It reads the tower's present level, so a level change has to be made before the call.
const TimeBack::LevelScales& TimeBack::ScalesOf(const native::Tower& tower) {
  auto [it, added] = m_Scales.try_emplace({tower.GetConfig().get(), tower.GetLevel()});
  if (added) {
    it->second.m_Scale = ParseScale(tower.GetLevelPropertyString("Scale"));
    it->second.m_BgScale = ParseScale(tower.GetLevelPropertyString("BgScale"));
  }
  return it->second;
}

TimeBackName TimeBack::Name(const std::string& name) {
  if (name.empty()) return nullptr;
  // Equal texts give the same pointer, so names can be compared by pointer. Adding to the set
  // moves no existing element, which keeps pointers handed out earlier valid.
  return &*m_Names.insert(name).first;
}

// ---- snapshot ----

void TimeBack_CopyGameObject(TimeBackScene& snap, std::vector<TimeBackObject>& list,
                             const GameObject& obj) {
  // Appends one record to the given list and puts its buffs, tower data and type-specific part
  // into the arrays of the snapshot. The reference to the new record stays good throughout because
  // the list itself does not grow again in here.
  TimeBack& tb = TimeBack::GetInstance();
  TimeBackObject& r = list.emplace_back();
  r.ObjectId = obj.GetObjectId();
  r.ObjectType = obj.GetObjectType();
  r.m_HP = obj.GetHP();
  r.m_MaxHP = obj.GetMaxHP();
  for (int i = 0; i < GameObject::kSlotCount; ++i)
    r.m_ExtraArg[static_cast<size_t>(i)] = obj.GetExtraArg(i);
  r.m_TypeName = tb.Name(obj.GetTypeName());
  r.Position = obj.GetFixPosition();
  r.m_Offset_y = obj.GetOffsetY();
  // The start is noted before the loop and the count is taken from the growth of the array
  // afterwards. A missing buff is skipped, so GetBuffCount() could be larger than what was stored.
  r.m_BuffsBegin = static_cast<uint32_t>(snap.m_Buffs.size());
  for (int i = 0; i < obj.GetBuffCount(); ++i)
    if (const native::Buff* b = obj.GetBuffByIndex(i))
      snap.m_Buffs.push_back(TimeBackBuff{b->type, b->value, b->life, b->conflictId, b->priority,
                                          b->stack, tb.Name(b->towerType), b->bulletObjectId,
                                          tb.Name(b->effectName), b->casterId, b->ticker,
                                          b->executeTime, b->addPower});
  r.m_BuffsCount = static_cast<uint32_t>(snap.m_Buffs.size()) - r.m_BuffsBegin;
  if (const native::Tower* t = obj.GetTower()) {
    r.m_Tower = static_cast<int32_t>(snap.m_TowerParts.size());
    TimeBackTower& tr = snap.m_TowerParts.emplace_back();
    tr.m_TowerType = tb.Name(t->GetTowerType());
    tr.m_Angle = t->GetAngle();
    tr.m_AttackCounter = t->GetAttackCounter();
    tr.m_Level = t->GetLevel();
    tr.m_ExtraArg = t->GetExtraArg();
    tr.m_IsEnable = t->IsEnable();
    if (t->IsAnimal()) {
      TimeBackAnimal a;
      a.m_SkillCounter = t->GetSkillCounter();
      // From here to the end of the array lie this hero's items alone; the search and the sort
      // below start here so that items of other heroes are left untouched.
      a.m_FruitsBegin = static_cast<uint32_t>(snap.m_Fruits.size());
      const std::vector<std::string> types = t->GetFruitList();
      const std::vector<int> counts = t->GetFruitCountList();
      // Item type -> count, by type name (a type listed twice keeps its last count).
      for (size_t i = 0; i < types.size() && i < counts.size(); ++i) {
        TimeBackName type = tb.Name(types[i]);
        // Taken anew in each round, because appending an item may move the array and make an older
        // iterator invalid.
        auto begin = snap.m_Fruits.begin() + a.m_FruitsBegin;
        auto same = std::find_if(begin, snap.m_Fruits.end(),
                                 [type](const auto& f) { return f.first == type; });
        if (same != snap.m_Fruits.end())
          same->second = counts[i];
        else
          snap.m_Fruits.emplace_back(type, counts[i]);
      }
      // Sorts by text and not by pointer, so the order in which items are given back does not
      // depend on memory addresses.
      std::sort(snap.m_Fruits.begin() + a.m_FruitsBegin, snap.m_Fruits.end(),
                [](const auto& x, const auto& y) { return Str(x.first) < Str(y.first); });
      a.m_FruitsCount = static_cast<uint32_t>(snap.m_Fruits.size()) - a.m_FruitsBegin;
      tr.Animal = a;
    }
  }
  // Each branch notes the size of its array before appending, which is the index of the new part.
  // An object that fails the cast gets no part.
  switch (r.ObjectType) {
    case Kind::Monster:
      if (auto* m = dynamic_cast<const native::Monster*>(&obj)) {
        r.m_Part = static_cast<int32_t>(snap.m_MonsterParts.size());
        // Keeps the number of the path the monster walks, which its creation needs later to put it
        // on the same one.
        snap.m_MonsterParts.push_back(TimeBackMonster{
            tb.Name(obj.GetMonsterType()), obj.GetExtraConfig(), m->GetMove()->GetWayPathIndex()});
      }
      break;
    case Kind::Building:
      if (auto* b = dynamic_cast<const native::Building*>(&obj)) {
        r.m_Part = static_cast<int32_t>(snap.m_BuildingParts.size());
        TimeBackBuilding& br = snap.m_BuildingParts.emplace_back();
        br.m_TileObject = b->GetTileObject();
        br.m_ExtraBegin = static_cast<uint32_t>(snap.m_BuildingExtra.size());
        for (const auto& [key, value] : b->GetExtraProperties())
          snap.m_BuildingExtra.emplace_back(tb.Name(key), value);
        br.m_ExtraCount = static_cast<uint32_t>(snap.m_BuildingExtra.size()) - br.m_ExtraBegin;
        br.m_CollideSize = b->GetCollideSize();
      }
      break;
    case Kind::Bullet:
      if (const native::Bullet* bullet = obj.GetBullet()) {
        r.m_Part = static_cast<int32_t>(snap.m_BulletParts.size());
        // Holds what a bullet needs to be made again: the type and level of its tower and the
        // three configs.
        snap.m_BulletParts.push_back(TimeBackBullet{
            tb.Name(bullet->GetTowerType()), bullet->GetLevel(), bullet->GetTowerConfig(),
            bullet->GetBulletConfig(), bullet->GetBulletPropertyConfig()});
      }
      break;
    case Kind::Object:
      if (auto model = obj.GetModel()) {
        r.m_Part = static_cast<int32_t>(snap.m_ModelParts.size());
        snap.m_ModelParts.push_back(TimeBackModel{tb.Name(model->GetFileName()),
                                                  tb.Name(model->GetBaseArmatureName()),
                                                  model->IsUseResPool()});
      }
      break;
    default:
      break;
  }
}

namespace {

// False for an object without bullet data, so it can be asked of any object.
bool IsBomb(const GameObject& obj) {
  const native::Bullet* b = obj.GetBullet();
  return b && b->GetTowerType() == kBombTower;
}

// The records by id, each id once: the first of towers, buildings, monsters, the object list
// and the "Bomb" bullets.
void IndexRecords(TimeBackScene& snap) {
  // The index holds raw pointers into the record lists. It has to be built again after anything
  // that shifts or reallocates those lists, or it would point at wrong records.
  snap.m_ById.clear();
  for (auto* list :
       {&snap.m_Towers, &snap.m_Buildings, &snap.m_Monsters, &snap.m_GameObjects, &snap.m_Bullets})
    for (TimeBackObject& r : *list) {
      // Records start out as not indexed. A duplicate dropped below keeps that mark, and the
      // restore skips it.
      r.m_Index = TimeBackObject::kNotIndexed;
      snap.m_ById.emplace_back(r.ObjectId, &r);
    }
  // Stability matters: among equal ids the order of the lists is kept, and unique() keeps the
  // first. If a tower and a monster both had id 12, the tower's record would stay.
  std::stable_sort(snap.m_ById.begin(), snap.m_ById.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  snap.m_ById.erase(std::unique(snap.m_ById.begin(), snap.m_ById.end(),
                                [](const auto& a, const auto& b) { return a.first == b.first; }),
                    snap.m_ById.end());
  // The position stored here is also the record's slot in the two arrays that the restore keeps
  // alongside the index.
  for (size_t i = 0; i < snap.m_ById.size(); ++i)
    snap.m_ById[i].second->m_Index = static_cast<uint32_t>(i);
}

}  // namespace

// Copies just the StatState part of the statistics; what Stat adds to it is not in the snapshot.
void TimeBack::RecordStat() { m_Stat = static_cast<const StatState&>(Stat::GetInstance()); }

void TimeBack::StartRecord() {
  gamelog("TimeBack::StartRecord");
  m_IsRestarting = false;
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) {
    gamelog("TimeBack:StartRecord without a battle");
    return;
  }
  // Leaves before the old snapshot is cleared, so a battle without life left keeps the last one
  // taken.
  if (scene->GetLife() <= 0) return;
  Clear();
  // Takes over the emptied storage of the former snapshot, so recording again can reuse its
  // capacity.
  TimeBackScene s = std::move(m_Spare);
  s.m_Life = scene->GetLife();
  s.m_Honey = scene->GetHoney();
  s.m_Money = scene->GetMoney();
  s.m_RunningTime = scene->GetRunningTime();
  // The tower lists and the wave counters are kept in the singleton and not in the scene record;
  // the restore reads them from there.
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
    for (const GameObjectPtr& obj : scene->TableRef(kind))
      // Bullets other than "Bomb" are never restored: they are not recorded.
      if (obj && (kind != Kind::Bullet || IsBomb(*obj))) TimeBack_CopyGameObject(s, *out, *obj);
  // Has to wait until all lists are full, since a growing list may move its records and leave the
  // pointers behind.
  IndexRecords(s);
  RecordStat();
  s.m_Quest.m_Data = Quest::GetInstance().m_Data;
  // Moving a vector hands over its buffer without moving the elements, so the pointers in the
  // index still fit.
  m_GameScene = std::move(s);
}

// ---- edits of the snapshot ----

void TimeBack::RemoveGift(int objectId) {
  if (!m_GameScene) return;
  auto& list = m_GameScene->m_GameObjects;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->ObjectId == objectId) {
      // Erasing shifts the records behind this one, hence the new index, and ends the use of the
      // iterator, hence the return. Without a record the gift is not created again, and a restore
      // removes it if it is still on the map.
      list.erase(it);
      IndexRecords(*m_GameScene);
      return;
    }
}

// Changes the level in the record, not in the tower itself, so a later restore brings the tower
// back with this level.
void TimeBack::SetTowerLevel(const GameObject& tower, int level) {
  if (!m_GameScene) return;
  for (TimeBackObject& r : m_GameScene->m_Towers)
    if (r.ObjectId == tower.GetObjectId() && r.m_Tower >= 0)
      m_GameScene->m_TowerParts[static_cast<size_t>(r.m_Tower)].m_Level = level;
}

// Raises the recorded life by the amount without a bound: 5 recorded and 3 added make a restore
// set 8. Without a snapshot nothing happens.
void TimeBack::AddTreeLift(int amount) {
  if (!m_GameScene || !m_GameScene->m_Life) return;
  *m_GameScene->m_Life += amount;
}

// ---- restore ----

GameObjectPtr TimeBack_CreateGameObject(GameScene& scene, const TimeBackScene& snap,
                                        const TimeBackObject& r) {
  // Every branch makes the object, restores its values, places it and adds it to the scene; slots,
  // buffs and hero items follow in common at the end. Null comes back in two ways: a failed
  // creation is logged below, while a refusal by the scene returns at once.
  GameObjectPtr obj;
  const TimeBackTower* tower = TowerOf(snap, r);
  switch (r.ObjectType) {
    case Kind::Tower: {
      if (!tower) break;
      obj = native::Tower::Create(Str(tower->m_TowerType), tower->m_Level);
      native::Tower* t = obj ? obj->GetTower() : nullptr;
      if (!t) {
        obj = nullptr;
        break;
      }
      // Restored before the tower is stood on its tile, because a disabled tower must not claim
      // the tile.
      ApplyTowerRecord(*t, *tower);
      obj->SetCollideSize(scene.GetTileSize());
      PlaceAt(*obj, r);
      if (!scene.AddObject(obj)) return nullptr;
      StandTower(scene, *obj, *t);
      break;
    }
    case Kind::Monster: {
      const TimeBackMonster* mr = PartOf(snap.m_MonsterParts, r);
      if (!mr) break;
      auto m = native::Monster::ScriptCreate(mr->m_MonsterExtraConfig, Str(mr->m_MonsterName),
                                             mr->m_WayPathIndex);
      if (!m) break;
      m->SetHP(r.m_HP);
      m->SetMaxHP(r.m_MaxHP);
      PlaceAt(*m, r);
      // Follows the placing, since the monster finds its step on the path from where it stands.
      m->UpdateCurrentStep();
      m->RegisterUpdate();
      if (!scene.AddObject(m)) return nullptr;
      scene.AddHpBar(m);
      // Assigned last, so until then an early break leaves obj null and reaches the log message
      // below.
      obj = m;
      break;
    }
    case Kind::Building: {
      const TimeBackBuilding* br = PartOf(snap.m_BuildingParts, r);
      if (!br) break;
      auto b = native::Building::CreateScript(Str(r.m_TypeName), br->m_TileObject);
      if (!b) break;
      b->SetHP(r.m_HP);
      b->SetMaxHP(r.m_MaxHP);
      for (uint32_t i = 0; i < br->m_ExtraCount; ++i) {
        const auto& [key, value] = snap.m_BuildingExtra[br->m_ExtraBegin + i];
        b->SetExtraProperty(Str(key), value);
      }
      b->SetCollideSize(br->m_CollideSize);
      PlaceAt(*b, r);
      if (!scene.AddObject(b)) return nullptr;
      b->RegisterUpdate();
      // A building without a maximum HP has nothing to show and gets no bar.
      if (b->GetMaxHP() > 0) scene.AddHpBar(b);
      Building_SetPhyProp(*b, EPhy::Block);
      obj = b;
      break;
    }
    case Kind::Bullet: {
      // Only "Bomb" bullets are recorded, and they come back.
      const TimeBackBullet* br = PartOf(snap.m_BulletParts, r);
      if (!br || Str(br->m_TowerType) != kBombTower) return nullptr;
      obj = native::Bullet::ScriptCreate(Str(br->m_TowerType), br->m_Level, br->m_Config,
                                         br->m_BulletConfig, br->m_BulletPropertyConfig);
      if (!obj) break;
      PlaceAt(*obj, r);
      if (!scene.AddObject(obj)) return nullptr;
      obj->RegisterUpdate();
      break;
    }
    case Kind::Fruit: {
      auto f = native::Fruit::Create(Str(r.m_TypeName));
      if (!f) break;
      PlaceAt(*f, r);
      f->SetHP(r.m_HP);
      f->SetMaxHP(r.m_MaxHP);
      if (!scene.AddObject(f)) return nullptr;
      obj = f;
      break;
    }
    case Kind::Object: {
      const TimeBackModel* model = PartOf(snap.m_ModelParts, r);
      // A record without a model part still gives an object, with empty names and no pooling.
      obj = GameObject::Create(Kind::Object, model ? Str(model->m_FileName) : std::string(),
                               model ? Str(model->m_AnimName) : std::string(),
                               model && model->m_IsUseResPool);
      if (!obj) break;
      obj->SetTypeName(Str(r.m_TypeName));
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
    gamelog("TimeBack: %s (type %d) could not be created again", Str(r.m_TypeName).c_str(),
            static_cast<int>(r.ObjectType));
    return nullptr;
  }
  SetSlots(*obj, r);
  // The new object goes through the same helpers as a survivor, but needs no clearing of buffs
  // first.
  AddBuffs(*obj, snap, r);
  if (r.ObjectType == Kind::Tower && tower && tower->Animal)
    if (native::Tower* t = obj->GetTower()) RestoreHeroItems(*t, snap, *tower->Animal);
  // A pick-up that was being taken at the snapshot is taken again.
  if (r.ObjectType == Kind::Fruit && r.m_ExtraArg[0] == 1) Fruit_OnSelected(obj->GetObjectId());
  return obj;
}

void TimeBack_UpdateGameObject(GameScene& scene, GameObject& obj, const TimeBackScene& snap,
                               const TimeBackObject& r, bool auraShows) {
  // Recorded bullets are made again from their records and not updated in place.
  if (obj.GetObjectType() == Kind::Bullet) return;
  obj.SetHP(r.m_HP);
  obj.SetMaxHP(r.m_MaxHP);
  obj.SetFixPosition(r.Position);
  obj.UpdateCurrentStep();  // a monster takes up its path again from there
  // The HP bar shows the recorded HP: the bar there is set anew (the game made it for this
  // object, so a new one would be the same).
  obj.UpdateStatus();
  native::Tower* t = obj.GetTower();
  const TimeBackTower* tower = TowerOf(snap, r);
  if (t && tower) {
    ApplyTowerRecord(*t, *tower);
    auto model = obj.GetModel();
    // The model is rebuilt just when the level differs and both names are present; otherwise the
    // present one stays.
    if (t->GetLevel() != tower->m_Level) {
      t->SetLevel(tower->m_Level);
      const std::string anim = t->GetLevelPropertyString("Anim");
      const std::string animName = t->GetLevelPropertyString("AnimName");
      if (model && !anim.empty() && !animName.empty()) {
        // The angle is read before the rebuild and set again after it. It is read in degrees and
        // set in radians with the opposite sign: 90 becomes about -1.571.
        const float degrees = model->GetRotation();
        model->CreateModel(anim, animName, true);
        model->SetRotation(degrees * std::numbers::pi_v<float> / -180.f);
      }
    }
    if (model) {
      // Asked for after the level was set, so these are the scales of the recorded level.
      const TimeBack::LevelScales& scales = TimeBack::GetInstance().ScalesOf(*t);
      ApplyScale(model->GetSprite().get(), scales.m_Scale);
      ApplyScale(model->GetBg().get(), scales.m_BgScale);
    }
    t->OnRemoveBullet(true);
    Tower_CheckLvUpTip(obj);
  }
  if (obj.GetObjectType() == Kind::Building) Building_SetPhyProp(obj, EPhy::Block);
  // Comes before the pick-up test below, which must see the recorded slot 0 and not the present
  // one.
  SetSlots(obj, r);
  if (obj.GetObjectType() == Kind::Fruit && obj.GetExtraArg(0) == 1) {
    if (auto model = obj.GetModel())
      if (auto sprite = model->GetSprite()) {
        // Stops the two tagged actions, so they cannot go on moving the sprite while it is placed
        // anew.
        sprite->StopActionByTag(1);
        sprite->StopActionByTag(2);
      }
    // For a pick-up being taken, the two HP fields are read as a position: 320 and 200 put it at
    // (320, 200).
    obj.SetPosition({static_cast<float>(obj.GetHP()), static_cast<float>(obj.GetMaxHP())});
    // The slot goes back to 0 so that the selection is started afresh rather than from a half-done
    // one.
    obj.SetExtraArg(0, 0);
    Fruit_OnSelected(obj.GetObjectId());
  }
  // Without this the recorded buffs would be added to those the object has gained since.
  obj.ClearBuffs();
  AddBuffs(obj, snap, r);
  if (t) {
    // Claims the tile again. For a hero this is needed even if it has not moved, because the
    // matching step of the restore has emptied its tile.
    StandTower(scene, obj, *t, auraShows);
    if (tower && tower->Animal) RestoreHeroItems(*t, snap, *tower->Animal);
  }
}

void TimeBack::ResetRecordStat() {
  Stat& stat = Stat::GetInstance();
  // The number of rewinds is the one value that does not go back. It is read before the reset and
  // written after the copy: with 0 at the snapshot and 2 rewinds since, it stays 2.
  const int rewinds = stat.m_FightInfo.m_UseTimeBackCount;
  stat.Init();
  static_cast<StatState&>(stat) = m_Stat;
  stat.m_FightInfo.m_UseTimeBackCount = rewinds;
}

bool TimeBack::Restart() {
  // Counted before the checks, so a call that finds no snapshot counts as well.
  ++m_EggCounter;
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene || !m_GameScene || !m_GameScene->m_Life) {
    gamelog("TimeBack:Restart: no snapshot to go back to");
    return false;
  }
  // A reference into the stored snapshot, so nothing below may clear or record it before the
  // restore is done.
  const TimeBackScene& snap = *m_GameScene;
  // Menu, selection and target are dropped first, as they may belong to an object that is about to
  // be removed.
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
  // Built from copies, so the stored lists stay as they are for a further restore.
  g_BuildTowers = BuildTowers{Towers, HideTowers, TowerLimit};
  scene->GetMonsterCreater()->OnTimeBack(m_CurRound, m_LoopCount, m_HPBase2);
  if (auto born = scene->GetBorn())
    if (auto model = born->GetModel()) {
      model->RemoveChildByTag(1);
      model->RunAnim("I", -1, -1);
    }

  // The objects on the map by id, matched with the records by id. Heroes leave their tile and
  // aura until they stand again; a hero that stands where, and as, it was recorded keeps its
  // aura tiles, which would be shown again just as they are.
  // (Raw pointers: nothing on the map is freed before the battle step ends.)
  std::vector<std::pair<int, GameObject*>> onMap;
  for (Kind kind : {Kind::Tower, Kind::Bullet, Kind::Building, Kind::Monster, Kind::Object})
    for (const GameObjectPtr& obj : scene->TableRef(kind))
      if (obj && !obj->IsRemoved()) onMap.emplace_back(obj->GetObjectId(), obj.get());
  // Both sides are sorted by id, so one forward pass matches them. With 3, 5, 9 on the map and
  // records 3 and 9, object 5 moves j on to record 9, finds no match and is listed to go; object 9
  // then matches there.
  std::sort(onMap.begin(), onMap.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  // live[i]: the object of the record snap.m_ById[i] that lived through, or null.
  std::vector<GameObject*> live(snap.m_ById.size(), nullptr);
  std::vector<bool> auraShows(snap.m_ById.size(), false);
  // Removal waits until the matching is finished; these lists hold the objects until then.
  std::vector<GameObjectPtr> gone, bombs;
  size_t j = 0;
  for (const auto& [id, obj] : onMap) {
    while (j < snap.m_ById.size() && snap.m_ById[j].first < id) ++j;
    const TimeBackObject* r =
        j < snap.m_ById.size() && snap.m_ById[j].first == id ? snap.m_ById[j].second : nullptr;
    const native::Tower* t = obj->GetTower();
    if (t && t->IsAnimal()) {
      // All hero tiles are emptied here, before any hero stands again. If it were done hero by
      // hero, one that now stands on tile A could wipe the mark of another that had just been put
      // back there.
      scene->SetPhyProp(EPhy::Empty, obj->GetFixPosition());
      const TimeBackTower* tr = r ? TowerOf(snap, *r) : nullptr;
      // Position, enabled state, level and type must all agree; a difference in one of them takes
      // the aura tiles away, and they are shown anew later.
      if (tr && r->Position == obj->GetFixPosition() && tr->m_IsEnable == t->IsEnable() &&
          tr->m_Level == t->GetLevel() && Str(tr->m_TowerType) == t->GetTowerType())
        auraShows[j] = true;
      else
        GameScene_RemoveAnimTowerRangeTips(*obj);
    }
    if (!r)
      gone.push_back(obj->shared_from_this());
    else if (IsBomb(*obj))
      bombs.push_back(obj->shared_from_this());  // made again from its record
    else
      live[j] = obj;
  }
  // Objects without a record go (by id).
  for (const GameObjectPtr& obj : gone) {
    // A bullet takes itself off the map and claims no tile, so the rest of the loop is skipped for
    // it.
    if (native::Bullet* bullet = obj->GetBullet()) {
      bullet->Remove();
      continue;
    }
    scene->RemoveObject(obj);
    // Frees the tiles of what was removed, which must happen before objects are created below.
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
  for (const GameObjectPtr& bomb : bombs) bomb->GetBullet()->Remove();
  // The records in snapshot order, each id once.
  const std::vector<TimeBackObject>* lists[] = {&snap.m_Towers, &snap.m_Buildings, &snap.m_Monsters,
                                                &snap.m_GameObjects, &snap.m_Bullets};
  // Creation follows the removals, because a removal made later could empty the tile of an object
  // just placed. Recorded bombs are created here too: their slot in live was left null.
  for (const auto* list : lists)
    for (const TimeBackObject& r : *list)
      if (r.m_Index != TimeBackObject::kNotIndexed && !live[r.m_Index])
        TimeBack_CreateGameObject(*scene, snap, r);
  // Slots were filled during the matching alone, so an object created in the pass above still has
  // null here and is not handled twice.
  for (const auto* list : lists)
    for (const TimeBackObject& r : *list)
      if (r.m_Index != TimeBackObject::kNotIndexed && live[r.m_Index])
        TimeBack_UpdateGameObject(*scene, *live[r.m_Index], snap, r, auraShows[r.m_Index]);

  // Done once the objects are in place, so any counts made along the way are overwritten.
  ResetRecordStat();
  Quest& quest = Quest::GetInstance();
  // Copies the data, leaving the snapshot intact, and then lets the quests react to what was put
  // back.
  quest.m_Data = snap.m_Quest.m_Data;
  quest.OnTimeBack();

  const int levelType = scene->GetLevelType();
  if (levelType == ELevelType::Fort) Fort_OnTimeback();
  // A boss level starts its entrance over: the bar is filled, the old boss and its effects are
  // taken off the map and the opening animation runs again.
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
    // -1 means that no effect is shown. The tag is put back to -1 after the removal, so the effect
    // is not removed twice.
    if (g_bossNetTag != -1) GameInterface::RemoveSceneEffect(g_bossNetTag);
    g_bossNetTag = -1;
    RemoveSceneEffects(g_bossWudiEffectTag);
  }
  RemoveSceneEffects(g_BossAimTipEffectTag);
  GameInterface::RemoveMenuTips(scene);
  // Cleared ahead of the scope's end, because the statistics stay silent while the mark is set and
  // the next call has to count this use.
  m_IsRestarting = false;
  Stat::GetInstance().OnUseTimeBack();
  gamelog("TimeBack:Restart to wave %d", m_CurRound);
  return true;
}

void TimeBack_OnLoad() {
  // Depends on the "Enum" module being loaded; there is no state to prepare here.
  if (!Load("Enum")) return;
}
