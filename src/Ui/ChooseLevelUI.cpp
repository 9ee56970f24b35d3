#include "ChooseLevelUI.h"

#include "Main.h"

namespace ChooseLevelUI {

engine::ScenePtr Create() {
  auto scene = engine::Scene::Create();
  scene->SetName("ChooseLevelUI");
  return scene;
}

}  // namespace ChooseLevelUI

// The screen is not built yet, so there is nothing to redraw.
void ChooseLevelUI_UpdateTreasure(engine::Node* widget) { (void)widget; }
void ChooseLevelUI_UpdateUpInfo() {}
void ChooseLevelUI_UpdateHeroModel() {}

void ChooseLevelUI_OnLoad() { Load("Enum"); }
