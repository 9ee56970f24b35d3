#include "LoginUI.h"

#include "Main.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "ui/SceneReader.h"

namespace LoginUI {

engine::NodePtr Create(bool firstCall) {
  gamelog("LoginUI::Create(%s)", firstCall ? "true" : "false");
  if (engine::FileUtils::GetInstance().IsFileExist(kSceneFile)) {
    if (auto scene = ui::LoadScene(kSceneFile)) return scene;
  }
  // Without a usable scene file the title screen is an empty, screen-sized root.
  auto root = engine::Node::Create();
  root->SetName("LoginUI");
  root->SetContentSize(engine::Director::GetInstance().GetVisibleSize());
  return root;
}

}  // namespace LoginUI

void LoginUI_OnLoad() {
  if (!Load("GsMgr")) return;
  Load("ChooseLevelUI");
}
