#include "LevelSceneUI.h"

namespace LevelSceneUI {

engine::NodePtr Create() {
  auto root = engine::Node::Create();
  root->SetName("LevelSceneUI");
  return root;
}

void SetHoney(std::optional<bool> effect, engine::Node* hud) {
  (void)effect;
  (void)hud;
}

}  // namespace LevelSceneUI

void LevelSceneUI_OnHoneyBuy(int count) { (void)count; }
