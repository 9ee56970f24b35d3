// Reads scene files: JSON node trees in our own format (described in res/README.md). A node may
// carry components; the one named "GUIComponent" holds a widget tree, read from a layout file it
// names or from a layout written inline, and hangs that widget tree under its node. A screen's
// widget root is the widget of the "GUIComponent" on the root's child with tag 10003.
//
// A scene file that is missing, is not JSON or whose root is not an object gives nullptr and a
// log line. Inside a good file, bad fields are logged and skipped; a component whose layout
// cannot be read is logged and holds no widget.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Node.h"
#include "ui/Widget.h"

namespace ui {

inline constexpr int kSceneGuiTag = 10003;
inline constexpr const char* kGuiComponentName = "GUIComponent";
inline constexpr int kMaxSceneDepth = 64;

class Component {
 public:
  Component(std::string name, WidgetPtr widget, std::string layoutPath = "")
      : name_(std::move(name)), widget_(std::move(widget)), layoutPath_(std::move(layoutPath)) {}
  const std::string& GetName() const { return name_; }
  // The widget tree the component holds (nullptr for none).
  const WidgetPtr& GetWidget() const { return widget_; }
  // The layout file it was read from ("" for an inline layout or none).
  const std::string& GetLayoutPath() const { return layoutPath_; }

 private:
  std::string name_;
  WidgetPtr widget_;
  std::string layoutPath_;
};
using ComponentPtr = std::shared_ptr<Component>;

// A node of a scene file: a plain node with components.
class SceneNode : public engine::Node {
 public:
  static std::shared_ptr<SceneNode> Create() { return engine::Make<SceneNode>(); }
  const char* TypeName() const override { return "SceneNode"; }
  void AddComponent(ComponentPtr component);
  // The first component of that name, or nullptr.
  ComponentPtr GetComponent(const std::string& name) const;
  const std::vector<ComponentPtr>& GetComponents() const { return components_; }

 private:
  std::vector<ComponentPtr> components_;
};
using SceneNodePtr = std::shared_ptr<SceneNode>;

SceneNodePtr LoadScene(const std::string& path);
SceneNodePtr LoadSceneFromText(std::string_view text, const std::string& nameForLog);
SceneNodePtr LoadSceneFromJson(const nlohmann::json& root, const std::string& nameForLog);

// The component `name` of a node (nullptr when the node is no scene node or has none).
ComponentPtr GetNodeComponent(const engine::NodePtr& node, const std::string& name);
// The widget of the "GUIComponent" on the child of `sceneRoot` with tag 10003, or nullptr.
WidgetPtr GetSceneComponentWidget(const engine::NodePtr& sceneRoot);

}  // namespace ui
