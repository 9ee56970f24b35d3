// The hero skill of the battle: the skill button's action with the screen shows of the swirl
// (Bear3) and the time stop (Bear5), each hero's skill, the battle layer's skill callbacks, the
// cool-down number and the ready tip, the aura lookups, and the swap of the hero or of its
// equipment during a battle.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "ChapterConfig.h"
#include "ChapterInfoConfig.h"
#include "Enum.h"
#include "Fruit.h"
#include "GameInterface.h"
#include "GameScene.h"
#include "GsMgr.h"
#include "Hud.h"
#include "LifeNode.h"
#include "Main.h"
#include "Progress.h"
#include "Record.h"
#include "Tower.h"
#include "Util.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/LayerColor.h"
#include "engine/ParticleSystem.h"
#include "native/Callbacks.h"
#include "native/Effect.h"
#include "native/Model.h"
#include "ui/Widget.h"

namespace {

// Shared by the lambda that starts the movement in Tower_UseSkill and the comparison in
// IsPlayingSkillAnim, so the text has to stay the same for both.
constexpr const char* kUseSkillAnim = "UseSkill";
// Name of the layers the skill shows put at the running scene's Mask tag.
constexpr const char* kSkillMaskName = "SkillMask";
constexpr const char* kSwirlFile = "res/anim/Effect/tx_peloskill/tx_peloskill.ExportJson";
constexpr const char* kTimeParticle = "res/particles/particle_time.plist";
constexpr const char* kSnowParticle = "res/particles/particle_Skill_Snow.plist";
constexpr int kParticleTag = 1000;

engine::Director& D() { return engine::Director::GetInstance(); }

// Turns a stored object id back into a tower, giving null when the object is gone or is not a
// tower. Code that waits, or that calls something which may remove the hero, keeps the id and asks
// here again instead of trusting an old pointer.
native::Tower* TowerById(int id) {
  GameObject* obj = ObjMgr::GetInstance().GetObject(id).get();
  return obj ? obj->GetTower() : nullptr;
}

// A sound name of the configuration that stands for a sound (neither empty nor one blank).
void PlayConfigSound(const native::Tower& tower, const char* key) {
  auto cfg = tower.GetConfig();
  std::string sound = cfg ? cfg->GetString(key) : "";
  if (!sound.empty() && sound != " ") Util_PlaySoundEffect(sound);
}

// A hero without a model counts as not playing, so a use flag left on such a hero is treated as
// stale by the callers and is cleared.
bool IsPlayingSkillAnim(const native::Tower& tower) {
  auto model = tower.GetGameObject().GetModel();
  return model && model->GetArmatureName() == kUseSkillAnim;
}

// One use is paid: a free try-out use while any is left, else one honey of the save record. The
// HUD then shows the saved honey with the spend effect (and hands it to the scene).
bool PayUse() {
  bool paid = true;
  // Free uses come first and leave the honey alone: with 2 free uses and 5 honey, one use leaves 1
  // and 5. The record is debited once no free use is left, and a refused debit turns the result to
  // false.
  if (g_TryOutInfo && g_TryOutInfo->freeUses > 0) {
    --g_TryOutInfo->freeUses;
    gamelog("hero skill: free use taken, %d left", g_TryOutInfo->freeUses);
  } else if (!Record::GetInstance().DelData(ESaveNumType::Honey, 1)) {
    gamelog("hero skill: no honey to pay the use");
    paid = false;
  }
  // Runs after a failed payment too, so the HUD is set from the record whatever the outcome. The
  // honey it hands to the scene is what Tower_IsCanUseSkill reads before the next use.
  LevelSceneUI::SetHoney(false);
  return paid;
}

// The node whose actions time the shows: the HUD's bottom bar, else the running scene.
engine::NodePtr ShowClock() {
  // The step that resumes the battle sits in the sequences run on this node, so the node has to go
  // on running actions while the battle is paused. The result is null when there is neither a
  // bottom bar nor a running scene, and callers test for that.
  if (engine::NodePtr hud = LevelSceneUI::Get())
    if (engine::NodePtr down = hud->GetChildByName("Image_Down")) return down;
  return D().GetRunningScene();
}

// A colour layer that replaces the running scene's child at `tag`, drawn at `z`.
engine::LayerColorPtr ReplaceSceneLayer(engine::Color4B colour, int tag, int z) {
  auto running = D().GetRunningScene();
  if (!running) return nullptr;
  // Removing the old child first keeps one layer per tag, so a show started over another one takes
  // its place instead of darkening the screen twice.
  running->RemoveChildByTag(tag);
  auto layer = engine::LayerColor::Create(colour);
  // RemoveSkillMask recognises the layer by this name; without it the layer would be taken for a
  // popup's mask and stay on the screen.
  layer->SetName(kSkillMaskName);
  running->AddChild(layer, z, tag);
  return layer;
}

void AddCentreParticle(const engine::NodePtr& layer, const char* file) {
  // ReplaceSceneLayer gives null without a running scene, and its result is passed on here
  // unchecked.
  if (!layer) return;
  if (auto particles = engine::ParticleSystem::Create(file)) {
    particles->SetPosition(D().GetVisibleCenter());
    particles->SetAutoRemoveOnFinish(true);
    layer->AddChild(particles, 10, kParticleTag);
  }
}

// Removes the running scene's Mask child when a skill show put it there (a popup's dim mask
// stays).
void RemoveSkillMask() {
  auto running = D().GetRunningScene();
  engine::NodePtr mask = running ? running->GetChildByTag(ESceneTag::Mask) : nullptr;
  if (mask && mask->GetName() == kSkillMaskName) mask->RemoveFromParent();
}

// The skill targets become the objects of kind "ExplodeTarget" within "AOERange" of the hero;
// heroes are left out when the kind is Tower.
void CollectAreaTargets(native::Tower& tower) {
  // Cleared before the scene is tested, so a call outside a battle leaves an empty list and not
  // the targets of an earlier use.
  tower.ClearSkillTargetIds();
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return;
  auto kind = static_cast<native::EGameObjectType>(tower.GetSkillLevelPropertyInt("ExplodeTarget"));
  float range = tower.GetSkillLevelPropertyFloat("AOERange");
  for (int id : scene->ScriptGetObjectsByRange(tower.GetGameObject(), range, kind)) {
    // The hero casting the skill is itself a tower inside the range, so this test also keeps it
    // out of its own target list.
    if (kind == native::EGameObjectType::Tower) {
      native::Tower* t = TowerById(id);
      if (t && t->IsAnimal()) continue;
    }
    tower.AddSkillTargetId(id);
  }
}

// The skill target becomes the monster nearest the home (none without a monster).
void TargetNearestToHome(native::Tower& tower) {
  // The old list goes first, which leaves one target at most and none when no monster is found.
  tower.ClearSkillTargetIds();
  if (auto monster = tower.FindMonsterNearHome()) tower.AddSkillTargetId(monster->GetObjectId());
}

void UseSkillOf(int heroId) {
  // Called from delayed steps, when the hero may have been swapped or removed since the button
  // press; hence the id and the new lookup. The use was paid before the show began, so the charge
  // argument is false.
  if (native::Tower* hero = TowerById(heroId))
    Tower_UseSkill(*hero, false);
  else
    gamelog("hero skill: the hero #%d left the map before its skill", heroId);
}

void ResumeBattle() {
  // The battle may have ended while the show was running, and then there is no pause to lift.
  if (GsMgr::GetGameScene()) GameScene_SetPause(false);
}

// Screen point of the swirls: the monster nearest the home; else the centre of tile 2 of path 0;
// else the entrance; else the screen centre.
engine::Vec2 SwirlTarget(const native::Tower& hero) {
  GameScene* scene = GsMgr::GetGameScene().get();
  auto map = scene ? scene->GetTmxLayer() : nullptr;
  if (!map) return D().GetVisibleCenter();
  // Stays empty until one of the sources yields a point. The candidates are map points and are
  // converted to screen space once, at the return, because the swirls are drawn on a layer of the
  // running scene and not on the map.
  std::optional<engine::Vec2> at;
  if (auto monster = hero.FindMonsterNearHome()) {
    at = monster->GetFixPosition();
  } else if (const native::WayPath* path = scene->GetWayPath(0)) {
    if (auto tile = path->GetTile(2)) at = scene->GetPointByTilePos(*tile);
  }
  // Also reached when path 0 exists but has no tile 2, not just when the path is missing.
  if (!at)
    if (auto born = scene->GetBorn()) at = born->GetFixPosition();
  return at ? map->ConvertToWorldSpace(*at) : D().GetVisibleCenter();
}

// Angles are in degrees, with 0 along +x and 90 along +y. For a centre of (100, 100), a radius of
// 140 and 90 degrees the point is (100, 240).
engine::Vec2 Polar(engine::Vec2 centre, float radius, float degrees) {
  const double a = degrees * std::numbers::pi / 180.0;
  return {centre.x + static_cast<float>(radius * std::cos(a)),
          centre.y + static_cast<float>(radius * std::sin(a))};
}

// Bear3: four swirls spin into the target over a dark layer while the battle waits.
void SwirlShow(native::Tower& hero) {
  const int heroId = hero.GetObjectId();
  // Fixed once before the pause, so the four swirls share one centre even if the monster is
  // removed during the show.
  const engine::Vec2 target = SwirlTarget(hero);
  if (GsMgr::GetGameScene()) GameScene_SetPause(true);
  SetSkillEnabel(false);
  auto layer = ReplaceSceneLayer(engine::Color4B(0, 0, 0, 0), ESceneTag::Mask, ESceneTag::Mask);
  if (layer) {
    layer->RunAction(engine::Sequence::Create(engine::FadeTo::Create(0.08f, 130),
                                              engine::DelayTime::Create(0.6f),
                                              engine::FadeTo::Create(0.1f, 0)));
    // The swirls start at 90, 180, 270 and 360 degrees on a circle of radius 140. A swirl whose
    // model can't be created is skipped and the others still run.
    for (int k = 1; k <= 4; ++k) {
      auto swirl = native::Model::Create(kSwirlFile, "tx_peloskill", true);
      if (!swirl) continue;
      swirl->RunAnim("tx_peloskill");
      swirl->SetScale(0.7f);
      swirl->SetPosition(Polar(target, 140, 90.f * k));
      std::vector<engine::FiniteActionPtr> steps;
      // Ten short moves stand in for a spiral. Each takes 14 off the radius and 18 off the angle:
      // swirl 1 goes from radius 140 at 90 degrees to 126 at 72, and reaches radius 0 after a half
      // turn. Ten times 0.05 s is the 0.5 s of the shrinking that runs beside it.
      for (int j = 1; j <= 10; ++j)
        steps.push_back(
            engine::MoveTo::Create(0.05f, Polar(target, 140.f - 14.f * j, 90.f * k - 18.f * j)));
      swirl->RunAction(engine::Spawn::Create(engine::Sequence::Create(std::move(steps)),
                                             engine::ScaleTo::Create(0.5f, 0.4f)));
      layer->AddChild(swirl, 100);
    }
  }
  // The callback must not keep the layer alive after something else has removed it. A null layer
  // gives an empty weak pointer, which the last step copes with.
  std::weak_ptr<engine::Node> weakLayer = layer;
  // Counted from the button press, the skill fires at 0.42 s while the battle is still paused, the
  // button works again at 0.50 s, and at 0.66 s the layer goes and the battle resumes.
  if (engine::NodePtr clock = ShowClock())
    clock->RunAction(engine::Sequence::Create(
        engine::DelayTime::Create(0.42f),
        engine::CallFunc::Create([heroId] { UseSkillOf(heroId); }),
        engine::DelayTime::Create(0.08f), engine::CallFunc::Create([] { SetSkillEnabel(true); }),
        engine::DelayTime::Create(0.16f), engine::CallFunc::Create([weakLayer] {
          if (auto l = weakLayer.lock()) l->RemoveFromParent();
          // Outside the test for the layer on purpose of the flow: the battle was paused even if
          // no layer could be made, and without this call it would stay paused.
          ResumeBattle();
        })));
}

// Bear5: clock faces light up the dark screen, then time stands still under a blue tint.
void TimeStopShow(native::Tower& hero) {
  const int heroId = hero.GetObjectId();
  if (GsMgr::GetGameScene()) GameScene_SetPause(true);
  SetSkillEnabel(false);
  auto layer = ReplaceSceneLayer(engine::Color4B(0, 0, 0, 0), ESceneTag::Mask, ESceneTag::Mask);
  if (layer) {
    layer->RunAction(engine::FadeTo::Create(0.08f, 130));
    struct Face {
      float dx, dy, scale;
    };
    // Offsets from the screen centre with a scale: one large face in the middle, four of normal
    // size further out and four half-sized ones nearer in.
    static constexpr Face kFaces[] = {{0, 0, 1.5f},       {-400, -300, 1},   {-400, 300, 1},
                                      {400, -300, 1},     {400, 300, 1},     {300, 200, 0.5f},
                                      {-300, -200, 0.5f}, {-300, 200, 0.5f}, {300, -200, 0.5f}};
    const engine::Vec2 c = D().GetVisibleCenter();
    for (const Face& f : kFaces)
      if (auto fx = native::Effect::Create("tx_gmdz1")) {
        fx->SetPosition({c.x + f.dx, c.y + f.dy});
        fx->SetScale(f.scale);
        layer->AddChild(fx, 100);
      }
  }
  if (engine::NodePtr clock = ShowClock())
    clock->RunAction(engine::Sequence::Create(
        engine::DelayTime::Create(1.6f), engine::CallFunc::Create([heroId] {
          // The show's own pause is lifted before the skill runs. The skill then stops the
          // scheduler and the objects without setting the battle's pause flag, and ReleaseTimeStop
          // depends on that difference when it reads IsPause.
          ResumeBattle();
          // Takes the Mask tag over from the dark layer, so the clock faces vanish with their
          // parent. No timer here removes the tint; it stays until Tower_OnSkillConter or
          // ReleaseTimeStop calls RemoveSkillMask.
          auto tint = ReplaceSceneLayer(engine::Color4B(60, 160, 200, 50), ESceneTag::Mask,
                                        ESceneTag::Mask);
          AddCentreParticle(tint, kTimeParticle);
          UseSkillOf(heroId);
          SetSkillEnabel(true);
        })));
}

// Bear4: snow over the screen from 1 s after the use until the skill time (halved at double
// speed) is over.
void SnowShow(float skillTime) {
  if (!D().GetRunningScene()) return;
  engine::NodePtr clock = ShowClock();
  if (!clock) return;
  // The layer is made by the first callback and removed by the second, so both share this cell.
  // Every use has its own: if a later snow has replaced this layer, the pointer is empty and the
  // old sequence leaves the new snow alone.
  auto snow = std::make_shared<std::weak_ptr<engine::Node>>();
  // The first second has already passed before the snow starts. A skill time of 6 leaves 5 s, or 2
  // s at double speed (6 / 2 - 1); a time shorter than the wait is held at 0 so the delay can't be
  // negative.
  const float rest = std::max(0.f, SpeedUpTime(skillTime) - 1.f);
  clock->RunAction(engine::Sequence::Create(
      engine::DelayTime::Create(1.f), engine::CallFunc::Create([snow] {
        // The tag differs from that of the other shows while the drawing order is the same, so
        // RemoveSkillMask does not find the snow and a Mask layer can exist beside it.
        auto layer =
            ReplaceSceneLayer(engine::Color4B(0, 0, 0, 50), ESceneTag::IntroUi, ESceneTag::Mask);
        AddCentreParticle(layer, kSnowParticle);
        *snow = layer;
      }),
      engine::DelayTime::Create(rest), engine::CallFunc::Create([snow] {
        if (auto l = snow->lock()) l->RemoveFromParent();
      })));
}

// Ends a running time stop at once (the hero leaves the map): timers and objects follow the
// battle's pause flag again.
void ReleaseTimeStop(native::Tower& hero) {
  // Another hero, or a Bear5 that is not using its skill, has no frozen timers to release, and
  // touching the pauses for it could undo a pause set by something else.
  if (hero.GetTowerType() != "Bear5" || !hero.IsUsingSkill()) return;
  RemoveSkillMask();
  hero.SetIsUsingSkill(false);
  GameScene* scene = GsMgr::GetGameScene().get();
  // The pause flag decides, not a plain false: a hero swapped while the battle is paused leaves
  // the battle paused. Without a scene the timers simply run again.
  const bool paused = scene && scene->IsPause();
  SchedulerSetPause(paused);
  ObjMgr::GetInstance().OnPause(paused);
  LevelSceneUI::SetPause();
}

}  // namespace

// ---- lookups ----

bool Tower_IsCanUseSkill(const native::Tower* tower) {
  (void)tower;
  // Reads the honey held by the scene, while PayUse debits the save record. A true result here is
  // therefore no guarantee that the payment succeeds, and GameScene_UseAnimSkill tests that
  // separately.
  GameScene* scene = GsMgr::GetGameScene().get();
  return (g_TryOutInfo && g_TryOutInfo->freeUses > 0) || (scene && scene->GetHoney() > 0);
}

native::Tower* GameScene_GetAnimalTower() {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return nullptr;
  // The first hero in table order is returned, so the callers work on the basis of a single hero
  // per battle. The pointer is borrowed and is worthless once that hero is removed.
  for (const auto& obj : scene->TableRef(native::EGameObjectType::Tower))
    if (native::Tower* t = obj->GetTower(); t && Tower_IsAnimal(t->GetTowerType())) return t;
  return nullptr;
}

// The highest level is the number of entries in the type's "Skills" array; a type missing from the
// configuration gives 0.
int Tower_GetSkillMaxLvl(const std::string& type) {
  auto tree = native::Tower::GetTowerConfig();
  auto cfg = tree ? tree->GetChildByName(type) : nullptr;
  return cfg ? cfg->GetArrayCount("Skills") : 0;
}

std::optional<std::string> Tower_GetSkillIcon(const std::string& type) {
  auto tree = native::Tower::GetTowerConfig();
  auto cfg = tree ? tree->GetChildByName(type) : nullptr;
  // An unknown type gives nothing, but a known type without an icon name can still give an empty
  // string. GameScene_GetAnimalTowerSkillIcon turns that case into nothing as well.
  if (!cfg) return std::nullopt;
  return cfg->GetString("SkillIcon");
}

std::optional<std::string> GameScene_GetAnimalTowerSkillIcon() {
  const native::Tower* hero = GameScene_GetAnimalTower();
  if (!hero) return std::nullopt;
  auto icon = Tower_GetSkillIcon(hero->GetTowerType());
  if (!icon || icon->empty()) return std::nullopt;
  return icon;
}

std::string Tower_GetAnimBuffEftName(const native::Tower* tower) {
  (void)tower;
  GameScene* scene = GsMgr::GetGameScene().get();
  // The chapter of the running battle wins over the one in the progress data, and 0 stands in when
  // neither exists. An id without a row falls through to the default effect name.
  int chapter = scene ? scene->GetChapterId() : (g_Progress.Chapter ? g_Progress.Chapter->Id : 0);
  if (const ChapterInfoRow* row = ChapterInfoConfig.Get(chapter)) return row->GetStrengEft();
  return kDefaultStrengEft;
}

void Tower_RefreshBuff(native::Tower& hero, GameObject& obj) { hero.RefreshBuff(obj); }

// Each step down the HUD tree accepts a missing parent, so the call does nothing when the HUD or
// its skill panel is not there. The shows rely on this, as their delayed steps may run after the
// HUD has gone.
void SetSkillEnabel(bool enabled) {
  engine::NodePtr hud = LevelSceneUI::Get();
  engine::NodePtr down = hud ? hud->GetChildByName("Image_Down") : nullptr;
  engine::NodePtr panel = down ? down->GetChildByName("Panel_Skill") : nullptr;
  engine::NodePtr button = panel ? panel->GetChildByTag(LevelSceneUI::kSkillButtonTag) : nullptr;
  if (auto widget = ui::As<ui::Widget>(button)) widget->SetEnabled(enabled);
}

// ---- the use ----

void GameScene_UseAnimSkill() {
  gamelog("GameScene_UseAnimSkill");
  native::Tower* hero = GameScene_GetAnimalTower();
  if (!hero || !hero->IsEnable() || !Tower_IsCanUseSkill(hero)) return;
  // The flag alone does not block a press: it may be left over from a use whose movement has
  // ended, and then it is cleared. The test comes before the payment, so a refused press costs
  // nothing.
  if (hero->IsUsingSkill()) {
    if (IsPlayingSkillAnim(*hero)) {
      gamelog("Tower_UseSkill still using");
      return;
    }
    hero->SetIsUsingSkill(false);
  }
  // The id and the type are copied because PayUse updates the HUD and the scene, after which the
  // old pointer is no longer relied on. The hero is looked up again before the show starts.
  const int heroId = hero->GetObjectId();
  const std::string type = hero->GetTowerType();
  if (!PayUse()) return;
  hero = TowerById(heroId);
  if (!hero) return;
  if (type == "Bear3")
    SwirlShow(*hero);
  else if (type == "Bear5")
    TimeStopShow(*hero);
  else
    Tower_UseSkill(*hero, false);
}

void Tower_UseSkill(native::Tower& tower, bool charge) {
  if (!GsMgr::GetGameScene()) return;
  // Repeated here because this function is also reached directly and from the delayed steps of the
  // shows, where time has passed since the button's own test.
  if (tower.IsUsingSkill()) {
    if (IsPlayingSkillAnim(tower)) {
      gamelog("Tower_UseSkill still using");
      return;
    }
    tower.SetIsUsingSkill(false);
  }
  // Both are copies. The callbacks started below may remove the hero, and then a reference into
  // the tower would dangle, while the id can still be looked up.
  const int id = tower.GetObjectId();
  const std::string type = tower.GetTowerType();
  gamelog("Tower_UseSkill %s", type.c_str());
  std::string particle = tower.GetSkillLevelPropertyString("Particle");
  if (!particle.empty())
    GsMgr_AddScreenParticle(particle,
                            static_cast<float>(tower.GetSkillLevelPropertyInt("ParticlePosX")),
                            static_cast<float>(tower.GetSkillLevelPropertyInt("ParticlePosY")),
                            tower.GetSkillLevelPropertyInt("MaskColor"));
  auto playSkillAnim = [&tower] {
    if (auto model = tower.GetGameObject().GetModel()) model->RunAnim(kUseSkillAnim, -1, 0);
  };
  // Fires at once without a skill movement, else the movement's hit fires it.
  auto fireOrAnimate = [&tower, &playSkillAnim] {
    if (!tower.HasSkillAnim()) {
      tower.OnAnimSkill();
      return;
    }
    // Set before the movement starts; together with the running movement it makes a second use
    // return early.
    tower.SetIsUsingSkill(true);
    playSkillAnim();
  };
  if (type == "Bear1" || type == "Bear4") {
    tower.StartUseSkill(tower.GetSkillBulletPropertyFloat("Time1"));
    // StartUseSkill can end with the hero off the map. From then on the reference must not be
    // touched, so the function leaves at once.
    if (!TowerById(id)) return;
    playSkillAnim();
    PlayConfigSound(tower, "SkillSound");
    if (type == "Bear4") {
      // Extra argument 0 marks whether this use has executed yet. It is reset here, and
      // Tower_OnSkillExecute sets it to 1 at the first execution.
      tower.GetGameObject().SetExtraArg(0, 0);
      SnowShow(tower.GetSkillLevelPropertyFloat("Time"));
    }
  } else if (type == "Bear3") {
    TargetNearestToHome(tower);
    fireOrAnimate();
  } else if (type == "Bear5") {
    const float time =
        tower.GetSkillLevelPropertyFloat("Time", Record::GetInstance().GetSkillLvl("Bear5"));
    // With no positive time nothing is frozen. Bullets in flight are hidden because they would
    // otherwise hang motionless on the screen during the stop.
    if (time > 0) {
      if (GameScene* scene = GsMgr::GetGameScene().get())
        for (const auto& bullet : scene->GetObjectTable(native::EGameObjectType::Bullet))
          if (auto model = bullet->GetModel()) model->SetVisible(false);
      tower.SetIsUsingSkill(true);
      tower.SetSkillCounter(time);
      // Scheduler and objects are stopped directly, leaving the battle's own pause flag unset.
      // Whoever ends the skill has to release both, as Tower_OnSkillConter and ReleaseTimeStop do.
      SchedulerSetPause(true);
      ObjMgr::GetInstance().OnPause(true);
    }
  } else {
    CollectAreaTargets(tower);
    fireOrAnimate();
  }
  // The callbacks of the use may have taken the hero off the map.
  if (TowerById(id) == &tower) {
    if (auto model = tower.GetGameObject().GetModel()) {
      if (type == "Bear2")
        if (auto fx = native::Effect::Create("Bear2tx", 0, 0, 0, true)) model->AddChild(fx, -1);
      if (auto fx = native::Effect::Create("Skill_General", 0, 0, 0, true)) model->AddChild(fx, 0);
    }
    const float time = tower.GetSkillLevelPropertyFloat("Time");
    tower.SetSkillCounter(time);
    const float attackCd = tower.GetSkillLevelPropertyFloat("AttackCD");
    // A configured attack pause can lengthen the running one but not shorten it: a counter of 2
    // stays 2 with an "AttackCD" of 1.5 and becomes 3 with an "AttackCD" of 3. Without one, the
    // skill time replaces the counter whatever it held.
    if (attackCd > 0)
      tower.SetAttackCounter(std::max(tower.GetAttackCounter(), attackCd));
    else
      tower.SetAttackCounter(time);
  }
  // Comes last and touches no tower, so it also works when the hero has left the map during the
  // use. The button passes false because it has paid already.
  if (charge) PayUse();
}

void Tower_AddAnimSkillTip(GameObject& towerObj) {
  if (const native::Tower* t = towerObj.GetTower()) PlayConfigSound(*t, "PreSound");
}

void Tower_ScreenRipple(native::Tower& tower) {
  GameObject& obj = tower.GetGameObject();
  if (auto model = obj.GetModel())
    if (auto fx = native::Effect::Create("Skill_General", 0, 0, 0, true)) model->AddChild(fx, -10);
  GameScene* scene = GsMgr::GetGameScene().get();
  auto map = scene ? scene->GetTmxLayer() : nullptr;
  auto running = D().GetRunningScene();
  if (!map || !running) return;
  // The ripples are children of the running scene, not of the map, so the hero's map position has
  // to be converted first. The effect on the hero's model above needs no map and is added even
  // when the ripples are skipped.
  const engine::Vec2 at = map->ConvertToWorldSpace(obj.GetPosition());
  struct Ripple {
    const char* name;
    float sx, sy;
  };
  for (const Ripple& r : {Ripple{"grumbo", 3, 2}, Ripple{"Bear1_skill", 2, 2}})
    if (auto fx = native::Effect::Create(r.name)) {
      fx->SetPosition(at);
      fx->SetScale(r.sx, r.sy);
      fx->SetOpacity(128);
      running->AddChild(fx, 3000);
    }
}

// ---- the battle layer's skill callbacks ----

void Tower_OnUseSkill(native::Tower& tower) {
  if (GameScene* scene = GsMgr::GetGameScene().get()) scene->SetDelTili(true);
  Record::GetInstance().SetRecordDelTiliFlag(1);
  const std::string& type = tower.GetTowerType();
  // Tower_UseSkill has already played the sound for these two types; playing it here too would
  // double it.
  if (type != "Bear1" && type != "Bear4") PlayConfigSound(tower, "SkillSound");
}

void Tower_OnSkillExecute(native::Tower& tower) {
  // Targets are gathered again at the moment of the hit, since monsters have moved or died since
  // the use began. The type is copied because OnAnimSkill may remove the tower.
  const std::string type = tower.GetTowerType();
  // The swirl hero strikes the monster nearest the home; its skill has no area.
  if (type == "Bear3")
    TargetNearestToHome(tower);
  else
    CollectAreaTargets(tower);
  const int id = tower.GetObjectId();
  if (type == "Bear1") {
    tower.OnAnimSkill();
    // The pointer comparison reads nothing from the tower, so it is valid even when OnAnimSkill
    // has just removed it.
    if (TowerById(id) == &tower) Tower_ScreenRipple(tower);
  } else if (type == "Bear4") {
    tower.OnAnimSkill();
    if (TowerById(id) == &tower && tower.GetGameObject().GetExtraArg(0) == 0)
      tower.GetGameObject().SetExtraArg(0, 1);
  }
}

void Tower_OnSkillConter(native::Tower& tower) {
  if (tower.GetTowerType() != "Bear5") return;
  RemoveSkillMask();
  tower.SetIsUsingSkill(false);
  // The natural end of the time stop clears the battle's pause flag as well, then restarts the
  // timers and the objects. ReleaseTimeStop differs by following that flag instead of changing it.
  GameScene_SetPause(false);
  SchedulerSetPause(false);
  ObjMgr::GetInstance().OnPause(false);
  LevelSceneUI::SetPause();
}

void Tower_ClearCD(const native::GameObjectPtr& towerObj) {
  if (towerObj) Tower_AddAnimSkillTip(*towerObj);
}

void Tower_ResetCD(native::Tower& tower, std::optional<float> seconds) {
  auto model = tower.GetGameObject().GetModel();
  if (!model) return;
  // A given number of seconds replaces the configured cool-down, and an explicit 0 is how a caller
  // takes the number off the hero.
  const float s = seconds ? *seconds : tower.GetSkillLevelPropertyFloat("CD");
  if (s > 0) {
    model->RemoveChildByTag(kSkillCountDownTag1);
    model->RemoveChildByTag(kSkillCountDownTag);
    // The countdown gets whole seconds, rounded toward zero: 12.8 starts at 12. The old nodes are
    // removed first so that two numbers don't overlap.
    if (auto countdown = Util_CreateCountDownNode(std::trunc(s), 0.7f))
      model->AddChild(countdown, 10000, kSkillCountDownTag);
  } else {
    model->RemoveChildByTag(kSkillCountDownTag);
  }
}

void Tower_OnSkillIsReady(const std::string& towerType) {
  GameScene* scene = GsMgr::GetGameScene().get();
  if (!scene) return;
  for (const auto& obj : scene->GetObjectTable(native::EGameObjectType::Tower)) {
    const native::Tower* t = obj->GetTower();
    if (!t || t->GetTowerType() != towerType) continue;
    Tower_AddAnimSkillTip(*obj);
    GameInterface::UpdateMenuStatus();
  }
}

// ---- swaps ----

bool Tower_ChangeBear(const std::string& heroType, int level) {
  GameScene* scene = GsMgr::GetGameScene().get();
  native::Tower* hero = GameScene_GetAnimalTower();
  // All refusals stand before the first change, so a false result means that the hero and the
  // scene's settings are as they were.
  if (!scene || !hero || hero->GetTowerType() == heroType) return false;
  if (!Tower_IsAnimal(heroType)) {
    gamelog("Tower_ChangeBear: %s is no hero; the hero stays", heroType.c_str());
    return false;
  }
  // The position has to be read before the removal, because the new hero is put on the same spot.
  const engine::Vec2 at = hero->GetGameObject().GetPosition();
  // Must precede the removal: it reads the hero's type and use flag, and with the hero gone its
  // skill would no longer come to the end that restarts the timers.
  ReleaseTimeStop(*hero);
  Tower_Remove(*hero);
  scene->SetUseTower(heroType);
  scene->SetUseTowerLevel(level);
  Tower_Create(heroType, level, at);
  return true;
}

bool Tower_ChangeEquip(const std::string& equipType, int level) {
  GameScene* scene = GsMgr::GetGameScene().get();
  native::Tower* hero = GameScene_GetAnimalTower();
  if (!scene || !hero || scene->GetUseEquip() == equipType) return false;
  // The hero comes back as the scene's hero; a scene without a usable one keeps the hero's type.
  const std::string type =
      Tower_IsAnimal(scene->GetUseTower()) ? scene->GetUseTower() : hero->GetTowerType();
  const engine::Vec2 at = hero->GetGameObject().GetPosition();
  ReleaseTimeStop(*hero);
  Tower_Remove(*hero);
  // Tower_Create is not given the equipment, so the scene's fields are set before the hero is
  // built again. Type and level of the hero come from the scene, which Tower_ChangeBear keeps up
  // to date.
  scene->SetUseEquip(equipType);
  scene->SetUseEquipLevel(level);
  gamelog("towerType = %s", scene->GetUseTower().c_str());
  Tower_Create(type, scene->GetUseTowerLevel(), at);
  return true;
}

void GameScene_SkillOnLoad() {
  // Fills the battle layer's callback table with the functions above. Calling it again stores the
  // same entries once more.
  native::Callbacks& cb = native::GetCallbacks();
  cb.Tower_OnUseSkill = Tower_OnUseSkill;
  cb.Tower_OnSkillExecute = Tower_OnSkillExecute;
  cb.Tower_OnSkillConter = Tower_OnSkillConter;
  cb.Tower_ClearCD = Tower_ClearCD;
  cb.Tower_ResetCD = Tower_ResetCD;
  cb.Tower_OnSkillIsReady = Tower_OnSkillIsReady;
}
