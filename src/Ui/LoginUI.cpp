#include "LoginUI.h"

#include "Main.h"
#include "engine/Director.h"

namespace LoginUI {

engine::NodePtr Create(bool firstCall) {
  auto root = engine::Node::Create();
  root->SetName("LoginUI");
  root->SetContentSize(engine::Director::GetInstance().GetVisibleSize());
  gamelog("LoginUI::Create(%s)", firstCall ? "true" : "false");
  return root;
}

}  // namespace LoginUI

void LoginUI_OnLoad() {
  if (!Load("GsMgr")) return;
  Load("ChooseLevelUI");
}
