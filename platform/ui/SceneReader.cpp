/*
 * Builds a tree of SceneNode objects from JSON and finds widgets in it by component name. The
 * three loaders go through one DocumentReader, which calls BuildScene; that starts a SceneBuilder
 * at depth 0. Build reads a node's own fields, then its components, then recurses into its
 * children, while ReadComponent gets widget trees from the layout reader. Problems below the root
 * are logged with the place where they occurred, and reading goes on with the next field or node.
 */
#include "ui/SceneReader.h"

#include <algorithm>

#include "engine/Log.h"
#include "ui/JsonFields.h"
#include "ui/LayoutReader.h"

namespace ui {
namespace {

using detail::JsonFields;
using nlohmann::json;

class SceneBuilder {
 public:
  explicit SceneBuilder(std::string file) : file_(std::move(file)) {}

  // Returns nullptr just for a value that is not an object; the caller then leaves that child out
  // and keeps its siblings. parentWhere serves that one log line, as the node has no name of its
  // own yet.
  SceneNodePtr Build(const json& obj, int depth, const std::string& parentWhere) {
    if (!obj.is_object()) {
      engine::Log("%s: a node must be a JSON object; skipped", parentWhere.c_str());
      return nullptr;
    }
    std::string name;
    // The name is read straight from the JSON because the log prefix of JsonFields needs it before
    // f exists. The f.String call below drops its result; it makes the key known to f before
    // ReportUnknown runs.
    if (auto it = obj.find("name"); it != obj.end() && it->is_string())
      name = it->get<std::string>();
    JsonFields f(obj, "scene '" + file_ + "': node '" + name + "'");
    f.String("name");
    if (auto type = f.String("type"); type && *type != "Node")
      engine::Log("%s: unknown type '%s', read as a plain node", f.Where().c_str(), type->c_str());
    auto n = SceneNode::Create();
    n->SetName(name);
    if (auto tag = f.Int("tag")) n->SetTag(*tag);
    if (auto a = f.Vec2("anchor", -100, 100)) n->SetAnchorPoint(*a);
    if (auto s = f.Size("size")) n->SetContentSize(*s);
    if (auto p = f.Vec2("position")) n->SetPosition(*p);
    // "scale" may be one number for both axes or a pair, so the type is looked at before a reader
    // is chosen.
    if (const json* s = f.Get("scale")) {
      if (s->is_number()) {
        if (auto v = f.Number("scale", -1e4f, 1e4f)) n->SetScale(*v);
      } else if (auto v = f.Vec2("scale", -1e4f, 1e4f)) {
        n->SetScale(v->x, v->y);
      }
    }
    if (auto r = f.Number("rotation", -1e6f, 1e6f)) n->SetRotation(*r);
    if (auto on = f.Bool("visible")) n->SetVisible(*on);
    // Clamped before the cast, which would otherwise wrap: 300 becomes 255, not 44.
    if (auto o = f.Int("opacity")) n->SetOpacity(static_cast<uint8_t>(std::clamp(*o, 0, 255)));
    if (auto z = f.Int("zOrder")) n->SetLocalZOrder(*z);

    if (const json* comps = f.Get("components")) {
      if (!comps->is_array()) {
        engine::Log("%s: 'components' wants an array; ignored", f.Where().c_str());
      } else {
        for (const json& c : *comps) ReadComponent(*n, c, f.Where());
      }
    }
    if (const json* kids = f.Get("children")) {
      if (!kids->is_array()) {
        engine::Log("%s: 'children' wants an array; ignored", f.Where().c_str());
      } else if (depth + 1 > kMaxSceneDepth) {
        engine::Log("%s: nodes nested deeper than %d are left out", f.Where().c_str(),
                    kMaxSceneDepth);
      } else {
        for (const json& k : *kids)
          if (SceneNodePtr child = Build(k, depth + 1, f.Where())) n->AddChild(child);
      }
    }
    f.ReportUnknown();
    return n;
  }

 private:
  void ReadComponent(SceneNode& node, const json& obj, const std::string& where) {
    if (!obj.is_object()) {
      engine::Log("%s: a component must be a JSON object; skipped", where.c_str());
      return;
    }
    JsonFields f(obj, where + ": component");
    auto name = f.String("name");
    if (!name || name->empty()) {
      engine::Log("%s: a component needs a name; skipped", f.Where().c_str());
      // Marks the valid keys that were not read, so that ReportUnknown names just the truly
      // unknown ones.
      f.Known("layout");
      f.Known("widget");
      f.ReportUnknown();
      return;
    }
    WidgetPtr widget;
    std::string path;
    if (auto p = f.String("layout")) {
      path = *p;
      widget = LoadLayout(path);
      if (!widget)
        engine::Log("%s '%s': layout '%s' could not be read; the component holds no widget",
                    f.Where().c_str(), name->c_str(), path.c_str());
    }
    // The inline widget is used when no layout was loaded, which includes a "layout" that could
    // not be read. Its log name joins file and component, as in "main#GUIComponent" for a file
    // named "main".
    if (const json* inl = f.Get("widget")) {
      if (widget)
        engine::Log("%s '%s': both 'layout' and 'widget' given; the inline widget is ignored",
                    f.Where().c_str(), name->c_str());
      else
        widget = LoadLayoutFromJson(*inl, file_ + "#" + *name);
    }
    f.ReportUnknown();
    // The widget gets two owners, the node tree and the component, so GetWidget still returns it
    // after it has been removed from the tree.
    if (widget) node.AddChild(widget);
    node.AddComponent(std::make_shared<Component>(*name, widget, path));
  }

  std::string file_;
};

}  // namespace

// Names are not checked for duplicates; a later component of the same name is kept but
// GetComponent does not reach it.
void SceneNode::AddComponent(ComponentPtr component) {
  if (component) components_.push_back(std::move(component));
}

ComponentPtr SceneNode::GetComponent(const std::string& name) const {
  for (const auto& c : components_)
    if (c->GetName() == name) return c;
  return nullptr;
}

namespace {

SceneNodePtr BuildScene(const json& root, const std::string& nameForLog) {
  return SceneBuilder(nameForLog).Build(root, 0, "scene '" + nameForLog + "'");
}

constexpr detail::DocumentReader<SceneNode> kScenes{"scene", BuildScene};

}  // namespace

SceneNodePtr LoadSceneFromJson(const json& root, const std::string& nameForLog) {
  return kScenes.FromJson(root, nameForLog);
}

SceneNodePtr LoadSceneFromText(std::string_view text, const std::string& nameForLog) {
  return kScenes.FromText(text, nameForLog);
}

SceneNodePtr LoadScene(const std::string& path) { return kScenes.Load(path); }

ComponentPtr GetNodeComponent(const engine::NodePtr& node, const std::string& name) {
  // The cast gives nullptr for a null node as well, so GetSceneComponentWidget can pass on the
  // result of GetChildByTag unchecked.
  auto sn = std::dynamic_pointer_cast<SceneNode>(node);
  return sn ? sn->GetComponent(name) : nullptr;
}

WidgetPtr GetSceneComponentWidget(const engine::NodePtr& sceneRoot) {
  if (!sceneRoot) return nullptr;
  ComponentPtr c = GetNodeComponent(sceneRoot->GetChildByTag(kSceneGuiTag), kGuiComponentName);
  return c ? c->GetWidget() : nullptr;
}

}  // namespace ui
