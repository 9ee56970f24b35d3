/*
 * Runs the battle's rules for towers: what they cost and pay back, how they are built, levelled,
 * selected and removed, and which tower a random draw gives. Prices and texts are read from the
 * tower config tree by type name, while the live state sits in the native tower component and its
 * game object. Tower_OnLoad hands four of the functions to the native layer as callbacks; scripted
 * creation runs through Tower_Create, which adds the object to the scene before Tower_OnBuild does
 * the statistics, buffs and effect. Level-up, creation and removal also set the stamina flags, and
 * most functions do nothing when there is no scene.
 */
#include "Tower.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "Enum.h"
#include "Fruit.h"
#include "GameScene.h"
#include "HeroConfig.h"
#include "Hud.h"
#include "Main.h"
#include "Model.h"
#include "Progress.h"
#include "Record.h"
#include "Stat.h"
#include "Util.h"
#include "engine/Actions.h"
#include "engine/Random.h"
#include "native/Callbacks.h"
#include "native/Effect.h"
#include "native/GsMgr.h"
#include "native/Model.h"
#include "native/ObjMgr.h"
#include "native/ScriptFunc.h"

namespace {

// Null both when the config tree is absent and when the type is unknown, so callers need one test
// for the two cases.
native::ConfigNodePtr TypeConfig(const std::string& type) {
  auto tree = native::Tower::GetTowerConfig();
  return tree ? tree->GetChildByName(type) : nullptr;
}

// "x,y" scale text; nothing when it does not hold two numbers.
std::optional<std::pair<float, float>> ParseScale(const std::string& text) {
  // Parts after the second are ignored. strtof leaves `end` at the start when it reads no number,
  // so "a,1" is refused, while "0.8,1.2" gives 0.8 and 1.2.
  auto parts = Util::SplitString(text, ",");
  if (parts.size() < 2) return std::nullopt;
  char* end = nullptr;
  float sx = std::strtof(parts[0].c_str(), &end);
  if (end == parts[0].c_str()) return std::nullopt;
  float sy = std::strtof(parts[1].c_str(), &end);
  if (end == parts[1].c_str()) return std::nullopt;
  return std::make_pair(sx, sy);
}

// The current level's "Scale" on the model's body and "BgScale" on its background.
void ApplyLevelScale(native::Tower& tower) {
  // Reads the properties of the level the tower has now, so it must run after SetLevel and after
  // any rebuild of the model. A scale that is missing or malformed leaves that sprite as it is.
  auto model = tower.GetGameObject().GetModel();
  if (!model) return;
  if (auto s = ParseScale(tower.GetLevelPropertyString("Scale")))
    if (auto body = model->GetSprite()) body->SetScale(s->first, s->second);
  if (auto s = ParseScale(tower.GetLevelPropertyString("BgScale")))
    if (auto bg = model->GetBg()) bg->SetScale(s->first, s->second);
}

// The tower acted in the battle: a lost battle then costs stamina.
void MarkStamina() {
  // Two flags are kept: one on the running scene, one in the record. The record's is set even when
  // there is no scene.
  if (GameScene* scene = GsMgr::GetGameScene().get()) scene->SetDelTili(true);
  Record::GetInstance().SetRecordDelTiliFlag(1);
}

// Removing the old child first keeps one effect per tag on the model. The callback id is handed on
// to the effect; if the effect cannot be made, nothing would ever run or free the callback, so it
// is released here.
void ReplaceModelEffect(native::Model& model, int tag, const std::string& name, int callback = 0) {
  model.RemoveChildByTag(tag);
  if (auto e = native::Effect::Create(name, 0, 0, callback, false))
    model.AddChild(e, 0, tag);
  else
    native::ReleaseScriptFunc(callback);
}

}  // namespace

// ---- prices ----

int Tower_GetMoney(const std::string& type, int level) {
  // Levels count from 1 but the "Levels" list from 0: level 2 reads entry 1. An unknown type, a
  // level below 1 or an entry that is not found gives 0.
  auto cfg = TypeConfig(type);
  auto entry = cfg && level >= 1 ? cfg->GetChildByIndex("Levels", level - 1) : nullptr;
  return entry ? entry->GetInt("Money") : 0;
}

// 0 also stands for "no further level" (level 3) and "not a tower", so a caller must check the
// level before taking 0 as an affordable price, as Tower_CheckLvUpTip does.
int Tower_GetLvUpMoney(const GameObject& towerObj) {
  const native::Tower* t = towerObj.GetTower();
  if (!t || t->GetLevel() >= 3) return 0;
  return Tower_GetMoney(t->GetTowerType(), t->GetLevel() + 1);
}

// Pays back 80% of the config prices of all levels reached, plus the whole store of a "MoneyBox".
// With level prices 100 and 180, a tower at level 2 gives 0.8 * 280 = 224; a money box with 50 in
// store would give 274.
int Tower_GetBackMoney(const GameObject& towerObj) {
  const native::Tower* t = towerObj.GetTower();
  if (!t) return 0;
  double sum = 0;
  for (int l = 1; l <= t->GetLevel(); ++l) sum += Tower_GetMoney(t->GetTowerType(), l);
  double back = 0.8 * sum;
  if (t->GetTowerType() == "MoneyBox") back += t->GetExtraArg();
  return static_cast<int>(Util::ToInt(back));
}

// The cost grows with the fruits carried: MoveCost 50, FruitCost 20 and three fruits make 110.
int Tower_GetMoveCost(const native::Tower& tower) {
  auto cfg = tower.GetConfig();
  if (!cfg) return 0;
  return cfg->GetInt("MoveCost") + tower.GetTotalFruitCount() * cfg->GetInt("FruitCost");
}

// ---- lookups ----

bool Tower_IsAnimal(const std::string& type) {
  // Decided from the config alone, so it also works for a type that has no tower on the map.
  auto cfg = TypeConfig(type);
  return cfg && cfg->GetInt("IsAnimal") == 1;
}

// Nothing is returned only for an unknown type; unlike ShiPing_GetIcon, a missing "Icon" key is
// not told apart here.
std::optional<std::string> Tower_GetIcon(const std::string& type) {
  auto cfg = TypeConfig(type);
  if (!cfg) return std::nullopt;
  return cfg->GetString("Icon");
}

std::string Tower_GetName(const std::string& type) {
  auto cfg = TypeConfig(type);
  return cfg ? cfg->GetString("Name") : "";
}

std::string Tower_GetDes(const std::string& type) {
  auto cfg = TypeConfig(type);
  return cfg ? cfg->GetString("Descp") : "";
}

std::optional<std::string> ShiPing_GetIcon(const std::string& type) {
  auto cfg = TypeConfig(type);
  auto piece = cfg ? cfg->GetChildByName("ShiPing") : nullptr;
  if (!piece || !piece->HasKey("Icon")) return std::nullopt;
  return piece->GetString("Icon");
}

void Tower_BombSound() { PlayBearSound("Bomb"); }

// Returns the first match in table order. The pointer is borrowed from the scene's object, so it
// must not be kept beyond that object's life.
native::Tower* GameScene_GetTowerByTowerType(const std::string& type) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return nullptr;
  for (const auto& obj : scene->TableRef(native::EGameObjectType::Tower))
    if (native::Tower* t = obj->GetTower(); t && t->GetTowerType() == type) return t;
  return nullptr;
}

native::Tower* Tower_GetAnimalTower() {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return nullptr;
  for (const auto& obj : scene->TableRef(native::EGameObjectType::Tower))
    if (native::Tower* t = obj->GetTower(); t && t->IsAnimal()) return t;
  return nullptr;
}

// ---- build, level-up, tips ----

void Tower_RefreshAOEBuff(native::Tower& hero) {
  // The scene gives ids, not objects; each is looked up again and skipped if the object is gone.
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene || !hero.IsAnimal()) return;
  for (int id : scene->ScriptGetTowersByAnimal(hero.GetGameObject()))
    if (GameObject* obj = ObjMgr::GetInstance().GetObject(id).get()) hero.RefreshBuff(*obj);
}

// Buffs are brought up to date from either side: a new hero refreshes the towers it reaches, while
// a plain tower asks each hero on the map whether it stands in that hero's range. The object must
// already be in the scene with its final position, or the range tests would look at the wrong
// place.
void Tower_OnBuild(native::Tower& tower, bool showEffect, bool isChange) {
  if (showEffect) Tower_ShowBuildEffect(tower, isChange);
  Stat::GetInstance().OnTowerLevelup(tower.GetObjectId(), tower.GetLevel());
  Stat::GetInstance().OnCreateTower(tower.GetTowerType());
  if (tower.IsAnimal()) {
    Tower_RefreshAOEBuff(tower);
    LevelSceneUI_CreateSkillBtn();
    return;
  }
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return;
  GameObject& obj = tower.GetGameObject();
  for (const auto& other : scene->GetObjectTable(native::EGameObjectType::Tower)) {
    native::Tower* hero = other->GetTower();
    if (hero && hero->IsAnimal() && hero->IsInAnimalRange(obj)) hero->RefreshBuff(obj);
  }
}

void Tower_ShowBuildEffect(native::Tower& tower, bool isChange) {
  auto model = tower.GetGameObject().GetModel();
  if (!model) return;
  // The body stays hidden while the effect plays; the callback below shows it again.
  if (auto body = model->GetSprite()) body->SetVisible(false);
  int id = tower.GetObjectId();
  // The callback holds the object id rather than a pointer, because the tower may be removed while
  // the effect still plays; the lookup then finds nothing and it stops.
  int cb = native::GetScriptFuncId([id] {
    GameObject* obj = ObjMgr::GetInstance().GetObject(id).get();
    native::Tower* t = obj ? obj->GetTower() : nullptr;
    if (!t) return;
    if (auto m = obj->GetModel())
      if (auto body = m->GetSprite()) body->SetVisible(true);
    Tower_CheckLvUpTip(*obj);
    if (Tower_IsAnimal(t->GetTowerType())) GameScene_ShowAnimTowerRangeTips(*obj, false);
  });
  ReplaceModelEffect(*model, kTowerBuildEffectTag, isChange ? "Change" : "build", cb);
  // A hero whose skill can still be raised gets the upgrade hint at once (not in a try-out).
  if (!tower.IsAnimal() || g_TryOutInfo) return;
  GameScene* scene = GsMgr::GetGameScene().get();
  // The row counts from 1, hence the - 1 when HeroConfig is indexed below.
  auto row = HeroConfig_IndexOf(tower.GetTowerType());
  if (!scene || !row || scene->GetLevel() <= g_ShowLvUpTipLevel) return;
  if (Record::GetInstance().GetSkillLvl(tower.GetTowerType()) < HeroConfig[*row - 1].TopLevel())
    Model_OnLvUpTip(&tower.GetGameObject(), 100);
}

void Tower_SetWeaponShow(GameObject& towerObj, bool visible) {
  auto model = towerObj.GetModel();
  auto arm = model ? model->GetArmature() : nullptr;
  if (!arm) return;
  if (auto bone = arm->GetBone("hz")) bone->SetVisible(visible);
}

// No money is taken here, so the caller has to charge the price, and must read it before the call,
// since Tower_GetLvUpMoney then answers for the following level. At level 3 only the statistics
// call runs.
void Tower_LevelUp(GameObject& towerObj) {
  native::Tower* t = towerObj.GetTower();
  if (!t) return;
  if (t->GetLevel() < 3) {
    // The level goes up first because the hint, the model names and the scales below are all read
    // for the current level.
    t->SetLevel(t->GetLevel() + 1);
    if (auto model = towerObj.GetModel()) ReplaceModelEffect(*model, kTowerLvUpEffectTag, "lvup");
    Tower_CheckLvUpTip(towerObj);
    std::string anim = t->GetLevelPropertyString("Anim");
    std::string animName = t->GetLevelPropertyString("AnimName");
    if (auto model = towerObj.GetModel(); model && !anim.empty() && !animName.empty()) {
      // The facing is read before the model is rebuilt and put back afterwards. The value read is
      // in degrees, the one set in radians with the opposite sign: 90 becomes about -1.571.
      float deg = model->GetRotation();
      model->CreateModel(anim, animName, true);
      model->SetRotation(static_cast<float>(deg * std::numbers::pi / -180.0));
    }
    // Comes after the rebuild so that the new level's scales land on the sprites now in place.
    ApplyLevelScale(*t);
    Util_PlaySoundEffect("shengji.wav");
    MarkStamina();
  }
  Stat::GetInstance().OnTowerLevelup(t->GetObjectId(), t->GetLevel());
}

// Shows the hint when the next level can be paid and clears it otherwise: with a next price of
// 180, money of 180 shows it and 179 clears it. It has to be called again whenever money or level
// changes. Heroes, disabled towers and "Bomb" leave early, with any hint they have untouched.
void Tower_CheckLvUpTip(GameObject& towerObj) {
  native::Tower* t = towerObj.GetTower();
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!t || !scene || t->IsAnimal() || !t->IsEnable() || t->GetTowerType() == "Bomb") return;
  if (t->GetLevel() < 3 && Tower_GetLvUpMoney(towerObj) <= scene->GetMoney())
    Model_OnLvUpTip(&towerObj);
  else
    Model_ClearLvUpTip(towerObj.GetObjectId());
}

void Tower_OnRoundChanged(native::Tower& tower, int wave) {
  if (tower.GetTowerType() != "MoneyBox") return;
  GameScene* scene = GsMgr::GetGameScene().get();
  auto cfg = tower.GetConfig();
  if (!scene || !cfg) return;
  double maxMoney = tower.GetLevelPropertyFloat("MaxMoney");
  double store = tower.GetExtraArg();
  if (store >= maxMoney) return;
  GameObject& obj = tower.GetGameObject();
  // Script slot 0 counts the waves this box has seen while not yet full; the wave rewind records
  // the slots, so the count goes back with the battle. It moves on even when the entry for this
  // wave yields nothing.
  int counter = static_cast<int>(obj.GetExtraArg(0)) + 1;
  obj.SetExtraArg(0, counter);
  double inc = cfg->GetIntFromArray("MoneyRound", counter);
  if (inc <= 0) return;
  auto level = scene->GetLevelData();
  double factor = level ? level->GetDouble("MoneyBoxFactor") : 0;
  // A missing, zero or negative level factor leaves the yield unscaled. With an entry of 20, a
  // factor of 1.5 and a "Power" of 2 the yield is 60.
  if (factor > 0) inc *= factor;
  inc *= tower.GetLevelPropertyFloat("Power");
  // The store is capped: with a maximum of 100, a yield of 60 takes a store of 30 to 90, and one
  // of 80 to 100.
  tower.SetExtraArg(std::min(store + inc, maxMoney));
  int shown = static_cast<int>(Util::ToInt(inc));
  gamelog("MoneyBox GetMoney=%d round=%d", shown, wave);
  auto map = scene->GetTmxLayer();
  auto node = Util::GetMoneyNode(ESaveNumType::Normal, shown);
  if (!map || !node) return;
  node->SetPosition(obj.GetPosition() + engine::Vec2{-35, 30});
  // Scale and opacity start at 0 so the first action can grow and fade the number in; cascading
  // makes the child nodes fade with it. After 0.3 + 0.5 + 0.3 seconds the node removes itself.
  node->SetScale(0);
  node->SetOpacity(0);
  node->SetCascadeOpacityEnabled(true);
  map->AddChild(node, 10000);
  node->RunAction(engine::Sequence::Create(
      engine::Spawn::Create(engine::ScaleTo::Create(0.3f, 1.f), engine::FadeIn::Create(0.3f)),
      engine::DelayTime::Create(0.5f),
      engine::Spawn::Create(engine::MoveBy::Create(0.3f, {0, -60}), engine::FadeOut::Create(0.3f)),
      engine::RemoveSelf::Create()));
}

// Weighted draw: a number from 1 to the total is drawn, and the first entry whose running sum
// reaches it wins. With weights 20, 30 and 50, a 20 picks the first, 21 the second and 51 the
// third; a weight of 0 is never picked. A table found for the point takes precedence over the
// level's own lists, even when it draws nothing.
std::optional<std::string> Tower_GetRandomTower(engine::Vec2 point) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return std::nullopt;
  if (auto table = GameScene_GetRandomTable(point)) {
    // The draw needs a range of at least 1 to 1, so a total of 0 or less ends here.
    if (table->Total <= 0) {
      gamelog("GetRandomTower: the weights sum to %d; nothing drawn", table->Total);
      return std::nullopt;
    }
    int r = engine::GetRandom().Int(1, table->Total);
    int sum = 0;
    for (const auto& e : table->Towers) {
      sum += e.Rate;
      if (sum >= r) return e.TowerType;
    }
    // Total is stored apart from the rates, so this is reached when it exceeds their sum and the
    // draw falls in the gap; the rates are logged to show the mismatch.
    gamelog("GetRandomTower not find");
    for (const auto& e : table->Towers) gamelog("  %s = %d", e.TowerType.c_str(), e.Rate);
    return std::nullopt;
  }
  const auto& types = scene->GetRandomTowerTypes();
  const auto& rates = scene->GetRandomTowerRates();
  // Types and rates are two lists paired by index; the shorter length keeps the loops inside both.
  size_t n = std::min(types.size(), rates.size());
  int total = 0;
  for (size_t i = 0; i < n; ++i) total += rates[i];
  if (total <= 0) {
    gamelog("GetRandomTower: the level's weights sum to %d; nothing drawn", total);
    return std::nullopt;
  }
  int r = engine::GetRandom().Int(1, total);
  int sum = 0;
  for (size_t i = 0; i < n; ++i) {
    sum += rates[i];
    if (sum >= r) return types[i];
  }
  gamelog("GetRandomTower not find");
  return std::nullopt;
}

// ---- selection ----

void Tower_Selected(native::Tower& tower) {
  if (tower.GetTowerType() == "MoneyBox") return;
  GameScene* scene = GsMgr::GetGameScene().get();
  auto model = tower.GetGameObject().GetModel();
  auto map = scene ? scene->GetTmxLayer() : nullptr;
  if (!model || !map) return;
  // One above the range circle's 9000, so the selected tower is drawn over its own circle.
  // Tower_UnSelected puts the normal order back.
  model->SetLocalZOrder(9001);
  float range = tower.GetRange();
  // A range of 10000 or more is not drawn to size; it gets a circle of 70 instead.
  if (auto circle = Util::CreateCircleNode(range >= 10000 ? 70.f : range)) {
    map->RemoveChildByTag(kTowerRangeTag);
    circle->SetPosition(model->GetPosition());
    map->AddChild(circle, 9000, kTowerRangeTag);
  }
  ReplaceModelEffect(*model, kTowerSelectEffectTag, "selectTip");
  // ReplaceModelEffect adds effects at order 0; this one is moved below the model's other
  // children.
  if (auto e = model->GetChildByTag(kTowerSelectEffectTag)) e->SetLocalZOrder(-1);
}

// A null tower is allowed: the range circle still goes, and only the model's own clean-up is
// skipped.
void Tower_UnSelected(native::Tower* tower) {
  GameScene* scene = GsMgr::GetGameScene().get();
  auto map = scene ? scene->GetTmxLayer() : nullptr;
  if (map)
    if (auto circle = map->GetChildByTag(kTowerRangeTag)) {
      circle->SetTag(-1);  // a new selection's circle may come while this one vanishes
      Util::NodeRunDisappear(circle, 0.15f);
    }
  if (!tower) return;
  GameObject& obj = tower->GetGameObject();
  if (auto model = obj.GetModel()) {
    model->SetLocalZOrder(obj.GetZOrder());
    model->RemoveChildByTag(kTowerSelectEffectTag);
  }
}

// ---- removal and scripted creation ----

void Tower_OnRemove(native::Tower& tower) {
  MarkStamina();
  GameScene* scene = GsMgr::GetGameScene().get();
  // The towers a leaving hero affects are told one by one. Its object must still be readable here,
  // since its game object is passed to each of them.
  if (tower.IsAnimal() && scene)
    for (int id : scene->ScriptGetTowersByAnimal(tower.GetGameObject()))
      if (GameObject* obj = ObjMgr::GetInstance().GetObject(id).get())
        if (native::Tower* t = obj->GetTower()) t->OnOtherTowerRemove(tower.GetGameObject());
  if (Tower_IsAnimal(tower.GetTowerType()))
    GameScene_RemoveAnimTowerRangeTips(tower.GetGameObject());
}

// Returns the new object's id, or 0 when there is no scene or the tower cannot be made or added.
int Tower_Create(const std::string& type, int level, engine::Vec2 point) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return 0;
  auto obj = native::Tower::Create(type, level);
  if (!obj || !obj->GetTower()) return 0;
  obj->SetPosition(point);
  if (!scene->AddObject(obj)) return 0;
  MarkStamina();
  // The map cell is marked only after the object was added, so a failed creation leaves it
  // unmarked; Tower_Remove sets it to empty again.
  scene->SetPhyProp(EPhy::Tower, point);
  Tower_OnBuild(*obj->GetTower(), true, false);
  return obj->GetObjectId();
}

// Pays nothing back itself; a caller that sells the tower must work out Tower_GetBackMoney before
// this call.
void Tower_Remove(native::Tower& tower) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return;
  // The object stays readable for the rest of this step after its removal.
  native::GameObjectPtr obj = tower.GetGameObject().shared_from_this();
  Model_ClearLvUpTip(obj->GetObjectId());
  scene->RemoveObject(obj);
  Tower_OnRemove(tower);
  scene->SetPhyProp(EPhy::Empty, obj->GetPosition());
  Stat::GetInstance().OnDeleteTower(tower.GetTowerType());
}

// ---- battle layer callbacks ----

void Tower_BeforeCreate(native::Tower& tower) {
  Record& rec = Record::GetInstance();
  tower.SetExChange(rec.IsExChange(tower.GetTowerType()));
  // A hero's level is its saved skill level, replacing whatever level was asked for at creation.
  if (Tower_IsAnimal(tower.GetTowerType())) tower.SetLevel(rec.GetSkillLvl(tower.GetTowerType()));
}

void Tower_OnCreate(const native::GameObjectPtr& towerObj, bool showEffect) {
  (void)showEffect;
  native::Tower* t = towerObj ? towerObj->GetTower() : nullptr;
  if (!t) return;
  // The scale applies to every tower; what follows the hero test, the equipment, hidden weapon and
  // idle animation, is for heroes alone.
  ApplyLevelScale(*t);
  if (!t->IsAnimal()) return;
  auto model = towerObj->GetModel();
  if (!model) return;
  Util_SetHeroFuShiWithType(model, t->GetTowerType());
  Tower_SetWeaponShow(*towerObj, false);
  // Whenever another movement is over (a skill, the cheer of a new wave), the hero idles again.
  model->SetMovementEndHook([](native::Model& m, const std::string& movement) {
    // The hook itself starts "I", so without this test the end of an idle run would start it over
    // again.
    if (movement == "I") return;
    if (auto body = m.GetSprite()) body->StopAllActions();
    m.RunAnim("I", -1, -1);
    Util_SetHeroAnim(m.GetArmature(), "I", -1);  // the equipment's armature as well
  });
  model->RunAnim("I", -1, -1);
  Util_SetHeroAnim(model->GetArmature(), "I", -1);
}

// Takes the same statistics and buff steps as a normal build but plays no effect. It hides the
// whole model, where Tower_ShowBuildEffect hides just the body.
void Tower_InitOnBuild(native::Tower& tower) {
  if (auto model = tower.GetGameObject().GetModel()) model->SetVisible(false);
  Tower_OnBuild(tower, false);
}

void Tower_OnAttack(native::Tower& tower) {
  // Counted before the sound is looked at, so an attack with no sound, or a refused one, still
  // enters the statistics.
  Stat::GetInstance().OnTowerAttack(tower.GetTowerType());
  const native::ConfigNodePtr& bullet = tower.GetCombatStats().bullet;
  std::string sound = bullet ? bullet->GetString("Sound") : "";
  if (sound.empty() || sound == " ") return;
  // The name comes from config and is used as a sound file name, so only a bare name is accepted;
  // one with a slash, a backslash or ".." is logged and not played.
  if (sound.find('/') != std::string::npos || sound.find('\\') != std::string::npos ||
      sound.find("..") != std::string::npos) {
    gamelog("Tower_OnAttack: sound name %s refused", sound.c_str());
    return;
  }
  Util_PlaySoundEffect(sound);
}

void Tower_OnLoad() {
  // If the "Enum" module does not load, none of the callbacks is set.
  if (!Load("Enum")) return;
  native::Callbacks& cb = native::GetCallbacks();
  cb.Tower_BeforeCreate = Tower_BeforeCreate;
  cb.Tower_OnCreate = Tower_OnCreate;
  cb.Tower_InitOnBuild = Tower_InitOnBuild;
  cb.Tower_OnAttack = Tower_OnAttack;
}
