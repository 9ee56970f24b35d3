#include "engine/RenderTree.h"

#include <vector>

namespace engine {
namespace {

uint8_t Mul(uint8_t a, uint8_t b) { return static_cast<uint8_t>(unsigned(a) * unsigned(b) / 255); }

Color3B Mul(Color3B a, Color3B b) { return Color3B(Mul(a.r, b.r), Mul(a.g, b.g), Mul(a.b, b.b)); }

// `parentWorld` maps the parent's space to the screen; `inheritedOpacity` and `inheritedColor`
// are what the parent passes down (white and 255 when it does not cascade).
void Visit(Node* node, const Transform& parentWorld, uint8_t inheritedOpacity,
           Color3B inheritedColor, Canvas& canvas) {
  if (!node->IsVisible()) return;
  const Transform world = parentWorld * node->NodeToParentTransform();
  const uint8_t opacity = Mul(node->GetOpacity(), inheritedOpacity);
  const Color3B color = Mul(node->GetColor(), inheritedColor);
  const uint8_t passOpacity = node->IsCascadeOpacityEnabled() ? opacity : 255;
  const Color3B passColor = node->IsCascadeColorEnabled() ? color : Color3B::White();

  Rect clip;
  bool inverted = false;
  const bool clips = node->GetChildClip(clip, inverted);
  if (clips) canvas.PushClipRect(clip, inverted);

  // The node's own kept order, not a copy: drawing changes no tree.
  const std::vector<Node*>& kids = node->DrawOrder();
  size_t i = 0;
  for (; i < kids.size() && kids[i]->GetLocalZOrder() < 0; ++i)
    Visit(kids[i], world, passOpacity, passColor, canvas);
  canvas.BeginNode(node->GetId(), node->TypeName());
  node->Draw(canvas, world, opacity, color);
  for (; i < kids.size(); ++i) Visit(kids[i], world, passOpacity, passColor, canvas);

  if (clips) canvas.PopClip();
}

}  // namespace

void RenderTree(Node* root, Canvas& canvas) {
  if (!root) return;
  Transform parentWorld;
  uint8_t opacity = 255;
  Color3B color = Color3B::White();
  if (Node* parent = root->GetParent()) {
    parentWorld = parent->NodeToWorldTransform();
    if (parent->IsCascadeOpacityEnabled()) opacity = parent->GetDisplayedOpacity();
    if (parent->IsCascadeColorEnabled()) color = parent->GetDisplayedColor();
  }
  Visit(root, parentWorld, opacity, color, canvas);
}

}  // namespace engine
