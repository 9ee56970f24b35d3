#include "LevelSceneUI.h"

#include "Main.h"
#include "engine/FileUtils.h"
#include "ui/LayoutReader.h"

namespace LevelSceneUI {

engine::NodePtr Create() {
  gamelog("LevelSceneUI::Create");
  if (engine::FileUtils::GetInstance().IsFileExist(kLayoutFile)) {
    if (auto root = ui::LoadLayout(kLayoutFile)) {
      root->SetName("LevelSceneUI");
      return root;
    }
  }
  // Without its layout the HUD is an empty root.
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

void LevelSceneUI_OnLoad() {}
