/*
 * Shows two kinds of marker effect on the running scene and finds them again by child tag, so no
 * pointer to a marker is kept between calls. Selecting a model clears the old marker, adds a new
 * one and starts a repeating timer, whose callback looks up marker and target afresh at each step.
 * The timer's id is the only state held here. Every marker position goes from map or model space
 * through world space into the space of the node that holds the marker.
 */
#include "Model.h"

#include "Enum.h"
#include "Main.h"
#include "engine/Director.h"
#include "native/Callbacks.h"
#include "native/Effect.h"
#include "native/GsMgr.h"
#include "native/Model.h"

namespace {
struct ModelState {
  engine::ScheduleId g_SelTipUpdatePosScheduler = 0;
};
ModelState g_State;
}  // namespace

// Bound to the member, so the reset, which assigns into the same object, shows through this name
// as well. The reset only zeroes the id; it unschedules nothing.
engine::ScheduleId& g_SelTipUpdatePosScheduler = g_State.g_SelTipUpdatePosScheduler;
void Model_Reset() { g_State = {}; }

namespace {

// Height of the selection marker above its model's origin.
constexpr float kSelTipHeight = 60;
// Interval of the follow timer, seconds.
constexpr float kSelTipStep = 0.02f;

engine::ScenePtr Running() { return engine::Director::GetInstance().GetRunningScene(); }

// Only placing a tip passes true. Lookups and removals pass false, so that asking for a tip never
// leaves an empty container on the scene.
engine::NodePtr TipContainer(bool make) {
  engine::ScenePtr scene = Running();
  if (!scene) return nullptr;
  engine::NodePtr box = scene->GetChildByTag(ESceneTag::LvUpTip);
  if (!box && make) {
    box = engine::Node::Create();
    scene->AddChild(box, ESceneTag::LvUpTip, ESceneTag::LvUpTip);
  }
  return box;
}

// The id is zeroed even when there is no scheduler, so a second call finds no timer and does
// nothing.
void StopFollowTimer() {
  if (g_SelTipUpdatePosScheduler && g_Scheduler)
    g_Scheduler->Unschedule(g_SelTipUpdatePosScheduler);
  g_SelTipUpdatePosScheduler = 0;
}

}  // namespace

// ---- level-up tips ----

void Model_OnLvUpTip(GameObject* obj, float offset) {
  GameScene* battle = GsMgr::GetGameScene().get();
  auto map = battle ? battle->GetTmxLayer() : nullptr;
  if (!obj || !map) return;
  engine::NodePtr box = TipContainer(true);
  const int id = obj->GetObjectId();
  // An object that has its tip leaves here before an effect is made, so a second call with another
  // offset does not move the tip.
  if (!box || box->GetChildByTag(id)) return;
  auto tip = native::Effect::Create("lvupTip", 0, 0, 0, false);
  if (!tip) return;
  engine::Vec2 at = obj->GetPosition();
  at.y += offset;
  // The tip is not a child of the map, so the map point has to pass through world space. An object
  // at (200, 300) with offset 50 gives the map point (200, 350), which is then converted.
  tip->SetPosition(box->ConvertToNodeSpace(map->ConvertToWorldSpace(at)));
  box->AddChild(tip, 0, id);
  gamelog("Model_OnLvUpTip(#%d, %g)", id, static_cast<double>(offset));
}

void Model_ClearLvUpTip(GameObject* obj) {
  if (obj) Model_ClearLvUpTip(obj->GetObjectId());
}

void Model_ClearLvUpTip(int objectId) {
  engine::NodePtr box = TipContainer(false);
  if (!box || !box->GetChildByTag(objectId)) return;
  box->RemoveChildByTag(objectId);
  gamelog("Model_ClearLvUpTip(#%d)", objectId);
}

engine::NodePtr Model_GetLvUpTip(int objectId) {
  engine::NodePtr box = TipContainer(false);
  return box ? box->GetChildByTag(objectId) : nullptr;
}

// ---- selection marker ----

void Model_OnSelected(engine::Node* model) {
  // Must come before the new timer is stored: overwriting the id would leave the old timer running
  // with nothing to stop it by.
  Model_DisSelected();
  engine::ScenePtr scene = Running();
  if (!model || !scene) return;
  auto tip = native::Effect::Create("select", 0, 0, 0, false);
  if (!tip) return;
  tip->SetPosition(scene->ConvertToNodeSpace(model->ConvertToWorldSpace({0, kSelTipHeight})));
  scene->AddChild(tip, ESceneTag::SelTip, ESceneTag::SelTip);
  // A plain timer: the marker keeps following while the battle is paused. It dies with the scene
  // that shows the marker.
  if (g_Scheduler)
    g_SelTipUpdatePosScheduler =
        g_Scheduler->Schedule([](float) { Model_UpdateSelTipPos(); }, kSelTipStep, false, scene);
}

void Model_DisSelected(engine::Node* model) {
  (void)model;
  StopFollowTimer();
  if (engine::ScenePtr scene = Running()) scene->RemoveChildByTag(ESceneTag::SelTip);
}

// The target id is read from the battle at each step, so a change of target moves the existing
// marker without a new selection call.
void Model_UpdateSelTipPos() {
  engine::NodePtr tip = Model_GetSelTip();
  GameScene* battle = GsMgr::GetGameScene().get();
  if (!tip || !battle) return;
  GameObject* target = ObjMgr::GetInstance().GetObject(battle->GetSelectTargetId()).get();
  auto model = target ? target->GetModel() : nullptr;
  engine::Node* parent = tip->GetParent();
  if (!model || !parent) return;
  // The 60 is measured in the model's own space and scales with it: a model at scale 0.5 under
  // unscaled parents carries its marker 30 px up.
  tip->SetPosition(parent->ConvertToNodeSpace(model->ConvertToWorldSpace({0, kSelTipHeight})));
}

engine::NodePtr Model_GetSelTip() {
  engine::ScenePtr scene = Running();
  return scene ? scene->GetChildByTag(ESceneTag::SelTip) : nullptr;
}

// ---- HP bars ----

void Model_FixHpBarPos(engine::Node& hpBar, const GameObject& obj) {
  if (obj.GetObjectType() != native::EGameObjectType::Building) return;
  native::ConfigNodePtr cfg = obj.GetBuildingConfig();
  const int y = cfg ? cfg->GetInt("HPBarY") : 0;
  // Zero also stands for a missing configuration or key, so a configured height of 0 cannot be
  // told from none. The bar's x is left alone.
  if (y != 0) hpBar.SetPositionY(static_cast<float>(y));
}

void Model_OnLoad() {
  if (!Load("Enum")) return;
  native::GetCallbacks().Model_FixHpBarPos = [](engine::Node& bar,
                                                const native::GameObjectPtr& obj) {
    if (obj) Model_FixHpBarPos(bar, *obj);
  };
}
