// What a script looks for in the running scene: nodes by a path of names, and shown text.
#include <algorithm>

#include "automation/ScriptRunner.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LabelBMFont.h"
#include "ui/Button.h"
#include "ui/Text.h"
#include "ui/TextField.h"
#include "ui/Widget.h"

namespace automation {

using engine::NodePtr;

namespace {

// Empty parts are dropped, so "/a//b/" gives "a" and "b", and an empty path gives no parts.
std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > start) parts.emplace_back(path.substr(start, slash - start));
    // Stepping past the slash also ends the loop: after the last part, start is the path's size
    // plus one.
    start = slash + 1;
  }
  return parts;
}

// A start past the last part gives an empty string, which is how FindInRunningScene knows that a
// path has a single part.
std::string Join(const std::vector<std::string>& parts, size_t from) {
  std::string out;
  for (size_t i = from; i < parts.size(); ++i) {
    if (!out.empty()) out += '/';
    out += parts[i];
  }
  return out;
}

// Every node named `name` under `root` (root excluded), depth first in insertion order.
void CollectNamed(const NodePtr& root, const std::string& name, std::vector<NodePtr>& out) {
  // The search goes on below a match, so nodes of the same name nested in each other are both
  // found, the outer one first.
  for (const auto& c : root->GetChildren()) {
    if (c->GetName() == name) out.push_back(c);
    CollectNamed(c, name, out);
  }
}

// The first place of a node is kept, because the order of the list decides which match wins.
void AddUnique(std::vector<NodePtr>& found, const NodePtr& node) {
  if (node && std::find(found.begin(), found.end(), node) == found.end()) found.push_back(node);
}

// The text a node shows, or nullptr for nodes that show none.
const std::string* ShownText(const engine::Node* node) {
  if (const auto* l = dynamic_cast<const engine::Label*>(node)) return &l->GetString();
  if (const auto* l = dynamic_cast<const engine::LabelBMFont*>(node)) return &l->GetString();
  if (const auto* t = dynamic_cast<const ui::Text*>(node)) return &t->GetString();
  if (const auto* t = dynamic_cast<const ui::TextBMFont*>(node)) return &t->GetString();
  if (const auto* t = dynamic_cast<const ui::TextField*>(node)) return &t->GetString();
  if (const auto* b = dynamic_cast<const ui::Button*>(node)) return &b->GetTitleText();
  return nullptr;
}

}  // namespace

// Gathers candidates from the front layer to the back and returns the first visible one. If all
// are hidden it returns the first of them, so a caller that wants to tap the node must check its
// visibility.
NodePtr FindInRunningScene(std::string_view path) {
  const engine::ScenePtr scene = engine::Director::GetInstance().GetRunningScene();
  const std::vector<std::string> parts = SplitPath(path);
  if (!scene || parts.empty()) return nullptr;
  // Every way below starts at a node named as the path's first part.
  if (!engine::Node::IsNameCarried(parts[0])) return nullptr;
  const std::string whole = Join(parts, 0);
  const std::string rest = Join(parts, 1);
  auto follow = [&](const NodePtr& from) {
    return rest.empty() ? from : ui::FindNodeByPath(from, rest);
  };

  std::vector<NodePtr> found;
  const std::vector<engine::Node*> layers = scene->GetChildrenInDrawOrder();
  // Layers drawn last lie on top, so the reverse order prefers a popup's node to one of the same
  // name beneath it.
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    const NodePtr layer = (*it)->weak_from_this().lock();
    if (!layer) continue;
    // For "Panel/Close", a layer named Panel is followed to Close, then the whole path is tried
    // from the layer, then Close is sought from each Panel at any depth.
    if (layer->GetName() == parts[0]) AddUnique(found, follow(layer));
    AddUnique(found, ui::FindNodeByPath(layer, whole));
    std::vector<NodePtr> named;
    CollectNamed(layer, parts[0], named);
    for (const auto& n : named) AddUnique(found, follow(n));
  }
  for (const auto& n : found)
    if (n->IsVisibleInTree()) return n;
  return found.empty() ? nullptr : found.front();
}

// A part of a node's text is enough, with case respected: "art" matches "Start". Empty text is
// refused, as it would match every string.
bool IsTextShown(std::string_view text) {
  const engine::ScenePtr scene = engine::Director::GetInstance().GetRunningScene();
  if (!scene || text.empty()) return false;
  bool shown = false;
  engine::VisitInDrawOrder(
      scene.get(),
      [&](engine::Node* node) {
        // The visitor returns nothing that could end the walk, so later nodes are just skipped.
        if (shown) return;
        const std::string* s = ShownText(node);
        if (s && s->find(text) != std::string::npos) shown = true;
      },
      true);
  return shown;
}

}  // namespace automation
