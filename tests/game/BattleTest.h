// The battle suites' fixture: the app frame with the battle modules loaded and a fake host, and
// the real level 1 on the real battle layer.
#pragma once

#include <functional>

#include "Enum.h"
#include "FrameTest.h"
#include "GameScene.h"
#include "LangBridge.h"
#include "Tower.h"
#include "host/FakeHost.h"
#include "native/Callbacks.h"
#include "ui/Widget.h"

namespace pwtest {

// The running scene's child at `tag` (ESceneTag), or nothing.
inline engine::NodePtr SceneChild(const HeadlessApp& app, int tag) {
  auto running = app.Scene();
  return running ? running->GetChildByTag(tag) : nullptr;
}

// Plays the battle intro through the way a player does, for at most `frames` frames: the start
// animation runs out, each story line takes a tap on "Panel_Touch" and one more tap ends the
// dialogue, "Button_Know" is tapped once it shows, and "GO" plays to its end. True when the
// battle has started.
inline bool PlayThroughIntro(HeadlessApp& app, int frames = 600) {
  for (int frame = 0; frame < frames && !g_GameStarted; ++frame) {
    if (auto story = SceneChild(app, ESceneTag::StoryUi)) {
      if (auto touch = ui::FindByPath(story, "Panel_Touch")) app.Tap(ui::WorldCentre(*touch));
    } else if (auto card = SceneChild(app, ESceneTag::IntroUi)) {
      auto know = ui::FindByPath(card, "Button_Know");
      if (know && know->IsVisible() && card->GetNumberOfRunningActions() == 0)
        app.Tap(ui::WorldCentre(*know));
    }
    app.StepFrames(1);
  }
  return g_GameStarted;
}

class BattleTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    host = host::InstallFakeHost();
    LangBridge_OnLoad();
    for (const char* m : {"GameObject", "GameScene", "Tower", "MonsterCreater", "Bullet", "Fruit"})
      ASSERT_TRUE(Load(m)) << m;
    engine::SetLogCapture(true);
  }
  // Starts the battle of level 1 with its level data changed by `edit` (its "Story" rows, its
  // "IntroObj", its type) and steps the frame in which it enters.
  native::GameScene* StartBattleWith(const std::function<void(native::ConfigNode::Json&)>& edit) {
    if (!app.Scene()) app.Boot();
    auto level = native::LoadLevel(1);
    if (!level) return nullptr;
    native::ConfigNode::Json data = level->data->GetJson();
    edit(data);
    level->data = native::ConfigNode::FromJson(std::move(data));
    if (!native::GsMgr::CreateLevelWith(1, 1, std::move(*level))) return nullptr;
    app.StepFrames(1);
    return native::GsMgr::GetGameScene().get();
  }
  // The running scene's child at `tag` (ESceneTag), or nothing.
  engine::NodePtr SceneChild(int tag) const { return pwtest::SceneChild(app, tag); }
  bool PlayThroughIntro() { return pwtest::PlayThroughIntro(app); }
  // Builds a tower of `type` at level 1 on the scene's first free tile; nothing when none is free.
  static GameObject* BuildOnFirstFreeTile(GameScene& scene, const std::string& type) {
    engine::Size ms = scene.GetMapSize();
    for (int y = 0; y < static_cast<int>(ms.height); ++y)
      for (int x = 0; x < static_cast<int>(ms.width); ++x)
        if (scene.GetPhyPropAt({x, y}) == EPhy::Empty)
          return ObjMgr::GetInstance()
              .GetObject(Tower_Create(type, 1, scene.GetPointByTilePos({x, y})))
              .get();
    return nullptr;
  }
  // The result screen's layout once it has replaced the battle ("Win" or "Lose"), or "" while
  // none shows. Steps one frame: a full-screen UI takes over on the next frame.
  std::string ResultShown() {
    app.StepFrames(1);
    auto running = app.Scene();
    auto ui = running ? running->GetChildByTag(ESceneTag::UI) : nullptr;
    const std::string name = ui ? ui->GetName() : "";
    return name == "Win" || name == "Lose" ? name : "";
  }
  int CountLog(const std::string& needle) const {
    int n = 0;
    for (const auto& l : Lines()) n += l.find(needle) != std::string::npos;
    return n;
  }
  std::shared_ptr<host::FakeHost> host;
};

}  // namespace pwtest
