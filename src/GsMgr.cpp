#include "GsMgr.h"

#include "Enum.h"
#include "Main.h"
#include "engine/Director.h"

void GsMgr_CreateFullscreenUI(const engine::NodePtr& node) {
  if (!node) {
    gamelog("GsMgr_CreateFullscreenUI: no node");
    return;
  }
  auto scene = engine::Scene::Create();
  scene->AddChild(node, ESceneTag::UI, ESceneTag::UI);
  engine::Director::GetInstance().RunWithScene(scene);
}

void GsMgr_RunScene(const engine::ScenePtr& scene) {
  if (!scene) return;
  engine::Director::GetInstance().RunWithScene(scene);
}

engine::NodePtr GsMgr_GetTipUI() {
  auto scene = engine::Director::GetInstance().GetRunningScene();
  return scene ? scene->GetChildByTag(ESceneTag::TipUI) : nullptr;
}

void GsMgr_CloseTipUI() {
  auto scene = engine::Director::GetInstance().GetRunningScene();
  if (!scene) return;
  scene->RemoveChildByTag(ESceneTag::TipUI);
  scene->RemoveChildByTag(ESceneTag::Mask);
}

void GsMgr_OnLoad() { Load("Enum"); }
