// Scene files: node trees whose widget root hangs under the "GUIComponent" of the node tagged
// 10003.
#include <gtest/gtest.h>

#include "support/UiDriver.h"
#include "ui/SceneReader.h"

using namespace ui;

// Scenes are loaded here from files and from text. A scene is a tree of engine nodes; one node
// carries a component, which in turn supplies the widget tree that GetSceneComponentWidget
// returns.
class SceneReaderTest : public pwtest::UiTest {};

// Follows the chain by hand, from root to tagged node to component to widget, and then checks that
// the shortcut from the root arrives at the same widget.
TEST_F(SceneReaderTest, WidgetRootHangsUnderTheGuiComponent) {
  SceneNodePtr root = LoadScene("scene/main.json");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->GetName(), "MainScene");
  engine::NodePtr holder = root->GetChildByTag(kSceneGuiTag);
  ASSERT_TRUE(holder);
  ComponentPtr gui = GetNodeComponent(holder, "GUIComponent");
  ASSERT_TRUE(gui);
  EXPECT_EQ(gui->GetName(), "GUIComponent");
  EXPECT_EQ(gui->GetLayoutPath(), "ui/nested.json");
  WidgetPtr widget = GetSceneComponentWidget(root);
  ASSERT_TRUE(widget);
  EXPECT_EQ(widget, gui->GetWidget());
  EXPECT_EQ(widget->GetName(), "Buy_Tili");
  // The widget is a real child of the tagged node, not just referred to by the component. That is
  // why adding the scene root below is enough to bring the buttons on screen.
  EXPECT_EQ(widget->GetParent(), holder.get());

  scene->AddChild(root);
  bool ended = false;
  FindByPath(widget, "Center/Button_Get")->AddTouchEventListener([&](Widget*, TouchEventType t) {
    // Once set, the flag stays set, whatever event may follow Ended.
    ended = ended || t == TouchEventType::Ended;
  });
  ASSERT_TRUE(pwtest::TapWidget(widget, "Center/Button_Get"));
  EXPECT_TRUE(ended);
}

// The component holds the widget itself under "widget" in place of a layout path, so no second
// file is read.
TEST_F(SceneReaderTest, InlineLayout) {
  SceneNodePtr root = LoadSceneFromText(R"({"children": [{"tag": 10003, "components": [
      {"name": "GUIComponent", "widget": {"type": "Layout", "name": "Inline",
                                          "children": [{"type": "Button", "name": "B"}]}}]}]})",
                                        "inline");
  ASSERT_TRUE(root);
  WidgetPtr widget = GetSceneComponentWidget(root);
  ASSERT_TRUE(widget);
  EXPECT_EQ(widget->GetName(), "Inline");
  EXPECT_TRUE(FindByPath(widget, "B"));
}

// Separates two outcomes: an unreadable scene gives null, while a readable scene whose layout is
// missing still loads but has no widget.
TEST_F(SceneReaderTest, BadScenesGiveNothingOrNoWidget) {
  struct Case {
    const char* path;
    bool loads;
    const char* log;
  };
  for (const Case& c :
       {Case{"scene/none.json", false, "scene 'scene/none.json': file not found"},
        Case{"ui/broken.json", false, "not readable JSON"},
        Case{"ui/not_object.json", false, "root must be a JSON object"},
        Case{"scene/missing_layout.json", true, "layout 'ui/none.json' could not be read"}}) {
    engine::ClearCapturedLog();
    SceneNodePtr root = LoadScene(c.path);
    EXPECT_EQ(root != nullptr, c.loads) << c.path;
    // In the first three cases root is null here, so this also requires the lookup to accept a
    // null scene.
    EXPECT_EQ(GetSceneComponentWidget(root), nullptr) << c.path;
    EXPECT_TRUE(engine::LogContains(c.log)) << c.path;
  }
  // No node tagged 10003, or one without the component.
  EXPECT_EQ(GetSceneComponentWidget(LoadSceneFromText(R"({"children": [{"tag": 3}]})", "a")),
            nullptr);
  // The tag alone is not enough: a tagged node without components gives null too.
  EXPECT_EQ(GetSceneComponentWidget(LoadSceneFromText(R"({"children": [{"tag": 10003}]})", "b")),
            nullptr);
  engine::ClearCapturedLog();
  // Neither a component without a name nor an unknown key stops the load; both are only logged.
  EXPECT_TRUE(LoadSceneFromText(R"({"components": [{"layout": "ui/x.json"}], "x": 1})", "c"));
  EXPECT_TRUE(engine::LogContains("a component needs a name"));
  EXPECT_TRUE(engine::LogContains("unknown key 'x'"));
}
