/*
 * Puts a widget layout on the running scene, taps widgets by path, and gives UI tests a fixture
 * that clears the file, texture and bitmap-font singletons both before and after a test. A layout
 * can be shown only once a scene runs, which the fixture's SetUp arranges through Boot.
 */
#include "support/UiDriver.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"
#include "ui/LayoutReader.h"
#include "ui/TextStyle.h"

namespace pwtest {

ui::WidgetPtr ShowLayout(const std::string& path, int z) {
  engine::ScenePtr scene = engine::Director::GetInstance().GetRunningScene();
  if (!scene) {
    engine::Log("ShowLayout: no running scene for '%s'", path.c_str());
    return nullptr;
  }
  ui::WidgetPtr root = ui::LoadLayout(path);
  if (root) scene->AddChild(root, z);
  return root;
}

bool TapWidget(const engine::NodePtr& root, const std::string& path) {
  ui::WidgetPtr w = ui::FindByPath(root, path);
  if (!w) {
    engine::Log("TapWidget: no widget at '%s'", path.c_str());
    return false;
  }
  HeadlessApp app;
  app.Tap(ui::WorldCentre(*w));
  return true;
}

void UiTest::SetUp() {
  EngineTest::SetUp();
  engine::FileUtils::GetInstance().Reset();
  engine::FileUtils::GetInstance().SetResourceRoot(PW_TEST_DATA "/ui/res");
  engine::TextureCache::GetInstance().RemoveAllTextures();
  ui::ClearBitmapFontCache();
  scene = app.Boot();
}

void UiTest::TearDown() {
  // The hook is global, so it is dropped first, before the scene it may refer to is released.
  ui::SetGlobalTouchEndedHook(nullptr);
  // The fixture's own reference goes before the base class tears the engine down.
  scene.reset();
  EngineTest::TearDown();
  engine::TextureCache::GetInstance().RemoveAllTextures();
  ui::ClearBitmapFontCache();
  engine::FileUtils::GetInstance().Reset();
}

void DrawNode(const engine::Node& node, engine::Canvas& canvas) {
  node.Draw(canvas, node.NodeToWorldTransform(), node.GetDisplayedOpacity(),
            node.GetDisplayedColor());
}

}  // namespace pwtest
